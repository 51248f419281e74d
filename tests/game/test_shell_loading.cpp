// The loading screen's timeline: black, the splash at 1 s, the fade at 3 s, the menu at 4 s.
#include <gtest/gtest.h>

#include "GameSetting.h"
#include "LoadingLayer.h"
#include "MainMenuLayer.h"
#include "ShellFixture.h"
#include "Tools.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using shell_test::Shell;

namespace {

// The frame (1-based) at which something first held, or 0.
struct Timeline {
  int splash = 0, fadeStart = 0, menuShown = 0;
};

// Runs 4.5 s from launch, optionally tapping all over the screen until the menu is due.
Timeline runLoading(Shell& shell, bool tapping) {
  Timeline t;
  const Point taps[] = {{512, 384}, {221, 200}, {512, 80}, {825, 708}, {930, 708}, {803, 80}, {5, 5}};
  for (int frame = 1; frame <= 270; ++frame) {
    if (tapping && frame < shell_test::kFramesToMenu) {
      // A tap (down, then up on the same spot) every 10 frames, on the spots of the menu's
      // buttons and switches, among others.
      const Point& p = taps[(frame / 10) % (sizeof(taps) / sizeof(taps[0]))];
      if (frame % 10 == 0) shell.host.touchDown(p.x, p.y);
      if (frame % 10 == 2) shell.host.touchUp(p.x, p.y);
    }
    shell.host.frame();
    LoadingLayer* loading = shell.screen<LoadingLayer>();
    if (!t.splash && loading && !loading->getChildren().empty()) t.splash = frame;
    if (!t.fadeStart && Director::shared().isInTransition()) t.fadeStart = frame;
    if (!t.menuShown && shell.screen<MainMenuLayer>() && !Director::shared().isInTransition()) t.menuShown = frame;
  }
  return t;
}

}  // namespace

TEST(ShellLoading, SplashAtOneSecondFadeAtThreeMenuAtFour) {
  Shell shell(Size(1280, 800));
  shell.launch();
  LoadingLayer* loading = shell.screen<LoadingLayer>();
  ASSERT_NE(loading, nullptr);
  RefGuard keep(loading);                       // to see it leave
  EXPECT_TRUE(loading->getChildren().empty());  // t = 0: black

  shell.host.frames(59);
  EXPECT_TRUE(loading->getChildren().empty());
  shell.host.frame();  // t = 1 s
  const auto& art = loading->getChildren();
  ASSERT_EQ(art.size(), 3u);
  const float W = 3200.f / 3, H = 800;  // the window's layout box
  struct Expect {
    const char* image;
    Point at;
    float scaleX, scaleY;
  } expected[] = {
      {"Main_bg0-ipad.png", {W / 2, H / 2}, g_rX, g_rY},  // fills the window
      {"Main_text-ipad.png", {W / 2, H / 2 + 170 * g_rY}, g_rSMin, g_rSMin},
      {"Main_Dice-ipad.png", {W / 2, H / 2 - 100 * g_rY}, g_rSMin, g_rSMin},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].image);
    auto* sprite = dynamic_cast<Sprite*>(art[i]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getImage(), expected[i].image);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), expected[i].at.x);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), expected[i].at.y);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), expected[i].scaleX);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), expected[i].scaleY);
    EXPECT_EQ(sprite->getZOrder(), 0);
  }
  EXPECT_EQ(shell.host.audio().currentMusic(), "");

  shell.host.frames(119);  // t = 3 s - 1 frame
  EXPECT_FALSE(Director::shared().isInTransition());
  EXPECT_EQ(shell.screen<LoadingLayer>(), loading);
  shell.host.frame();  // t = 3 s: the menu is built and the fade through black begins
  EXPECT_TRUE(Director::shared().isInTransition());
  EXPECT_NE(shell.screen<MainMenuLayer>(), nullptr);
  EXPECT_EQ(shell.host.audio().currentMusic(), "music_main.mp3");

  shell.host.frames(59);
  EXPECT_TRUE(Director::shared().isInTransition());
  shell.host.frame();  // t = 4 s
  EXPECT_FALSE(Director::shared().isInTransition());
  EXPECT_FALSE(loading->isRunning());
}

// Touches are not enabled on the loading screen, and the menu cannot be touched during the fade.
TEST(ShellLoading, TouchesChangeNothing) {
  Timeline quiet, tapped;
  std::vector<std::string> effects;
  {
    Shell shell;
    shell.launch();
    quiet = runLoading(shell, false);
  }
  {
    shell_test::LogCapture log;
    Shell shell;
    shell.launch();
    tapped = runLoading(shell, true);
    EXPECT_TRUE(shell.host.audio().effects().empty());  // no button clicked
    EXPECT_TRUE(log.matching("Android :").empty());     // High Scores did not fire
    EXPECT_NE(shell.screen<MainMenuLayer>(), nullptr);  // Play did not fire
    EXPECT_TRUE(GameSetting::shared()->isEnableMusic());
    EXPECT_TRUE(GameSetting::shared()->isEnableSound());
  }
  EXPECT_EQ(quiet.splash, 60);
  EXPECT_EQ(quiet.fadeStart, 180);
  EXPECT_EQ(quiet.menuShown, 240);
  EXPECT_EQ(tapped.splash, quiet.splash);
  EXPECT_EQ(tapped.fadeStart, quiet.fadeStart);
  EXPECT_EQ(tapped.menuShown, quiet.menuShown);
}

TEST(ShellLoading, HeadlessRunsWithoutPicturesDecodeNothingAndKnowEverySize) {
  // The null renderer draws no pixels: sizes come from the atlas index, nothing is decoded.
  Shell shell;
  shell.launchToMenu();
  EXPECT_TRUE(engine::TextureCache::shared().loadingFinished());
  const MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  shell.tapAt(menu->m_pPlayItem->getPosition());
  shell.host.seconds(1);
  const std::vector<engine::Node*> felt = shell.host.findByImage(Tools::imageName("Play_Bet"));
  ASSERT_EQ(felt.size(), 1u);
  EXPECT_EQ(felt.front()->getContentSize(), engine::Size(980, 530));
  const std::vector<engine::Node*> bg = shell.host.findByImage(Tools::imageName("Play_play_bg"));
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg.front()->getContentSize(), engine::Size(1024, 768));
  EXPECT_EQ(engine::TextureCache::shared().decodeCount(), 0);
}
