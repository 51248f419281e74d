// Runnable.h - what the scheduler runs on a node each frame; actions are runnables.
//
// The scheduler binds it to its target when it is added, steps it by the frame's dt, and stops it
// when it is done or removed. The scheduler knows nothing else of actions, so the core does not
// depend on them.
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

class Runnable : public Ref {
 public:
  /// Binds it to `target` and resets its clock.
  virtual void startWithTarget(Node* target) = 0;
  /// Advances by `dt` seconds.
  virtual void step(double dt) = 0;
  virtual bool isDone() const = 0;
  /// Called when it is removed from its target, done or not.
  virtual void stop() = 0;
  Node* getTarget() const { return m_target; }

 protected:
  Runnable() = default;
  Node* m_target = nullptr;
};

}  // namespace engine
