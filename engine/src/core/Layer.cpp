// Layer.cpp - layers and scenes cover the window and sit at their origin.
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Scene.h"

namespace engine {

Layer* Layer::create() { return initAndAutorelease(new Layer()); }

bool Layer::init() {
  setContentSize(Director::shared().getWinSize());
  return true;
}

Scene* Scene::create() { return initAndAutorelease(new Scene()); }

bool Scene::init() {
  setContentSize(Director::shared().getWinSize());
  return true;
}

}  // namespace engine
