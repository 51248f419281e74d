// Offscreen.h - a GL ES 2.0 context without a window, and PNG files of what it drew.
//
// The headless driver, the pixel tests and the benchmarks draw through the real GL renderer into
// an offscreen colour buffer: an EGL context on Mesa's surfaceless platform when it is there, or a
// pbuffer on the default display otherwise, with a framebuffer object of the requested size bound
// for drawing. Everything here needs libEGL and libGLESv2 (the `engine_gl` target).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Png.h"

namespace engine {

class OffscreenContext {
 public:
  /// Creates a context with a `width` x `height` colour buffer and makes it current; null and a
  /// reason in `error` when no GL ES 2.0 implementation can be opened.
  static std::unique_ptr<OffscreenContext> create(int width, int height, std::string* error = nullptr);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  int width() const { return m_width; }
  int height() const { return m_height; }
  /// Makes this context current on the calling thread, with its colour buffer bound.
  bool makeCurrent();
  /// Destroys the context and everything uploaded to it, then creates a fresh one of the same
  /// size, as a host does when its surface is lost (the renderer must then `reloadGraphics`).
  bool recreate(std::string* error = nullptr);
  /// "surfaceless" or "pbuffer": how the context was made.
  const std::string& platform() const { return m_platform; }
  /// The GL_RENDERER string (for example "llvmpipe ...").
  std::string rendererName() const;

 private:
  OffscreenContext() = default;
  bool open(std::string* error);
  void close();

  int m_width = 0;
  int m_height = 0;
  std::string m_platform;
  void* m_display = nullptr;
  void* m_context = nullptr;
  void* m_surface = nullptr;
  unsigned m_framebuffer = 0;
  unsigned m_colour = 0;
};

}  // namespace engine
