// Label.cpp - TrueType text nodes.
#include "engine/Label.h"

#include <cmath>

#include "Font.h"
#include "engine/Director.h"

namespace engine {

std::string fontFileFor(const std::string& fontName) {
  if (fontName == "Arial Rounded MT Bold") return "fonts/Quicksand-Bold.ttf";
  return "fonts/LiberationSans-Regular.ttf";
}

void clearFontCache() { Font::clearAll(); }
void drawPendingGlyphs() { Font::drawPending(); }

void preloadFont(const std::string& fontName, float fontSize, const std::string& characters) {
  std::string text = characters;
  if (text.empty())
    for (char c = ' '; c <= '~'; ++c) text += c;
  Font::get(fontFileFor(fontName), fontSize * Director::shared().getContentScaleFactor())->preload(text);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
  Label* label = new Label();
  label->init();
  label->setAnchorPoint(Point(0.5f, 0.5f));
  label->m_fontName = fontName;
  label->m_fontSize = fontSize;
  label->m_font = Font::get(fontFileFor(fontName), fontSize * Director::shared().getContentScaleFactor());
  label->m_text = text;
  label->layout();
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

void Label::layout() {
  std::vector<Font::PlacedQuad> placed;
  setContentSize(m_font->layout(m_text, &placed));
  m_quads.clear();
  m_pages.clear();
  for (Font::PlacedQuad& p : placed) {
    for (Vertex* v : {&p.quad.bl, &p.quad.br, &p.quad.tl, &p.quad.tr}) {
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
  // Glyph bitmaps are rasterised for whole pixels; a label whose origin falls between pixels (a
  // centred label of odd width, a position in a fraction of a point) would have every glyph
  // smeared over two columns by the texture filter. Unrotated and unscaled, it is moved to the
  // nearest whole pixel instead; its node keeps its place.
  const Affine& m = renderer.currentMatrix();
  const float dx = std::round(m.tx) - m.tx, dy = std::round(m.ty) - m.ty;
  const bool snap = m.a == 1.f && m.d == 1.f && m.b == 0.f && m.c == 0.f && (dx != 0.f || dy != 0.f);
  if (snap) {
    renderer.pushMatrix();
    renderer.multMatrix(Affine::translation(dx, dy));
  }
  for (size_t i = 0; i < m_quads.size(); ++i) renderer.drawQuad(m_pages[i], m_quads[i]);
  if (snap) renderer.popMatrix();
}

}  // namespace engine
