// Scheduler.cpp - the per-frame pass over actions, per-frame steps and timers.
//
// Entries are only appended or marked dead during a pass; dead entries are swept afterwards, and
// releases happen after the lists are consistent again, because a release can destroy a node
// whose destructor comes back here.
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Runnable.h"

namespace engine {

// Advances one frame: actions first, then per-frame updates, then timers, each only for targets
// that are running. While a pass runs, removal just marks entries dead, so the indices in use stay
// valid; the outermost pass sweeps them at its end. Action entries hold references to both action
// and target, while update and timer entries hold plain pointers that the node's destructor
// withdraws.
void Scheduler::update(double dt) {
  const bool outer = !m_inPass;
  m_inPass = true;
  stepActions(dt);

  const size_t updates = m_updates.size();
  for (size_t i = 0; i < updates; ++i) {
    // Checked before the target is touched, since a dead entry may point to a destroyed node.
    if (m_updates[i].dead) continue;
    Node* target = m_updates[i].target;
    if (!target->isRunning()) continue;
    RefGuard guard(target);
    target->update(static_cast<float>(dt));
  }

  const size_t timers = m_timers.size();
  for (size_t i = 0; i < timers; ++i) {
    if (m_timers[i].dead) continue;
    Node* target = m_timers[i].target;
    // Time does not build up while the target is not running, so its timers resume where they
    // stopped.
    if (!target->isRunning()) continue;
    TimerEntry& t = m_timers[i];
    t.elapsed += dt;
    // A repeating timer may fire more than once in a long frame.
    while (!m_timers[i].dead && m_timers[i].elapsed + kTimeEpsilon >= m_timers[i].interval) {
      TimerEntry& e = m_timers[i];
      const double interval = e.interval;
      // A one-shot timer reports all the time waited, a repeating one its interval. With interval
      // 0.5 and a frame of 1.2, a repeating timer fires twice with 0.5 and carries 0.2 over.
      const float fired = static_cast<float>(e.once ? e.elapsed : interval);
      if (e.once) {
        // Dead before the call, so a handler that schedules the same key again gets a new entry
        // instead of reviving this one.
        e.dead = true;
      } else {
        e.elapsed -= interval;
      }
      std::function<void(float)> fn = e.fn;  // the entry may move while the call runs
      RefGuard guard(target);
      fn(fired);
      // Subtracting such an interval would never bring the elapsed time below it, and the loop
      // would not end.
      if (interval <= 0) break;
    }
  }

  // A nested update leaves the sweep to the outer one, which is still walking the lists by index.
  if (outer) {
    m_inPass = false;
    sweepTimers();
    compactActions();
  }
}

void Scheduler::stepActions(double dt) {
  const size_t count = m_actions.size();  // actions added during the pass wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    if (m_actions[i].dead) continue;
    Runnable* action = m_actions[i].action;
    Node* target = m_actions[i].target;
    if (!target->isRunning()) continue;
    RefGuard keepTarget(target);
    RefGuard keepAction(action);
    action->step(dt);
    // The step itself may have removed the action, which already stopped it; the check avoids a
    // second stop.
    if (!m_actions[i].dead && action->isDone()) {
      m_actions[i].dead = true;
      action->stop();
    }
  }
}

void Scheduler::compactActions() {
  std::vector<ActionEntry> dead;
  // Live actions keep the order they were added in, which is the order they are stepped in.
  auto it = std::stable_partition(m_actions.begin(), m_actions.end(), [](const ActionEntry& e) { return !e.dead; });
  dead.assign(it, m_actions.end());
  m_actions.erase(it, m_actions.end());
  // The dead entries are in a local vector by now, so a node destroyed here can call back into the
  // scheduler.
  for (ActionEntry& e : dead) {
    e.action->release();
    e.target->release();
  }
}

// The action starts at once but is listed only afterwards, so it is not counted as running during
// its own start. Both references last until compactActions.
void Scheduler::addAction(Runnable* action, Node* target) {
  if (!action || !target) return;
  action->retain();
  target->retain();
  action->startWithTarget(target);
  m_actions.push_back({action, target, false});
}

void Scheduler::removeAction(Runnable* action) {
  for (ActionEntry& e : m_actions) {
    if (e.action == action && !e.dead) {
      e.dead = true;
      e.action->stop();
    }
  }
  if (!m_inPass) compactActions();
}

void Scheduler::removeAllActions(Node* target) {
  bool any = false;
  for (ActionEntry& e : m_actions) {
    if (e.target == target && !e.dead) {
      e.dead = true;
      e.action->stop();
      any = true;
    }
  }
  if (any && !m_inPass) compactActions();
}

int Scheduler::runningActions(const Node* target) const {
  int n = 0;
  for (const ActionEntry& e : m_actions)
    if (e.target == target && !e.dead) ++n;
  return n;
}

void Scheduler::scheduleUpdate(Node* target) {
  if (!target) return;
  // One live entry per node is enough; a dead one does not count, so a node can be scheduled again
  // within the pass that unscheduled it.
  for (const UpdateEntry& e : m_updates)
    if (e.target == target && !e.dead) return;
  m_updates.push_back({target, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (UpdateEntry& e : m_updates)
    if (e.target == target) e.dead = true;
  if (!m_inPass) sweepTimers();
}

void Scheduler::scheduleTimer(Node* target, const TimerKey& key, std::function<void(float)> fn, double interval,
                              bool once) {
  if (!target) return;
  for (TimerEntry& e : m_timers) {
    if (e.target == target && e.key == key && !e.dead) {
      // Scheduling the same call again changes its interval and restarts it.
      e.interval = interval;
      e.once = once;
      e.elapsed = 0;
      e.fn = std::move(fn);
      return;
    }
  }
  m_timers.push_back({target, key, std::move(fn), interval, 0.0, once, false});
}

// Only marks the entry; it leaves the list at the next sweep.
void Scheduler::unscheduleTimer(Node* target, const TimerKey& key) {
  for (TimerEntry& e : m_timers)
    if (e.target == target && e.key == key) e.dead = true;
}

void Scheduler::unscheduleAll(Node* target) {
  for (UpdateEntry& e : m_updates)
    if (e.target == target) e.dead = true;
  for (TimerEntry& e : m_timers)
    if (e.target == target) e.dead = true;
  if (!m_inPass) sweepTimers();
}

void Scheduler::sweepTimers() {
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const UpdateEntry& e) { return e.dead; }),
                  m_updates.end());
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const TimerEntry& e) { return e.dead; }),
                 m_timers.end());
}

void Scheduler::clear() {
  m_updates.clear();
  m_timers.clear();
  for (ActionEntry& e : m_actions)
    if (!e.dead) {
      // Marked before stop, so the entry already reads as finished if stop asks about it.
      e.dead = true;
      e.action->stop();
    }
  compactActions();
}

size_t Scheduler::actionCount() const {
  size_t n = 0;
  for (const ActionEntry& e : m_actions)
    if (!e.dead) ++n;
  return n;
}

size_t Scheduler::timerCount() const {
  size_t n = 0;
  for (const TimerEntry& e : m_timers)
    if (!e.dead) ++n;
  return n;
}

}  // namespace engine
