// Director.h - owns the running scene and runs the frame.
//
// The frame, in this order (Director::mainLoop):
//   1. deliver queued input (InputDispatch.cpp): a touch that begins on a visible, enabled item of
//      a visible menu is taken by that menu; the others go, as sets, to the touch-enabled layers
//      (menus and layers are TouchTargets); then each queued
//      key goes to the keyboard-enabled layers, topmost first, until one takes it;
//   2. scheduler pass with the frame's dt: actions advance, then per-frame steps in registration
//      order, then interval and one-shot timers;
//   3. a scene replacement requested during the frame takes effect (at once, or as a fade);
//   4. the running scene is visited and drawn (or only recorded: see mainLoop);
//   5. the automatic-release pool is drained.
// While the frame loop is stopped (the application is in the background) no frame runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Key.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

class DrawVisitor;
class Node;
class Scene;
class TouchTarget;

/// The host's drawing surface as the engine sees it: its size in points (= pixels here).
class View {
 public:
  static View& shared();
  void setFrameSize(const Size& size) { m_frameSize = size; }
  const Size& frameSize() const { return m_frameSize; }

 private:
  Size m_frameSize{1024.f, 768.f};
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Director {
 public:
  static Director& shared();

  /// Attaches the host's view: the window size becomes its frame size.
  void setView(View* view);
  /// Window size in points.
  const Size& getWinSize() const { return m_winSize; }
  float getContentScaleFactor() const { return 1.f; }

  void runWithScene(Scene* scene);
  /// Replaces the running scene at the end of this frame's scheduler pass.
  void replaceScene(Scene* scene);
  /// Same, through a fade of `duration` seconds to `color` and back.
  void replaceScene(Scene* scene, float duration, const Color3B& color);
  Scene* getRunningScene() const { return m_running; }
  /// True while a fade between two scenes runs.
  bool isInTransition() const { return m_fade.active; }

  void setAnimationInterval(double seconds) { m_interval = seconds; }
  double getAnimationInterval() const { return m_interval; }
  void stopAnimation() { m_animating = false; }
  void startAnimation() { m_animating = true; }
  bool isAnimating() const { return m_animating; }
  void setDisplayStats(bool show) { m_displayStats = show; }
  bool isDisplayStats() const { return m_displayStats; }

  /// View coordinates (origin top-left) to scene coordinates (origin bottom-left).
  Point convertToGL(const Point& view) const;

  /// Queues a touch event in view coordinates; it is delivered at the start of the next frame.
  /// Safe to call from any thread (everything else here belongs to the render thread).
  void queueTouch(TouchPhase phase, intptr_t id, const Point& viewLocation);
  /// Queues a key press, delivered at the start of the next frame after the touches. Safe to call
  /// from any thread.
  void queueKey(Key key);
  /// Whether a key has been delivered since the director started (or last ended): screens show
  /// keyboard help only to a player who uses one.
  bool keyboardUsed() const { return m_keyboardUsed; }
  /// A tap at a scene point, delivered now through the same dispatch as a finger's (menus first,
  /// then the touch-enabled layers): a touch of its own begins and ends there. Key handlers use it
  /// to press what a finger would press, so that every rule about touches holds for keys too.
  void pressAt(const Point& location);
  /// Presses a menu item as a finger tapping its centre would (`pressAt`), if it can be pressed
  /// now: it and every node above it are shown and its menu and it are enabled. False when not,
  /// and then nothing is delivered: a key stands for its button, never for a touch of the screen
  /// under a hidden one.
  bool pressItem(Node* item);
  /// The node of the target a touch beginning at `location` (scene points) would be claimed by now
  /// (a menu, topmost first: a modal one claims every touch), or null when it would go on to the
  /// touch-enabled layers. Nothing is delivered: it tells what a finger there would reach.
  Node* claimerAt(const Point& location);
  /// Id of the touches `pressAt` makes (no host's finger has it).
  static constexpr intptr_t kPressTouch = -1;

  /// Runs one frame of `dt` seconds. With `draw` false the frame is recorded but not drawn
  /// (Renderer::endFrame without submitting): a host that keeps the pixels of a few frames only
  /// (headless screenshots) skips the drawing of the others and still gets the same pictures.
  void mainLoop(double dt, bool draw = true);
  /// Draws the running scene as it stands, without running a frame: a host whose last frame ran
  /// undrawn shows it (the same pictures as drawing that frame).
  void redraw() { draw(true); }
  /// Called in every frame after its scene changes, before the drawing (the game watches its
  /// stores from here); empty clears it.
  void setFrameObserver(std::function<void()> observer) { m_frameObserver = std::move(observer); }

  /// What the frame draws through (the renderer's visitor; null draws nothing).
  void setRenderer(DrawVisitor* renderer) { m_renderer = renderer; }

  /// The host's graphics context was lost (a browser dropped WebGL, a surface went): the renderer
  /// forgets what it made and frames draw nothing until `graphicsRestored`. The host pauses the
  /// game as when it goes to the background; frames that still run (a script) go on unseen.
  void graphicsLost();
  /// A context is current again: the renderer rebuilds everything from what the engine keeps, and
  /// the next frame draws what it would have had the context never gone.
  void graphicsRestored();
  bool isGraphicsLost() const { return m_graphicsLost; }
  Scheduler& getScheduler() { return m_scheduler; }

  uint64_t frameCount() const { return m_frames; }
  /// Seconds of frames run so far.
  double totalTime() const { return m_time; }

  /// Ends the running scene and drops everything the director holds (tests, exit).
  void end();

 private:
  Director() = default;
  struct QueuedTouch {
    TouchPhase phase;
    intptr_t id;
    Point viewLocation;
  };
  struct Fade {
    bool active = false;
    Scene* from = nullptr;
    double duration = 0;
    double elapsed = 0;
    Color3B color;
  };
  void dispatchTouches();
  void dispatchKeys();
  void deliver(TouchPhase phase, const std::vector<Touch*>& touches);
  /// Cancels the touches claiming targets hold and forgets every live touch.
  void dropTouches();
  void applyPendingScene();
  void finishFade();
  void setRunning(Scene* scene);
  void draw(bool submit);

  Size m_winSize{1024.f, 768.f};
  Scene* m_running = nullptr;
  Scene* m_pending = nullptr;
  float m_pendingFade = 0.f;
  Color3B m_pendingColor;
  Fade m_fade;
  double m_interval = 1.0 / 60.0;
  bool m_animating = true;
  bool m_displayStats = false;
  DrawVisitor* m_renderer = nullptr;
  bool m_graphicsLost = false;
  Scheduler m_scheduler;
  std::function<void()> m_frameObserver;
  std::mutex m_queueLock;  // guards m_queue and m_keys, filled by any thread and emptied by the frame
  std::vector<QueuedTouch> m_queue;
  std::vector<Key> m_keys;
  bool m_keyboardUsed = false;
  std::map<intptr_t, Touch*> m_touches;        // retained; live touches by id
  std::map<intptr_t, TouchTarget*> m_claimed;  // retained (their nodes); touches a target claimed
  uint64_t m_frames = 0;
  double m_time = 0;
};

}  // namespace engine
