// Director.cpp - the frame loop, scene changes, fades and touch dispatch.
#include "engine/Director.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace engine {

View& View::shared() {
  static View view;
  return view;
}

Director& Director::shared() {
  static Director director;
  return director;
}

void Director::setView(View* view) {
  if (view) m_winSize = view->frameSize();
}

Point Director::convertToGL(const Point& view) const { return Point(view.x, m_winSize.height - view.y); }

void Director::setRenderer(Renderer* renderer) {
  m_renderer = renderer;
  Renderer::setActive(renderer);
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (m_running) {
    replaceScene(scene);
    return;
  }
  scene->retain();
  setRunning(scene);
}

void Director::setRunning(Scene* scene) {
  m_running = scene;
  if (scene && !scene->isRunning()) scene->onEnter();
}

void Director::replaceScene(Scene* scene) { replaceScene(scene, 0.f, Color3B(0, 0, 0)); }

void Director::replaceScene(Scene* scene, float duration, const Color3B& color) {
  if (!scene) return;
  scene->retain();
  if (m_pending) m_pending->release();
  m_pending = scene;
  m_pendingFade = duration;
  m_pendingColor = color;
}

// The frame. Hosts call this once per animation interval; tests call it with exactly 1/60 s.
void Director::mainLoop(double dt, bool draw) {
  if (!m_animating) {
    AutoreleasePool::shared().drain();
    return;
  }
  ++m_frames;
  m_time += dt;

  // 1. Input.
  dispatchTouches();
  dispatchKeys();
  // 2. Actions, per-frame steps, timers.
  m_scheduler.update(dt);
  // 3. Scene changes.
  if (m_fade.active) {
    m_fade.elapsed += dt;
    if (m_fade.elapsed + kTimeEpsilon >= m_fade.duration) finishFade();
  }
  applyPendingScene();
  if (m_frameObserver) m_frameObserver();
  // 4. Draw.
  this->draw(draw);
  // 5. Release what this frame autoreleased.
  AutoreleasePool::shared().drain();
}

void Director::applyPendingScene() {
  if (!m_pending) return;
  Scene* next = m_pending;
  m_pending = nullptr;
  if (m_fade.active) finishFade();

  // Touches in flight belong to the scene being left.
  for (auto& [id, menu] : m_claimed) {
    auto t = m_touches.find(id);
    if (t != m_touches.end()) menu->touchCancelled(t->second);
    menu->release();
  }
  m_claimed.clear();
  for (auto& [id, touch] : m_touches) touch->release();
  m_touches.clear();

  Scene* old = m_running;
  if (m_pendingFade > 0.f && old) {
    m_fade.active = true;
    m_fade.from = old;  // keeps the reference m_running held
    m_fade.duration = m_pendingFade;
    m_fade.elapsed = 0;
    m_fade.color = m_pendingColor;
    m_running = next;
    next->onEnter();
    return;
  }
  if (old) {
    old->onExit();
    old->cleanup();
  }
  m_running = next;
  next->onEnter();
  if (old) old->release();
}

void Director::finishFade() {
  Scene* from = m_fade.from;
  m_fade = Fade();
  if (from) {
    from->onExit();
    from->cleanup();
    from->release();
  }
}

void Director::draw(bool submit) {
  if (!m_renderer) return;
  m_renderer->beginFrame(m_winSize, getContentScaleFactor());
  if (m_fade.active) {
    const double t = m_fade.duration > 0 ? m_fade.elapsed / m_fade.duration : 1.0;
    Scene* shown = t < 0.5 ? m_fade.from : m_running;
    const float alpha = static_cast<float>(t < 0.5 ? t * 2.0 : (1.0 - t) * 2.0);
    if (shown) shown->visit(*m_renderer);
    const Point box[4] = {{0, 0}, {m_winSize.width, 0}, {m_winSize.width, m_winSize.height}, {0, m_winSize.height}};
    Color4F c{m_fade.color.r / 255.f, m_fade.color.g / 255.f, m_fade.color.b / 255.f, alpha};
    m_renderer->drawPolygon(box, 4, c, true);
  } else if (m_running) {
    m_running->visit(*m_renderer);
  }
  m_renderer->endFrame(submit);
}

// The one call a host may make from any thread: the queue is handed over under its lock and
// the conversion to scene coordinates waits for the render thread.
void Director::queueTouch(TouchPhase phase, intptr_t id, const Point& viewLocation) {
  // An infinite or NaN point would reach the physics as a drag target and never settle.
  if (!std::isfinite(viewLocation.x) || !std::isfinite(viewLocation.y)) return;
  std::lock_guard<std::mutex> lock(m_queueLock);
  m_queue.push_back({phase, id, viewLocation});
}

void Director::queueKey(Key key) {
  std::lock_guard<std::mutex> lock(m_queueLock);
  m_keys.push_back(key);
}

namespace {

bool visibleChain(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

// True while `node` runs under `scene`: a handler may have removed it, or a branch above it,
// since the dispatch collected it.
bool inScene(const Node* node, const Scene* scene) {
  if (!node->isRunning()) return false;
  for (; node; node = node->getParent())
    if (node == scene) return true;
  return false;
}

// Holds a reference to every collected node for the whole dispatch.
class RetainAll {
 public:
  template <class T>
  explicit RetainAll(const std::vector<T*>& nodes) : m_nodes(nodes.begin(), nodes.end()) {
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

// Menus and touch-enabled layers of the running scene, in drawing order.
void collect(Node* node, std::vector<Menu*>& menus, std::vector<Layer*>& layers) {
  const auto& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getZOrder() < 0; ++i) collect(children[i], menus, layers);
  if (auto* menu = dynamic_cast<Menu*>(node)) menus.push_back(menu);
  if (auto* layer = dynamic_cast<Layer*>(node))
    if (layer->isTouchEnabled()) layers.push_back(layer);
  for (; i < children.size(); ++i) collect(children[i], menus, layers);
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

bool Director::pressItem(MenuItem* item) {
  if (!item || !m_running || !inScene(item, m_running) || !visibleChain(item) || !item->isEnabled()) return false;
  auto* menu = dynamic_cast<Menu*>(item->getParent());
  if (!menu || !menu->isEnabled()) return false;
  pressAt(menu->convertToWorldSpace(item->getPosition()));
  return true;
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
  std::vector<Menu*> menus;
  std::vector<Layer*> layers;
  collect(scene, menus, layers);
  // Any handler below may remove a collected menu or layer, or a branch holding it.
  RetainAll keepMenus(menus);
  RetainAll keepLayers(layers);

  TouchSet forLayers;
  for (Touch* t : touches) {
    auto claimed = m_claimed.find(t->getId());
    if (phase == TouchPhase::Began) {
      Menu* taker = nullptr;
      for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
        Menu* menu = *it;
        if (!inScene(menu, scene) || !visibleChain(menu) || !menu->isEnabled()) continue;
        if (menu->touchBegan(t)) {
          taker = menu;
          break;
        }
      }
      if (taker) {
        taker->retain();
        m_claimed[t->getId()] = taker;
      } else {
        forLayers.push_back(t);
      }
      continue;
    }
    if (claimed != m_claimed.end()) {
      Menu* menu = claimed->second;
      RefGuard keepMenu(menu);
      if (phase == TouchPhase::Moved) {
        menu->touchMoved(t);
      } else {
        auto again = m_claimed.find(t->getId());
        if (again != m_claimed.end()) {
          m_claimed.erase(again);
          menu->release();
        }
        if (phase == TouchPhase::Ended)
          menu->touchEnded(t);
        else
          menu->touchCancelled(t);
      }
    } else {
      forLayers.push_back(t);
    }
  }
  if (forLayers.empty()) return;
  for (Layer* layer : layers) {
    if (!inScene(layer, scene)) continue;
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

void Director::end() {
  // A finger still held on a menu item: the menu lets the item go as if the touch were cancelled.
  for (auto& [id, menu] : m_claimed) {
    auto t = m_touches.find(id);
    if (t != m_touches.end()) menu->touchCancelled(t->second);
    menu->release();
  }
  m_claimed.clear();
  for (auto& [id, touch] : m_touches) touch->release();
  m_touches.clear();
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_queue.clear();
    m_keys.clear();
  }
  m_keyboardUsed = false;
  if (m_fade.active) finishFade();
  if (m_pending) {
    m_pending->release();
    m_pending = nullptr;
  }
  if (m_running) {
    Scene* old = m_running;
    m_running = nullptr;
    old->onExit();
    old->cleanup();
    old->release();
  }
  m_scheduler.clear();
  AutoreleasePool::shared().drain();
  m_frames = 0;
  m_time = 0;
  m_animating = true;
  m_interval = 1.0 / 60.0;
  m_displayStats = false;
}

}  // namespace engine
