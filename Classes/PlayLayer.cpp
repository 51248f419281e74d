// PlayLayer.cpp
#include "PlayLayer.h"

using namespace engine;

Scene* PlayLayer::scene() {
  Scene* scene = Scene::create();
  if (PlayLayer* layer = PlayLayer::create()) scene->addChild(layer);
  return scene;
}

PlayLayer* PlayLayer::create() {
  PlayLayer* layer = new PlayLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool PlayLayer::init() { return Layer::init(); }
