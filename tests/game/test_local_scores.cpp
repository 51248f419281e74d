// High Scores and More Games where no Java host is present: the local leaderboard (ordering, ten
// best, dates, a repeated submission ignored, kept across launches, a damaged file set aside and
// reported), its page opening and closing, More Games with and without a configured page, and both
// reached through the headless driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "HighScores.h"
#include "LeaderboardLayer.h"
#include "LocalSocial.h"
#include "MainMenuLayer.h"
#include "NoticeLayer.h"
#include "Process.h"
#include "ShellFixture.h"

using namespace engine;
using shell_test::Shell;

namespace {
// Menus here sit at the origin.
Point at(Node* node) { return node->getPosition(); }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Installs the local host for one test, opening pages into `opened`.
struct LocalHost {
  explicit LocalHost(std::string url = "", bool opens = true) {
    AndroidSocial::shared()->setHost(makeLocalSocialHost(
        [this, opens](const std::string& u) {
          opened.push_back(u);
          return opens;
        },
        std::move(url)));
  }
  ~LocalHost() { AndroidSocial::shared()->setHost(nullptr); }
  std::vector<std::string> opened;
};

std::vector<long> scoresOf(const std::vector<HighScores::Entry>& entries) {
  std::vector<long> out;
  for (const auto& e : entries) out.push_back(e.score);
  return out;
}
}  // namespace

TEST(LocalScores, SubmissionsArePlacedBestFirstTenKeptAndARepeatIgnored) {
  HighScores& scores = *HighScores::shared();
  scores.open("");
  struct Step {
    long score;
    bool taken;
    std::vector<long> after;
    int place;
  };
  const Step steps[] = {
      {500, true, {500}, 0},
      {500, false, {500}, 0},  // equal to the previous submission: ignored
      {900, true, {900, 500}, 0},
      {500, true, {900, 500, 500}, 2},  // not the previous one any more; a tie goes below
      {100, true, {900, 500, 500, 100}, 3},
      {700, true, {900, 700, 500, 500, 100}, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.score);
    EXPECT_EQ(scores.submit(s.score, "2025-01-0" + std::to_string(s.place + 1)), s.taken);
    EXPECT_EQ(scoresOf(scores.entries()), s.after);
    EXPECT_EQ(scores.lastPlace(), s.place);
  }
  for (long v : {50L, 60L, 70L, 80L, 90L}) scores.submit(v, "2025-02-01");
  EXPECT_EQ(scoresOf(scores.entries()), (std::vector<long>{900, 700, 500, 500, 100, 90, 80, 70, 60, 50}));
  EXPECT_TRUE(scores.submit(10, "2025-02-02"));
  EXPECT_EQ(scores.entries().size(), 10u) << "only the ten best";
  EXPECT_EQ(scores.lastPlace(), -1) << "10 is not among them";
  EXPECT_TRUE(scores.submit(1000, "2025-02-03"));
  EXPECT_EQ(scores.entries().front(), (HighScores::Entry{1000, "2025-02-03"}));
  EXPECT_EQ(scores.entries().back().score, 60);
  scores.close();
}

// The player's path: High Scores sends today's bankroll and opens the page; a tap closes it; the
// list is there after a restart, and sending the same bankroll again adds nothing.
TEST(LocalScores, HighScoresOpensThePageAndTheListIsKeptAcrossLaunches) {
  const std::string settings = shell_test::settingsFile();
  const std::string file = documentBesideSettings(settings, "scores");
  {
    Shell shell(Size(1024, 768), settings);
    LocalHost local;
    shell.launchToMenu();
    MainMenuLayer* menu = shell.screen<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    shell.tapAt(at(menu->m_pHighScoresItem));
    auto* page = dynamic_cast<LeaderboardLayer*>(PageLayer::current());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_rows.size(), 1u);
    EXPECT_EQ(page->m_rows[0].score->getString(), "20,000");
    EXPECT_EQ(page->m_rows[0].date->getString(), HighScores::today());
    EXPECT_EQ(page->m_pReportLabel, nullptr);

    shell.tapAt(at(menu->m_pPlayItem));  // a tap anywhere closes the page; the menu below sees none
    EXPECT_EQ(PageLayer::current(), nullptr);
    EXPECT_EQ(shell.screen<MainMenuLayer>(), menu);
    EXPECT_EQ(shell.host.audio().effects(), (std::vector<std::string>{"click.wav", "click.wav"}));
  }
  EXPECT_NE(readText(file).find("<integer>20000</integer>"), std::string::npos) << readText(file);
  {
    Shell shell(Size(1280, 800), settings, false);
    LocalHost local;
    shell.launchToMenu();
    ASSERT_EQ(HighScores::shared()->entries().size(), 1u);
    EXPECT_EQ(HighScores::shared()->entries()[0], (HighScores::Entry{20000, HighScores::today()}));
    shell.tapAt(at(shell.screen<MainMenuLayer>()->m_pHighScoresItem));
    auto* page = dynamic_cast<LeaderboardLayer*>(PageLayer::current());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_rows.size(), 1u) << "the same bankroll again is ignored";
    shell.host.key(Key::Space);
    shell.host.frame();
    EXPECT_NE(PageLayer::current(), nullptr) << "other keys stay with the open page";
    shell.host.key(Key::Escape);
    shell.host.frame();
    EXPECT_EQ(PageLayer::current(), nullptr) << "Escape closes it";
    EXPECT_NE(shell.screen<MainMenuLayer>(), nullptr);
    EXPECT_FALSE(PageLayer::closeCurrent());
  }
}

// A scores file that is not a score list is kept as ".bad", reported on the page, and a new list
// starts; entries that are not scores cost only themselves (with a log line).
TEST(LocalScores, ADamagedFileIsSetAsideAndReportedAndBadEntriesAreLeftOut) {
  const std::string settings = shell_test::settingsFile();
  const std::string file = documentBesideSettings(settings, "scores");
  struct Case {
    const char* name;
    const char* contents;
    std::vector<long> loaded;
    bool setAside;
  };
  const Case cases[] = {
      {"garbage", "\x01\x02 not a list", {}, true},
      {"no list", "<plist><dict><key>other</key><true/></dict></plist>", {}, true},
      {"one bad entry",
       "<plist><dict><key>scores</key><array><dict><key>score</key><string>lots</string></dict>"
       "<dict><key>score</key><integer>300</integer><key>date</key><string>2025-01-01</string></dict>"
       "</array></dict></plist>",
       {300},
       false},
      // Extremes no bankroll reaches (their sign could not be turned on the page).
      {"extreme scores",
       "<plist><dict><key>scores</key><array>"
       "<dict><key>score</key><integer>-9223372036854775808</integer><key>date</key><string>a</string></dict>"
       "<dict><key>score</key><integer>9223372036854775807</integer><key>date</key><string>b</string></dict>"
       "<dict><key>score</key><integer>-5</integer><key>date</key><string>c</string></dict>"
       "</array></dict></plist>",
       {-5},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file + ".bad");
    Shell shell(Size(1024, 768), settings);
    std::ofstream(file, std::ios::binary) << c.contents;
    LocalHost local;
    shell_test::LogCapture log;
    shell.launchToMenu();
    EXPECT_EQ(scoresOf(HighScores::shared()->entries()), c.loaded);
    EXPECT_EQ(std::filesystem::exists(file + ".bad"), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(readText(file + ".bad"), c.contents);
    }
    if (!c.setAside) {
      EXPECT_EQ(log.matching("scores: entry 1 is not a score").size(), 1u);
    }
    AndroidSocial::shared()->showLeaderboard();
    auto* page = dynamic_cast<LeaderboardLayer*>(PageLayer::current());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_pReportLabel != nullptr, c.setAside);
    if (c.setAside) {
      EXPECT_NE(page->m_pReportLabel->getString().find(std::filesystem::path(file).filename().string() + ".bad"),
                std::string::npos);
    }
  }
}

TEST(LocalScores, DigitsAreGroupedForEveryLong) {
  const std::pair<long, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {-1000, "-1,000"},
      {20000, "20,000"},
      {std::numeric_limits<long>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<long>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(groupedDigits(value), text);
}

TEST(LocalScores, MoreGamesOpensTheConfiguredPageOrShowsANotice) {
  struct Case {
    const char* name;
    const char* url;
    bool opens;
    std::vector<std::string> opened;
    const char* notice;  // part of the notice's text; null: none
  };
  const Case cases[] = {
      {"a page", "https://example.invalid/more", true, {"https://example.invalid/more"}, nullptr},
      {"no page", "", true, {}, kNoMoreGamesText},
      {"the opener fails", "https://example.invalid/more", false, {"https://example.invalid/more"}, "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell;
    LocalHost local(c.url, c.opens);
    shell.launchToMenu();
    shell.tapAt(at(shell.screen<MainMenuLayer>()->m_pMoreGamesItem));
    EXPECT_EQ(local.opened, c.opened);
    const auto& messages = shell.host.messages().messages();
    ASSERT_EQ(messages.size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(messages[0].title, kNoMoreGamesTitle);
      ASSERT_NE(NoticeLayer::current(), nullptr) << "drawn by the game, not a box of the host's";
      EXPECT_EQ(NoticeLayer::current()->m_pTextLabel->getString(), messages[0].text);
      EXPECT_NE(messages[0].text.find(c.notice), std::string::npos) << messages[0].text;
    }
  }
}

// The driver installs the local host: the page is in its scene dump, the notice on its stderr.
TEST(LocalScores, TheHeadlessDriverShowsTheLeaderboardAndTheNotice) {
  const std::string script = testing_support::scratchPath("local_scores_driver.txt");
  const std::string dump = testing_support::scratchPath("local_scores_driver.json");
  const std::string settings = testing_support::scratchPath("local_scores_driver.plist");
  std::remove(documentBesideSettings(settings, "scores").c_str());
  std::remove(settings.c_str());
  std::ofstream(script) << "seconds 4\n"
                           "tap 512 80\n"  // High Scores
                           "dump "
                        << dump
                        << "\n"
                           "tap 512 400\n"  // closes the page
                           "tap 803 80\n";  // More Games
  const host_tests::RunResult r = host_tests::run({CRAPS_HEADLESS_BIN, "--script", script, "--settings", settings});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string json = readText(dump);
  EXPECT_NE(json.find("\"LeaderboardLayer\""), std::string::npos);
  EXPECT_NE(json.find("\"20,000\""), std::string::npos);
  if (std::string(configuredMoreGamesUrl()).empty()) {
    EXPECT_NE(r.output.find(std::string(kNoMoreGamesTitle) + ": " + kNoMoreGamesText), std::string::npos) << r.output;
  } else {
    EXPECT_NE(r.output.find(std::string("Open page: ") + configuredMoreGamesUrl()), std::string::npos) << r.output;
  }
}
