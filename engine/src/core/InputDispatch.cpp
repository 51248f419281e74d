// InputDispatch.cpp - the director's touch dispatch (the queue hosts fill, touches as sets per
// phase, claiming targets (menus) first, then the hearing ones (touch-enabled layers)) and its
// key dispatch (keyboard-enabled layers, topmost first).
#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/TouchTarget.h"

namespace engine {

// The one call a host may make from any thread: the queue is handed over under its lock and
// the conversion to scene coordinates waits for the render thread.
void Director::queueTouch(TouchPhase phase, intptr_t id, const Point& viewLocation) {
  // An infinite or NaN point would reach the physics as a drag target and never settle.
  if (!std::isfinite(viewLocation.x) || !std::isfinite(viewLocation.y)) return;
  std::lock_guard<std::mutex> lock(m_queueLock);
  m_queue.push_back({phase, id, viewLocation});
}

namespace {

bool visibleChain(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

// True while `node` runs under `scene`: a handler may have removed it, or a branch above it,
// since the dispatch collected it.
// True while `node` runs under `scene`: a handler may have removed it, or a branch above it,
// since the dispatch collected it.
bool inScene(const Node* node, const Scene* scene) {
  if (!node->isRunning()) return false;
  for (; node; node = node->getParent())
    if (node == scene) return true;
  return false;
}

// Holds a reference to every collected target's node for the whole dispatch.
class RetainAll {
 public:
  explicit RetainAll(const std::vector<TouchTarget*>& targets) {
    for (TouchTarget* t : targets) m_nodes.push_back(t->touchNode());
    for (Ref* n : m_nodes) n->retain();
  }
  explicit RetainAll(const std::vector<Layer*>& layers) : m_nodes(layers.begin(), layers.end()) {
    for (Ref* n : m_nodes) n->retain();
  }
  ~RetainAll() {
    for (Ref* n : m_nodes) n->release();
  }
  RetainAll(const RetainAll&) = delete;
  RetainAll& operator=(const RetainAll&) = delete;

 private:
  std::vector<Ref*> m_nodes;
};

// The claiming targets (menus) and the hearing ones (touch-enabled layers) of the running scene,
// in drawing order.
void collect(Node* node, std::vector<TouchTarget*>& claiming, std::vector<TouchTarget*>& hearing) {
  const auto& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getZOrder() < 0; ++i) collect(children[i], claiming, hearing);
  if (auto* target = dynamic_cast<TouchTarget*>(node)) (target->hearsTouches() ? hearing : claiming).push_back(target);
  for (; i < children.size(); ++i) collect(children[i], claiming, hearing);
}

}  // namespace

void Director::dispatchTouches() {
  std::vector<QueuedTouch> queue;
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    queue.swap(m_queue);
  }
  if (queue.empty()) return;
  size_t i = 0;
  while (i < queue.size()) {
    // Consecutive events of one phase are delivered together, as one set.
    const TouchPhase phase = queue[i].phase;
    std::vector<Touch*> touches;
    for (; i < queue.size() && queue[i].phase == phase; ++i) {
      const QueuedTouch& q = queue[i];
      const Point location = convertToGL(q.viewLocation);
      auto it = m_touches.find(q.id);
      if (phase == TouchPhase::Began) {
        if (it != m_touches.end()) continue;  // a second "down" for a finger already down
        Touch* t = Touch::create(q.id, location);
        t->retain();
        m_touches[q.id] = t;
        touches.push_back(t);
      } else {
        if (it == m_touches.end()) continue;  // a finger that went down in another scene
        it->second->moveTo(location);
        // A finger appears once in a set: a second move of it in one frame only moves it on, and
        // a second end or cancel (of a touch the first one frees below) is dropped.
        if (std::find(touches.begin(), touches.end(), it->second) != touches.end()) continue;
        touches.push_back(it->second);
      }
    }
    if (!touches.empty()) deliver(phase, touches);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      for (Touch* t : touches) {
        auto it = m_touches.find(t->getId());
        if (it != m_touches.end() && it->second == t) {
          m_touches.erase(it);
          t->release();
        }
      }
    }
  }
}

void Director::pressAt(const Point& location) {
  if (m_touches.count(kPressTouch)) return;  // a press made while one is delivered: the first stands
  Touch* t = Touch::create(kPressTouch, location);
  t->retain();
  m_touches[kPressTouch] = t;
  deliver(TouchPhase::Began, {t});
  deliver(TouchPhase::Ended, {t});  // a menu that took it lets it go here
  auto it = m_touches.find(kPressTouch);
  if (it != m_touches.end() && it->second == t) m_touches.erase(it);
  t->release();
}

Node* Director::claimerAt(const Point& location) {
  Scene* scene = m_running;
  if (!scene || m_fade.active) return nullptr;
  std::vector<TouchTarget*> menus, layers;
  collect(scene, menus, layers);
  for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
    TouchTarget* menu = *it;
    Node* node = menu->touchNode();
    if (!visibleChain(node) || !menu->claimsTouches()) continue;
    if (menu->wouldClaim(location)) return node;
  }
  return nullptr;
}

bool Director::pressItem(Node* item) {
  if (!item || !m_running || !inScene(item, m_running) || !visibleChain(item)) return false;
  auto* target = dynamic_cast<TouchTarget*>(item->getParent());
  Point at;
  if (!target || !target->claimsTouches() || !target->pressable(item, at)) return false;
  pressAt(at);
  return true;
}

void Director::queueKey(Key key) {
  std::lock_guard<std::mutex> lock(m_queueLock);
  m_keys.push_back(key);
}

namespace {
// Keyboard-enabled layers under `node`, in drawing order.
void collectKeyboard(Node* node, std::vector<Layer*>& layers) {
  const auto& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getZOrder() < 0; ++i) collectKeyboard(children[i], layers);
  if (auto* layer = dynamic_cast<Layer*>(node))
    if (layer->isKeyboardEnabled()) layers.push_back(layer);
  for (; i < children.size(); ++i) collectKeyboard(children[i], layers);
}
}  // namespace

void Director::dispatchKeys() {
  std::vector<Key> keys;
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    keys.swap(m_keys);
  }
  for (Key key : keys) {
    m_keyboardUsed = true;
    Scene* scene = m_running;
    if (!scene || m_fade.active) return;  // keys pressed during a fade go with it
    RefGuard keepScene(scene);
    std::vector<Layer*> layers;
    collectKeyboard(scene, layers);
    RetainAll keepLayers(layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      Layer* layer = *it;
      // A hidden layer (an overlay not shown) hears nothing; a handler may remove the others.
      if (!inScene(layer, scene) || !visibleChain(layer)) continue;
      if (layer->keyPressed(key) || m_running != scene) break;
    }
  }
}

void Director::deliver(TouchPhase phase, const std::vector<Touch*>& touches) {
  Scene* scene = m_running;
  if (!scene || m_fade.active) return;
  RefGuard keepScene(scene);
  std::vector<TouchTarget*> menus;
  std::vector<TouchTarget*> layers;
  collect(scene, menus, layers);
  // Any handler below may remove a collected menu or layer, or a branch holding it.
  RetainAll keepMenus(menus);
  RetainAll keepLayers(layers);

  TouchSet forLayers;
  for (Touch* t : touches) {
    auto claimed = m_claimed.find(t->getId());
    if (phase == TouchPhase::Began) {
      TouchTarget* taker = nullptr;
      for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
        TouchTarget* menu = *it;
        const Node* node = menu->touchNode();
        if (!inScene(node, scene) || !visibleChain(node) || !menu->claimsTouches()) continue;
        if (menu->claimTouch(t)) {
          taker = menu;
          break;
        }
      }
      if (taker) {
        taker->touchNode()->retain();
        m_claimed[t->getId()] = taker;
      } else {
        forLayers.push_back(t);
      }
      continue;
    }
    if (claimed != m_claimed.end()) {
      TouchTarget* menu = claimed->second;
      RefGuard keepMenu(menu->touchNode());
      if (phase == TouchPhase::Moved) {
        menu->claimedTouchMoved(t);
      } else {
        auto again = m_claimed.find(t->getId());
        if (again != m_claimed.end()) {
          m_claimed.erase(again);
          menu->touchNode()->release();
        }
        if (phase == TouchPhase::Ended)
          menu->claimedTouchEnded(t);
        else
          menu->claimedTouchCancelled(t);
      }
    } else {
      forLayers.push_back(t);
    }
  }
  if (forLayers.empty()) return;
  for (TouchTarget* layer : layers) {
    if (!inScene(layer->touchNode(), scene)) continue;
    switch (phase) {
      case TouchPhase::Began:
        layer->touchesBegan(forLayers);
        break;
      case TouchPhase::Moved:
        layer->touchesMoved(forLayers);
        break;
      case TouchPhase::Ended:
        layer->touchesEnded(forLayers);
        break;
      case TouchPhase::Cancelled:
        layer->touchesCancelled(forLayers);
        break;
    }
    if (m_running != scene) break;
  }
}

void Director::dropTouches() {
  for (auto& [id, target] : m_claimed) {
    auto t = m_touches.find(id);
    if (t != m_touches.end()) target->claimedTouchCancelled(t->second);
    target->touchNode()->release();
  }
  m_claimed.clear();
  for (auto& [id, touch] : m_touches) touch->release();
  m_touches.clear();
}

}  // namespace engine
