// PhysicsDebugDraw.h - draws the table's physics world's debug data through the renderer.
//
// Box2D calls it with shapes in world units; it scales them by the points-per-unit ratio and
// draws polygon outlines. Which categories it draws is set with SetFlags (none by default).
#pragma once

#include <box2d/box2d.h>

namespace engine {
class Renderer;
}

class PhysicsDebugDraw : public b2Draw {
 public:
  explicit PhysicsDebugDraw(float pointsPerUnit);
  /// The renderer the next DebugDraw call draws into.
  void setRenderer(engine::Renderer* renderer) { m_renderer = renderer; }

  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

  /// Primitives drawn since construction (tests check that no flags draw nothing).
  int primitivesDrawn() const { return m_drawn; }

 private:
  void polygon(const b2Vec2* vertices, int count, const b2Color& color, bool filled);
  float m_ratio;
  engine::Renderer* m_renderer = nullptr;
  int m_drawn = 0;
};
