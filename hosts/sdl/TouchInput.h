// TouchInput.h - SDL mouse and finger events as engine touches.
//
// The left mouse button is one touch (id 1). Each finger of a touch screen is a touch of its own
// (ids from 2). SDL also reports every finger as a mouse and the mouse as a finger; those
// duplicates are dropped here, so a press is never delivered twice. Locations are converted from
// window units (or normalised finger positions) to view points, origin top-left, through the
// letterbox the view is drawn in (engine::fitLetterbox: a window of another shape than the view
// shows it centred with bars), and queued on the director, which turns them into scene points.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>

#include "engine/Geometry.h"

namespace sdlhost {

class TouchInput {
 public:
  static constexpr intptr_t kMouseTouch = 1;

  /// Window size in the units of its mouse events and the view size in points it shows.
  void setWindow(int width, int height, const engine::Size& viewPoints);
  /// Queues the touch an event stands for; true when the event was a touch (or a dropped duplicate).
  bool handle(const SDL_Event& e);
  /// Cancels every touch in progress (focus lost, going to the background).
  void cancelAll();
  /// Touches delivered so far (the desktop's scripted runs report it).
  int delivered() const { return m_delivered; }
  /// Where the last delivered touch was, in view points (origin top-left).
  engine::Point lastDelivered() const { return m_lastAt; }

 private:
  engine::Point fromWindow(float x, float y) const;
  engine::Point fromFinger(float nx, float ny) const;

  float m_width = 1024, m_height = 768;
  engine::Letterbox m_fit = engine::fitLetterbox(engine::Size(1024, 768), engine::Size(1024, 768), false);
  bool m_mouseDown = false;
  engine::Point m_mouseAt;
  std::map<SDL_FingerID, intptr_t> m_fingers;
  std::map<intptr_t, engine::Point> m_fingerAt;
  intptr_t m_nextFinger = 2;
  int m_delivered = 0;
  engine::Point m_lastAt;
};

}  // namespace sdlhost
