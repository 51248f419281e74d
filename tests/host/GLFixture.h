// GLFixture.h - real-pixel test support: a headless host drawing through the GL renderer into an
// offscreen context, picture fixtures written as PNG files into a scratch asset folder, and pixel
// read-back with the origin at the bottom-left like scene points.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "engine/Director.h"
#include "engine/GLRenderer.h"
#include "engine/Layer.h"
#include "engine/Offscreen.h"
#include "engine/Scene.h"

namespace host_tests {

struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const RGBA& o) const { return !(*this == o); }
};

// Opaque colours the pixel tests draw and expect.
inline const RGBA kBlack{0, 0, 0, 255};
inline const RGBA kRed{255, 0, 0, 255};
inline const RGBA kGreen{0, 255, 0, 255};
inline const RGBA kBlue{0, 0, 255, 255};
inline const RGBA kWhite{255, 255, 255, 255};

inline std::string describe(const RGBA& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) +
         ")";
}

// Pixel checks expect Mesa's software rasteriser whatever GPU the machine has, in these suites
// and in the programs they start.
inline const bool kSoftwareGL = setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1) == 0;

/// A fresh folder under the test build's scratch directory.
inline std::string scratchFolder(const std::string& name) {
  const char* root = std::getenv("CRAPS_TEST_TMP");
#ifdef CRAPS_TEST_TMP_DIR
  if (!root) root = CRAPS_TEST_TMP_DIR;
#endif
  const std::string dir = std::string(root ? root : "/tmp") + "/host-" + name + "-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

/// Writes a `w` x `h` PNG of one straight-alpha colour.
inline void writeSolidPng(const std::string& path, int w, int h, RGBA c) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = c.a;
  }
  ASSERT_TRUE(engine::writePng(path, px, w, h)) << path;
}

/// Read-back of one frame; `at` takes scene pixel coordinates (origin bottom-left).
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top-down rows
  RGBA at(int x, int y) const {
    const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  bool operator==(const Image& o) const { return width == o.width && height == o.height && rgba == o.rgba; }
};

/// A headless host whose renderer is the real GL renderer drawing offscreen, running one scene with
/// one layer, with its asset folder in scratch space.
struct GLScene {
  std::string assets;
  std::unique_ptr<engine::OffscreenContext> context;  // outlives the host and its renderer
  std::unique_ptr<headless::HeadlessHost> host;
  engine::GLRenderer* gl = nullptr;
  engine::Scene* scene = nullptr;
  engine::Layer* layer = nullptr;

  explicit GLScene(const std::string& name, int width = 480, int height = 320,
                   engine::GLRenderer::Options options = engine::GLRenderer::Options())
      : assets(scratchFolder(name)) {
    std::string error;
    context = engine::OffscreenContext::create(width, height, &error);
    if (!context) {
      ADD_FAILURE() << "no offscreen GL context: " << error;
      return;
    }
    headless::Options o;
    o.size = engine::Size(static_cast<float>(width), static_cast<float>(height));
    o.layoutBox = false;  // the scene is the whole context, of any shape
    o.assetRoot = assets;
    host.reset(new headless::HeadlessHost(o));
    auto renderer = std::make_unique<engine::GLRenderer>(options);
    if (!renderer->init(&error)) {
      ADD_FAILURE() << "GL renderer: " << error;
      host.reset();
      return;
    }
    gl = renderer.get();
    host->setRenderer(std::move(renderer));
    scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    engine::Director::shared().runWithScene(scene);
  }
  ~GLScene() {
    host.reset();
    std::filesystem::remove_all(assets);
  }
  bool ok() const { return gl != nullptr; }
  std::string file(const std::string& name) const { return assets + "/" + name; }

  /// Runs one frame and reads back what it drew.
  Image frame() {
    host->frame();
    Image img;
    EXPECT_TRUE(gl->readPixels(img.rgba, img.width, img.height));
    return img;
  }
  const engine::FrameStats& stats() const { return gl->lastFrameStats(); }
};

}  // namespace host_tests
