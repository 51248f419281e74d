// MainMenuLayer.cpp
#include "MainMenuLayer.h"

#include "AndroidSocial.h"
#include "GameSetting.h"
#include "Globals.h"
#include "InstructionLayer.h"
#include "LoadingLayer.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Audio.h"
#include "engine/Director.h"

using namespace engine;

namespace {
const char* const kMenuMusic = "music_main.mp3";
// With g_rSMin at 0.5, for example, a switch is drawn at 0.55 * 0.5 = 0.275 of its picture size.
const float kSwitchScale = 0.55f;  // of the design size, times g_rSMin like every other picture

// A toggle whose first sub-item shows the current state: `onImage` first when `on`.
MenuItemToggle* makeSwitch(MainMenuLayer* target, void (MainMenuLayer::*handler)(Ref*), bool on, const char* onImage,
                           const char* offImage) {
  // The pictures swap places instead of the toggle being told an index: with `on` false, offImage
  // comes first. Each later tap flips both the picture and the stored setting once, which keeps
  // the two in step.
  const std::string first = Tools::imageName(on ? onImage : offImage);
  const std::string second = Tools::imageName(on ? offImage : onImage);
  // Each sub-item uses one picture for its normal and its pressed look.
  return MenuItemToggle::create(target, handler,
                                {MenuItemImage::create(first, first), MenuItemImage::create(second, second)});
}
}  // namespace

Scene* MainMenuLayer::scene() {
  Scene* scene = Scene::create();
  if (MainMenuLayer* layer = MainMenuLayer::create()) scene->addChild(layer);
  return scene;
}

MainMenuLayer* MainMenuLayer::create() { return engine::initAndAutorelease(new MainMenuLayer()); }

// Detaches the children while this class's part of the object still exists, before the base
// destructors run.
MainMenuLayer::~MainMenuLayer() { removeAllChildrenWithCleanup(true); }

bool MainMenuLayer::init() {
  if (!Layer::init()) return false;
  initImages();
  initMenuItem();
  return true;
}

void MainMenuLayer::initImages() { LoadingLayer::addSplashArt(this); }

void MainMenuLayer::initMenuItem() {
  const float w = g_winSize.width, h = g_winSize.height;

  m_pPlayItem = MenuItemImage::create(Tools::imageName("Main_btn_play1"), Tools::imageName("Main_btn_play2"), this,
                                      &MainMenuLayer::onPlay);
  // The x starts at a third of the window and moves left by half the picture's width: at w = 1024,
  // g_rX = 1 and a 200-wide picture, 341.3 - 100 = 241.3. More Games mirrors this from two thirds,
  // moving right.
  m_pPlayItem->setPosition(w / 3 - m_pPlayItem->getContentSize().width * 0.5f * g_rX, 200 * g_rY);
  m_pPlayItem->setScale(g_rSMin);

  m_pMoreGamesItem = MenuItemImage::create(Tools::imageName("Main_btn_MORE GAMES1"),
                                           Tools::imageName("Main_btn_MORE GAMES2"), this, &MainMenuLayer::onMoreGames);
  m_pMoreGamesItem->setPosition(2 * w / 3 + m_pMoreGamesItem->getContentSize().width * 0.5f * g_rX, 80 * g_rY);
  m_pMoreGamesItem->setScale(g_rSMin);

  m_pHighScoresItem =
      MenuItemImage::create(Tools::imageName("Main_btn_HIGH SCORES1"), Tools::imageName("Main_btn_HIGH SCORES2"), this,
                            &MainMenuLayer::onLeaderBoard);
  m_pHighScoresItem->setPosition(w / 2, 80 * g_rY);
  m_pHighScoresItem->setScale(g_rSMin);

  const std::string instruction = Tools::imageName("Main_btn_INSTRUCTION1");
  m_pInstructionItem = MenuItemImage::create(instruction, instruction, this, &MainMenuLayer::onInstruction);
  // Takes its x from the Play button to form one column, so Play must be created and positioned
  // before this line.
  m_pInstructionItem->setPosition(m_pPlayItem->getPositionX(), 80 * g_rY);
  m_pInstructionItem->setScale(g_rSMin);

  // Read once and used twice: for the switch's first picture here and for starting the music at
  // the end of this method.
  const bool music = GameSetting::shared()->isEnableMusic();
  m_pMusicToggle = makeSwitch(this, &MainMenuLayer::onMusic, music, "Main_btn_music_on", "Main_btn_music_off");
  // The x is scaled from the left edge, while the y is measured down from the window's top, so the
  // switches keep to the upper edge at any height.
  m_pMusicToggle->setPosition(825 * g_rX, h - 60 * g_rY);
  m_pMusicToggle->setScale(kSwitchScale * g_rSMin);

  const bool sound = GameSetting::shared()->isEnableSound();
  m_pSoundToggle = makeSwitch(this, &MainMenuLayer::onSound, sound, "Main_btn_Sound_on", "Main_btn_Sound_off");
  m_pSoundToggle->setPosition(930 * g_rX, h - 60 * g_rY);
  m_pSoundToggle->setScale(kSwitchScale * g_rSMin);

  Menu* menu = Menu::create(
      {m_pPlayItem, m_pMoreGamesItem, m_pHighScoresItem, m_pInstructionItem, m_pMusicToggle, m_pSoundToggle});
  // With the menu at the origin, the item positions computed above are window positions.
  menu->setPosition(0, 0);
  addChild(menu, 1);

  // With music off neither call is made, so this block does not silence a track that is already
  // playing.
  if (music) {
    Audio::shared().stopBackgroundMusic();
    Audio::shared().playBackgroundMusic(kMenuMusic, true);
  }
}

void MainMenuLayer::onPlay(Ref*) {
  play_effect(nullptr);
  Director::shared().replaceScene(PlayLayer::scene());
}

void MainMenuLayer::onInstruction(Ref*) {
  play_effect(nullptr);
  Director::shared().replaceScene(InstructionLayer::scene());
}

void MainMenuLayer::onLeaderBoard(Ref*) {
  play_effect(nullptr);
  // The balance goes out before the page opens; with the local host this puts the new entry in the
  // list before the page is built.
  AndroidSocial::shared()->sendScore(g_nYourCoin);
  AndroidSocial::shared()->showLeaderboard();
}

void MainMenuLayer::onMoreGames(Ref*) {
  play_effect(nullptr);
  AndroidSocial::shared()->showMoregame();
}

void MainMenuLayer::onMusic(Ref*) {
  play_effect(nullptr);
  // The new state comes from the store, not from the sender's picture. It is saved first, then the
  // track is stopped in both cases, so turning music on starts from a stopped player.
  const bool on = !GameSetting::shared()->isEnableMusic();
  GameSetting::shared()->saveMusic(on);
  Audio::shared().stopBackgroundMusic();
  if (on) Audio::shared().playBackgroundMusic(kMenuMusic, true);
}

void MainMenuLayer::onSound(Ref*) {
  // The click of this tap follows the old value: turning sound off still clicks, turning it on
  // is silent.
  play_effect(nullptr);
  GameSetting::shared()->saveSound(!GameSetting::shared()->isEnableSound());
}
