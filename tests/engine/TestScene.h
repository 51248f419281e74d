// TestScene.h - a small fixture: a headless host running one scene with one layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "HeadlessHost.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace testing_support {

/// A scratch file path under the test build's temporary folder, in a folder of the running test's
/// own: tests run as processes side by side, and a running game locks the folder of its files.
inline std::string scratchPath(const std::string& name) {
  const char* dir = std::getenv("CRAPS_TEST_TMP");
  std::string folder = std::string(dir ? dir : "/tmp") + "/";
  if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info())
    folder += std::string(test->test_suite_name()) + "." + test->name();
  else
    folder += "no-test";
  std::filesystem::create_directories(folder);
  return folder + "/" + name;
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

/// Collects the engine's log lines (and keeps them off stderr) while it lives.
struct LogLines {
  LogLines() {
    engine::setLogQuiet(true);
    engine::setLogSink([this](const std::string& l) {
      std::lock_guard<std::mutex> lock(mutex);
      all += l + "\n";
    });
  }
  ~LogLines() {
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
  }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex);
    return all;
  }
  std::mutex mutex;
  std::string all;
};

}  // namespace testing_support
