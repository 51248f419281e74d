// TouchTarget.h - what the touch dispatch delivers touches to; menus and layers are touch targets.
//
// A target either claims single touches that begin on it (a menu: the touch's moves and its end
// then go to it alone) or hears, as one set per phase, the touches no target claimed (a
// touch-enabled layer). The dispatch (InputDispatch.cpp) finds the targets in the running scene,
// claiming ones topmost first, and decides by the node each target is: shown, still in the scene.
#pragma once

#include "engine/Touch.h"

namespace engine {

class Node;

class TouchTarget {
 public:
  virtual ~TouchTarget() = default;
  /// The node the target is.
  virtual Node* touchNode() = 0;

  /// Whether it claims single touches now (an enabled menu).
  virtual bool claimsTouches() const { return false; }
  /// Takes a touch that begins, alone; false lets it go on to the next target.
  virtual bool claimTouch(Touch* touch) {
    (void)touch;
    return false;
  }
  virtual void claimedTouchMoved(Touch* touch) { (void)touch; }
  virtual void claimedTouchEnded(Touch* touch) { (void)touch; }
  virtual void claimedTouchCancelled(Touch* touch) { (void)touch; }
  /// Whether a touch beginning at `world` (scene points) would be claimed by this target now,
  /// asked without touching anything (what a finger there would reach).
  virtual bool wouldClaim(const Point& world) const {
    (void)world;
    return false;
  }
  /// Whether a tap on `child` (one of its nodes) would press it now; the point it is at, in scene points.
  virtual bool pressable(const Node* child, Point& at) const {
    (void)child;
    (void)at;
    return false;
  }

  /// Whether it hears the touches no target claimed (a touch-enabled layer).
  virtual bool hearsTouches() const { return false; }
  virtual void touchesBegan(const TouchSet& touches) { (void)touches; }
  virtual void touchesMoved(const TouchSet& touches) { (void)touches; }
  virtual void touchesEnded(const TouchSet& touches) { (void)touches; }
  virtual void touchesCancelled(const TouchSet& touches) { (void)touches; }
};

}  // namespace engine
