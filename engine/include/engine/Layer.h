// Layer.h - a full-screen node that can receive multi-touch events.
//
// Layers with touch enabled receive, as sets, the touches that no menu took; layers with the
// keyboard enabled receive keys, topmost first, until one takes the key. Layers ignore the anchor
// point (they sit at their position with their origin) and cover the window.
#pragma once

#include "engine/Key.h"
#include "engine/Node.h"
#include "engine/Touch.h"
#include "engine/TouchTarget.h"

namespace engine {

/// A touch target that hears, while touch is enabled, the touches no menu claimed.
class Layer : public Node, public TouchTarget {
 public:
  static Layer* create();
  bool init() override;

  void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
  bool isTouchEnabled() const { return m_touchEnabled; }

  Node* touchNode() override { return this; }
  bool hearsTouches() const override { return m_touchEnabled; }
  void touchesBegan(const TouchSet& touches) override { (void)touches; }
  void touchesMoved(const TouchSet& touches) override { (void)touches; }
  void touchesEnded(const TouchSet& touches) override { (void)touches; }
  void touchesCancelled(const TouchSet& touches) override { (void)touches; }

  void setKeyboardEnabled(bool enabled) { m_keyboardEnabled = enabled; }
  bool isKeyboardEnabled() const { return m_keyboardEnabled; }
  /// A key was pressed; true when the layer took it (layers below do not see it).
  virtual bool keyPressed(Key key) {
    (void)key;
    return false;
  }

  const char* typeName() const override { return "Layer"; }

 protected:
  Layer() = default;

 private:
  bool m_touchEnabled = false;
  bool m_keyboardEnabled = false;
};

}  // namespace engine
