// Saving that fails, as the player meets it: the game's notice, once per cause, over whatever
// screen runs; a score whose write failed written again when High Scores is pressed again; and a
// second game on the same folder that says so and saves nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameDocuments.h"
#include "GameSetting.h"
#include "Globals.h"
#include "HighScores.h"
#include "LocalSocial.h"
#include "MainMenuLayer.h"
#include "NoticeLayer.h"
#include "PageLayer.h"
#include "SaveNotices.h"
#include "ShellFixture.h"
#include "engine/Files.h"

using namespace engine;
using shell_test::Shell;

namespace {
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
struct LocalHost {
  LocalHost() {
    AndroidSocial::shared()->setHost(makeLocalSocialHost([](const std::string&) { return true; }));
  }
  ~LocalHost() { AndroidSocial::shared()->setHost(nullptr); }
};
struct FaultCleared {
  std::string path;
  ~FaultCleared() { Files::setWriteFault(path, 0); }
};
std::string noticeTitle() {
  NoticeLayer* notice = NoticeLayer::current();
  return notice ? notice->m_pTitleLabel->getString() : std::string();
}
void pressOk(Shell& shell) {
  shell.host.key(Key::Enter);
  shell.host.frame();
}
}  // namespace

TEST(SaveNotices, AFailedScoreWriteIsToldOnceAndWrittenWhenTheScoreIsSentAgain) {
  Shell shell;
  const std::string scores = documentBesideSettings(shell.settingsPath, "scores");
  FaultCleared cleared{scores};
  LocalHost local;
  shell.launchToMenu();
  shell_test::LogCapture log;
  ASSERT_EQ(NoticeLayer::current(), nullptr);
  Files::setWriteFault(scores, ENOSPC);
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  shell.tapAt(menu->m_pHighScoresItem->getPosition());
  HighScores::shared()->flush();
  shell.host.frames(2);
  EXPECT_EQ(noticeTitle(), SaveNotices::kTitleNotSaved);
  EXPECT_NE(NoticeLayer::current()->m_pTextLabel->getString().find("disk is full"), std::string::npos);
  pressOk(shell);
  EXPECT_EQ(NoticeLayer::current(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(scores));

  // The same cause again is not told again.
  GameSetting::shared()->saveCoins();
  shell.host.frames(30);
  EXPECT_EQ(NoticeLayer::current(), nullptr);

  // The disk has room again; the same bankroll sent again is written, not refused as a repeat.
  Files::setWriteFault(scores, 0);
  PageLayer::closeCurrent();
  shell.host.frame();
  shell.tapAt(menu->m_pHighScoresItem->getPosition());
  HighScores::shared()->flush();
  EXPECT_NE(readText(scores).find("<integer>20000</integer>"), std::string::npos) << readText(scores);
  EXPECT_EQ(HighScores::shared()->entries().size(), 1u) << "written again, not entered twice";
  EXPECT_FALSE(HighScores::shared()->store().lastWriteFailed());
  EXPECT_EQ(log.matching("scores: cannot write").size(), 1u);
}

// The settings' writes failing with a cause the notice has not told yet: told again.
TEST(SaveNotices, EachCauseIsToldOnce) {
  Shell shell;
  FaultCleared cleared{shell.settingsPath};
  shell.launchToMenu();
  shell_test::LogCapture log;
  int shown = 0;
  for (int error : {EIO, EIO, EROFS}) {
    Files::setWriteFault(shell.settingsPath, error);
    g_nYourCoin += 5;
    GameSetting::shared()->saveCoins();
    Settings::shared().flushNow();
    shell.host.frames(2);
    if (NoticeLayer::current()) {
      ++shown;
      pressOk(shell);
    }
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(SaveNotices::failureText(EROFS).find("cannot be written") != std::string::npos, true);
}

// A second game on a folder another running game holds: told at once, plays on, and leaves every
// file as the first game has it.
TEST(SaveNotices, ASecondGameOnTheSameFolderSaysSoAndWritesNothing) {
  const std::string settings = shell_test::settingsFile();
  const std::string folder = std::filesystem::path(settings).parent_path().string();
  {
    Shell first(Size(1024, 768), settings);
    first.launchToMenu();  // writes its first-start settings
  }
  const std::string before = readText(settings);
  ASSERT_FALSE(before.empty());
  const int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  {
    Shell second(Size(1024, 768), settings, false);
    second.launchToMenu();
    EXPECT_EQ(noticeTitle(), SaveNotices::kTitleElsewhere) << "shown again over the menu after the loading screen";
    pressOk(second);
    EXPECT_EQ(NoticeLayer::current(), nullptr);
    EXPECT_TRUE(Settings::shared().store().lockedElsewhere());
    g_nYourCoin -= 100;
    GameSetting::shared()->saveCoins();
    second.host.frames(10);
    EXPECT_EQ(NoticeLayer::current(), nullptr) << "told once";
  }
  ::close(other);
  EXPECT_EQ(readText(settings), before);
  EXPECT_FALSE(std::filesystem::exists(documentBesideSettings(settings, "scores")));
}
