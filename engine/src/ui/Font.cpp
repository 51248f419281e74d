// Font.cpp - glyph rasterisation (stb_truetype) into atlas pages, and text layout.
#include "Font.h"

#include <cmath>
#include <set>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "FontCheck.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

namespace {
// Turns text into textured quads by rasterising glyphs with stb_truetype onto atlas pages that
// belong to each font. Font::get keeps one font per file and rounded size, and load takes the
// file's bytes through check before adopt derives the metrics. layout asks glyph for each
// character; glyph caches by codepoint and phase, finds room through place and fills it through
// draw. When the active renderer draws no pixels, the draw step waits for drawPending.
constexpr int kPageSize = 512;
std::map<std::string, std::unique_ptr<Font>>& fonts() {
  static std::map<std::string, std::unique_ptr<Font>> all;
  return all;
}
// Font files by path, read once for every size of the font.
std::map<std::string, std::weak_ptr<const std::vector<char>>>& files() {
  static std::map<std::string, std::weak_ptr<const std::vector<char>>> all;
  return all;
}
// Font files refused once: named in one log line, never read again.
std::set<std::string>& refused() {
  static std::set<std::string> all;
  return all;
}
bool drawsPixels() {
  // No active renderer counts as one that draws, so glyphs made before any is set are rasterised
  // at once.
  const Renderer* r = Renderer::active();
  return !r || r->drawsPixels();
}

// Decodes one UTF-8 sequence; invalid bytes read as '?'.
int nextCodepoint(const std::string& s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // The lead byte gives the number of bytes to follow; a stray continuation byte (0x80 to 0xBF)
  // gives -1 and reads as '?'.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  // Keeps the payload bits of the lead byte. For C3 A9, extra is 1, C3 & 1F is 3, and (3 << 6) |
  // 29 gives E9.
  int cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so the next call decodes it afresh. The
    // lead byte always is, so callers' loops end.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}
}  // namespace

struct Font::Info {
  stbtt_fontinfo info;
};

Font::~Font() {
  for (Texture* page : m_pages) page->release();
}

Font* Font::get(const std::string& file, float pixelSize) {
  // Sizes snap to quarter pixels, at least 1, so near-equal requests share one font: 12.3 becomes
  // 49 / 4 = 12.25.
  const float size = std::max(1.f, std::round(pixelSize * 4.f) / 4.f);
  const std::string key = file + "@" + std::to_string(size);
  auto& all = fonts();
  auto it = all.find(key);
  if (it != all.end()) return it->second.get();
  std::unique_ptr<Font> font(new Font());
  font->load(file, size);
  Font* raw = font.get();
  // Stored even when load failed: later calls get the same font with its fallback metrics, and the
  // file is not tried again at this size until clearAll.
  all[key] = std::move(font);
  return raw;
}

void Font::clearAll() {
  // Destroys the fonts, which release their pages, so pointers handed out by get must not be used
  // afterwards.
  fonts().clear();
  files().clear();
  refused().clear();
}

void Font::drawPending() {
  // A glyph without a page, such as a space, has no pixels and is passed over.
  for (auto& [name, font] : fonts())
    for (auto& [key, g] : font->m_glyphs)
      if (!g.drawn && g.page >= 0) font->draw(key, g);
}

bool Font::load(const std::string& file, float pixelSize) {
  m_size = pixelSize;
  // Fallback metrics so a missing font still gives labels a sensible size.
  m_ascent = pixelSize * 0.9f;
  m_descent = -pixelSize * 0.25f;
  m_lineHeight = m_ascent - m_descent;
  if (refused().count(file)) return false;
  std::weak_ptr<const std::vector<char>>& shared = files()[file];
  // The map holds the bytes weakly, so lock gives null once no font of this file is left, and the
  // file is read again.
  m_data = shared.lock();
  m_info.reset(new Info());
  if (m_data) {
    // Checked when it was read.
    const auto* data = reinterpret_cast<const unsigned char*>(m_data->data());
    stbtt_InitFont(&m_info->info, data, 0);
  } else {
    auto bytes = std::make_shared<std::vector<char>>();
    if (!Files::readFile(Files::fullPath(file), *bytes)) {
      logDebug("font not found: %s", file.c_str());
      // A missing file is not put among the refused ones, so another size of it looks for the file
      // again.
      m_info.reset();
      return false;
    }
    std::string why;
    if (!check(*bytes, *m_info, why)) {
      logDebug("font refused: %s (%s); its text is not drawn", file.c_str(), why.c_str());
      refused().insert(file);
      m_info.reset();
      return false;
    }
    // stb_truetype keeps a pointer into these bytes instead of copying them, so the font must hold
    // them for as long as it uses m_info.
    m_data = bytes;
    shared = m_data;
  }
  adopt(pixelSize);
  return true;
}

std::unique_ptr<Font> Font::fromBytes(std::shared_ptr<const std::vector<char>> bytes, float pixelSize,
                                      std::string& why) {
  std::unique_ptr<Font> font(new Font());
  font->m_size = pixelSize;
  font->m_info.reset(new Info());
  if (!bytes || !check(*bytes, *font->m_info, why)) return nullptr;
  font->m_data = std::move(bytes);
  font->adopt(pixelSize);
  return font;
}

void Font::adopt(float pixelSize) {
  // The scale is pixels per font unit: 16 pixels with 2048 units per em gives 1/128.
  m_scale = stbtt_ScaleForMappingEmToPixels(&m_info->info, pixelSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&m_info->info, &ascent, &descent, &gap);
  m_ascent = ascent * m_scale;
  m_descent = descent * m_scale;
  // Descent is normally negative, so subtracting it adds height: 1900, -500 and no gap make 2400
  // units, or 18.75 pixels at 1/128.
  m_lineHeight = (ascent - descent + gap) * m_scale;
  m_loaded = true;
}

bool Font::check(const std::vector<char>& bytes, Info& checked, std::string& why) {
  stbtt_fontinfo& info = checked.info;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  FontFacts facts;
  // Must come before stbtt_InitFont, which follows the file's offsets without knowing the file's
  // size.
  if (!checkTrueType(data, bytes.size(), facts, why)) return false;
  if (!stbtt_InitFont(&info, data, 0) || info.numGlyphs != facts.numGlyphs) {
    why = "not readable";
    return false;
  }
  // Outlines may leave their glyph's box a little (the rasteriser clips them to the bitmap it
  // sizes from the box), but not by more than an em: far-flung points are no letter's.
  const int em = ttUSHORT(info.data + info.head + 18);
  for (int g = 0; g < facts.numGlyphs; ++g) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1)) continue;
    // Widens the box by one em on each side: with an em of 1000, a box from 0 to 600 admits points
    // from -1000 to 1600.
    x0 -= em, y0 -= em, x1 += em, y1 += em;
    stbtt_vertex* v = nullptr;
    const int n = stbtt_GetGlyphShape(&info, g, &v);
    bool near = true;
    for (int i = 0; i < n && near; ++i)
      near = v[i].x >= x0 && v[i].x <= x1 && v[i].y >= y0 && v[i].y <= y1 &&
             (v[i].type != STBTT_vcurve || (v[i].cx >= x0 && v[i].cx <= x1 && v[i].cy >= y0 && v[i].cy <= y1));
    // Freed before the test below, so the early return does not leak the outline.
    stbtt_FreeShape(&info, v);
    if (!near) {
      why = "glyph " + std::to_string(g) + " reaches far outside its box";
      return false;
    }
  }
  return true;
}

int Font::glyphIndex(int codepoint) const {
  const int g = stbtt_FindGlyphIndex(&m_info->info, codepoint);
  return g >= 0 && g < m_info->info.numGlyphs ? g : 0;  // a map pointing past the glyphs: the missing glyph
}

// Fills pages left to right in rows, each as tall as its tallest glyph, and only ever adds to the
// last page. One pixel stays empty around each glyph, so the largest that fits is 510 by 510; a
// larger one gets no page.
bool Font::place(int w, int h, int& page, int& x, int& y) {
  if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
  // A glyph 100 wide still fits with the pen at 411, as 411 + 100 + 1 is 512; at 412 it starts a
  // new row.
  if (m_pages.empty() || m_penX + w + 1 > kPageSize) {
    m_penX = 1;
    m_penY += m_rowHeight + 1;
    m_rowHeight = 0;
  }
  // Tested for every glyph, not just at the start of a row, because a taller glyph may not fit
  // where shorter ones began the row.
  if (m_pages.empty() || m_penY + h + 1 > kPageSize) {
    // Pixels only once a glyph is drawn on it (never with the null renderer).
    Texture* t = Texture::createBlank(kPageSize, kPageSize, false);
    // Held by this font until its destructor releases it, since quads and draw use the raw
    // pointer.
    t->retain();
    m_pages.push_back(t);
    TextureCache::shared().addTexture(t);  // renderers prepare it with the pictures
    m_penX = m_penY = 1;
    m_rowHeight = 0;
  }
  page = static_cast<int>(m_pages.size()) - 1;
  x = m_penX;
  y = m_penY;
  m_penX += w + 1;
  m_rowHeight = std::max(m_rowHeight, h);
  return true;
}

const Font::Glyph& Font::glyph(int codepoint, int phase) {
  // One number holds both parts: codepoint 65 at phase 2 is 262, and draw gets them back as 262 /
  // 4 and 262 % 4.
  const int key = codepoint * kPhases + phase;
  auto it = m_glyphs.find(key);
  if (it != m_glyphs.end()) return it->second;
  Glyph g;
  if (m_loaded) {
    int advance = 0, bearing = 0;
    const int index = glyphIndex(codepoint);
    stbtt_GetGlyphHMetrics(&m_info->info, index, &advance, &bearing);
    g.advance = advance * m_scale;
    // Rasterised shifted right by phase / kPhases of a pixel: the bitmap box starts at the
    // whole pixel left of the shifted outline, so the glyph keeps its fractional bearing too.
    const float shift = static_cast<float>(phase) / kPhases;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBoxSubpixel(&m_info->info, index, m_scale, m_scale, shift, 0.f, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // An empty box or a glyph too large for a page leaves page at -1: layout then emits no quad
    // but still moves the pen by its advance.
    if (w > 0 && h > 0 && place(w, h, g.page, g.x, g.y)) {
      g.w = w;
      g.h = h;
      g.xoff = static_cast<float>(x0);
      g.yoff = static_cast<float>(y0);
      // Drawn before the copy goes into the map, so the stored glyph carries the right drawn flag.
      if (drawsPixels()) draw(key, g);
    }
  } else {
    g.advance = m_size * 0.55f;
  }
  // References into a std::map survive later insertions, so callers may keep this one while other
  // glyphs are added.
  return m_glyphs.emplace(key, g).first->second;
}

float Font::kerning(int left, int right) {
  if (!m_loaded) return 0.f;
  // Each half goes through uint32_t, so a sign extension of right could not overwrite left in the
  // upper bits.
  const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(left)) << 32 | static_cast<uint32_t>(right);
  auto it = m_kerning.find(key);
  if (it == m_kerning.end())
    it = m_kerning.emplace(key, stbtt_GetGlyphKernAdvance(&m_info->info, glyphIndex(left), glyphIndex(right)) * m_scale)
             .first;
  return it->second;
}

void Font::preload(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const int cp = nextCodepoint(text, i);
    if (cp == '\n') continue;
    for (int phase = 0; phase < kPhases; ++phase) glyph(cp, phase);
  }
}

void Font::draw(int key, Glyph& g) {
  const int codepoint = key / kPhases;
  const float shift = static_cast<float>(key % kPhases) / kPhases;
  // The bitmap has the size glyph measured; the same scale and shift must be used here for the
  // outline to fit it.
  std::vector<unsigned char> alpha(static_cast<size_t>(g.w) * g.h);
  stbtt_MakeGlyphBitmapSubpixel(&m_info->info, alpha.data(), g.w, g.h, g.w, m_scale, m_scale, shift, 0.f,
                                glyphIndex(codepoint));
  Texture* page = m_pages[g.page];
  auto& px = page->mutablePixels();
  // The first glyph drawn on a page allocates it fully transparent: 512 * 512 * 4 bytes, 1 MiB.
  if (px.empty()) px.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
  for (int row = 0; row < g.h; ++row)
    for (int col = 0; col < g.w; ++col) {
      const unsigned char a = alpha[static_cast<size_t>(row) * g.w + col];
      unsigned char* p = &px[(static_cast<size_t>(g.y + row) * kPageSize + g.x + col) * 4];
      p[0] = p[1] = p[2] = p[3] = a;  // premultiplied white
    }
  page->touch();
  g.drawn = true;
}

Size Font::layout(const std::string& text, std::vector<PlacedQuad>* out) {
  // Split into lines and measure each: advances plus the kerning of each pair.
  std::vector<std::vector<int>> lines(1);
  for (size_t i = 0; i < text.size();) {
    const int cp = nextCodepoint(text, i);
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(cp);
  }
  std::vector<float> widths;
  float width = 0;
  for (const auto& line : lines) {
    float w = 0;
    for (size_t k = 0; k < line.size(); ++k) {
      if (k) w += kerning(line[k - 1], line[k]);
      // The advance is the same at every phase, so phase 0 serves for measuring.
      w += glyph(line[k], 0).advance;
    }
    widths.push_back(w);
    width = std::max(width, w);
  }
  // There is always at least one line, so empty text measures zero wide and one line high.
  const float height = m_lineHeight * lines.size();
  if (out) {
    out->clear();
    for (size_t l = 0; l < lines.size(); ++l) {
      float pen = (width - widths[l]) * 0.5f;
      // Here y grows upwards from the block's bottom: with two lines of height 20 and ascent 15,
      // the baselines lie at 25 and 5.
      const float baseline = height - m_lineHeight * l - m_ascent;
      for (size_t k = 0; k < lines[l].size(); ++k) {
        const int cp = lines[l][k];
        if (k) pen += kerning(lines[l][k - 1], cp);
        // The pen stays unrounded; the glyph is drawn from the whole pixel at or left of it with
        // the bitmap rasterised at the nearest sub-pixel phase of the rest.
        const float steps = std::round(pen * kPhases);
        // Rounding comes before the split, so a pen near the next pixel carries over: 10.6 gives
        // 42 steps, pixel 10 and phase 2, while 10.9 gives 44 steps, pixel 11 and phase 0.
        const float whole = std::floor(steps / kPhases);
        const int phase = static_cast<int>(steps - whole * kPhases);
        const Glyph& g = glyph(cp, phase);
        if (g.page >= 0) {
          // yoff counts downwards from the baseline, so it is subtracted: baseline 25 and yoff -12
          // put the top at 37. Baselines are rounded whole because phases exist only horizontally.
          const float left = whole + g.xoff, top = std::round(baseline) - g.yoff;
          const float right = left + g.w, bottom = top - g.h;
          const float u0 = static_cast<float>(g.x) / kPageSize, u1 = static_cast<float>(g.x + g.w) / kPageSize;
          const float v0 = static_cast<float>(g.y) / kPageSize, v1 = static_cast<float>(g.y + g.h) / kPageSize;
          PlacedQuad q;
          q.page = m_pages[g.page];
          // Atlas rows run downwards while y runs upwards, so the bottom corners take the larger
          // v.
          q.quad.bl = {left, bottom, u0, v1};
          q.quad.br = {right, bottom, u1, v1};
          q.quad.tl = {left, top, u0, v0};
          q.quad.tr = {right, top, u1, v0};
          out->push_back(q);
        }
        pen += g.advance;
      }
    }
  }
  return Size(std::ceil(width), std::ceil(height));
}

}  // namespace engine
