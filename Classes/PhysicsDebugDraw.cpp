// PhysicsDebugDraw.cpp - Box2D debug shapes as renderer polygons.
#include "PhysicsDebugDraw.h"

#include <cmath>
#include <vector>

#include "engine/Renderer.h"

using namespace engine;

PhysicsDebugDraw::PhysicsDebugDraw(float pointsPerUnit) : m_ratio(pointsPerUnit) { SetFlags(0); }

void PhysicsDebugDraw::polygon(const b2Vec2* vertices, int count, const b2Color& color, bool filled) {
  // Counted before the renderer test, so the count grows even when nothing can be drawn.
  ++m_drawn;
  if (!m_renderer) return;
  std::vector<Point> pts;
  for (int i = 0; i < count; ++i) pts.emplace_back(vertices[i].x * m_ratio, vertices[i].y * m_ratio);
  // Fills are drawn at half opacity and outlines at full; the alpha of the Box2D colour is not
  // used.
  m_renderer->drawPolygon(pts.data(), count, Color4F{color.r, color.g, color.b, filled ? 0.5f : 1.f}, filled);
}

void PhysicsDebugDraw::DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) { polygon(v, n, c, false); }
void PhysicsDebugDraw::DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) { polygon(v, n, c, true); }

void PhysicsDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  b2Vec2 v[16];
  for (int i = 0; i < 16; ++i) {
    // Sixteen corners lie 22.5 degrees apart; i = 4 gives a quarter turn, the point straight above
    // the centre.
    const float a = 2.f * b2_pi * i / 16;
    v[i] = center + radius * b2Vec2(std::cos(a), std::sin(a));
  }
  polygon(v, 16, color, false);
}

void PhysicsDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
  (void)axis;
  // Drawn as an outline like the hollow circle, so the body's rotation does not show.
  DrawCircle(center, radius, color);
}

void PhysicsDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  const b2Vec2 v[2] = {p1, p2};
  polygon(v, 2, color, false);
}

void PhysicsDebugDraw::DrawTransform(const b2Transform& xf) {
  // Each axis is 0.4 world units long, x in red and y in green.
  DrawSegment(xf.p, xf.p + 0.4f * xf.q.GetXAxis(), b2Color(1, 0, 0));
  DrawSegment(xf.p, xf.p + 0.4f * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void PhysicsDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
  // The size is in points, so it is divided by the ratio before polygon multiplies it back. Size 4
  // at ratio 32 gives h = 0.0625, a square 0.125 units wide that is drawn 4 points wide. The ratio
  // must not be zero.
  const float h = size / m_ratio / 2;
  const b2Vec2 v[4] = {p + b2Vec2(-h, -h), p + b2Vec2(h, -h), p + b2Vec2(h, h), p + b2Vec2(-h, h)};
  polygon(v, 4, color, true);
}
