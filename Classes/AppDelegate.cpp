// AppDelegate.cpp
#include "AppDelegate.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace engine;

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
  Director& director = Director::shared();
  director.setView(&View::shared());
  director.setDisplayStats(false);
  director.setAnimationInterval(1.0 / 60);
  director.runWithScene(Scene::create());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  Director::shared().stopAnimation();
  Audio::shared().pauseBackgroundMusic();
  Audio::shared().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
  Director::shared().startAnimation();
  Audio::shared().resumeBackgroundMusic();
  Audio::shared().resumeAllEffects();
}
