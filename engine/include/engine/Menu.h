// Menu.h - buttons: image items, toggle items and the menu that holds them.
//
// A menu takes a touch that begins on one of its visible, enabled items (the menu itself and its
// ancestors visible) before any layer sees it: the item shows its selected picture while the
// finger is on it and activates when the finger is lifted on it. A toggle item advances to its
// next sub-item before its call-back runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"
#include "engine/TouchTarget.h"

namespace engine {

class Sprite;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  bool isSelected() const { return m_selected; }
  virtual void selected() { m_selected = true; }
  virtual void unselected() { m_selected = false; }
  /// Runs the call-back (toggles advance first).
  virtual void activate();
  /// True when the scene point lies on the item's content.
  bool containsWorldPoint(const Point& world) const;
  /// The picture shown now (for scene dumps).
  virtual std::string currentImage() const { return ""; }
  const char* typeName() const override { return "MenuItem"; }

 protected:
  MenuItem();
  void setCallback(Callback cb) { m_callback = std::move(cb); }
  template <class T>
  static Callback bind(T* target, void (T::*method)(Ref*)) {
    if (!target || !method) return Callback();
    return [target, method](Ref* sender) { (target->*method)(sender); };
  }

 private:
  Callback m_callback;
  bool m_enabled = true;
  bool m_selected = false;
};

/// A button with a normal and a selected picture.
class MenuItemImage : public MenuItem {
 public:
  template <class T>
  static MenuItemImage* create(const std::string& normal, const std::string& selected, T* target,
                               void (T::*method)(Ref*)) {
    return createWith(normal, selected, bind(target, method));
  }
  /// An item without a call-back (a toggle's sub-item).
  static MenuItemImage* create(const std::string& normal, const std::string& selected);
  static MenuItemImage* createWith(const std::string& normal, const std::string& selected, Callback callback);
  void selected() override;
  void unselected() override;
  std::string currentImage() const override;
  Sprite* normalSprite() const { return m_normal; }
  Sprite* selectedSprite() const { return m_selectedSprite; }
  const char* typeName() const override { return "MenuItemImage"; }

 private:
  MenuItemImage() = default;
  Sprite* m_normal = nullptr;
  Sprite* m_selectedSprite = nullptr;
};

/// A switch cycling through sub-items; the first sub-item shows first.
class MenuItemToggle : public MenuItem {
 public:
  template <class T>
  static MenuItemToggle* create(T* target, void (T::*method)(Ref*), const std::vector<MenuItem*>& items) {
    return createWith(bind(target, method), items);
  }
  static MenuItemToggle* createWith(Callback callback, const std::vector<MenuItem*>& items);
  void activate() override;
  void selected() override;
  void unselected() override;
  int getSelectedIndex() const { return m_index; }
  void setSelectedIndex(int index);
  MenuItem* selectedItem() const;
  std::string currentImage() const override;
  const char* typeName() const override { return "MenuItemToggle"; }

 private:
  MenuItemToggle() = default;
  std::vector<MenuItem*> m_items;  // retained
  int m_index = -1;

 public:
  ~MenuItemToggle() override;
};

/// A node holding items; it handles the touches that begin on them. One touch at a time presses
/// an item; the others are not its own. The touch dispatch hands it touches as a claiming target.
class Menu : public Node, public TouchTarget {
 public:
  static Menu* create(const std::vector<MenuItem*>& items);
  bool init() override;
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  /// A modal menu (a notice over the screen) takes every touch that begins while it is visible
  /// and enabled, on an item or not, so that nothing below it sees one; only the first on an item
  /// presses that item.
  void setModal(bool modal) { m_modal = modal; }
  bool isModal() const { return m_modal; }

  /// Takes the touch if it begins on a visible, enabled item (any touch, when modal); returns
  /// whether it was taken.
  bool touchBegan(Touch* touch);
  void touchMoved(Touch* touch);
  void touchEnded(Touch* touch);
  void touchCancelled(Touch* touch);
  /// The item under a scene point, if any.
  MenuItem* itemForTouch(const Point& world) const;

  // As a touch target.
  Node* touchNode() override { return this; }
  bool claimsTouches() const override { return m_enabled; }
  bool claimTouch(Touch* touch) override { return touchBegan(touch); }
  bool wouldClaim(const Point& world) const override { return m_enabled && (m_modal || itemForTouch(world)); }
  void claimedTouchMoved(Touch* touch) override { touchMoved(touch); }
  void claimedTouchEnded(Touch* touch) override { touchEnded(touch); }
  void claimedTouchCancelled(Touch* touch) override { touchCancelled(touch); }
  /// An enabled item of this menu, pressed at its centre.
  bool pressable(const Node* child, Point& at) const override;
  const char* typeName() const override { return "Menu"; }

 private:
  Menu() = default;
  MenuItem* m_tracked = nullptr;  // retained while pressed
  intptr_t m_trackedTouch = 0;    // the touch pressing it
  bool m_enabled = true;
  bool m_modal = false;
};

}  // namespace engine
