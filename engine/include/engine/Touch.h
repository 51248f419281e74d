// Touch.h - one finger (or the mouse) on the screen.
//
// Locations are scene points (origin bottom-left); hosts hand view coordinates (origin top-left)
// to the director, which converts them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Touch : public Ref {
 public:
  static Touch* create(intptr_t id, const Point& location);
  intptr_t getId() const { return m_id; }
  const Point& getLocation() const { return m_location; }
  const Point& getPreviousLocation() const { return m_previous; }
  const Point& getStartLocation() const { return m_start; }
  void moveTo(const Point& location) {
    m_previous = m_location;
    m_location = location;
  }

 private:
  Touch(intptr_t id, const Point& location) : m_id(id), m_location(location), m_previous(location), m_start(location) {}
  intptr_t m_id;
  Point m_location;
  Point m_previous;
  Point m_start;
};

/// The touches of one event.
using TouchSet = std::vector<Touch*>;

}  // namespace engine
