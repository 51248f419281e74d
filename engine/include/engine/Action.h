// Action.h - timed actions run on nodes: move-to, delay, sequence and call.
//
// An action advances by the frame's dt from the first scheduler pass after it was run. Durations
// are measured in accumulated double time with the scheduler's tolerance. In a sequence, the
// time left over when one step ends is carried into the next, and steps without duration (calls,
// zero delays) run at once, one after another, in the same frame. A call that removes the node
// running the sequence ends the sequence there.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Runnable.h"

namespace engine {

class Node;

/// The scheduler runs actions as runnables (Runnable.h).
class Action : public Runnable {
 public:
  /// Binds the action to `target` and resets its clock.
  void startWithTarget(Node* target) override;
  /// Called when the action is removed from its target, done or not.
  void stop() override;
  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }
  virtual double duration() const { return 0.0; }

 protected:
  Action() = default;
  int m_tag = -1;
};

/// An action with a duration; `update(t)` receives the fraction 0..1 of it that has elapsed.
class IntervalAction : public Action {
 public:
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override;
  double duration() const override { return m_duration; }
  /// Sets the local time directly (used by sequences); clamps to the duration.
  virtual void advanceTo(double elapsed);
  double elapsed() const { return m_elapsed; }
  virtual void update(float t) { (void)t; }

 protected:
  explicit IntervalAction(double duration) : m_duration(duration < 0 ? 0 : duration) {}
  double m_duration;
  double m_elapsed = 0.0;
};

/// Moves the target in a straight line to a point over a duration.
class MoveTo : public IntervalAction {
 public:
  static MoveTo* create(double duration, const Point& end);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  MoveTo(double duration, const Point& end) : IntervalAction(duration), m_end(end) {}
  Point m_start;
  Point m_end;
};

/// Waits.
class DelayTime : public IntervalAction {
 public:
  static DelayTime* create(double duration);

 private:
  explicit DelayTime(double duration) : IntervalAction(duration) {}
};

/// Calls a function once (an argument-free member of a target, usually).
class CallFunc : public Action {
 public:
  /// Calls `(target->*method)()`; the target is retained while the action exists.
  template <class T>
  static CallFunc* create(T* target, void (T::*method)()) {
    return createWith(target, [target, method]() { (target->*method)(); });
  }
  static CallFunc* createWith(Ref* retained, std::function<void()> fn);
  ~CallFunc() override;
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override { return m_done; }
  /// Runs the call (a sequence calls this when the step is reached).
  void execute();

 private:
  CallFunc() = default;
  std::function<void()> m_fn;
  Ref* m_retained = nullptr;
  bool m_done = false;
};

/// Runs actions one after another on the same target.
class Sequence : public IntervalAction {
 public:
  static Sequence* create(std::initializer_list<Action*> actions);
  static Sequence* create(const std::vector<Action*>& actions);
  ~Sequence() override;
  void startWithTarget(Node* target) override;
  void step(double dt) override;
  bool isDone() const override { return m_index >= m_actions.size(); }
  void advanceTo(double elapsed) override;
  void stop() override;

 private:
  explicit Sequence(double duration) : IntervalAction(duration) {}
  void run();
  std::vector<Action*> m_actions;
  size_t m_index = 0;
  double m_childStart = 0.0;
  bool m_childStarted = false;
  bool m_stopped = false;
};

}  // namespace engine
