// LoadingLayer.cpp
#include "LoadingLayer.h"

#include "MainMenuLayer.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace engine;

Scene* LoadingLayer::scene() {
  Scene* scene = Scene::create();
  if (LoadingLayer* layer = LoadingLayer::create()) scene->addChild(layer);
  return scene;
}

LoadingLayer* LoadingLayer::create() { return engine::initAndAutorelease(new LoadingLayer()); }

bool LoadingLayer::init() {
  if (!Layer::init()) return false;
  computeScreenMetrics();
  scheduleOnce(&LoadingLayer::showBack, 1.0f);
  return true;
}

void LoadingLayer::showBack(float) {
  addSplashArt(this);
  scheduleOnce(&LoadingLayer::showNew, 2.0f);
}

void LoadingLayer::showNew(float) {
  Director::shared().replaceScene(MainMenuLayer::scene(), 1.0f, Color3B(0, 0, 0));
}

void LoadingLayer::addSplashArt(Node* layer) {
  const float w = g_winSize.width, h = g_winSize.height;

  Sprite* back = Sprite::create(Tools::imageName("Main_bg0"));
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
