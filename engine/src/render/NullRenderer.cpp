// NullRenderer.cpp - counts batches and quads without drawing.
#include "engine/NullRenderer.h"

namespace engine {

// Keeps a frame's statistics in place of drawing: beginning a frame zeroes them, quads and
// polygons add to them, and ending it returns them. The polygon count and the scissor list carry
// on across frames.
void NullRenderer::onBeginFrame(const Size& points, float contentScale) {
  (void)points;
  (void)contentScale;
  m_stats = FrameStats();
  m_bound = nullptr;
  m_batchOpen = false;
}

void NullRenderer::onQuads(Texture* texture, const Quad* quads, int count) {
  (void)quads;
  if (!m_batchOpen || texture != m_bound) {
    // Quads of one texture on both sides of a scissor change count as two draw calls but one bind.
    if (texture != m_bound) ++m_stats.textureBinds;
    ++m_stats.drawCalls;
    m_bound = texture;
    m_batchOpen = true;
  }
  m_stats.quads += count;
}

void NullRenderer::onPolygon(const Point* points, int count, const Color4F& color, bool filled) {
  (void)points;
  (void)count;
  (void)color;
  (void)filled;
  ++m_polygons;
  ++m_stats.drawCalls;
  m_batchOpen = false;
}

void NullRenderer::onScissor(const ScissorBox& box) {
  m_scissors.push_back(box);
  m_batchOpen = false;
}

FrameStats NullRenderer::onEndFrame(bool submit) {
  (void)submit;
  return m_stats;
}

}  // namespace engine
