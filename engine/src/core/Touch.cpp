// Touch.cpp
#include "engine/Touch.h"

namespace engine {

// Creates a touch already handed to the pool that releases it.
Touch* Touch::create(intptr_t id, const Point& location) {
  Touch* t = new Touch(id, location);
  t->autorelease();
  return t;
}

}  // namespace engine
