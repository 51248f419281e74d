// AppDelegate.cpp - launch: engine set-up, stored settings and the game's documents, then the loading screen.
#include "AppDelegate.h"

#include "GameDocuments.h"
#include "GameSetting.h"
#include "LoadingLayer.h"
#include "SaveNotices.h"
#include "Tools.h"
#include "engine/Audio.h"
#include "engine/Director.h"

using namespace engine;

AppDelegate::AppDelegate(bool toTable) : m_toTable(toTable) {}
// The scores and statistics are written before the engine stops.
AppDelegate::~AppDelegate() {
  SaveNotices::shared().stop();
  closeGameDocuments();
}

bool AppDelegate::applicationDidFinishLaunching() {
  Director& director = Director::shared();
  director.setView(&View::shared());
  director.setDisplayStats(false);
  director.setAnimationInterval(1.0 / 60);

  // Only the tablet art set exists.
  m_fHighRes = false;
  g_fIsIPhoneFive = false;
  g_winSize = director.getWinSize();

  GameSetting::shared()->load();
  openGameDocuments();
  SaveNotices::shared().start();

  // Creating the loading screen computes the screen metrics before its first frame.
  director.runWithScene(LoadingLayer::scene(m_toTable));
  return true;
}

// The running screen keeps its state while the frame loop is stopped.
void AppDelegate::applicationDidEnterBackground() {
  Director::shared().stopAnimation();
  Audio::shared().pauseBackgroundMusic();
  Audio::shared().pauseAllEffects();
  flushGameDocuments();
}

void AppDelegate::applicationWillEnterForeground() {
  Director::shared().startAnimation();
  Audio::shared().resumeBackgroundMusic();
  Audio::shared().resumeAllEffects();
}
