// Director.cpp - the frame loop, scene changes and fades (input: InputDispatch.cpp).
#include "engine/Director.h"

#include <mutex>

#include "engine/DrawVisitor.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace engine {

// Unless animation is stopped, mainLoop runs a frame in fixed order: input, scheduler, fade and
// scene change, drawing, then the autorelease drain. A scene passed in is retained once, and that
// reference moves from m_pending to m_running and, in a fade, to m_fade.from until it is released.
// Replacements wait in m_pending, so a handler can request one without its own scene being left in
// the middle of the call.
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

// View y grows downwards and scene y upwards: in a window 320 high, view y 20 becomes 300.
Point Director::convertToGL(const Point& view) const { return Point(view.x, m_winSize.height - view.y); }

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
  // Retained before the older request is released, so asking again for the scene already pending
  // can't destroy it. The last request in a frame wins.
  scene->retain();
  if (m_pending) m_pending->release();
  m_pending = scene;
  m_pendingFade = duration;
  m_pendingColor = color;
}

// The frame. Hosts call this once per animation interval; tests call it with exactly 1/60 s.
void Director::mainLoop(double dt, bool draw) {
  // While stopped, input stays queued and time, timers and fades stand still, but the pool is
  // still emptied.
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
    // The tolerance ends the fade on the intended frame even if the summed steps fall just short
    // of the duration.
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
  // Cleared before any scene callback runs, so a replacement requested from onEnter is kept for
  // the next frame.
  m_pending = nullptr;
  // A fade still running is cut short here, since m_fade.from can hold only one outgoing scene.
  if (m_fade.active) finishFade();

  // Touches in flight belong to the scene being left.
  dropTouches();

  Scene* old = m_running;
  if (m_pendingFade > 0.f && old) {
    m_fade.active = true;
    m_fade.from = old;  // keeps the reference m_running held
    m_fade.duration = m_pendingFade;
    m_fade.elapsed = 0;
    m_fade.color = m_pendingColor;
    m_running = next;
    // Both scenes are entered during the fade; the old one gets onExit only in finishFade.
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
  // Reset before the callbacks, with the outgoing scene kept in a local because this clears
  // m_fade.from.
  m_fade = Fade();
  if (from) {
    from->onExit();
    from->cleanup();
    from->release();
  }
}

void Director::graphicsLost() {
  // The flag passes on one notice per loss, however often the host reports it, and draw does
  // nothing until the restore.
  if (m_graphicsLost) return;
  m_graphicsLost = true;
  if (m_renderer) m_renderer->graphicsLost();
}

void Director::graphicsRestored() {
  if (!m_graphicsLost) return;
  m_graphicsLost = false;
  if (m_renderer) m_renderer->graphicsRestored();
}

void Director::draw(bool submit) {
  if (!m_renderer || m_graphicsLost) return;
  m_renderer->beginScene(m_winSize, getContentScaleFactor());
  if (m_fade.active) {
    const double t = m_fade.duration > 0 ? m_fade.elapsed / m_fade.duration : 1.0;
    Scene* shown = t < 0.5 ? m_fade.from : m_running;
    // The cover is opaque at the midpoint, which hides the switch of scenes. In a 1 s fade, 0.25 s
    // shows the old scene under alpha 0.5 and 0.75 s the new one under 0.5.
    const float alpha = static_cast<float>(t < 0.5 ? t * 2.0 : (1.0 - t) * 2.0);
    if (shown) shown->visit(*m_renderer);
    const Point box[4] = {{0, 0}, {m_winSize.width, 0}, {m_winSize.width, m_winSize.height}, {0, m_winSize.height}};
    Color4F c{m_fade.color.r / 255.f, m_fade.color.g / 255.f, m_fade.color.b / 255.f, alpha};
    m_renderer->fill(box, 4, c);
  } else if (m_running) {
    m_running->visit(*m_renderer);
  }
  m_renderer->endScene(submit);
}

void Director::end() {
  // A finger still held on a menu item: the menu lets the item go as if the touch were cancelled.
  dropTouches();
  {
    // Hosts may queue touches from other threads, so the queues are emptied under their lock.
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
  // Drained after the scenes and the scheduler have let go, so objects autoreleased during the
  // shutdown are released here too.
  AutoreleasePool::shared().drain();
  m_frames = 0;
  m_time = 0;
  m_animating = true;
  m_interval = 1.0 / 60.0;
  m_displayStats = false;
}

}  // namespace engine
