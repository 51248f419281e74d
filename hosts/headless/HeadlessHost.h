// HeadlessHost.h - runs the engine without a window: fixed 1/60 s frames, scripted touches.
//
// The host every test and the command-line driver use. It starts the engine (engine::startup)
// with the null renderer (or one it is given later), the recording audio backend and the
// recording message box, the asset folder and the settings file, shuts it down when destroyed,
// and converts touches given in scene points to view coordinates so they travel the same path
// as a real host's. The game is laid out for the window's 4:3 layout box (engine::layoutBox):
// scene points are the box's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Geometry.h"
#include "engine/Host.h"
#include "engine/Key.h"
#include "engine/NullRenderer.h"

namespace engine {
class Application;
class Node;
class Renderer;
}  // namespace engine

namespace headless {

constexpr double kFrame = 1.0 / 60.0;

struct Options {
  /// The window in points; the game's view is its layout box.
  engine::Size size{1024.f, 768.f};
  /// False: the view is the whole window (engine tests drawing scenes of other shapes).
  bool layoutBox = true;
  /// Settings file; empty keeps settings in memory only.
  std::string settingsPath;
  /// Asset folder; empty uses the folder the build generated.
  std::string assetRoot;
  /// Seed of the random source.
  uint64_t seed = 1;
  /// The size the game's 1x pictures are drawn for (game::designSize()); zero, as for scenes of
  /// the engine's own: the 1x pictures only.
  engine::Size designSize{0.f, 0.f};
};

class HeadlessHost {
 public:
  explicit HeadlessHost(const Options& options = Options());
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  /// Replaces the null renderer (for example by the offscreen GL renderer); the host owns it. An
  /// offscreen context is made of the window's size, and a GL renderer told it
  /// (`setFramebufferSize(windowSize())`) when that is not the box's, to draw the box in it.
  void setRenderer(std::unique_ptr<engine::Renderer> renderer);
  engine::Renderer& renderer();
  /// The null renderer, or null when another renderer is installed.
  engine::NullRenderer* nullRenderer();

  /// The window size given, and the layout box the game is laid out for (the director's view).
  const engine::Size& windowSize() const { return m_options.size; }
  engine::Size viewSize() const;
  /// A window point (origin top-left, as a real window's mouse) in scene points of the box.
  engine::Point windowToScene(const engine::Point& window) const;

  /// Calls the application's launch handler.
  bool launch(engine::Application& app);
  /// Runs frames of exactly 1/60 s. `draw` false records the frame without drawing it
  /// (Director::mainLoop); the null renderer draws nothing either way.
  void frame(bool draw = true);
  void frames(int n);
  void seconds(double s);

  // Touches in scene points (origin bottom-left); delivered at the start of the next frame.
  void touchDown(float x, float y, intptr_t id = 1);
  void touchMove(float x, float y, intptr_t id = 1);
  void touchUp(float x, float y, intptr_t id = 1);
  void touchCancel(float x, float y, intptr_t id = 1);
  /// Down, one frame, up, one frame.
  void tap(float x, float y);
  /// A key press, delivered at the start of the next frame (after its touches).
  void key(engine::Key key);

  engine::NullAudio& audio();
  engine::RecordingMessageBox& messages();

  /// The first node (depth first, drawing order) of the running scene with this tag, or null.
  engine::Node* findByTag(int tag) const;
  /// Every node of the running scene whose picture (sprite or menu item) is `image`.
  std::vector<engine::Node*> findByImage(const std::string& image) const;

  /// Asset folder the build generates (compiled in).
  static std::string defaultAssetRoot();

 private:
  engine::Point toView(float x, float y) const;
  Options m_options;
};

}  // namespace headless
