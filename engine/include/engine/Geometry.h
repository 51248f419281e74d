// Geometry.h - points, sizes, rectangles, colours and 2-D affine transforms.
//
// Scene coordinates are points with the origin at the bottom-left and y up. Rotation is in
// degrees, clockwise, as nodes use it.
#pragma once

#include <cmath>

namespace engine {

struct Point {
  float x = 0.f;
  float y = 0.f;
  Point() = default;
  Point(float px, float py) : x(px), y(py) {}
  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  Point operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(const Point& o) const { return (*this - o).length(); }
};

struct Size {
  float width = 0.f;
  float height = 0.f;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  bool containsPoint(const Point& p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
  bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

/// Colour with 8-bit channels.
struct Color3B {
  unsigned char r = 255, g = 255, b = 255;
  Color3B() = default;
  Color3B(unsigned char pr, unsigned char pg, unsigned char pb) : r(pr), g(pg), b(pb) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Color4F {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
};

/// Affine transform mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

  static Affine identity() { return Affine(); }
  static Affine translation(float x, float y) {
    Affine t;
    t.tx = x;
    t.ty = y;
    return t;
  }
  Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// This transform applied after `inner` (result(p) = this(inner(p))).
  Affine concat(const Affine& inner) const {
    Affine r;
    r.a = a * inner.a + c * inner.b;
    r.b = b * inner.a + d * inner.b;
    r.c = a * inner.c + c * inner.d;
    r.d = b * inner.c + d * inner.d;
    r.tx = a * inner.tx + c * inner.ty + tx;
    r.ty = b * inner.tx + d * inner.ty + ty;
    return r;
  }
  Affine inverse() const {
    float det = a * d - b * c;
    if (det == 0.f) return Affine();
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
  }
};

/// Axis-aligned bounds of a rectangle after a transform.
Rect transformRect(const Rect& r, const Affine& t);

/// Where a picture of size `content` goes inside a `box` when it is scaled to fit with its aspect
/// kept and centred, the rest of the box being bars (a window larger or of another shape than the
/// game's layout). `area` is in box units from the box's top-left corner.
struct Letterbox {
  Size content;
  Rect area;
  /// A point of the box (top-left origin) in content units (top-left origin); outside the area
  /// it lies outside the content.
  Point toContent(const Point& inBox) const;
  /// A point of the content (top-left origin) in box units (top-left origin).
  Point toBox(const Point& inContent) const;
};
/// With `wholeUnits` (pixels) the area's size is rounded to whole units and its corner to the
/// whole unit below, so that the bars on opposite sides differ by at most one unit.
Letterbox fitLetterbox(const Size& content, const Size& box, bool wholeUnits);

/// The game's layout box in a window: the largest box of the `shape`'s aspect (4:3 unless told)
/// that fits in `window`, in the window's units. A host lays the game out for this box and shows
/// it centred in the window with `fitLetterbox(layoutBox(window), window, ...)`, the rest of the
/// window being a border; a 4:3 window is its own box.
Size layoutBox(const Size& window, const Size& shape = Size(4.f, 3.f));

}  // namespace engine
