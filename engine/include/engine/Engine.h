// Engine.h - the engine's one start-up and shutdown: every process-wide service, in one order.
//
// A host fills `HostServices` with what only it can provide (renderer, audio backend, message
// box, settings file, asset folder, log sink, view size, random seed) and calls `startup`; the
// engine wires its services in this order:
//
//   log sink -> random source -> asset root -> settings store -> audio backend -> message box
//   -> renderer -> view and director (animation interval, frame loop running)
//
// `shutdown` unwinds in the reverse order: the running scene ends (its nodes, actions and timers
// go), the settings are written and closed, textures, fonts and the release pool are emptied, the
// audio backend and the message box are removed, the renderer is destroyed, and the host's log
// sink is taken off. Afterwards no engine object is alive (`Ref::liveObjects() == 0` unless the host
// keeps some) and `startup` may be called again. The host's own pieces live outside this pair:
// the window and GL context exist before `startup` and are destroyed after `shutdown`, and the
// game's application delegate is created after `startup` and destroyed before `shutdown`.
//
// Time is the host's: it calls `Director::mainLoop(dt)` with the frame's duration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/Geometry.h"
#include "engine/Host.h"
#include "engine/Renderer.h"

namespace engine {

struct HostServices {
  /// The drawing surface in points (the game lays itself out for it at launch).
  Size viewSize{1024.f, 768.f};
  /// The view's size in framebuffer pixels (a high-density display's drawable, a window larger
  /// than the view); zero: one pixel a point. At 1.5 times the design size or more the texture
  /// cache reads the asset build's 2x pages (TextureCache::wantsHighDensity).
  Size drawableSize{0.f, 0.f};
  /// The size the game's 1x pictures are drawn for (the game's design size); zero: the 1x
  /// pictures only.
  Size designSize{0.f, 0.f};
  /// Duration of one frame; hosts step the director by exactly this.
  double animationInterval = 1.0 / 60.0;
  /// Null: the null renderer (sizes only, nothing drawn).
  std::unique_ptr<Renderer> renderer;
  /// Null: the null audio backend (records what it is asked to play).
  std::unique_ptr<AudioBackend> audio;
  /// Null: the recording message box.
  std::unique_ptr<MessageBoxBackend> messageBox;
  /// Settings file; empty keeps settings in memory only.
  std::string settingsPath;
  /// Folder the game's pictures, sounds, fonts and shapes are read from.
  std::string assetRoot = "assets";
  /// Receives every log line from start-up to shutdown; empty: whatever sink is set stays.
  std::function<void(const std::string&)> logSink;
  /// Seed of the random source; none: seeded from the system clock.
  std::optional<uint64_t> seed;
};

/// Starts every engine service from `services`. A running engine is shut down first.
void startup(HostServices services);

/// The layout box's size in the drawable's pixels now (zero: one pixel a point): the picture set
/// follows it (TextureCache::switchHighDensity once pictures are in use) and so does the labels'
/// raster scale (setLabelRasterScale: pixels per point, 1 to 3). Hosts call it at start-up (through
/// HostServices::drawableSize) and whenever the drawable changes: a window resized or made full
/// screen, moved to a denser screen, a page turned or zoomed.
void setDrawableSize(const Size& drawablePixels);
/// Stops every engine service in the reverse order of `startup`; does nothing when not started.
void shutdown();
/// True between `startup` and `shutdown`.
bool isStarted();

/// Replaces the renderer of the running engine (null: the null renderer); the engine owns it.
void setRenderer(std::unique_ptr<Renderer> renderer);
/// The running engine's renderer.
Renderer& renderer();

}  // namespace engine
