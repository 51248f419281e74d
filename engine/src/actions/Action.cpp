// Action.cpp - move-to, delay, call and sequence.
#include "engine/Action.h"

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace engine {

// Drives a node over time. A start call rewinds the action, and each step then adds dt to the
// elapsed time and turns it into a fraction of the duration for update. A sequence does not
// forward dt: it hands its current child an absolute local time, so time left over from one child
// carries into the next. Objects from the create functions are autoreleased, so whoever keeps one
// must retain it.
void Action::startWithTarget(Node* target) { m_target = target; }
void Action::stop() {}

void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_elapsed = 0.0;
}

void IntervalAction::step(double dt) { advanceTo(m_elapsed + dt); }

void IntervalAction::advanceTo(double elapsed) {
  m_elapsed = elapsed;
  // Snaps to the exact duration when within kTimeEpsilon, so rounding in summed frame times cannot
  // cost an extra frame and update receives exactly 1.
  if (m_elapsed + kTimeEpsilon >= m_duration) m_elapsed = m_duration;
  update(m_duration <= 0 ? 1.f : static_cast<float>(m_elapsed / m_duration));
}

bool IntervalAction::isDone() const { return m_elapsed + kTimeEpsilon >= m_duration; }

MoveTo* MoveTo::create(double duration, const Point& end) {
  MoveTo* a = new MoveTo(duration, end);
  a->autorelease();
  return a;
}

void MoveTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  // Read at start rather than at creation, so a move inside a sequence begins where the earlier
  // children left the node.
  m_start = target ? target->getPosition() : Point();
}

void MoveTo::update(float t) {
  if (!m_target) return;
  if (t >= 1.f) {
    m_target->setPosition(m_end);
    return;
  }
  m_target->setPosition(m_start + (m_end - m_start) * t);
}

DelayTime* DelayTime::create(double duration) {
  DelayTime* a = new DelayTime(duration);
  a->autorelease();
  return a;
}

CallFunc* CallFunc::createWith(Ref* retained, std::function<void()> fn) {
  CallFunc* a = new CallFunc();
  a->m_fn = std::move(fn);
  a->m_retained = retained;
  // Held until the destructor, so the object outlives every call of m_fn.
  if (retained) retained->retain();
  a->autorelease();
  return a;
}

CallFunc::~CallFunc() {
  if (m_retained) m_retained->release();
}

void CallFunc::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_done = false;
}

void CallFunc::step(double dt) {
  (void)dt;
  execute();
}

void CallFunc::execute() {
  if (m_done) return;
  // Set before the call, so a step made from inside m_fn cannot run it again.
  m_done = true;
  if (m_fn) m_fn();
}

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Sequence* Sequence::create(const std::vector<Action*>& actions) {
  double total = 0;
  for (Action* a : actions)
    if (a) total += a->duration();
  Sequence* s = new Sequence(total);
  for (Action* a : actions) {
    if (!a) continue;
    a->retain();
    s->m_actions.push_back(a);
  }
  s->autorelease();
  return s;
}

Sequence::~Sequence() {
  for (Action* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  m_index = 0;
  m_childStart = 0;
  m_childStarted = false;
  m_stopped = false;
}

void Sequence::step(double dt) { advanceTo(m_elapsed + dt); }

void Sequence::advanceTo(double elapsed) {
  m_elapsed = elapsed;
  run();
}

void Sequence::run() {
  RefGuard self(this);
  while (m_index < m_actions.size() && !m_stopped) {
    Action* child = m_actions[m_index];
    if (!m_childStarted) {
      child->startWithTarget(m_target);
      m_childStarted = true;
    }
    if (auto* timed = dynamic_cast<IntervalAction*>(child)) {
      const double local = m_elapsed - m_childStart;
      if (local + kTimeEpsilon < timed->duration()) {
        timed->advanceTo(local);
        return;
      }
      timed->advanceTo(timed->duration());
      m_childStart += timed->duration();
    } else {
      // A child that is not an interval action takes no time, so m_childStart stays put.
      child->step(0);
    }
    // A callback may have stopped the sequence; stop() has then already stopped this child.
    if (m_stopped) return;
    child->stop();
    ++m_index;
    m_childStarted = false;
  }
}

void Sequence::stop() {
  if (!m_stopped && m_index < m_actions.size() && m_childStarted) m_actions[m_index]->stop();
  m_stopped = true;
}

}  // namespace engine
