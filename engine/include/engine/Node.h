// Node.h - the scene-graph node: transform, children by z order, actions and timers.
//
// A node owns its children (adding retains, removing releases). Children are kept sorted by z;
// equal z keeps the order in which they were added. Position is in the parent's space; the anchor
// point (normalised) is the point of the content placed at the position and the centre of rotation
// and scale. Rotation is in degrees, clockwise. Removing a node "with clean-up" stops its actions
// and timers and those of all its descendants. A node given as null to an engine operation is
// ignored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

namespace engine {

class DrawVisitor;
class Runnable;
class Renderer;

class Node : public Ref {
 public:
  static Node* create();
  ~Node() override;

  /// Initialisation run by `create`; subclasses extend it and return false on failure.
  virtual bool init();

  // Transform.
  void setPosition(const Point& p);
  void setPosition(float x, float y) { setPosition(Point(x, y)); }
  const Point& getPosition() const { return m_position; }
  float getPositionX() const { return m_position.x; }
  float getPositionY() const { return m_position.y; }
  /// Uniform scale (sets both axes).
  virtual void setScale(float s);
  void setScaleX(float s);
  void setScaleY(float s);
  /// The x scale (the uniform scale when both axes are equal).
  float getScale() const { return m_scaleX; }
  float getScaleX() const { return m_scaleX; }
  float getScaleY() const { return m_scaleY; }
  void setRotation(float degreesClockwise);
  float getRotation() const { return m_rotation; }
  void setAnchorPoint(const Point& normalised);
  const Point& getAnchorPoint() const { return m_anchor; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return m_contentSize; }
  void setVisible(bool visible) { m_visible = visible; }
  bool isVisible() const { return m_visible; }
  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }
  int getZOrder() const { return m_zOrder; }

  /// Rectangle covered by the content, in the parent's space.
  Rect boundingBox() const;
  /// Local to parent; computed again only after the position, scale, rotation, anchor or size changed.
  const Affine& nodeToParentTransform() const;
  /// Local to scene (world) coordinates.
  Affine nodeToWorldTransform() const;
  Point convertToWorldSpace(const Point& local) const;
  Point convertToNodeSpace(const Point& world) const;

  // Children.
  void addChild(Node* child);
  void addChild(Node* child, int zOrder);
  void addChild(Node* child, int zOrder, int tag);
  /// Removes `child`; with `cleanup` its actions and timers (and its descendants') stop.
  void removeChild(Node* child, bool cleanup = true);
  void removeFromParentAndCleanup(bool cleanup = true);
  void removeAllChildrenWithCleanup(bool cleanup = true);
  Node* getChildByTag(int tag) const;
  const std::vector<Node*>& getChildren() const { return m_children; }
  Node* getParent() const { return m_parent; }
  /// Moves a child to another z, behind the children already at that z.
  void reorderChild(Node* child, int zOrder);

  // Actions.
  /// Runs `action` on this node; it starts advancing in the next scheduler pass.
  /// Runs an action (any runnable) on this node from the next scheduler pass; returns it.
  Runnable* runAction(Runnable* action);
  void stopAllActions();
  void stopAction(Runnable* action);
  int numberOfRunningActions() const;

  // Timers.
  /// Calls `update(dt)` every frame, after the actions of that frame have advanced.
  void scheduleUpdate();
  void unscheduleUpdate();
  /// Calls `method` every `interval` seconds (0: every frame).
  template <class T>
  void schedule(void (T::*method)(float), float interval) {
    scheduleTimer(TimerKey(method), bindTimer(method), interval, false);
  }
  /// Calls `method` once, `delay` seconds from now.
  template <class T>
  void scheduleOnce(void (T::*method)(float), float delay) {
    scheduleTimer(TimerKey(method), bindTimer(method), delay, true);
  }
  template <class T>
  void unschedule(void (T::*method)(float)) {
    unscheduleTimer(TimerKey(method));
  }
  void unscheduleAllTimers();
  /// Stops every action and timer of this node and its descendants.
  virtual void cleanup();

  /// The per-frame step (after `scheduleUpdate`).
  virtual void update(float dt) { (void)dt; }

  /// True while the node is part of the running scene.
  bool isRunning() const { return m_running; }
  virtual void onEnter();
  virtual void onExit();

  // Drawing.
  /// Draws the node and its children: children with negative z, then the node, then the rest.
  virtual void visit(DrawVisitor& visitor);
  /// Draws the node's own content in its local space.
  virtual void draw(Renderer& renderer) { (void)renderer; }

  /// A short type name for scene dumps ("Node", "Sprite", "Label", ...).
  virtual const char* typeName() const { return "Node"; }

 protected:
  Node();
  void visitChildrenAndSelf(DrawVisitor& visitor);

 private:
  void insertChild(Node* child, int zOrder);
  void scheduleTimer(const TimerKey& key, std::function<void(float)> fn, float interval, bool once);
  void unscheduleTimer(const TimerKey& key);
  template <class T>
  std::function<void(float)> bindTimer(void (T::*method)(float)) {
    T* self = static_cast<T*>(this);
    return [self, method](float dt) { (self->*method)(dt); };
  }

  Point m_position;
  float m_scaleX = 1.f;
  float m_scaleY = 1.f;
  float m_rotation = 0.f;
  Point m_anchor;
  Size m_contentSize;
  // The last local-to-parent transform, and the rotation whose sine and cosine it used.
  mutable Affine m_transform;
  mutable bool m_transformDirty = true;
  mutable float m_sinCosRotation = 0.f;
  mutable float m_sin = -0.f, m_cos = 1.f;
  bool m_visible = true;
  bool m_running = false;
  int m_tag = -1;
  int m_zOrder = 0;
  Node* m_parent = nullptr;
  std::vector<Node*> m_children;
};

}  // namespace engine
