// Renderer.cpp - the matrix stack and the CPU transform in front of every backend.
#include "engine/Renderer.h"

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

namespace {
// Moves quads and polygons by the top matrix of a stack and hands the results to the backend
// through the on... hooks. beginFrame resets the stack and scissor, drawing follows, and endFrame
// stores the statistics the backend returns. The active renderer is a plain pointer, not owned
// here.
Renderer* g_active = nullptr;
}

Renderer::Renderer() { m_stack.push_back(Affine::identity()); }

Renderer* Renderer::active() { return g_active; }
void Renderer::setActive(Renderer* renderer) { g_active = renderer; }

void Renderer::beginFrame(const Size& points, float contentScale) {
  m_stack.assign(1, Affine::identity());
  m_scissor = ScissorBox();
  ++m_framesBegun;
  onBeginFrame(points, contentScale);
}

void Renderer::endFrame(bool submit) {
  // Lifts a scissor left on by the drawing before the backend ends the frame.
  if (m_scissor.enabled) setScissor(ScissorBox());
  m_lastStats = onEndFrame(submit);
}

void Renderer::drawNode(Node& node) { node.draw(*this); }

// Copies the top, so multMatrix changes the copy and popMatrix brings the old matrix back.
void Renderer::pushMatrix() { m_stack.push_back(m_stack.back()); }

void Renderer::popMatrix() {
  // The bottom matrix stays, as the drawing calls use back() unchecked.
  if (m_stack.size() > 1) m_stack.pop_back();
}

void Renderer::multMatrix(const Affine& m) { m_stack.back() = m_stack.back().concat(m); }

void Renderer::drawQuad(Texture* texture, const Quad& local) {
  if (!texture) return;
  const Affine& t = m_stack.back();
  Quad q = local;
  for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
    const Point p = t.apply(Point(v->x, v->y));
    v->x = p.x;
    v->y = p.y;
  }
  if (Texture* page = texture->page()) {
    // Pages are powers of two wide and high (or hold one picture), so these stay exact.
    const float pw = static_cast<float>(page->pixelsWide()), ph = static_cast<float>(page->pixelsHigh());
    const float x = static_cast<float>(texture->pageX()), y = static_cast<float>(texture->pageY());
    const float w = static_cast<float>(texture->pixelsWide()), h = static_cast<float>(texture->pixelsHigh());
    for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
      // Maps picture coordinates to page coordinates: a picture 64 wide at x 128 on a page 512
      // wide turns u 0.5 into (128 + 32) / 512 = 0.3125.
      v->u = (x + v->u * w) / pw;
      v->v = (y + v->v * h) / ph;
    }
    texture = page;
  }
  onQuads(texture, &q, 1);
}

void Renderer::drawPolygon(const Point* points, int count, const Color4F& color, bool filled) {
  if (!points || count < 2) return;
  const Affine& t = m_stack.back();
  // Transforms a copy; the caller's points stay local.
  std::vector<Point> world(points, points + count);
  for (Point& p : world) p = t.apply(p);
  onPolygon(world.data(), count, color, filled);
}

void Renderer::setScissor(const ScissorBox& box) {
  m_scissor = box;
  onScissor(box);
}

}  // namespace engine
