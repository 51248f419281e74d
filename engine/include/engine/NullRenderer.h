// NullRenderer.h - the renderer of headless runs and tests: draws nothing, counts everything.
//
// It batches like a real backend would without atlases (a new batch whenever the texture
// changes), so its draw-call count is an upper bound, and it records every scissor box set.
#pragma once

#include <vector>

#include "engine/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
 public:
  const std::vector<ScissorBox>& scissorLog() const { return m_scissors; }
  void clearScissorLog() { m_scissors.clear(); }
  int polygonsDrawn() const { return m_polygons; }
  /// Nothing is drawn, so pictures are never decoded: sizes are all it needs.
  bool drawsPixels() const override { return false; }

 protected:
  void onBeginFrame(const Size& points, float contentScale) override;
  void onQuads(Texture* texture, const Quad* quads, int count) override;
  void onPolygon(const Point* points, int count, const Color4F& color, bool filled) override;
  void onScissor(const ScissorBox& box) override;
  FrameStats onEndFrame(bool submit) override;

 private:
  FrameStats m_stats;
  Texture* m_bound = nullptr;
  bool m_batchOpen = false;
  std::vector<ScissorBox> m_scissors;
  int m_polygons = 0;
};

}  // namespace engine
