// PlayLayer.h - the craps table screen (being built up; see the table issues).
#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

class PlayLayer : public engine::Layer {
 public:
  static engine::Scene* scene();
  static PlayLayer* create();
  bool init() override;
};
