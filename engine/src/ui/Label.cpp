// Label.cpp - TrueType text nodes.
#include "engine/Label.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Font.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

std::string fontFileFor(const std::string& fontName) {
  if (fontName == "Arial Rounded MT Bold") return "fonts/Quicksand-Bold.ttf";
  return "fonts/LiberationSans-Regular.ttf";
}

namespace {
float g_rasterScale = 1.f;
// This frame's share of re-rastering after a change of scale.
constexpr double kRasterBudgetMs = 3.0;
uint64_t g_budgetFrame = 0;
double g_budgetSpentMs = 0;
}  // namespace

void setLabelRasterScale(float scale) {
  scale = std::clamp(scale, 1.f, 3.f);
  if (scale == g_rasterScale) return;
  g_rasterScale = scale;
  if (Director::shared().getRunningScene()) logDebug("labels: rastered at %.2f pixels a point", scale);
}
float labelRasterScale() { return g_rasterScale; }

void clearFontCache() { Font::clearAll(); }
void drawPendingGlyphs() { Font::drawPending(); }

void preloadFont(const std::string& fontName, float fontSize, const std::string& characters) {
  std::string text = characters;
  if (text.empty())
    for (char c = ' '; c <= '~'; ++c) text += c;
  Font::get(fontFileFor(fontName), fontSize * Director::shared().getContentScaleFactor() * g_rasterScale)
      ->preload(text);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
  Label* label = new Label();
  label->init();
  label->setAnchorPoint(Point(0.5f, 0.5f));
  label->m_fontName = fontName;
  label->m_fontSize = fontSize;
  label->m_text = text;
  label->raster();
  label->autorelease();
  return label;
}

void Label::setString(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  layout();
}

void Label::setColor(const Color3B& color) {
  m_color = color;
  layout();
}

void Label::raster() {
  m_rasterScale = g_rasterScale;
  m_font = Font::get(fontFileFor(m_fontName), m_fontSize * Director::shared().getContentScaleFactor() * m_rasterScale);
  layout();
}

void Label::layout() {
  std::vector<Font::PlacedQuad> placed;
  // The font's pixels are the raster's: the label's points are them over the raster scale.
  const Size pixels = m_font->layout(m_text, &placed);
  const float toPoints = 1.f / m_rasterScale;
  setContentSize(Size(pixels.width * toPoints, pixels.height * toPoints));
  m_quads.clear();
  m_pages.clear();
  for (Font::PlacedQuad& p : placed) {
    for (Vertex* v : {&p.quad.bl, &p.quad.br, &p.quad.tl, &p.quad.tr}) {
      v->x *= toPoints;
      v->y *= toPoints;
      v->r = m_color.r;
      v->g = m_color.g;
      v->b = m_color.b;
      v->a = 255;
    }
    m_quads.push_back(p.quad);
    m_pages.push_back(p.page);
  }
}

void Label::draw(Renderer& renderer) {
  if (m_rasterScale != g_rasterScale) {
    // Its turn comes within this frame's budget (the first label of a frame always gets it).
    if (g_budgetFrame != renderer.framesBegun()) {
      g_budgetFrame = renderer.framesBegun();
      g_budgetSpentMs = 0;
    }
    if (g_budgetSpentMs < kRasterBudgetMs) {
      const auto start = std::chrono::steady_clock::now();
      raster();
      g_budgetSpentMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  // Glyph bitmaps are rasterised for whole pixels; a label whose origin falls between pixels (a
  // centred label of odd width, a position in a fraction of a point) would have every glyph
  // smeared over two columns by the texture filter. Unrotated and unscaled, it is moved to the
  // nearest whole raster pixel instead; its node keeps its place.
  const Affine& m = renderer.currentMatrix();
  const float s = m_rasterScale;
  const float dx = std::round(m.tx * s) / s - m.tx, dy = std::round(m.ty * s) / s - m.ty;
  const bool snap = m.a == 1.f && m.d == 1.f && m.b == 0.f && m.c == 0.f && (dx != 0.f || dy != 0.f);
  if (snap) {
    renderer.pushMatrix();
    renderer.multMatrix(Affine::translation(dx, dy));
  }
  for (size_t i = 0; i < m_quads.size(); ++i) renderer.drawQuad(m_pages[i], m_quads[i]);
  if (snap) renderer.popMatrix();
}

}  // namespace engine
