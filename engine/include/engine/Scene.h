// Scene.h - the root of what the director shows; it holds the screen's layer.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  const char* typeName() const override { return "Scene"; }

 protected:
  Scene() = default;
};

}  // namespace engine
