// Menu.cpp - image items, toggles and the menu's touch tracking.
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Sprite.h"

namespace engine {

// Carries a press on a menu item from touch-down to call-back. A Menu follows one touch at a time:
// touchBegan finds the item under the finger, retains it and shows it selected, touchMoved
// switches that look as the finger leaves and returns, and touchEnded activates the item if the
// finger lifts over it. The tracked item holds a reference of the menu's from touchBegan until
// touchEnded or touchCancelled releases it. An image item swaps two child sprites, while a toggle
// shows one of its items and steps to the next before calling back.
MenuItem::MenuItem() { setAnchorPoint(Point(0.5f, 0.5f)); }

void MenuItem::activate() {
  if (!m_enabled || !m_callback) return;
  RefGuard keep(this);
  Callback cb = m_callback;  // the call-back may destroy the menu and this item
  cb(this);
}

// Tests in the item's own space, where its rectangle starts at (0, 0) whatever its anchor. The
// edges count as inside: an item 40 wide takes x = 0 and x = 40.
bool MenuItem::containsWorldPoint(const Point& world) const {
  const Point local = convertToNodeSpace(world);
  const Size& s = getContentSize();
  return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
  return createWith(normal, selected, Callback());
}

MenuItemImage* MenuItemImage::createWith(const std::string& normal, const std::string& selected, Callback callback) {
  MenuItemImage* item = new MenuItemImage();
  item->init();
  item->setCallback(std::move(callback));
  item->m_normal = Sprite::create(normal);
  item->m_normal->setAnchorPoint(Point(0, 0));
  item->addChild(item->m_normal);
  // The size comes from the normal picture alone, so the touch area stays the same while the
  // selected one shows.
  item->setContentSize(item->m_normal->getContentSize());
  item->m_selectedSprite = Sprite::create(selected);
  item->m_selectedSprite->setAnchorPoint(Point(0, 0));
  item->m_selectedSprite->setVisible(false);
  item->addChild(item->m_selectedSprite);
  item->autorelease();
  return item;
}

void MenuItemImage::selected() {
  MenuItem::selected();
  m_normal->setVisible(false);
  m_selectedSprite->setVisible(true);
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  m_normal->setVisible(true);
  m_selectedSprite->setVisible(false);
}

std::string MenuItemImage::currentImage() const {
  return isSelected() ? m_selectedSprite->getImage() : m_normal->getImage();
}

MenuItemToggle* MenuItemToggle::createWith(Callback callback, const std::vector<MenuItem*>& items) {
  MenuItemToggle* toggle = new MenuItemToggle();
  toggle->init();
  toggle->setCallback(std::move(callback));
  for (MenuItem* item : items) {
    if (!item) continue;
    // Just one item is a child at a time; this reference keeps the others alive while they are out
    // of the tree, until the destructor releases them. Null entries are dropped, so indices count
    // the remaining items.
    item->retain();
    toggle->m_items.push_back(item);
  }
  toggle->setSelectedIndex(0);
  toggle->autorelease();
  return toggle;
}

MenuItemToggle::~MenuItemToggle() {
  for (MenuItem* item : m_items) item->release();
}

void MenuItemToggle::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size()) || index == m_index) return;
  // The old item must go before m_index changes, because selectedItem() reads m_index.
  if (MenuItem* old = selectedItem()) removeChild(old, false);
  m_index = index;
  MenuItem* item = m_items[index];
  addChild(item);
  const Size& s = item->getContentSize();
  setContentSize(s);
  item->setPosition(s.width / 2, s.height / 2);
}

MenuItem* MenuItemToggle::selectedItem() const {
  return m_index >= 0 && m_index < static_cast<int>(m_items.size()) ? m_items[m_index] : nullptr;
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::activate() {
  // Steps first, so the call-back already sees the new choice. With three items, index 2 goes to
  // (2 + 1) % 3 = 0.
  if (isEnabled() && !m_items.empty()) setSelectedIndex((m_index + 1) % static_cast<int>(m_items.size()));
  MenuItem::activate();
}

std::string MenuItemToggle::currentImage() const {
  MenuItem* item = selectedItem();
  return item ? item->currentImage() : std::string();
}

Menu* Menu::create(const std::vector<MenuItem*>& items) {
  Menu* menu = new Menu();
  menu->init();
  for (MenuItem* item : items) menu->addChild(item);
  menu->autorelease();
  return menu;
}

bool Menu::init() {
  setContentSize(Director::shared().getWinSize());
  return true;
}

MenuItem* Menu::itemForTouch(const Point& world) const {
  const auto& children = getChildren();
  // Searches from the last child back, so of overlapping items the later one wins. Hidden and
  // disabled items are passed over and do not shield those beneath.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
  }
  return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
  if (!m_enabled) return false;
  if (m_tracked) return m_modal;  // another finger: a modal menu keeps it from the screen below
  MenuItem* item = itemForTouch(touch->getLocation());
  if (!item) return m_modal;
  m_tracked = item;
  m_trackedTouch = touch->getId();
  item->retain();
  item->selected();
  return true;
}

void Menu::touchMoved(Touch* touch) {
  if (!m_tracked || touch->getId() != m_trackedTouch) return;
  MenuItem* item = itemForTouch(touch->getLocation());
  // Sliding onto another item only unselects the tracked one; the other is never selected by this
  // touch. Coming back selects the tracked item again.
  if (item != m_tracked) m_tracked->unselected();
  if (item == m_tracked) m_tracked->selected();
}

void Menu::touchEnded(Touch* touch) {
  if (!m_tracked || touch->getId() != m_trackedTouch) return;
  MenuItem* tracked = m_tracked;
  // Tracking ends before activate(), whose call-back may destroy this menu. After that call only
  // the local pointer is used, and its reference is released last.
  m_tracked = nullptr;
  tracked->unselected();
  if (tracked == itemForTouch(touch->getLocation())) tracked->activate();
  tracked->release();
}

void Menu::touchCancelled(Touch* touch) {
  if (!m_tracked || touch->getId() != m_trackedTouch) return;
  MenuItem* tracked = m_tracked;
  m_tracked = nullptr;
  tracked->unselected();
  tracked->release();
}

bool Menu::pressable(const Node* child, Point& at) const {
  const auto* item = dynamic_cast<const MenuItem*>(child);
  // An item inside a toggle has the toggle as its parent, so it is refused here and the toggle
  // itself is the one to press. `at` is written only on success.
  if (!item || item->getParent() != this || !item->isEnabled()) return false;
  at = convertToWorldSpace(item->getPosition());
  return true;
}

}  // namespace engine
