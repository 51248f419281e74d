// LoadingLayer.cpp
#include "LoadingLayer.h"

#include <string>
#include <vector>

#include "GB2ShapeCache.h"
#include "Globals.h"
#include "MainMenuLayer.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;

namespace {

// Every effect the game plays, every font size its labels use, and the table's shape files.
const char* const kEffects[] = {"click.wav", "snd_diceroll.caf", "snd_increase_coin.caf", "snd_keep.mp3",
                                "addingCoin.mp3"};
constexpr int kShapesPerStep = 6;

// One piece of the preparation, so that no frame of the splash does it all (the browser's frames
// have one thread): the effects, then each font size, then the shape files a few at a time.
// Returns false once everything is prepared.
bool preloadStep(int step) {
  const float F = 20 * g_rSMin;  // the table's, the dialog's and the instruction screen's base size
  const float rounded[] = {F, F * 4 / 5, F * 2 / 3};
  if (step == 0) {
    for (const char* effect : kEffects) Audio::shared().preloadEffect(effect);
    return true;
  }
  if (step <= 3) {
    preloadFont("Arial Rounded MT Bold", rounded[step - 1]);
    return true;
  }
  if (step == 4) {
    preloadFont("Arial", F * 2 / 3);
    return true;
  }
  // The table's areas: registered in the shape cache, so that building the table reads none.
  const int first = 1 + (step - 5) * kShapesPerStep;
  for (int k = first; k < first + kShapesPerStep && k <= kBetKindCount; ++k)
    GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(std::string(kindPlaces(k).stem) + "-ipad.plist");
  return first + kShapesPerStep <= kBetKindCount;
}

// The pictures the splash shows.
std::vector<std::string> splashPictures() {
  return {Tools::imageName("Main_bg0"), Tools::imageName("Main_text"), Tools::imageName("Main_Dice")};
}

}  // namespace

Scene* LoadingLayer::scene(bool toTable) {
  Scene* scene = Scene::create();
  if (LoadingLayer* layer = LoadingLayer::create(toTable)) scene->addChild(layer);
  return scene;
}

LoadingLayer* LoadingLayer::create(bool toTable) { return engine::initAndAutorelease(new LoadingLayer(toTable)); }

bool LoadingLayer::init() {
  if (!Layer::init()) return false;
  computeScreenMetrics();
  // The pictures' atlas pages decode on worker threads while this screen shows (or arrive from
  // the host, the browser's decoder: the timeline then starts once the splash's pictures are in).
  TextureCache::shared().startLoading();
  // A tap or a key goes on to the menu at once (a player who has seen the splash before).
  setTouchEnabled(!m_toTable);
  setKeyboardEnabled(!m_toTable);
  if (m_toTable)
    schedule(&LoadingLayer::waitToTable, 0);
  else if (TextureCache::shared().pagesReady(splashPictures()))
    scheduleOnce(&LoadingLayer::showBack, 1.0f);
  else
    schedule(&LoadingLayer::waitForSplash, 0);
  return true;
}

void LoadingLayer::waitForSplash(float) {
  if (!TextureCache::shared().pagesReady(splashPictures())) return;
  unschedule(&LoadingLayer::waitForSplash);
  scheduleOnce(&LoadingLayer::showBack, 1.0f);
}

void LoadingLayer::waitForPages(float) {
  if (!TextureCache::shared().pagesReady()) return;
  unschedule(&LoadingLayer::waitForPages);
  showNew(0);
}

void LoadingLayer::waitToTable(float) {
  if (!TextureCache::shared().pagesReady()) return;
  unschedule(&LoadingLayer::waitToTable);
  while (preloadStep(m_preloadStep++)) {
  }
  TextureCache::shared().finishLoading();
  Director::shared().replaceScene(PlayLayer::scene());
}

void LoadingLayer::showBack(float) {
  addSplashArt(this);
  m_preloadStep = 0;
  schedule(&LoadingLayer::preloadNext, 0);
  scheduleOnce(&LoadingLayer::showNew, 2.0f);
}

void LoadingLayer::preloadNext(float) {
  if (!preloadStep(m_preloadStep++)) unschedule(&LoadingLayer::preloadNext);
}

void LoadingLayer::touchesBegan(const TouchSet&) { skip(); }

bool LoadingLayer::keyPressed(Key) {
  skip();
  return true;
}

void LoadingLayer::skip() {
  if (m_skipped) return;
  m_skipped = true;
  setTouchEnabled(false);
  setKeyboardEnabled(false);
  // Waiting for the last pages already: the menu comes without the fade once they are in.
  if (m_leaving) return;
  unschedule(&LoadingLayer::waitForSplash);
  unschedule(&LoadingLayer::showBack);
  unschedule(&LoadingLayer::showNew);
  showNew(0);
}

void LoadingLayer::showNew(float) {
  m_leaving = true;
  while (preloadStep(m_preloadStep++)) {
  }  // whatever the frames left (none at 60 frames a second)
  unschedule(&LoadingLayer::preloadNext);
  // Everything is decoded and uploaded before the first screen of play is built: pages the host
  // delivers are waited for, a frame at a time.
  if (!TextureCache::shared().pagesReady()) {
    schedule(&LoadingLayer::waitForPages, 0);
    return;
  }
  TextureCache::shared().finishLoading();
  if (m_skipped)
    Director::shared().replaceScene(MainMenuLayer::scene());
  else
    Director::shared().replaceScene(MainMenuLayer::scene(), 1.0f, Color3B(0, 0, 0));
}

void LoadingLayer::addSplashArt(Node* layer) {
  const float w = g_winSize.width, h = g_winSize.height;

  Sprite* back = Sprite::create(Tools::imageName("Main_bg0"));  // the pictures of splashPictures
  back->setPosition(w / 2, h / 2);
  back->setScaleX(g_rX);
  back->setScaleY(g_rY);
  layer->addChild(back, 0);

  Sprite* title = Sprite::create(Tools::imageName("Main_text"));
  title->setPosition(w / 2, h / 2 + 170 * g_rY);
  title->setScale(g_rSMin);
  layer->addChild(title, 0);

  Sprite* dice = Sprite::create(Tools::imageName("Main_Dice"));
  dice->setPosition(w / 2, h / 2 - 100 * g_rY);
  dice->setScale(g_rSMin);
  layer->addChild(dice, 0);
}
