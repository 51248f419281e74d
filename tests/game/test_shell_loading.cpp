// The loading screen's timeline: black, the splash at 1 s, the fade at 3 s, the menu at 4 s; a tap
// or a key goes on to the menu at once.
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

// Runs 4.5 s from launch; at frame `at` (0: never) a tap at `where`, or the key `key`.
Timeline runLoading(Shell& shell, int at = 0, const Point& where = Point(), const Key* key = nullptr) {
  Timeline t;
  for (int frame = 1; frame <= 270; ++frame) {
    if (frame == at && key) shell.host.key(*key);
    if (frame == at && !key) shell.host.touchDown(where.x, where.y);
    if (frame == at + 2 && !key) shell.host.touchUp(where.x, where.y);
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

// Without input the timeline runs as designed; a tap or a key at any point of it goes on to the
// menu in that frame, without the fade, and the tap presses nothing there (not even the button
// under the finger).
TEST(ShellLoading, ATapOrAKeyGoesOnToTheMenuAtOnce) {
  {
    Shell shell;
    shell.launch();
    const Timeline quiet = runLoading(shell);
    EXPECT_EQ(quiet.splash, 60);
    EXPECT_EQ(quiet.fadeStart, 180);
    EXPECT_EQ(quiet.menuShown, 240);
  }
  const Key space = Key::Space, escape = Key::Escape;
  const struct {
    const char* name;
    int at;
    Point where;
    const Key* key;
  } cases[] = {
      {"tap while black", 10, {512, 384}, nullptr},
      {"tap on the splash, where Play will be", 100, {221, 200}, nullptr},
      {"tap in the last frame before the fade", 179, {825, 708}, nullptr},
      {"space", 70, {}, &space},
      {"escape", 30, {}, &escape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell_test::LogCapture log;
    Shell shell;
    shell.launch();
    const Timeline t = runLoading(shell, c.at, c.where, c.key);
    EXPECT_EQ(t.menuShown, c.at);
    EXPECT_EQ(t.fadeStart, 0);
    EXPECT_NE(shell.screen<MainMenuLayer>(), nullptr);  // Play did not fire
    EXPECT_TRUE(shell.host.audio().effects().empty());  // no button clicked
    EXPECT_TRUE(log.matching("Android :").empty());     // High Scores did not fire
    EXPECT_TRUE(GameSetting::shared()->isEnableMusic());
    EXPECT_TRUE(GameSetting::shared()->isEnableSound());
    EXPECT_EQ(shell.host.audio().currentMusic(), "music_main.mp3");
    EXPECT_TRUE(engine::TextureCache::shared().loadingFinished());
  }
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
