// LoadingLayer.h - the first screen: black, then the splash art, then a fade into the main menu.
//
// Creating the layer computes the screen metrics (Tools.h). One second later the splash art
// appears; two seconds after that the screen fades through black, in one second, into a new main
// menu. Touches are not enabled: nothing the player does changes this timeline.
#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

class LoadingLayer : public engine::Layer {
 public:
  /// A new scene holding a new loading layer.
  static engine::Scene* scene();
  /// A new, initialised, autoreleased layer; null if the initialisation failed.
  static LoadingLayer* create();
  bool init() override;

  /// One-shot timer at 1 s: adds the splash art and sets the 2 s timer to showNew.
  void showBack(float dt);
  /// One-shot timer at 3 s: fades through black into a new main menu.
  void showNew(float dt);

  /// Adds the splash art shared with the main menu (background, title, dice) at z 0.
  static void addSplashArt(engine::Node* layer);

 private:
  LoadingLayer() = default;
};
