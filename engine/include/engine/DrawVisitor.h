// DrawVisitor.h - what the scene graph's walk draws through; the renderer gives one.
//
// The director starts and ends each frame through it and walks the running scene: each node
// enters with its transform, has the visitor draw it, and leaves. Nodes draw their own content
// with the visitor's renderer. The scene graph needs nothing else of rendering, so the core does
// not depend on the renderer.
#pragma once

#include "engine/Geometry.h"

namespace engine {

class Node;
class Renderer;

class DrawVisitor {
 public:
  virtual ~DrawVisitor() = default;
  /// A frame showing `points` (the view's size) at `contentScale` pixels a point begins.
  virtual void beginScene(const Size& points, float contentScale) = 0;
  /// The frame ends; with `submit` false it is recorded but not drawn.
  virtual void endScene(bool submit) = 0;
  /// A node's subtree begins: its transform applies to what follows, until `leaveNode`.
  virtual void enterNode(const Affine& nodeToParent) = 0;
  virtual void leaveNode() = 0;
  /// Draws `node`'s own content.
  virtual void drawNode(Node& node) = 0;
  /// A filled convex polygon in scene points (the colour between two scenes of a fade).
  virtual void fill(const Point* points, int count, const Color4F& color) = 0;
  /// The renderer nodes draw with (a node that clips sets its scissor box there).
  virtual Renderer& renderer() = 0;
  /// The graphics context went, and came back (Director::graphicsLost, graphicsRestored).
  virtual void graphicsLost() {}
  virtual void graphicsRestored() {}
};

}  // namespace engine
