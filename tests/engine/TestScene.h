// TestScene.h - a small fixture: a headless host running one scene with one layer.
#pragma once

#include <cstdlib>
#include <string>

#include "HeadlessHost.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace testing_support {

/// A scratch file path under the test build's temporary folder.
inline std::string scratchPath(const std::string& name) {
  const char* dir = std::getenv("CRAPS_TEST_TMP");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

/// Runs `layer` in a new scene as the first scene of a fresh headless host.
struct SceneFixture {
  headless::HeadlessHost host;
  engine::Scene* scene = nullptr;
  explicit SceneFixture(engine::Layer* layer = nullptr) {
    scene = engine::Scene::create();
    if (!layer) layer = engine::Layer::create();
    scene->addChild(layer);
    engine::Director::shared().runWithScene(scene);
  }
};

}  // namespace testing_support
