// Scheduler.h - runs actions, per-frame steps and timers once per frame, in that order.
//
// Targets are not owned; each call is made with the target retained, so a call-back may remove
// the node it runs on, its parent, or replace the scene. Work scheduled during a pass (a new
// action, a new timer) starts in the next frame. Targets that are not in the running scene wait.
// Time accumulates in double precision with a small tolerance, so at dt = 1/60 a 0.5 s action
// ends on frame 30 and a 0.1 s timer fires on every 6th frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Runnable;
class Node;

/// Time tolerance for "has this duration elapsed" decisions.
constexpr double kTimeEpsilon = 1e-7;

/// Names a node's timer by the member function it calls: two keys are equal when they name the
/// same method of the same class.
class TimerKey {
 public:
  template <class T>
  explicit TimerKey(void (T::*method)(float)) : m_method(std::make_shared<Method<T>>(method)) {}
  bool operator==(const TimerKey& other) const { return m_method->equals(*other.m_method); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual bool equals(const Base& other) const = 0;
  };
  template <class T>
  struct Method : Base {
    explicit Method(void (T::*m)(float)) : method(m) {}
    bool equals(const Base& other) const override {
      const auto* same = dynamic_cast<const Method<T>*>(&other);
      return same && same->method == method;
    }
    void (T::*method)(float);
  };
  std::shared_ptr<const Base> m_method;
};

class Scheduler {
 public:
  /// One frame: actions advance, then per-frame steps in registration order, then timers.
  void update(double dt);

  void addAction(Runnable* action, Node* target);
  void removeAction(Runnable* action);
  void removeAllActions(Node* target);
  int runningActions(const Node* target) const;

  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);
  void scheduleTimer(Node* target, const TimerKey& key, std::function<void(float)> fn, double interval, bool once);
  void unscheduleTimer(Node* target, const TimerKey& key);
  void unscheduleAll(Node* target);

  /// Drops every entry (used when the director shuts down).
  void clear();
  size_t actionCount() const;
  size_t timerCount() const;

 private:
  struct ActionEntry {
    Runnable* action;
    Node* target;
    bool dead;
  };
  struct UpdateEntry {
    Node* target;
    bool dead;
  };
  struct TimerEntry {
    Node* target;
    TimerKey key;
    std::function<void(float)> fn;
    double interval;
    double elapsed;
    bool once;
    bool dead;
  };
  void stepActions(double dt);
  void compactActions();
  /// Drops dead per-frame steps and timers (never during a pass).
  void sweepTimers();

  std::vector<ActionEntry> m_actions;
  std::vector<UpdateEntry> m_updates;
  std::vector<TimerEntry> m_timers;
  bool m_inPass = false;
};

}  // namespace engine
