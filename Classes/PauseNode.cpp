// PauseNode.cpp - the pause overlay's parts and its column's layout.
#include "PauseNode.h"

#include <algorithm>

#include "Tools.h"

using namespace engine;

namespace {

// The column in the panel's design points from its middle: the top row's middle, and the lowest
// a row's foot may reach.
constexpr float kColumnTop = 164;
constexpr float kColumnFoot = -272;
// The room between two rows whose gap comes from their heights, and the least room left when the
// column is pressed together.
constexpr float kRowSpace = 24;
constexpr float kLeastSpace = 4;

}  // namespace

PauseNode* PauseNode::create() { return initAndAutorelease(new PauseNode()); }

bool PauseNode::init() {
  if (!Node::init()) return false;
  const float winW = g_winSize.width, winH = g_winSize.height;
  m_pMask = Sprite::create(Tools::imageName("Pause_mask"));
  m_pMask->setPosition(winW * 0.5f, winH * 0.5f);
  m_pMask->setScaleX(g_rX);
  m_pMask->setScaleY(g_rY);
  addChild(m_pMask);

  m_pPanel = Sprite::create(Tools::imageName("Pause_ba"));
  m_pPanel->setPosition(winW * 0.5f, winH * 0.5f);
  m_pPanel->setScale(g_rSMin);
  addChild(m_pPanel);

  m_pMenu = Menu::create({});
  m_pMenu->setPosition(0, 0);
  m_pMenu->setVisible(false);
  addChild(m_pMenu);
  return true;
}

MenuItemImage* PauseNode::addButton(const std::string& normal, const std::string& pressed, MenuItem::Callback onPress,
                                    int at, float gap) {
  MenuItemImage* item = MenuItemImage::createWith(normal, pressed, std::move(onPress));
  item->setScale(g_rSMin);
  m_pMenu->addChild(item);
  insert(item, item->getContentSize().height, g_rSMin, at, gap);
  return item;
}

MenuItemToggle* PauseNode::addSwitch(const std::string& off, const std::string& on, bool isOn,
                                     MenuItem::Callback onChange, int at, float gap) {
  MenuItemToggle* item =
      MenuItemToggle::createWith(std::move(onChange), {MenuItemImage::create(off, off), MenuItemImage::create(on, on)});
  item->setSelectedIndex(isOn ? 1 : 0);
  item->setScale(g_rSMin);
  m_pMenu->addChild(item);
  insert(item, item->getContentSize().height, g_rSMin, at, gap);
  return item;
}

MenuItem* PauseNode::addItem(MenuItem* item, float height, int at, float gap) {
  m_pMenu->addChild(item);
  insert(item, height, item->getScale(), at, gap);
  return item;
}

Label* PauseNode::addLine(const std::string& text, float fontSize, const Color3B& color, int at, float gap) {
  Label* line = Label::create(text, "Arial Rounded MT Bold", fontSize);
  line->setColor(color);
  line->setVisible(false);
  addChild(line);
  // A line's height in design points: its own (or the font's size) over the window's scale.
  const float height = std::max(line->getContentSize().height, fontSize);
  insert(line, g_rSMin > 0 ? height / g_rSMin : height, 1, at, gap);
  return line;
}

Label* PauseNode::setKeysLine(const std::string& text, float fontSize, const Color3B& color) {
  const float winW = g_winSize.width;
  if (m_pKeysLine) m_pKeysLine->removeFromParentAndCleanup(true);
  m_pKeysLine = Label::create(text, "Arial Rounded MT Bold", fontSize);
  m_pKeysLine->setColor(color);
  const float panelBottom = m_pPanel->getPosition().y - 0.5f * m_pPanel->getContentSize().height * g_rSMin;
  m_pKeysLine->setPosition(winW * 0.5f, std::max(12 * g_rSMin, panelBottom - 16 * g_rSMin));
  const float room = winW - 20 * g_rSMin, width = m_pKeysLine->getContentSize().width;
  if (width > room) m_pKeysLine->setScale(room / width);
  m_pKeysLine->setVisible(m_bShown && m_bKeysShown);
  addChild(m_pKeysLine);
  return m_pKeysLine;
}

void PauseNode::show(bool shown, bool keysLine) {
  m_bShown = shown;
  m_bKeysShown = keysLine;
  m_pMask->setVisible(shown);
  m_pPanel->setVisible(shown);
  m_pMenu->setVisible(shown);
  if (m_pKeysLine) m_pKeysLine->setVisible(shown && keysLine);
}

std::vector<Node*> PauseNode::rows() const {
  std::vector<Node*> out;
  for (const Row& r : m_rows) out.push_back(r.node);
  return out;
}

void PauseNode::insert(Node* node, float height, float scale, int at, float gap) {
  Row row;
  row.node = node;
  row.height = height;
  row.scale = scale;
  const size_t place = at < 0 || static_cast<size_t>(at) > m_rows.size() ? m_rows.size() : static_cast<size_t>(at);
  row.gap = gap;
  m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(place), row);
  layout();
}

void PauseNode::layout() {
  if (m_rows.empty()) return;
  // Rows without a gap of their own take one from their heights and the row above.
  auto gapOf = [this](size_t i) {
    const Row& r = m_rows[i];
    return r.gap > 0 ? r.gap : 0.5f * (m_rows[i - 1].height + r.height) + kRowSpace;
  };
  // The gaps pressed together alike when the foot of the lowest row would pass the column's foot.
  float span = 0;
  for (size_t i = 1; i < m_rows.size(); ++i) span += gapOf(i);
  const float room = kColumnTop - kColumnFoot - 0.5f * m_rows.back().height;
  const float press = span > room && span > 0 ? room / span : 1;
  // The rows shrink with the gaps where two would come closer than the least space.
  float shrink = 1;
  for (size_t i = 1; press < 1 && i < m_rows.size(); ++i) {
    const float need = 0.5f * (m_rows[i - 1].height + m_rows[i].height) + kLeastSpace;
    shrink = std::min(shrink, gapOf(i) * press / need);
  }
  const float winW = g_winSize.width, winH = g_winSize.height;
  float y = kColumnTop;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    Row& r = m_rows[i];
    if (i > 0) y -= press < 1 ? gapOf(i) * press : gapOf(i);
    r.node->setPosition(winW * 0.5f, winH * 0.5f + y * g_rY);
    r.node->setScale(r.scale * shrink);
  }
}
