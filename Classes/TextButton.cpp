// TextButton.cpp
#include "TextButton.h"

#include "Tools.h"

using namespace engine;

// Builds a menu button from a stretched, tinted picture with a shrink-to-fit label above it. The
// colour kept at creation drives the pressed and released tints, and later text changes refit the
// label to the same width.
TextButton* TextButton::create(const std::string& text, float width, float height, float fontSize, const Color3B& color,
                               std::function<void()> pressed) {
  TextButton* b = new TextButton();
  b->init();
  b->setContentSize(Size(width, height));
  b->setAnchorPoint(Point(0.5f, 0.5f));
  b->m_color = color;
  b->m_pBox = Sprite::create(Tools::imageName("Page_pixel"));
  const Size px = b->m_pBox->getContentSize();
  // An empty picture size would divide by zero, so the scale is then left alone.
  if (px.width > 0 && px.height > 0) {
    b->m_pBox->setScaleX(width / px.width);
    b->m_pBox->setScaleY(height / px.height);
  }
  b->m_pBox->setPosition(width * 0.5f, height * 0.5f);
  b->m_pBox->setColor(color);
  b->addChild(b->m_pBox, 0);
  b->m_pLabel = Label::create(text, "Arial Rounded MT Bold", fontSize);
  b->m_pLabel->setPosition(width * 0.5f, height * 0.5f);
  b->m_pLabel->setColor(Color3B(251, 244, 220));
  b->addChild(b->m_pLabel, 1);
  // Width 100 leaves 94, so a label 188 wide is scaled to 0.5.
  const float room = width - 6, w = b->m_pLabel->getContentSize().width;
  if (w > room && w > 0) b->m_pLabel->setScale(room / w);
  if (pressed) b->setCallback([pressed = std::move(pressed)](Ref*) { pressed(); });
  b->autorelease();
  return b;
}

void TextButton::setText(const std::string& text) {
  m_pLabel->setString(text);
  // Without this reset, a short text following a long one would stay shrunk.
  m_pLabel->setScale(1);
  const float room = getContentSize().width - 6, w = m_pLabel->getContentSize().width;
  if (w > room && w > 0) m_pLabel->setScale(room / w);
}

void TextButton::selected() {
  MenuItem::selected();
  // Halved from the stored colour, not the current tint, so repeated calls darken no further.
  m_pBox->setColor(Color3B(m_color.r / 2, m_color.g / 2, m_color.b / 2));
}

void TextButton::unselected() {
  MenuItem::unselected();
  m_pBox->setColor(m_color);
}
