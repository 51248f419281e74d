// Font.h - TrueType fonts rasterised into glyph atlas textures (engine-private).
//
// A font file is read once for all its sizes. While the active renderer draws no pixels (the null
// renderer of headless runs) glyphs are measured and placed on their pages as usual but not
// rasterised; `drawPending` rasterises them when a renderer that draws pixels is installed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class Texture;

class Font {
 public:
  struct PlacedQuad {
    Texture* page;
    Quad quad;
  };
  /// The font of `file` at `pixelSize` (em size in pixels), loaded once; never null.
  static Font* get(const std::string& file, float pixelSize);
  /// Drops every font and atlas (between test cases, at exit).
  static void clearAll();
  /// Rasterises every glyph placed while no pixels were drawn (see above).
  static void drawPending();
  /// A font made from a file's bytes outside the cache (the font fuzz target); null with the
  /// reason in `why` when the bytes are refused.
  static std::unique_ptr<Font> fromBytes(std::shared_ptr<const std::vector<char>> bytes, float pixelSize,
                                         std::string& why);

  bool isLoaded() const { return m_loaded; }
  float lineHeight() const { return m_lineHeight; }
  /// Lays `text` out (UTF-8, '\n' breaks lines, lines centred), quads in points with the origin at
  /// the bottom-left of the text block; returns the block's size.
  /// Glyphs sit at their exact pen positions (advances plus the font's kerning, not rounded per
  /// glyph): each glyph is rasterised at the nearest of kPhases sub-pixel offsets.
  Size layout(const std::string& text, std::vector<PlacedQuad>* out);
  /// Rasterises every glyph of `text` at every sub-pixel offset, so later layouts add none.
  void preload(const std::string& text);

  static constexpr int kPhases = 4;

  ~Font();

 private:
  struct Glyph {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;  // atlas pixels
    float xoff = 0, yoff = 0, advance = 0;
    bool drawn = false;  // its pixels are on its page
  };
  Font() = default;
  bool load(const std::string& file, float pixelSize);
  /// Loaded from bytes checked by `check` (its metrics, scale and state).
  void adopt(float pixelSize);
  struct Info;
  /// Whether a file's bytes are a font every later call can read (checkTrueType, then every
  /// glyph's outline inside its box); `info` is set up on them when they are.
  static bool check(const std::vector<char>& bytes, Info& info, std::string& why);
  /// The glyph of `codepoint`, always below the font's glyph count.
  int glyphIndex(int codepoint) const;
  const Glyph& glyph(int codepoint, int phase);
  /// The pair's kerning in pixels; looked up in the font once per pair (the lookup searches the
  /// font's tables for both glyphs and costs more than the rest of a label's layout).
  float kerning(int left, int right);
  bool place(int w, int h, int& page, int& x, int& y);
  /// Rasterises the glyph of `key` (codepoint * kPhases + phase) onto its page.
  void draw(int key, Glyph& g);

  bool m_loaded = false;
  float m_size = 12.f;
  float m_scale = 1.f;
  float m_ascent = 0, m_descent = 0, m_lineHeight = 0;
  std::shared_ptr<const std::vector<char>> m_data;  // the file, shared by its sizes
  std::unique_ptr<Info> m_info;
  std::map<int, Glyph> m_glyphs;                  // by codepoint * kPhases + phase
  std::unordered_map<uint64_t, float> m_kerning;  // by left codepoint << 32 | right
  std::vector<Texture*> m_pages;
  int m_penX = 1, m_penY = 1, m_rowHeight = 0;
};

}  // namespace engine
