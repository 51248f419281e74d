// FontCheck.cpp - structural checks of a TrueType file (see FontCheck.h).
//
// Each check below mirrors what the rasteriser reads, in the order it reads it: where it takes
// the first table of a tag, so does this; where it picks the last Unicode character map of the
// directory, so does this. All positions are computed in 64 bits and compared with the file's
// size (or the table's end) before anything is read there.
#include "FontCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Fonts the game ships are well below this; it keeps every position far from int's range.
constexpr size_t kMostFontBytes = 32u << 20;
// Composite glyphs nest a level or two in real fonts; the rasteriser recurses once per level.
constexpr int kMostNesting = 16;
// Points one glyph may expand to (composites counted with every component); the rasteriser
// allocates this many vertices.
constexpr uint64_t kMostPoints = 1u << 20;
// Outline coordinates are 16-bit: a component placed and scaled past them cannot be stored.
constexpr double kMostCoordinate = 32767;

// A composite glyph's component: the glyph it places and the transform the rasteriser applies.
struct Component {
  uint16_t glyph = 0;
  float mtx[6] = {1, 0, 0, 1, 0, 0};
};

struct Table {
  uint64_t offset = 0, length = 0;
  bool present = false;
  uint64_t end() const { return offset + length; }
};

class Checker {
 public:
  Checker(const unsigned char* data, size_t size, std::string& why) : m_data(data), m_size(size), m_why(why) {}

  bool run(FontFacts& facts);

 private:
  bool fail(const std::string& why) {
    m_why = why;
    return false;
  }
  uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(m_data[at] << 8 | m_data[at + 1]); }
  int16_t s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(uint64_t at) const {
    return static_cast<uint32_t>(m_data[at]) << 24 | static_cast<uint32_t>(m_data[at + 1]) << 16 |
           static_cast<uint32_t>(m_data[at + 2]) << 8 | m_data[at + 3];
  }
  // True when [at, at + n) lies inside [0, limit).
  static bool within(uint64_t at, uint64_t n, uint64_t limit) { return at <= limit && n <= limit - at; }

  Table find(const char* tag) const;
  bool characterMap(const Table& cmap);
  bool mapSubtable(uint64_t at);
  bool glyphs(const Table& loca, const Table& glyf, int locFormat);
  bool simpleGlyph(uint64_t at, uint64_t len, int contours, uint64_t& points, double& bound);
  bool compositeGlyph(uint64_t at, uint64_t len, std::vector<Component>& components);
  bool expand(int glyph, int depth);
  bool kern(const Table& t);
  bool gpos(const Table& t);
  bool coverage(uint64_t at, uint64_t end, long& mostIndex);
  bool classDef(uint64_t at, uint64_t end);

  const unsigned char* m_data;
  uint64_t m_size;
  std::string& m_why;
  int m_numGlyphs = 0;
  // Per glyph: its own points (simple) or components (composite), then its expanded count, and
  // the largest size of any of its coordinates.
  std::vector<uint64_t> m_points;
  std::vector<double> m_bound;
  std::vector<std::vector<Component>> m_components;
  std::vector<uint8_t> m_state;  // 0 not expanded, 1 being expanded, 2 expanded
};

Table Checker::find(const char* tag) const {
  Table t;
  const uint16_t count = u16(4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = 12 + 16ull * i;
    if (m_data[at] == tag[0] && m_data[at + 1] == tag[1] && m_data[at + 2] == tag[2] && m_data[at + 3] == tag[3]) {
      t.offset = u32(at + 8);
      t.length = u32(at + 12);
      t.present = true;
      return t;  // the first of its tag, as the rasteriser takes it
    }
  }
  return t;
}

bool Checker::run(FontFacts& facts) {
  if (m_size < 12) return fail("shorter than a font header");
  if (m_size > kMostFontBytes) return fail("larger than any font it could be");
  const uint32_t version = u32(0);
  if (version != 0x00010000u && version != 0x74727565u)  // 1.0 or "true"; not CFF ("OTTO") nor a collection
    return fail("not a TrueType font");
  const uint16_t count = u16(4);
  if (!within(12, 16ull * count, m_size)) return fail("the table directory runs past the end");
  const char* const tags[] = {"cmap", "loca", "head", "glyf", "hhea", "hmtx", "maxp", "kern", "GPOS"};
  Table t[9];
  for (int i = 0; i < 9; ++i) {
    t[i] = find(tags[i]);
    if (t[i].present && !within(t[i].offset, t[i].length, m_size))
      return fail(std::string("the ") + tags[i] + " table runs past the end");
    if (i < 7 && !t[i].present) return fail(std::string("no ") + tags[i] + " table");
  }
  const Table &cmap = t[0], &loca = t[1], &head = t[2], &glyf = t[3], &hhea = t[4], &hmtx = t[5], &maxp = t[6];
  // The rasteriser treats offset 0 as "absent".
  for (int i = 0; i < 7; ++i)
    if (t[i].offset == 0) return fail(std::string("the ") + tags[i] + " table is at offset 0");

  if (head.length < 54) return fail("the head table is short");
  const int locFormat = u16(head.offset + 50);
  if (locFormat > 1) return fail("an unknown glyph location format");
  if (u16(head.offset + 18) == 0) return fail("zero units per em");

  if (maxp.length < 6) return fail("the maxp table is short");
  m_numGlyphs = u16(maxp.offset + 4);
  if (m_numGlyphs == 0) return fail("no glyphs");

  if (hhea.length < 36) return fail("the hhea table is short");
  const uint64_t longMetrics = u16(hhea.offset + 34);
  if (longMetrics == 0) return fail("no horizontal metrics");
  const uint64_t glyphCount = static_cast<uint64_t>(m_numGlyphs);
  const uint64_t metricBytes =
      longMetrics >= glyphCount ? 4 * glyphCount : 4 * longMetrics + 2 * (glyphCount - longMetrics);
  if (hmtx.length < metricBytes) return fail("the hmtx table is short");

  if (!characterMap(cmap)) return false;
  if (!glyphs(loca, glyf, locFormat)) return false;
  if (t[7].present && !kern(t[7])) return false;
  if (t[8].present && !gpos(t[8])) return false;
  facts.numGlyphs = m_numGlyphs;
  return true;
}

bool Checker::characterMap(const Table& cmap) {
  if (cmap.length < 4) return fail("the cmap table is short");
  const uint16_t count = u16(cmap.offset + 2);
  if (!within(cmap.offset + 4, 8ull * count, cmap.end())) return fail("the cmap records run past the table");
  // The last Unicode map of the list is the one used.
  uint32_t indexMap = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t record = cmap.offset + 4 + 8ull * i;
    const uint16_t platform = u16(record), encoding = u16(record + 2);
    // 32-bit sums, wrapping as the rasteriser's do.
    if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
      indexMap = static_cast<uint32_t>(cmap.offset) + u32(record + 4);
  }
  if (indexMap == 0) return fail("no Unicode character map");
  return mapSubtable(indexMap);
}

bool Checker::mapSubtable(uint64_t at) {
  if (!within(at, 4, m_size)) return fail("the character map runs past the end");
  const uint16_t format = u16(at);
  switch (format) {
    case 0: {
      const uint16_t bytes = u16(at + 2);
      if (!within(at, std::max<uint64_t>(bytes, 6), m_size)) return fail("the character map runs past the end");
      return true;
    }
    case 6: {
      if (!within(at, 10, m_size) || !within(at + 10, 2ull * u16(at + 8), m_size))
        return fail("the character map runs past the end");
      return true;
    }
    case 4: {
      if (!within(at, 14, m_size)) return fail("the character map runs past the end");
      const uint32_t segments = u16(at + 6) >> 1;
      if (segments == 0) return fail("a character map without segments");
      if (!within(at + 14, 8ull * segments + 2, m_size)) return fail("the character map runs past the end");
      // The search the rasteriser runs stays inside the segments only with the header's search
      // fields as the format defines them.
      uint32_t range = 1, selector = 0;
      while (range * 2 <= segments) range *= 2, ++selector;
      if ((u16(at + 8) >> 1) != range || u16(at + 10) != selector || (u16(at + 12) >> 1) != segments - range)
        return fail("the character map's search fields do not match its segments");
      const uint64_t ends = at + 14, starts = ends + 2ull * segments + 2, rangeOffsets = starts + 4ull * segments;
      for (uint32_t i = 0; i < segments; ++i) {
        const uint16_t start = u16(starts + 2ull * i), last = u16(ends + 2ull * i);
        const uint16_t offset = u16(rangeOffsets + 2ull * i);
        if (offset == 0 || start > last) continue;
        if (!within(rangeOffsets + 2ull * i + offset, 2ull * (last - start) + 2, m_size))
          return fail("a character map segment points past the end");
      }
      return true;
    }
    case 12:
    case 13: {
      if (!within(at, 16, m_size) || !within(at + 16, 12ull * u32(at + 12), m_size))
        return fail("the character map runs past the end");
      return true;
    }
    default:
      return fail("an unsupported character map format " + std::to_string(format));
  }
}

bool Checker::glyphs(const Table& loca, const Table& glyf, int locFormat) {
  const uint64_t entry = locFormat == 0 ? 2 : 4;
  if (loca.length < entry * (static_cast<uint64_t>(m_numGlyphs) + 1)) return fail("the loca table is short");
  m_points.assign(static_cast<size_t>(m_numGlyphs), 0);
  m_bound.assign(static_cast<size_t>(m_numGlyphs), 0);
  m_components.assign(static_cast<size_t>(m_numGlyphs), {});
  m_state.assign(static_cast<size_t>(m_numGlyphs), 0);
  auto location = [&](int g) -> uint64_t {
    return locFormat == 0 ? 2ull * u16(loca.offset + 2ull * g) : u32(loca.offset + 4ull * g);
  };
  for (int g = 0; g < m_numGlyphs; ++g) {
    const uint64_t from = location(g), to = location(g + 1);
    if (from > to || to > glyf.length) return fail("glyph " + std::to_string(g) + " lies outside the glyf table");
    const uint64_t len = to - from, at = glyf.offset + from;
    if (len == 0) continue;  // an empty glyph (a space)
    if (len < 10) return fail("glyph " + std::to_string(g) + " is short");
    if (s16(at + 2) > s16(at + 6) || s16(at + 4) > s16(at + 8))
      return fail("glyph " + std::to_string(g) + " has an inverted box");
    const int contours = s16(at);
    bool ok = true;
    if (contours > 0) {
      ok = simpleGlyph(at, len, contours, m_points[static_cast<size_t>(g)], m_bound[static_cast<size_t>(g)]);
      m_state[static_cast<size_t>(g)] = 2;
    } else if (contours < 0) {
      ok = compositeGlyph(at, len, m_components[static_cast<size_t>(g)]);
    }
    if (!ok) return fail("glyph " + std::to_string(g) + ": " + m_why);
  }
  for (int g = 0; g < m_numGlyphs; ++g)
    if (!expand(g, 0)) return fail("glyph " + std::to_string(g) + ": " + m_why);
  return true;
}

bool Checker::simpleGlyph(uint64_t at, uint64_t len, int contours, uint64_t& points, double& bound) {
  if (!within(10, 2ull * contours + 2, len)) return fail("its contour ends run past it");
  int previous = -1;
  for (int c = 0; c < contours; ++c) {
    const int end = u16(at + 10 + 2ull * c);
    if (end <= previous) return fail("its contour ends do not increase");
    previous = end;
  }
  const uint64_t n = static_cast<uint64_t>(previous) + 1;
  uint64_t pos = 10 + 2ull * contours;
  pos += 2 + u16(at + pos);  // the instructions
  if (pos > len) return fail("its instructions run past it");
  std::vector<uint8_t> flags(n);
  uint8_t flag = 0, repeat = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (repeat == 0) {
      if (pos >= len) return fail("its flags run past it");
      flag = m_data[at + pos++];
      if (flag & 8) {
        if (pos >= len) return fail("its flags run past it");
        repeat = m_data[at + pos++];
      }
    } else {
      --repeat;
    }
    flags[i] = flag;
  }
  // Coordinates are summed as the rasteriser sums them, each kept as 16 bits.
  bound = 0;
  for (const int axis : {0, 1}) {
    const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
    int value = 0;
    for (uint64_t i = 0; i < n; ++i) {
      if (flags[i] & shortBit) {
        if (pos + 1 > len) return fail("its coordinates run past it");
        const int d = m_data[at + pos];
        value += (flags[i] & sameBit) ? d : -d;
        pos += 1;
      } else if (!(flags[i] & sameBit)) {
        if (pos + 2 > len) return fail("its coordinates run past it");
        value += s16(at + pos);
        pos += 2;
      }
      value = static_cast<int16_t>(value);
      bound = std::max(bound, static_cast<double>(value < 0 ? -value : value));
    }
  }
  // A contour of one point off the curve makes the rasteriser look at the point after it, past
  // the last one when it ends the glyph.
  int first = 0;
  for (int c = 0; c < contours; ++c) {
    const int end = u16(at + 10 + 2ull * c);
    if (end == first && !(flags[static_cast<size_t>(first)] & 1)) return fail("a contour of one point off the curve");
    first = end + 1;
  }
  points = n + 2ull * contours;
  return true;
}

bool Checker::compositeGlyph(uint64_t at, uint64_t len, std::vector<Component>& components) {
  uint64_t pos = 10;
  for (bool more = true; more;) {
    if (!within(pos, 4, len)) return fail("its components run past it");
    const uint16_t flags = u16(at + pos);
    Component c;
    c.glyph = u16(at + pos + 2);
    pos += 4;
    if (!(flags & 2)) return fail("a component placed by matching points");
    const uint64_t need = ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
    if (!within(pos, need, len)) return fail("its components run past it");
    if (flags & 1) {
      c.mtx[4] = s16(at + pos), c.mtx[5] = s16(at + pos + 2);
      pos += 4;
    } else {
      c.mtx[4] = static_cast<int8_t>(m_data[at + pos]), c.mtx[5] = static_cast<int8_t>(m_data[at + pos + 1]);
      pos += 2;
    }
    auto f2dot14 = [&](uint64_t p) { return s16(at + p) / 16384.0f; };
    if (flags & 8) {
      c.mtx[0] = c.mtx[3] = f2dot14(pos);
      c.mtx[1] = c.mtx[2] = 0;
    } else if (flags & 0x40) {
      c.mtx[0] = f2dot14(pos), c.mtx[3] = f2dot14(pos + 2);
      c.mtx[1] = c.mtx[2] = 0;
    } else if (flags & 0x80) {
      c.mtx[0] = f2dot14(pos), c.mtx[1] = f2dot14(pos + 2), c.mtx[2] = f2dot14(pos + 4), c.mtx[3] = f2dot14(pos + 6);
    }
    pos += need - ((flags & 1) ? 4 : 2);
    components.push_back(c);
    more = flags & 0x20;
  }
  return true;
}

// Counts the points a glyph expands to through its components, refusing cycles, deep nesting
// and counts past kMostPoints.
bool Checker::expand(int glyph, int depth) {
  const size_t g = static_cast<size_t>(glyph);
  if (m_state[g] == 2) return true;
  if (m_state[g] == 1) return fail("its components refer back to it");
  if (depth > kMostNesting) return fail("components nested too deeply");
  m_state[g] = 1;
  uint64_t total = 0;
  double bound = 0;
  for (const Component& c : m_components[g]) {
    if (c.glyph >= m_numGlyphs) continue;  // read as an empty glyph
    if (!expand(c.glyph, depth + 1)) return false;
    total += m_points[c.glyph];
    if (total > kMostPoints) return fail("too many points");
    // The rasteriser scales each placed component once more by the length of a matrix column.
    const double b = m_bound[c.glyph];
    const double m = std::sqrt(double(c.mtx[0]) * c.mtx[0] + double(c.mtx[1]) * c.mtx[1]);
    const double n = std::sqrt(double(c.mtx[2]) * c.mtx[2] + double(c.mtx[3]) * c.mtx[3]);
    const double x = m * (std::fabs(c.mtx[0]) * b + std::fabs(c.mtx[2]) * b + std::fabs(c.mtx[4]));
    const double y = n * (std::fabs(c.mtx[1]) * b + std::fabs(c.mtx[3]) * b + std::fabs(c.mtx[5]));
    if (!(x < kMostCoordinate && y < kMostCoordinate)) return fail("a component placed past the coordinates");
    bound = std::max({bound, x, y});
  }
  m_points[g] = total;
  m_bound[g] = bound;
  m_state[g] = 2;
  return true;
}

bool Checker::kern(const Table& t) {
  if (t.length < 4) return fail("the kern table is short");
  if (u16(t.offset + 2) < 1) return true;  // no subtable: not read further
  if (t.length < 12) return fail("the kern table is short");
  if (u16(t.offset + 8) != 1) return true;  // not horizontal format 0: not read further
  if (!within(18, 6ull * u16(t.offset + 10), t.length)) return fail("the kern pairs run past the table");
  return true;
}

// Pair adjustments (lookup type 2) are the only part of GPOS the rasteriser reads.
bool Checker::gpos(const Table& t) {
  const uint64_t end = t.end();
  if (t.length < 4) return fail("the GPOS table is short");
  if (u16(t.offset) != 1 || u16(t.offset + 2) != 0) return true;  // another version: not read
  if (t.length < 10) return fail("the GPOS table is short");
  const uint64_t list = t.offset + u16(t.offset + 8);
  if (!within(list, 2, end)) return fail("the GPOS lookups run past the table");
  const uint16_t lookups = u16(list);
  if (!within(list + 2, 2ull * lookups, end)) return fail("the GPOS lookups run past the table");
  for (uint32_t i = 0; i < lookups; ++i) {
    const uint64_t lookup = list + u16(list + 2 + 2ull * i);
    if (!within(lookup, 6, end)) return fail("a GPOS lookup runs past the table");
    if (u16(lookup) != 2) continue;
    const uint16_t subtables = u16(lookup + 4);
    if (!within(lookup + 6, 2ull * subtables, end)) return fail("a GPOS lookup runs past the table");
    for (uint32_t s = 0; s < subtables; ++s) {
      const uint64_t sub = lookup + u16(lookup + 6 + 2ull * s);
      if (!within(sub, 4, end)) return fail("a GPOS subtable runs past the table");
      long mostIndex = -1;
      if (!coverage(sub + u16(sub + 2), end, mostIndex)) return false;
      if (mostIndex < 0) continue;  // never covers a glyph: not read further
      const uint16_t format = u16(sub);
      if (format != 1 && format != 2) continue;
      if (!within(sub, 8, end)) return fail("a GPOS subtable runs past the table");
      if (u16(sub + 4) != 4 || u16(sub + 6) != 0) continue;  // value formats it does not read
      if (format == 1) {
        if (!within(sub, 10, end)) return fail("a GPOS subtable runs past the table");
        const uint16_t sets = u16(sub + 8);
        // The set's offset and its count are read before the index is compared with the count.
        if (!within(sub + 10, 2ull * (static_cast<uint64_t>(mostIndex) + 1), end))
          return fail("a GPOS pair set runs past the table");
        for (long c = 0; c <= mostIndex; ++c) {
          const uint64_t set = sub + u16(sub + 10 + 2ull * c);
          if (!within(set, 2, end)) return fail("a GPOS pair set runs past the table");
          if (c < sets && !within(set + 2, 4ull * u16(set), end)) return fail("a GPOS pair set runs past the table");
        }
      } else {
        if (!within(sub, 16, end)) return fail("a GPOS subtable runs past the table");
        if (!classDef(sub + u16(sub + 8), end) || !classDef(sub + u16(sub + 10), end)) return false;
        const uint64_t records = 2ull * u16(sub + 12) * u16(sub + 14);
        if (!within(sub + 16, records, end)) return fail("the GPOS class records run past the table");
      }
    }
  }
  return true;
}

bool Checker::coverage(uint64_t at, uint64_t end, long& mostIndex) {
  mostIndex = -1;
  if (!within(at, 2, end)) return fail("a GPOS coverage table runs past the table");
  const uint16_t format = u16(at);
  if (format != 1 && format != 2) return true;  // not read further
  if (!within(at, 4, end)) return fail("a GPOS coverage table runs past the table");
  const uint16_t count = u16(at + 2);
  if (format == 1) {
    if (!within(at + 4, 2ull * count, end)) return fail("a GPOS coverage table runs past the table");
    mostIndex = static_cast<long>(count) - 1;
    return true;
  }
  if (!within(at + 4, 6ull * count, end)) return fail("a GPOS coverage table runs past the table");
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t range = at + 4 + 6ull * i;
    const uint16_t first = u16(range), last = u16(range + 2);
    if (first <= last) mostIndex = std::max(mostIndex, static_cast<long>(u16(range + 4)) + (last - first));
  }
  return true;
}

bool Checker::classDef(uint64_t at, uint64_t end) {
  if (!within(at, 2, end)) return fail("a GPOS class table runs past the table");
  const uint16_t format = u16(at);
  if (format == 1) {
    if (!within(at, 6, end) || !within(at + 6, 2ull * u16(at + 4), end))
      return fail("a GPOS class table runs past the table");
  } else if (format == 2) {
    if (!within(at, 4, end) || !within(at + 4, 6ull * u16(at + 2), end))
      return fail("a GPOS class table runs past the table");
  }
  return true;
}

}  // namespace

bool checkTrueType(const unsigned char* data, size_t size, FontFacts& facts, std::string& why) {
  facts = FontFacts();
  return Checker(data, size, why).run(facts);
}

}  // namespace engine
