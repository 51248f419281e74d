// ClippingNode.h - a node that draws its children only inside a rectangle (scissor test).
//
// The region is in points relative to the node's origin; the scissor box follows the node's own
// scale (not its parents'), and the position comes from the node's origin in world space. The
// scissor test is switched off after the node's pass, so clipping nodes do not nest.
#pragma once

#include "engine/Node.h"

class ClippingNode : public engine::Node {
 public:
  static ClippingNode* create();
  ~ClippingNode() override;
  bool init() override;

  void initWithRect(const engine::Rect& rect);
  void setClippingRegion(const engine::Rect& rect);
  const engine::Rect& clippingRegions() const { return m_rcClippingRegion; }
  /// The region in pixels scaled by the node's scale.
  const engine::Rect& scissorRect() const { return m_rcScissor; }
  void setScale(float scale) override;
  void visit(engine::DrawVisitor& visitor) override;
  const char* typeName() const override { return "ClippingNode"; }

 private:
  ClippingNode() = default;
  engine::Rect m_rcClippingRegion;
  engine::Rect m_rcScissor;
};
