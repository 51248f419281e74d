// The main menu: layout, the music and sound switches, Play, and the host bridge without a VM.
#include <gtest/gtest.h>

#include "AndroidSocial.h"
#include "GameSetting.h"
#include "Globals.h"
#include "InstructionLayer.h"
#include "MainMenuLayer.h"
#include "PlayLayer.h"
#include "ShellFixture.h"
#include "Tools.h"
#include "engine/Audio.h"

using namespace engine;
using shell_test::Shell;

namespace {

// Flattens the recorded audio events into strings, so a test can compare the whole sequence, order
// included, with one vector. Only a "music" event carries its file and a " looped" suffix; each
// other event is just its op name, so which effect was played has to be checked through effects().
std::vector<std::string> audioOps(NullAudio& audio) {
  std::vector<std::string> ops;
  for (const NullAudio::Event& e : audio.events())
    ops.push_back(e.op == "music" ? "music " + e.file + (e.loop ? " looped" : "") : e.op);
  return ops;
}

Point at(Node* node) { return node->getPosition(); }

}  // namespace

// A 1280 x 800 window: the game is laid out for its 1066.67 x 800 box (gX = gY = gS = 25/24).
TEST(ShellMenu, ButtonsAndSwitchesStandWhereTheirPicturesPutThem) {
  Shell shell(Size(1280, 800));
  shell.launchToMenu();
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  // The scale comes from the height alone, 800 / 768 = 25/24, and the width follows from it: 1024
  // x 25/24 = 3200/3. The float literals matter, since 3200 / 3 in integers would cut the width to
  // 1066.
  const float W = 3200.f / 3, H = 800, gX = 800 / 768.0f, gY = gX, gS = gX;

  // Widths are read from the live items because some expected x positions are offset by half a
  // picture. A width of zero would quietly reduce those positions to W / 3 and 2W / 3, so it ends
  // the test first.
  const float playW = menu->m_pPlayItem->getContentSize().width;
  const float moreW = menu->m_pMoreGamesItem->getContentSize().width;
  ASSERT_GT(playW, 0);
  ASSERT_GT(moreW, 0);
  // One row per item, in the order the menu must hold them. A row that names the same picture
  // twice expects no change under the finger. Instruction is offset by half of Play's width, not
  // its own, which lines up the centres of the two.
  struct Expect {
    MenuItem* item;
    const char* normal;
    const char* pressed;
    Point pos;
    float scale;
  } expected[] = {
      {menu->m_pPlayItem,
       "Main_btn_play1-ipad.png",
       "Main_btn_play2-ipad.png",
       {W / 3 - playW * 0.5f * gX, 200 * gY},
       gS},
      {menu->m_pMoreGamesItem,
       "Main_btn_MORE GAMES1-ipad.png",
       "Main_btn_MORE GAMES2-ipad.png",
       {2 * W / 3 + moreW * 0.5f * gX, 80 * gY},
       gS},
      {menu->m_pHighScoresItem,
       "Main_btn_HIGH SCORES1-ipad.png",
       "Main_btn_HIGH SCORES2-ipad.png",
       {W / 2, 80 * gY},
       gS},
      {menu->m_pInstructionItem,
       "Main_btn_INSTRUCTION1-ipad.png",
       "Main_btn_INSTRUCTION1-ipad.png",
       {W / 3 - playW * 0.5f * gX, 80 * gY},
       gS},
      {menu->m_pMusicToggle,
       "Main_btn_music_on-ipad.png",
       "Main_btn_music_on-ipad.png",
       {825 * gX, H - 60 * gY},
       0.55f * gS},
      {menu->m_pSoundToggle,
       "Main_btn_Sound_on-ipad.png",
       "Main_btn_Sound_on-ipad.png",
       {930 * gX, H - 60 * gY},
       0.55f * gS},
  };
  // One menu at the origin, z 1, holding the items in this order.
  Node* holder = menu->m_pPlayItem->getParent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->getParent(), menu);
  EXPECT_EQ(holder->getZOrder(), 1);
  EXPECT_EQ(holder->getPosition(), Point(0, 0));
  // Must stop the test on a mismatch: the loop below indexes six children without checking again.
  ASSERT_EQ(holder->getChildren().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const Expect& e = expected[i];
    SCOPED_TRACE(e.normal);
    EXPECT_EQ(holder->getChildren()[i], e.item);
    EXPECT_FLOAT_EQ(e.item->getPositionX(), e.pos.x);
    EXPECT_FLOAT_EQ(e.item->getPositionY(), e.pos.y);
    EXPECT_FLOAT_EQ(e.item->getScale(), e.scale);
    EXPECT_EQ(e.item->currentImage(), e.normal);
    // The pressed picture shows while a finger is on the button.
    shell.host.touchDown(e.pos.x, e.pos.y);
    shell.host.frame();
    EXPECT_EQ(e.item->currentImage(), e.pressed);
    // The finger leaves the button before it lifts, so nothing is activated. Releasing on Play
    // would replace the scene, and the remaining rows still need this menu's items.
    shell.host.touchMove(1, 1);
    shell.host.touchUp(1, 1);
    shell.host.frame();
  }
  EXPECT_EQ(shell.screen<MainMenuLayer>(), menu);  // sliding off a button activates nothing
  EXPECT_TRUE(shell.host.audio().effects().empty());
}

TEST(ShellMenu, MusicSwitchStopsAndRestartsTheMenuMusic) {
  // Both shells below use this one settings file; the inner braces destroy the first shell before
  // the file is read and the second one starts.
  const std::string path = shell_test::settingsFile();
  {
    Shell shell(Size(1024, 768), path);
    shell.launchToMenu();
    MainMenuLayer* menu = shell.screen<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    const Point musicAt = at(menu->m_pMusicToggle);
    // Drops what the launch recorded, so the next comparison sees the tap alone.
    shell.host.audio().clear();

    shell.tapAt(musicAt);  // off
    // The click comes before the stop, and it is heard because the music switch leaves the sound
    // setting alone.
    EXPECT_EQ(audioOps(shell.host.audio()), (std::vector<std::string>{"effect", "stopMusic"}));
    EXPECT_FALSE(Audio::shared().isBackgroundMusicPlaying());
    EXPECT_FALSE(GameSetting::shared()->isEnableMusic());
    EXPECT_EQ(menu->m_pMusicToggle->currentImage(), "Main_btn_music_off-ipad.png");

    // The next menu shows "off" first and plays nothing.
    shell.tapAt(at(menu->m_pInstructionItem));
    InstructionLayer* inst = shell.screen<InstructionLayer>();
    ASSERT_NE(inst, nullptr);
    // Cleared after the instruction page has opened, so the list checked below starts with the tap
    // on Done.
    shell.host.audio().clear();
    shell.tapAt(at(inst->m_pDoneItem));
    // The menu is looked up again because the earlier pointer belongs to the screen that was left.
    menu = shell.screen<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_pMusicToggle->currentImage(), "Main_btn_music_off-ipad.png");
    EXPECT_EQ(audioOps(shell.host.audio()), (std::vector<std::string>{"effect"}));
  }
  EXPECT_FALSE(shell_test::readSettings(path)[kSettingMusic].b);  // stored across a restart
  {
    // With fresh=false the shell starts from the file the first run wrote, so the switch has to
    // come up off.
    Shell shell(Size(1024, 768), path, /*fresh=*/false);
    shell.launchToMenu();
    MainMenuLayer* menu = shell.screen<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_pMusicToggle->currentImage(), "Main_btn_music_off-ipad.png");
    EXPECT_EQ(shell.host.audio().currentMusic(), "");

    shell.tapAt(at(menu->m_pMusicToggle));  // on: from the beginning
    // The log was not cleared after this launch, so the exact list also proves that starting with
    // music off recorded no audio event. Switching on stops first and then plays, which is why
    // stopMusic appears here too.
    EXPECT_EQ(audioOps(shell.host.audio()),
              (std::vector<std::string>{"effect", "stopMusic", "music music_main.mp3 looped"}));
    EXPECT_TRUE(GameSetting::shared()->isEnableMusic());
    EXPECT_EQ(menu->m_pMusicToggle->currentImage(), "Main_btn_music_on-ipad.png");
  }
}

// The click of a sound-switch tap follows the value before the tap.
TEST(ShellMenu, SoundSwitchClicksWhenTurnedOffAndNotWhenTurnedOn) {
  Shell shell;
  shell.launchToMenu();
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  const Point soundAt = at(menu->m_pSoundToggle);

  shell.tapAt(soundAt);  // off
  // The setting was still on when the tap came, so this tap clicks. The full list also shows that
  // the launch itself played no effect.
  EXPECT_EQ(shell.host.audio().effects(), std::vector<std::string>{"click.wav"});
  EXPECT_FALSE(GameSetting::shared()->isEnableSound());
  EXPECT_EQ(menu->m_pSoundToggle->currentImage(), "Main_btn_Sound_off-ipad.png");

  shell.tapAt(at(menu->m_pMusicToggle));  // other buttons are silent now
  // The count staying at 1 is the proof of silence here and after the next tap, because effects()
  // accumulates over the whole test.
  EXPECT_EQ(shell.host.audio().effects().size(), 1u);
  shell.tapAt(soundAt);  // on: silent
  EXPECT_EQ(shell.host.audio().effects().size(), 1u);
  EXPECT_TRUE(GameSetting::shared()->isEnableSound());
  EXPECT_EQ(menu->m_pSoundToggle->currentImage(), "Main_btn_Sound_on-ipad.png");
  shell.tapAt(soundAt);  // off again: clicks
  EXPECT_EQ(shell.host.audio().effects().size(), 2u);
}

TEST(ShellMenu, PlayReplacesTheSceneAtOnceWithTheTable) {
  Shell shell;
  shell.launchToMenu();
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  shell.tapAt(at(menu->m_pPlayItem));
  EXPECT_NE(shell.screen<PlayLayer>(), nullptr);
  // Checked straight after the tap: the table must already be the running scene, with no
  // transition left to finish.
  EXPECT_FALSE(Director::shared().isInTransition());
  // Guards front(), which is undefined on an empty vector. Only the first effect is compared, so
  // sounds that follow the click do not matter.
  ASSERT_FALSE(shell.host.audio().effects().empty());
  EXPECT_EQ(shell.host.audio().effects().front(), "click.wav");
}

// Off a Java host every bridge look-up fails: the failures are logged and the menu carries on.
TEST(ShellMenu, BridgeWithoutAJavaHostLogsAndTheMenuStaysUsable) {
  Shell shell;
  shell.launchToMenu();
  MainMenuLayer* menu = shell.screen<MainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  // Starts capturing after the launch, so only lines logged by the calls below are matched.
  shell_test::LogCapture log;

  shell.tapAt(at(menu->m_pHighScoresItem));
  shell.tapAt(at(menu->m_pMoreGamesItem));
  AndroidSocial::shared()->sendScores(1, 20000);
  AndroidSocial::shared()->openUrl("https://example.invalid/");
  // Two taps and one direct call give four lines, because High Scores makes two look-ups: it sends
  // the score, then shows the leaderboard. openUrl logs a differently worded line, matched
  // separately below.
  EXPECT_EQ(log.matching("Android :"), (std::vector<std::string>{
                                           "D/game: Android : sendScore() failed find class",
                                           "D/game: Android : showLeaderboard() failed find class",
                                           "D/game: Android : showMoregame() failed find class",
                                           "D/game: Android : sendScores() failed find class",
                                       }));
  EXPECT_EQ(log.matching("Open web page"), std::vector<std::string>{"===== Open web page ======"});
  // One click for each of the two taps; the direct bridge calls make no sound.
  EXPECT_EQ(shell.host.audio().effects(), (std::vector<std::string>{"click.wav", "click.wav"}));

  EXPECT_EQ(shell.screen<MainMenuLayer>(), menu);
  shell.tapAt(at(menu->m_pInstructionItem));
  EXPECT_NE(shell.screen<InstructionLayer>(), nullptr);
}
