// ShellFixture.h - the game launched in a headless host, as a player starts it.
//
// Each test gets its own settings file under the test scratch folder (removed first, so a
// fixture starts as a first start unless the test prepares the file). Destroying the fixture
// closes the store, which writes the file: a second fixture on the same file is a restart.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Game.h"
#include "GameDocuments.h"
#include "HeadlessHost.h"
#include "TestScene.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"

namespace shell_test {

/// Frames from launch until the main menu is fully shown (splash 1 s + 2 s + fade 1 s).
constexpr int kFramesToMenu = 240;

/// The settings file of the running test (one per test, so suites can run in parallel).
inline std::string settingsFile(const std::string& suffix = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("shell_") + info->test_suite_name() + "_" + info->name() + suffix + ".plist";
  for (char& c : name)
    if (c == '/') c = '_';
  return testing_support::scratchPath(name);
}

/// Writes a settings file holding `values` (bools and floats by key).
inline void writeSettings(const std::string& path, const engine::Settings::Values& values) {
  engine::Settings& store = engine::Settings::shared();
  store.open(path);
  for (const auto& [key, value] : values) {
    if (value.isBool)
      store.setBool(key, value.b);
    else
      store.setFloat(key, value.f);
  }
  store.close();
}

inline engine::Settings::Value boolValue(bool b) {
  engine::Settings::Value v;
  v.isBool = true;
  v.b = b;
  return v;
}
inline engine::Settings::Value floatValue(float f) {
  engine::Settings::Value v;
  v.f = f;
  return v;
}

/// Reads a settings file back as it is on disk (what a restart would see).
inline engine::Settings::Values readSettings(const std::string& path) {
  std::vector<char> bytes;
  engine::Settings::Values values;
  if (engine::Files::readFile(path, bytes)) engine::Settings::deserialize(bytes.data(), bytes.size(), values);
  return values;
}

/// Host options for a window of `size` keeping its settings in `path`; `fresh` removes the file and
/// the scores, statistics and table record beside it.
inline headless::Options prepare(engine::Size size, const std::string& path, bool fresh) {
  if (fresh) {
    std::remove(path.c_str());
    for (const char* stem : {"scores", "stats", "table"}) std::remove(documentBesideSettings(path, stem).c_str());
  }
  headless::Options o;
  o.size = size;
  o.settingsPath = path;
  o.designSize = game::designSize();
  return o;
}

/// The game in a headless host; `launch` runs the application delegate's launch handler.
struct Shell {
  explicit Shell(engine::Size size = engine::Size(1024, 768), const std::string& settings = std::string(),
                 bool fresh = true)
      : settingsPath(settings.empty() ? settingsFile() : settings), host(prepare(size, settingsPath, fresh)) {}

  void launch() { ASSERT_TRUE(host.launch(app)); }
  /// Launches and runs until the main menu is fully shown.
  void launchToMenu() {
    launch();
    host.frames(kFramesToMenu);
  }

  /// The layer of the running scene, if it is a T.
  template <class T>
  T* screen() const {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
  }

  /// Taps the centre of a node given in scene points (menus here sit at the origin).
  void tapAt(const engine::Point& p) { host.tap(p.x, p.y); }

  std::string settingsPath;
  headless::HeadlessHost host;
  AppDelegate app;
};

/// Collects the log lines written while it lives.
struct LogCapture {
  LogCapture() {
    engine::setLogQuiet(true);
    engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() {
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
  }
  /// The lines that contain `part`, in order.
  std::vector<std::string> matching(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> lines;
};

}  // namespace shell_test
