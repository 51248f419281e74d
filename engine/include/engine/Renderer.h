// Renderer.h - the drawing interface every backend implements (GL ES 2.0, null).
//
// Nodes draw by submitting textured quads in their local coordinates; the renderer keeps the
// model-view matrix stack, transforms the quads to scene points on the CPU and hands them to the
// backend, which batches consecutive quads that share a texture (or an atlas page). Drawing hooks
// may push and pop the matrix stack and draw debug polygons. Clipping nodes set a scissor box in
// pixels. A backend that loses its context forgets what it made (`contextLost`) and re-creates
// everything it uploaded once a context is back (`contextRestored`).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/DrawVisitor.h"
#include "engine/Geometry.h"

namespace engine {

class Texture;

/// One corner of a quad: position in points, texture coordinates in 0..1 of the texture, and a
/// premultiplied colour.
struct Vertex {
  float x = 0.f, y = 0.f;
  float u = 0.f, v = 0.f;
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// A textured rectangle: bottom-left, bottom-right, top-left, top-right.
struct Quad {
  Vertex bl, br, tl, tr;
};

/// What the last finished frame cost the backend.
struct FrameStats {
  int drawCalls = 0;
  int textureBinds = 0;
  int quads = 0;
  /// Pixels the frame's draws shade (each triangle's area on screen, inside the view and its
  /// scissor box; clears not counted), the redraw of the kept picture included.
  long long pixelsShaded = 0;
  /// Pixels of the view the frame fills.
  long long viewPixels = 0;
  /// True when the frame drew the start of the frame from the kept picture (GL backend).
  bool keptStart = false;
};

/// A scissor box in pixels, as the backend was asked to apply it.
struct ScissorBox {
  bool enabled = false;
  int x = 0, y = 0, width = 0, height = 0;
};

/// Draws frames; it is the draw visitor the scene graph's walk goes through.
class Renderer : public DrawVisitor {
 public:
  ~Renderer() override = default;

  // As the scene's draw visitor.
  void beginScene(const Size& points, float contentScale) override { beginFrame(points, contentScale); }
  void endScene(bool submit) override { endFrame(submit); }
  void enterNode(const Affine& nodeToParent) override {
    pushMatrix();
    multMatrix(nodeToParent);
  }
  void leaveNode() override { popMatrix(); }
  void drawNode(Node& node) override;
  void fill(const Point* points, int count, const Color4F& color) override { drawPolygon(points, count, color, true); }
  Renderer& renderer() override { return *this; }
  void graphicsLost() override { loseContext(); }
  void graphicsRestored() override { restoreContext(); }

  /// Starts a frame showing `points` (the view's size in points) at `contentScale` pixels a point.
  void beginFrame(const Size& points, float contentScale);
  /// Flushes what is batched and finishes the frame; `lastFrameStats` then describes it. With
  /// `submit` false the frame is recorded but not drawn: the backend keeps everything a drawn frame
  /// leaves behind (uploads, atlas places, batching state, the statistics) and sends nothing to be
  /// drawn, so the next drawn frame is the picture it would have been had every frame been drawn.
  void endFrame(bool submit = true);

  // Model-view matrix stack (scene points).
  void pushMatrix();
  void popMatrix();
  /// Post-multiplies the top of the stack by `m` (m applies first).
  void multMatrix(const Affine& m);
  const Affine& currentMatrix() const { return m_stack.back(); }

  /// Draws one quad given in the current matrix's local space. A picture on an atlas page is drawn
  /// from its page: its texture coordinates (0..1 of the picture) become the page's.
  void drawQuad(Texture* texture, const Quad& local);
  /// Draws a polygon outline or a filled convex polygon given in local space (debug drawing, fades).
  void drawPolygon(const Point* points, int count, const Color4F& color, bool filled);

  /// Scissor test in pixels; drawing submitted before the change is flushed first.
  void setScissor(const ScissorBox& box);
  const ScissorBox& scissor() const { return m_scissor; }

  const FrameStats& lastFrameStats() const { return m_lastStats; }
  /// Frames begun so far (work spread over frames counts them).
  uint64_t framesBegun() const { return m_framesBegun; }

  // A lost graphics context (a browser that drops WebGL, a mobile surface destroyed). Between the
  // two calls frames draw nothing (Director::graphicsLost); every object the backend made died
  // with the context and is forgotten without being touched.
  /// The context is gone: forget every object made in it.
  virtual void contextLost() {}
  /// A context is current again: build the backend's objects anew and upload every picture again
  /// from what the engine keeps (in-memory textures) or decodes again (files, the host's pages).
  virtual void contextRestored() {}
  bool isContextLost() const { return m_contextLost; }
  /// The host lost and re-created its graphics context at once (a surface re-created).
  void reloadGraphics() {
    loseContext();
    restoreContext();
  }
  /// The seam's entry points (what Director::graphicsLost and graphicsRestored call).
  void loseContext() {
    m_contextLost = true;
    contextLost();
  }
  void restoreContext() {
    m_contextLost = false;
    contextRestored();
  }
  /// Reads the pixels of the last finished frame as top-down RGBA rows; false if unsupported.
  virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    (void)rgba;
    (void)width;
    (void)height;
    return false;
  }
  /// A texture is going away: drop whatever the backend holds for it.
  virtual void forgetTexture(Texture* texture) { (void)texture; }
  /// Whether the backend needs pictures' pixels; when it does not, nothing is ever decoded.
  virtual bool drawsPixels() const { return true; }
  /// Uploads now whatever the texture cache holds that the backend has not got yet (the end of the
  /// loading screen), so that no picture is first uploaded during play.
  virtual void prepareTextures() {}

  /// The renderer that textures report their destruction to (the one the director uses).
  static Renderer* active();
  static void setActive(Renderer* renderer);

 protected:
  Renderer();

  // Backend hooks. Quads arrive in scene points, already transformed.
  virtual void onBeginFrame(const Size& points, float contentScale) = 0;
  virtual void onQuads(Texture* texture, const Quad* quads, int count) = 0;
  virtual void onPolygon(const Point* points, int count, const Color4F& color, bool filled) = 0;
  virtual void onScissor(const ScissorBox& box) = 0;
  /// Must return the frame's statistics, the same whether or not the frame is submitted.
  virtual FrameStats onEndFrame(bool submit) = 0;

 private:
  std::vector<Affine> m_stack;
  ScissorBox m_scissor;
  FrameStats m_lastStats;
  bool m_contextLost = false;
  uint64_t m_framesBegun = 0;
};

}  // namespace engine
