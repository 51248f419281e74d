// Launch, screen metrics, stored settings across restarts, and the background/foreground handlers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "GameSetting.h"
#include "Globals.h"
#include "LoadingLayer.h"
#include "MainMenuLayer.h"
#include "ShellFixture.h"
#include "Tools.h"
#include "engine/Audio.h"
#include "engine/Files.h"

using namespace engine;
using shell_test::Shell;

namespace {

struct MetricsCase {
  float w, h;        // the window
  float boxW, boxH;  // its layout box
  float r;           // g_rX, g_rY and g_rSMin alike
};

class LaunchMetrics : public ::testing::TestWithParam<MetricsCase> {};

}  // namespace

// The launch handler configures the director, resets the asset-class flags and runs the loading
// screen, whose creation computes the metrics before the first frame.
TEST_P(LaunchMetrics, LaunchConfiguresTheEngineAndComputesTheMetrics) {
  const MetricsCase c = GetParam();
  Shell shell(Size(c.w, c.h));
  // Stale values from an earlier run must not survive a launch.
  g_winSize = Size(1, 1);
  g_rX = g_rY = g_rSMin = -1;
  m_fHighRes = g_fIsIPhoneFive = true;
  Director::shared().setDisplayStats(true);
  Director::shared().setAnimationInterval(1.0 / 30);

  shell.launch();

  EXPECT_FLOAT_EQ(g_winSize.width, c.boxW);
  EXPECT_FLOAT_EQ(g_winSize.height, c.boxH);
  EXPECT_FLOAT_EQ(g_rX, c.r);
  EXPECT_FLOAT_EQ(g_rY, c.r);
  EXPECT_FLOAT_EQ(g_rSMin, c.r);
  EXPECT_FALSE(m_fHighRes);
  EXPECT_FALSE(g_fIsIPhoneFive);
  EXPECT_FALSE(Director::shared().isDisplayStats());
  EXPECT_DOUBLE_EQ(Director::shared().getAnimationInterval(), 1.0 / 60);
  EXPECT_NE(shell.screen<LoadingLayer>(), nullptr);
  EXPECT_EQ(Director::shared().frameCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, LaunchMetrics,
                         ::testing::Values(MetricsCase{1024, 768, 1024, 768, 1},    // the design size
                                           MetricsCase{2048, 1536, 2048, 1536, 2},  // twice the design size
                                           MetricsCase{1280, 800, 3200.f / 3, 800, 800 / 768.0f},  // wider
                                           MetricsCase{960, 768, 960, 720, 0.9375f},               // narrower
                                           MetricsCase{768, 1024, 768, 576, 0.75f}),               // upright
                         [](const ::testing::TestParamInfo<MetricsCase>& info) {
                           return std::to_string(static_cast<int>(info.param.w)) + "x" +
                                  std::to_string(static_cast<int>(info.param.h));
                         });

TEST(ShellSettings, FirstStartSeedsTheStoreAndARestartReadsItBack) {
  const std::string path = shell_test::settingsFile();
  {
    Shell shell(Size(1024, 768), path);
    g_nYourCoin = 7;
    shell.launch();
    EXPECT_EQ(g_nYourCoin, 20000);
    EXPECT_TRUE(GameSetting::shared()->isEnableMusic());
    EXPECT_TRUE(GameSetting::shared()->isEnableSound());
  }
  // On disk after the first start: all four keys.
  Settings::Values stored = shell_test::readSettings(path);
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_TRUE(stored[kSettingFirstRun].isBool && stored[kSettingFirstRun].b);
  EXPECT_FALSE(stored[kSettingCoins].isBool);
  EXPECT_EQ(stored[kSettingCoins].f, 20000.0f);
  EXPECT_TRUE(stored[kSettingMusic].b);
  EXPECT_TRUE(stored[kSettingSound].b);

  // The player switches sound off; a restart keeps it off and does not seed again.
  shell_test::writeSettings(path, {{kSettingFirstRun, shell_test::boolValue(true)},
                                   {kSettingCoins, shell_test::floatValue(12345)},
                                   {kSettingMusic, shell_test::boolValue(true)},
                                   {kSettingSound, shell_test::boolValue(false)}});
  {
    Shell shell(Size(1024, 768), path, /*fresh=*/false);
    shell.launch();
    EXPECT_EQ(g_nYourCoin, 12345);
    EXPECT_TRUE(GameSetting::shared()->m_bMusic);
    EXPECT_FALSE(GameSetting::shared()->m_bSound);
    EXPECT_FALSE(GameSetting::shared()->isEnableSound());
  }
  EXPECT_EQ(shell_test::readSettings(path)[kSettingCoins].f, 12345.0f);
}

// The balance is an int in memory and a 32-bit float in the store.
TEST(ShellSettings, BalanceSurvivesARestartThroughTheFloat) {
  struct Case {
    int saved, restored;
  } cases[] = {
      {0, 0},
      {16777215, 16777215},  // every balance up to 2^24 comes back exact
      {16777216, 16777216},
      {16777217, 16777216},  // 2^24 + 1 is not a float: it comes back as 2^24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    const std::string path = shell_test::settingsFile();
    {
      Shell shell(Size(1024, 768), path);
      shell.launch();
      g_nYourCoin = c.saved;
      GameSetting::shared()->saveCoins();
    }
    Shell shell(Size(1024, 768), path, /*fresh=*/false);
    g_nYourCoin = -1;
    shell.launch();
    EXPECT_EQ(g_nYourCoin, c.restored);
    EXPECT_EQ(GameSetting::shared()->getCoins(), c.restored);
  }
}

// A damaged file is reported and kept aside: the launch is a first start, seeded on disk, and the
// game runs.
TEST(ShellSettings, GarbledFileIsKeptAsideAndGivesAFirstStart) {
  const std::string path = shell_test::settingsFile();
  const std::string contents[] = {
      "<?xml version=\"1.0\"?><plist><dict><key>Vantrelloquix8442</key><tr",  // cut short
      "\x89PNG\r\n\x1a\n\xff\xfe garbage \x01\x02",
      "",
  };
  for (const std::string& text : contents) {
    SCOPED_TRACE(text);
    std::remove((path + ".bad").c_str());
    ASSERT_TRUE(Files::writeFileAtomic(path, text));
    {
      shell_test::LogCapture log;
      Shell shell(Size(1024, 768), path, /*fresh=*/false);
      g_nYourCoin = -1;
      shell.launchToMenu();
      EXPECT_EQ(g_nYourCoin, 20000);
      EXPECT_TRUE(GameSetting::shared()->isEnableMusic());
      EXPECT_NE(shell.screen<MainMenuLayer>(), nullptr);
      EXPECT_EQ(log.matching("damaged; kept as " + path + ".bad").size(), 1u);
    }
    std::vector<char> kept;
    ASSERT_TRUE(Files::readFile(path + ".bad", kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
    Settings::Values stored = shell_test::readSettings(path);
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[kSettingCoins].f, 20000.0f);
  }
}

// A store that exists but cannot be read is never written over: the game runs on first-start
// values in memory and the file keeps its balance.
TEST(ShellSettings, AStoreThatCannotBeReadIsNeverWrittenOver) {
  struct Case {
    const char* name;
    int error;  // injected into the file layer; 0: a write-only file (refused unless root)
  };
  std::vector<Case> cases = {{"read refused", EACCES}, {"read error", EIO}};
  if (::geteuid() != 0) cases.push_back({"write-only file", 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = shell_test::settingsFile();
    shell_test::writeSettings(path, {{kSettingFirstRun, shell_test::boolValue(true)},
                                     {kSettingCoins, shell_test::floatValue(123456)},
                                     {kSettingMusic, shell_test::boolValue(false)},
                                     {kSettingSound, shell_test::boolValue(true)}});
    if (c.error) Files::setReadFault(path, c.error);
    if (!c.error) ::chmod(path.c_str(), 0200);
    {
      shell_test::LogCapture log;
      Shell shell(Size(1024, 768), path, /*fresh=*/false);
      Files::setReadFault("", 0);
      shell.launchToMenu();
      EXPECT_EQ(g_nYourCoin, 20000);
      EXPECT_TRUE(GameSetting::shared()->isEnableMusic());
      EXPECT_EQ(log.matching("settings: cannot read " + path).size(), 1u);
      g_nYourCoin = 500;
      GameSetting::shared()->saveCoins();
      Settings::shared().flushNow();
      EXPECT_EQ(log.matching("settings:").size(), 1u) << "logged once";
    }
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(shell_test::readSettings(path)[kSettingCoins].f, 123456.0f);
    EXPECT_FALSE(shell_test::readSettings(path)[kSettingMusic].b);
  }
}

// A hand-edited balance beyond the int range is clamped, not converted with undefined results; a
// negative one (or not a number) reads as 0 with a log line.
TEST(ShellSettings, StoredBalanceOutsideTheValidRangeIsClampedOrReadsAsZero) {
  struct Case {
    float stored;
    int loaded;
    bool logged;
  } cases[] = {
      {1e30f, std::numeric_limits<int>::max(), false},
      {-500.f, 0, true},
      {-1e30f, 0, true},
      {std::nanf(""), 0, true},
      {-0.5f, 0, false},  // truncated toward zero, as any stored fraction
      {0.f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string path = shell_test::settingsFile();
    shell_test::writeSettings(path, {{kSettingFirstRun, shell_test::boolValue(true)},
                                     {kSettingCoins, shell_test::floatValue(c.stored)},
                                     {kSettingMusic, shell_test::boolValue(true)},
                                     {kSettingSound, shell_test::boolValue(true)}});
    shell_test::LogCapture log;
    Shell shell(Size(1024, 768), path, /*fresh=*/false);
    shell.launch();
    EXPECT_EQ(g_nYourCoin, c.loaded);
    EXPECT_EQ(log.matching("it reads as 0").size(), c.logged ? 1u : 0u);
    EXPECT_EQ(GameSetting::shared()->getCoins(), c.loaded);
  }
}

TEST(ShellLifecycle, BackgroundPausesAndForegroundResumesWhereItWas) {
  Shell shell;
  shell.launchToMenu();
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(shell.host.audio().currentMusic(), "music_main.mp3");
  shell.host.audio().clear();
  const uint64_t frames = Director::shared().frameCount();

  shell.app.applicationDidEnterBackground();
  EXPECT_FALSE(Director::shared().isAnimating());
  EXPECT_FALSE(Audio::shared().isBackgroundMusicPlaying());
  shell.host.frames(30);
  EXPECT_EQ(Director::shared().frameCount(), frames);

  shell.app.applicationWillEnterForeground();
  EXPECT_TRUE(Director::shared().isAnimating());
  EXPECT_TRUE(Audio::shared().isBackgroundMusicPlaying());
  std::vector<std::string> ops;
  for (const NullAudio::Event& e : shell.host.audio().events()) ops.push_back(e.op);
  // Resumed from where it paused, not restarted; the stored settings were not touched.
  EXPECT_EQ(ops, (std::vector<std::string>{"pauseMusic", "pauseEffects", "resumeMusic", "resumeEffects"}));
  EXPECT_EQ(shell.host.audio().currentMusic(), "music_main.mp3");
  shell.host.frame();
  EXPECT_EQ(shell.screen<MainMenuLayer>(), menu);
}

TEST(ShellServices, ClickFollowsTheStoredSoundSwitch) {
  Shell shell;
  shell.launch();
  struct Case {
    bool sound;
    const char* file;
    std::vector<std::string> played;
  } cases[] = {
      {true, nullptr, {"click.wav"}},
      {true, "snd_keep.mp3", {"snd_keep.mp3"}},
      {false, nullptr, {}},
      {false, "snd_keep.mp3", {}},
  };
  for (const Case& c : cases) {
    shell.host.audio().clear();
    GameSetting::shared()->saveSound(c.sound);
    play_effect(c.file);
    EXPECT_EQ(shell.host.audio().effects(), c.played) << "sound " << c.sound << " file " << (c.file ? c.file : "null");
  }
  EXPECT_EQ(Tools::imageName("Main_bg0"), "Main_bg0-ipad.png");
  EXPECT_EQ(Tools::imageShapeName("passline"), "passline-ipad");
}
