// ClippingNode.cpp
#include "ClippingNode.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

using namespace engine;

// Confines the drawing of a node's subtree to a rectangle. The pixel box is worked out when the
// region or the scale changes, while its position on screen is added at each visit, so a moved
// node needs no new region.
ClippingNode* ClippingNode::create() { return engine::initAndAutorelease(new ClippingNode()); }

ClippingNode::~ClippingNode() = default;

bool ClippingNode::init() { return Node::init(); }

void ClippingNode::initWithRect(const Rect& rect) { setClippingRegion(rect); }

void ClippingNode::setClippingRegion(const Rect& rect) {
  m_rcClippingRegion = rect;
  setContentSize(rect.size);
  const float s = Director::shared().getContentScaleFactor();
  // With a content scale of 2 and a node scale of 1.5, a region 100 points wide gives a box 300
  // pixels wide.
  m_rcScissor = Rect(rect.origin.x * s * getScaleX(), rect.origin.y * s * getScaleY(),
                     rect.size.width * s * getScaleX(), rect.size.height * s * getScaleY());
}

void ClippingNode::setScale(float scale) {
  // The base must take the new scale first, because the box is computed from getScaleX and
  // getScaleY.
  Node::setScale(scale);
  setClippingRegion(m_rcClippingRegion);
}

void ClippingNode::visit(DrawVisitor& visitor) {
  if (!isVisible()) return;
  const float s = Director::shared().getContentScaleFactor();
  const Point o = convertToWorldSpace(Point(0, 0));
  ScissorBox box;
  box.enabled = true;
  box.x = static_cast<int>(s * o.x + m_rcScissor.origin.x);
  box.y = static_cast<int>(s * o.y + m_rcScissor.origin.y);
  box.width = static_cast<int>(m_rcScissor.size.width);
  box.height = static_cast<int>(m_rcScissor.size.height);
  visitor.renderer().setScissor(box);
  Node::visit(visitor);
  visitor.renderer().setScissor(ScissorBox());
}
