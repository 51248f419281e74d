// Node.cpp - transforms, children, and the node's share of actions and timers.
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Director.h"
#include "engine/DrawVisitor.h"
#include "engine/Log.h"
#include "engine/Runnable.h"

namespace engine {

namespace {
// Holds a node's place in the scene tree: its transform, its children in drawing order, and its
// entry into and exit from the running scene. Setters only mark the transform, which is computed
// again when next asked for. A parent holds one reference to a child from addChild to removal.
// Actions and timers are handed to the Director's scheduler, keyed by the node, and the scheduler
// passes over them while the node is not running.
Scheduler& scheduler() { return Director::shared().getScheduler(); }
}  // namespace

Node::Node() = default;

// The scheduler keeps plain pointers for updates and timers, so they must be dropped here.
// Children that others still hold lose their parent pointer rather than keep a dangling one.
Node::~Node() {
  scheduler().unscheduleAll(this);
  for (Node* child : m_children) {
    child->m_parent = nullptr;
    child->release();
  }
}

Node* Node::create() { return initAndAutorelease(new Node()); }

bool Node::init() { return true; }

// Every setter of what the transform is made of marks it for computing again.
void Node::setPosition(const Point& p) {
  m_position = p;
  m_transformDirty = true;
}
void Node::setScale(float s) {
  m_scaleX = m_scaleY = s;
  m_transformDirty = true;
}
void Node::setScaleX(float s) {
  m_scaleX = s;
  m_transformDirty = true;
}
void Node::setScaleY(float s) {
  m_scaleY = s;
  m_transformDirty = true;
}
void Node::setRotation(float degrees) {
  m_rotation = degrees;
  m_transformDirty = true;
}
void Node::setAnchorPoint(const Point& p) {
  m_anchor = p;
  m_transformDirty = true;
}
// The anchor is a fraction of this size, so a new size shifts the origin as well.
void Node::setContentSize(const Size& size) {
  m_contentSize = size;
  m_transformDirty = true;
}

const Affine& Node::nodeToParentTransform() const {
  if (!m_transformDirty) return m_transform;
  // T(position) * R(clockwise) * S(scale) * T(-anchor in points); the sine and cosine only when
  // the rotation changed (a node that moves keeps its rotation).
  if (std::memcmp(&m_rotation, &m_sinCosRotation, sizeof m_rotation) != 0) {  // -0 is not 0 here
    // Negated because positive degrees turn clockwise: 90 gives cosine 0 and sine -1, which sends
    // the x axis to (0, -1).
    const double radians = -static_cast<double>(m_rotation) * M_PI / 180.0;
    m_cos = static_cast<float>(std::cos(radians));
    m_sin = static_cast<float>(std::sin(radians));
    m_sinCosRotation = m_rotation;
  }
  const float c = m_cos, s = m_sin;
  const float ax = m_anchor.x * m_contentSize.width;
  const float ay = m_anchor.y * m_contentSize.height;
  Affine& t = m_transform;
  t.a = c * m_scaleX;
  t.b = s * m_scaleX;
  t.c = -s * m_scaleY;
  t.d = c * m_scaleY;
  // Places the anchor exactly on the position. With position (100, 50), size 40x20, anchor (0.5,
  // 0.5), scale 2 and no rotation, tx = 100 - 2*20 = 60 and ty = 50 - 2*10 = 30.
  t.tx = m_position.x - (t.a * ax + t.c * ay);
  t.ty = m_position.y - (t.b * ax + t.d * ay);
  m_transformDirty = false;
  return m_transform;
}

Affine Node::nodeToWorldTransform() const {
  Affine t = nodeToParentTransform();
  // Each ancestor goes on the left, so a point passes through the node's own transform first and
  // the root's last.
  for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().concat(t);
  return t;
}

Point Node::convertToWorldSpace(const Point& local) const { return nodeToWorldTransform().apply(local); }
Point Node::convertToNodeSpace(const Point& world) const { return nodeToWorldTransform().inverse().apply(world); }

// The result is in the parent's coordinates, not the world's.
Rect Node::boundingBox() const {
  return transformRect(Rect(0, 0, m_contentSize.width, m_contentSize.height), nodeToParentTransform());
}

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0); }

void Node::addChild(Node* child, int zOrder) {
  if (!child || child == this) return;
  if (child->m_parent) {
    logAssert(false, "addChild: the node already has a parent");
    return;
  }
  // Retained before it is listed, and given its parent before onEnter, so an override can already
  // reach the parent.
  child->retain();
  insertChild(child, zOrder);
  child->m_parent = this;
  if (m_running) child->onEnter();
}

void Node::addChild(Node* child, int zOrder, int tag) {
  if (!child) return;
  // Set before the child is added, so that its onEnter can see the tag.
  child->setTag(tag);
  addChild(child, zOrder);
}

void Node::insertChild(Node* child, int zOrder) {
  child->m_zOrder = zOrder;
  // Keeps the list sorted by z-order, with a newcomer after its equals: adding 0 to {0, 0, 1} puts
  // it at index 2. Drawing relies on this order.
  auto pos = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                              [](int z, const Node* n) { return z < n->m_zOrder; });
  m_children.insert(pos, child);
}

// The child stays retained and running; given its old z-order, it moves behind its equals in the
// list and is drawn after them.
void Node::reorderChild(Node* child, int zOrder) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  insertChild(child, zOrder);
}

void Node::removeChild(Node* child, bool cleanupChild) {
  if (!child) return;
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  // Unlisted first, so callbacks no longer find it among the children; released last, because that
  // may destroy it.
  m_children.erase(it);
  if (child->m_running) child->onExit();
  if (cleanupChild) child->cleanup();
  child->m_parent = nullptr;
  child->release();
}

// The parent's reference may be the last one, so the node may be gone when this returns.
void Node::removeFromParentAndCleanup(bool cleanupSelf) {
  if (m_parent) m_parent->removeChild(this, cleanupSelf);
}

void Node::removeAllChildrenWithCleanup(bool cleanupChildren) {
  std::vector<Node*> children;
  // Callbacks see an empty list, and a child they add lands in the new list and stays.
  children.swap(m_children);
  for (Node* child : children) {
    if (child->m_running) child->onExit();
    if (cleanupChildren) child->cleanup();
    child->m_parent = nullptr;
    child->release();
  }
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : m_children)
    if (child->m_tag == tag) return child;
  return nullptr;
}

Runnable* Node::runAction(Runnable* action) {
  if (!action) return nullptr;
  scheduler().addAction(action, this);
  return action;
}

void Node::stopAllActions() { scheduler().removeAllActions(this); }
void Node::stopAction(Runnable* action) {
  // An action running on another node is left alone.
  if (action && action->getTarget() == this) scheduler().removeAction(action);
}
int Node::numberOfRunningActions() const { return scheduler().runningActions(this); }

void Node::scheduleUpdate() { scheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }
void Node::scheduleTimer(const TimerKey& key, std::function<void(float)> fn, float interval, bool once) {
  scheduler().scheduleTimer(this, key, std::move(fn), interval, once);
}
void Node::unscheduleTimer(const TimerKey& key) { scheduler().unscheduleTimer(this, key); }
// Ends the per-frame update too, because unscheduleAll covers both lists.
void Node::unscheduleAllTimers() { scheduler().unscheduleAll(this); }

void Node::cleanup() {
  stopAllActions();
  scheduler().unscheduleAll(this);
  for (Node* child : m_children) child->cleanup();
}

void Node::onEnter() {
  m_running = true;
  // Children added by onEnter overrides are entered by addChild itself.
  std::vector<Node*> children = m_children;
  for (Node* child : children)
    if (!child->m_running) child->onEnter();
}

void Node::onExit() {
  // Cleared before the children exit, so a child added meanwhile is not entered.
  m_running = false;
  std::vector<Node*> children = m_children;
  for (Node* child : children)
    if (child->m_running) child->onExit();
}

void Node::visit(DrawVisitor& visitor) {
  // An invisible node hides its whole subtree.
  if (!m_visible) return;
  visitChildrenAndSelf(visitor);
}

void Node::visitChildrenAndSelf(DrawVisitor& visitor) {
  visitor.enterNode(nodeToParentTransform());
  size_t i = 0;
  // Negative z-orders are drawn behind the node: with children {-1, 0, 2} the order is -1, the
  // node, 0, 2.
  for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit(visitor);
  visitor.drawNode(*this);
  for (; i < m_children.size(); ++i) m_children[i]->visit(visitor);
  visitor.leaveNode();
}

}  // namespace engine
