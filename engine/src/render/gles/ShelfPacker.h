// ShelfPacker.h - places rectangles on a square atlas page in shelves (rows of similar height).
//
// A rectangle goes on the shelf that wastes the least height, or opens a new shelf below the
// last one; pictures inserted tallest first pack close to the page's area. Space is given back
// only by resetting the whole page.
#pragma once

#include <vector>

namespace engine {

class ShelfPacker {
 public:
  void reset(int size) {
    m_size = size;
    reset();
  }
  void reset() {
    m_shelves.clear();
    m_nextY = 0;
  }
  int size() const { return m_size; }

  /// Finds room for `w` x `h`; false when the page is full.
  bool insert(int w, int h, int& x, int& y) {
    if (w > m_size || h > m_size) return false;
    Shelf* best = nullptr;
    for (Shelf& s : m_shelves) {
      if (s.height < h || s.x + w > m_size) continue;
      if (!best || s.height < best->height) best = &s;
    }
    // A much taller shelf wastes space that a new shelf would not, while one still fits.
    const bool wasteful = best && best->height - h > h / 2 + 4;
    if ((!best || wasteful) && m_nextY + h <= m_size) {
      m_shelves.push_back({m_nextY, h, 0});
      m_nextY += h;
      best = &m_shelves.back();
    }
    if (!best) return false;
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
  }

 private:
  struct Shelf {
    int y, height, x;
  };
  int m_size = 0;
  int m_nextY = 0;
  std::vector<Shelf> m_shelves;
};

}  // namespace engine
