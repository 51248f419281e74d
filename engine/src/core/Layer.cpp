// Layer.cpp - layers and scenes cover the window and sit at their origin.
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Scene.h"

namespace engine {

Layer* Layer::create() {
  Layer* layer = new Layer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool Layer::init() {
  setContentSize(Director::shared().getWinSize());
  return true;
}

Scene* Scene::create() {
  Scene* scene = new Scene();
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  setContentSize(Director::shared().getWinSize());
  return true;
}

}  // namespace engine
