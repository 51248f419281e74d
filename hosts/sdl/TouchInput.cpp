// TouchInput.cpp - mouse and finger translation.
#include "TouchInput.h"

#include "engine/Director.h"

namespace sdlhost {

using engine::Director;
using engine::Point;
using engine::TouchPhase;

// The letterbox is computed here and cached, so this must be called again whenever the window or
// the view changes size. A zero or negative side counts as 1, which keeps an empty window out of
// the fit.
void TouchInput::setWindow(int width, int height, const engine::Size& viewPoints) {
  m_width = static_cast<float>(width > 0 ? width : 1);
  m_height = static_cast<float>(height > 0 ? height : 1);
  m_fit = engine::fitLetterbox(viewPoints, engine::Size(m_width, m_height), false);
}

Point TouchInput::fromWindow(float x, float y) const { return m_fit.toContent(Point(x, y)); }

// SDL gives finger positions as fractions of the window: 0.5 across a width of 1024 is 512, which
// then goes through the same letterbox as the mouse.
Point TouchInput::fromFinger(float nx, float ny) const { return fromWindow(nx * m_width, ny * m_height); }

bool TouchInput::handle(const SDL_Event& e) {
  Director& director = Director::shared();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // a finger, already seen as one
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      const Point at = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // A second press while the button is held is swallowed, so one touch never begins twice.
        if (m_mouseDown) return true;
        m_mouseDown = true;
        director.queueTouch(TouchPhase::Began, kMouseTouch, at);
      } else {
        // A release without a known press, as after cancelAll, is swallowed too: the touch has
        // already ended as Cancelled.
        if (!m_mouseDown) return true;
        m_mouseDown = false;
        director.queueTouch(TouchPhase::Ended, kMouseTouch, at);
      }
      m_mouseAt = at;
      m_lastAt = at;
      ++m_delivered;
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      // Movement with the button up is hovering, not a touch, and is reported as unhandled.
      if (!m_mouseDown) return false;
      m_mouseAt = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      director.queueTouch(TouchPhase::Moved, kMouseTouch, m_mouseAt);
      m_lastAt = m_mouseAt;
      ++m_delivered;
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse, already seen as one
      const Point at = fromFinger(e.tfinger.x, e.tfinger.y);
      auto known = m_fingers.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (known != m_fingers.end()) return true;
        // Ids keep counting up, so a finger id that SDL uses again still starts a touch with a new
        // id, distinct from the mouse's.
        const intptr_t id = m_nextFinger++;
        m_fingers[e.tfinger.fingerId] = id;
        m_fingerAt[id] = at;
        director.queueTouch(TouchPhase::Began, id, at);
      } else {
        // Motion or release of a finger that never began, or was cancelled, queues nothing.
        if (known == m_fingers.end()) return true;
        const intptr_t id = known->second;
        if (e.type == SDL_FINGERMOTION) {
          m_fingerAt[id] = at;
          director.queueTouch(TouchPhase::Moved, id, at);
        } else {
          director.queueTouch(TouchPhase::Ended, id, at);
          m_fingers.erase(known);
          m_fingerAt.erase(id);
        }
      }
      m_lastAt = at;
      ++m_delivered;
      return true;
    }
    default:
      return false;
  }
}

// Each touch is cancelled at its last known position. Clearing the state makes handle ignore the
// rest of those gestures until a new press. Cancellations change neither the delivered count nor
// the last delivered position.
void TouchInput::cancelAll() {
  Director& director = Director::shared();
  if (m_mouseDown) director.queueTouch(TouchPhase::Cancelled, kMouseTouch, m_mouseAt);
  m_mouseDown = false;
  for (const auto& [id, at] : m_fingerAt) director.queueTouch(TouchPhase::Cancelled, id, at);
  m_fingers.clear();
  m_fingerAt.clear();
}

}  // namespace sdlhost
