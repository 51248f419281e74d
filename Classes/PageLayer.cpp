// PageLayer.cpp
#include "PageLayer.h"

#include <algorithm>
#include <cmath>

#include "Tools.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace engine;

// Builds and swaps a full-window page that is found by its tag in the running scene, so no pointer
// to the open page is kept. A subclass calls initPage() before it adds content, since that sets
// the scale and top-left corner atPanel() works from. The add helpers place their nodes through
// atPanel(), which turns panel points with y down into window points with y up.
const char* const kPageTitleFont = "Arial Rounded MT Bold";
const char* const kPageTextFont = "Arial";
const Color3B kPageGold(233, 185, 73);
const Color3B kPageIvory(251, 244, 220);

PageLayer* PageLayer::current() {
  Scene* scene = Director::shared().getRunningScene();
  return scene ? dynamic_cast<PageLayer*>(scene->getChildByTag(kTag)) : nullptr;
}

bool PageLayer::closeCurrent() {
  PageLayer* page = current();
  if (!page) return false;
  page->onClickClose(nullptr);
  return true;
}

bool PageLayer::showPage(PageLayer* page) {
  Scene* scene = Director::shared().getRunningScene();
  if (!scene || !page) {
    logDebug("page: no scene to show it on");
    return false;
  }
  // The open page goes first, so the tag finds one page and not two.
  if (PageLayer* open = current()) scene->removeChild(open, true);
  scene->addChild(page, kZOrder, kTag);
  return true;
}

void PageLayer::onClickClose(Ref*) {
  play_effect(nullptr);
  removeFromParentAndCleanup(true);
}

bool PageLayer::initPage(const std::string& panelArt) {
  if (!Layer::init()) return false;
  setKeyboardEnabled(true);
  const Size win = Director::shared().getWinSize();
  const float sx = win.width / 1024.f, sy = win.height / 768.f;
  // A 2048 x 768 window gives sx 2 and sy 1: the panel keeps scale 1 while the mask stretches by
  // both and covers the window.
  m_fScale = std::min(sx, sy);
  const Point centre(win.width * 0.5f, win.height * 0.5f);

  const std::string mask = Tools::imageName("Pause_mask");
  m_pMaskItem = MenuItemImage::create(mask, mask, this, &PageLayer::onClickClose);
  m_pMaskItem->setPosition(centre);
  m_pMaskItem->setScaleX(sx);
  m_pMaskItem->setScaleY(sy);
  Menu* menu = Menu::create({m_pMaskItem});
  menu->setPosition(0, 0);
  menu->setModal(true);
  addChild(menu, 0);

  m_pPanel = Sprite::create(Tools::imageName(panelArt));
  m_pPanel->setPosition(centre);
  m_pPanel->setScale(m_fScale);
  addChild(m_pPanel, 1);
  const Size panel = m_pPanel->getContentSize();
  m_ptTopLeft = Point(centre.x - panel.width * 0.5f * m_fScale, centre.y + panel.height * 0.5f * m_fScale);
  return true;
}

// With scale 0.5 and the corner at (100, 600), panel point (40, 60) becomes (120, 570).
Point PageLayer::atPanel(float x, float yFromTop) const {
  return Point(m_ptTopLeft.x + x * m_fScale, m_ptTopLeft.y - yFromTop * m_fScale);
}

Label* PageLayer::addText(const std::string& text, const char* font, float size, float x, float yFromTop,
                          const Point& anchor, const Color3B& color, int z) {
  Label* label = Label::create(text, font, size * m_fScale);
  label->setAnchorPoint(anchor);
  label->setColor(color);
  label->setPosition(atPanel(x, yFromTop));
  addChild(label, z);
  return label;
}

Sprite* PageLayer::addBox(float x, float yFromTop, float w, float h, const Color3B& color, int z) {
  Sprite* box = Sprite::create(Tools::imageName("Page_pixel"));
  const Size px = box->getContentSize();
  box->setAnchorPoint(Point(0, 0));
  box->setPosition(atPanel(x, yFromTop));
  // A picture without a size keeps its scale, which avoids a division by zero.
  if (px.width > 0 && px.height > 0) {
    box->setScaleX(w * m_fScale / px.width);
    box->setScaleY(h * m_fScale / px.height);
  }
  box->setColor(color);
  addChild(box, z);
  return box;
}

// From (0, 0) to (30, 40) at width 4 the length is 50, so the box is 52 x 4, turned about 53
// degrees. The extra half width lets joined segments overlap at a bend.
Sprite* PageLayer::addSegment(const Point& a, const Point& b, float width, const Color3B& color, int z) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  Sprite* segment = addBox(a.x, a.y, length + width * 0.5f, width, color, z);
  // Anchored at the middle of its left edge, the box turns about `a` with the line centred on it.
  segment->setAnchorPoint(Point(0, 0.5f));
  segment->setPosition(atPanel(a.x, a.y));
  segment->setRotation(std::atan2(dy, dx) * 57.29578f);  // clockwise in the window: y runs down here
  return segment;
}

// For a span of 30, steps 1, 2 and 5 reach only 20, so 10 is returned. Zero or negative spans give
// 1.
double PageLayer::quarterStep(double span) {
  for (double decade = 1;; decade *= 10)
    for (double step : {decade, 2 * decade, 5 * decade})
      if (4 * step >= span) return step;
}

bool PageLayer::keyPressed(Key key) {
  if (key == Key::Escape) Director::shared().pressItem(m_pMaskItem);
  return true;
}
