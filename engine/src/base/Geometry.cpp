// Geometry.cpp - transformed bounds and the letterbox of a layout in a larger window.
#include "engine/Geometry.h"

#include <algorithm>

namespace engine {

// Pure geometry in floats, with no shared state. transformRect bounds a transformed rectangle,
// while layoutBox and fitLetterbox fit a shape into a window. The Letterbox that fitLetterbox
// returns then carries points both ways through toContent and toBox.
Rect transformRect(const Rect& r, const Affine& t) {
  Point p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                t.apply({r.maxX(), r.maxY()})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Point& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

Letterbox fitLetterbox(const Size& content, const Size& box, bool wholeUnits) {
  Letterbox fit;
  fit.content = content;
  // An empty content or box has no scale, so the area becomes the whole box, with negative sides
  // raised to 0.
  if (content.width <= 0 || content.height <= 0 || box.width <= 0 || box.height <= 0) {
    fit.area = Rect(0, 0, std::max(0.f, box.width), std::max(0.f, box.height));
    return fit;
  }
  // The smaller ratio lets both sides fit: 480x320 in 1000x600 gives min(2.08, 1.875), so the area
  // is 900x600 at x 50, y 0.
  const float scale = std::min(box.width / content.width, box.height / content.height);
  float w = content.width * scale, h = content.height * scale;
  float x = (box.width - w) / 2, y = (box.height - h) / 2;
  if (wholeUnits) {
    // At least 1 unit per side, so a very thin content doesn't round to an empty area, which
    // toContent couldn't divide by.
    w = std::max(1.f, std::round(w));
    h = std::max(1.f, std::round(h));
    x = std::floor((box.width - w) / 2);
    y = std::floor((box.height - h) / 2);
  }
  fit.area = Rect(x, y, w, h);
  return fit;
}

Size layoutBox(const Size& window, const Size& shape) {
  if (window.width <= 0 || window.height <= 0 || shape.width <= 0 || shape.height <= 0) return window;
  // Compared as products, so a window of exactly the shape is returned unchanged (no rounding).
  if (window.width * shape.height <= window.height * shape.width)
    return Size(window.width, window.width * shape.height / shape.width);
  return Size(window.height * shape.width / shape.height, window.height);
}

// With the 900x600 area at x 50, box point (500, 300) maps to (240, 160) in 480x320 content.
// Points in the bars map outside the content; they are not clamped.
Point Letterbox::toContent(const Point& inBox) const {
  if (area.size.width <= 0 || area.size.height <= 0) return inBox;
  return Point((inBox.x - area.origin.x) * content.width / area.size.width,
               (inBox.y - area.origin.y) * content.height / area.size.height);
}

Point Letterbox::toBox(const Point& inContent) const {
  if (content.width <= 0 || content.height <= 0) return inContent;
  return Point(area.origin.x + inContent.x * area.size.width / content.width,
               area.origin.y + inContent.y * area.size.height / content.height);
}

}  // namespace engine
