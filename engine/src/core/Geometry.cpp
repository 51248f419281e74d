// Geometry.cpp - transformed bounds.
#include "engine/Geometry.h"

#include <algorithm>

namespace engine {

// Bounds a transformed rectangle by mapping its four corners and taking the extremes, since a
// rotation or flip can make any corner the outermost; the result is axis-aligned and may exceed
// the turned shape.
Rect transformRect(const Rect& r, const Affine& t) {
  Point p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Point& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
