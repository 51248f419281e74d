// ScriptEvents.cpp - script commands pushed as SDL events.
#include "ScriptEvents.h"

#include <cstdio>
#include <utility>

#include "KeyInput.h"
#include "SceneDump.h"

namespace desktop {

// Each touch method names both a mouse and a finger event type; press picks one by the finger id.
void ScriptEvents::touchDown(float x, float y, intptr_t finger) {
  press(SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, x, y, finger);
}
void ScriptEvents::touchMove(float x, float y, intptr_t finger) {
  press(SDL_MOUSEMOTION, SDL_FINGERMOTION, x, y, finger);
}
void ScriptEvents::touchUp(float x, float y, intptr_t finger) { press(SDL_MOUSEBUTTONUP, SDL_FINGERUP, x, y, finger); }

void ScriptEvents::dump(const std::string& file) {
  // A failed write is only reported; the script plays on.
  if (!host::writeSceneDump(file)) std::fprintf(stderr, "craps: cannot write %s\n", file.c_str());
}

// Empties the list as it returns it, so each file name is handed out once.
std::vector<std::string> ScriptEvents::takeShots() { return std::exchange(m_shots, {}); }

void ScriptEvents::toWindow(float px, float py, int& x, int& y, float& nx, float& ny) const {
  int w = 1, h = 1;
  SDL_GetWindowSize(m_window, &w, &h);
  // Where the point is drawn: the view's letterbox in the window, as the renderer and TouchInput
  // place it.
  const engine::Letterbox fit =
      engine::fitLetterbox(m_view, engine::Size(static_cast<float>(w), static_cast<float>(h)), false);
  // Scene y runs upwards and window y downwards, so y is flipped within the view's height before
  // the letterbox is applied. In a view 320 high, a point at y 20 becomes 300.
  const engine::Point at = fit.toBox(engine::Point(px, m_view.height - py));
  // A window size of zero would otherwise divide by zero.
  nx = at.x / static_cast<float>(w > 0 ? w : 1);
  ny = at.y / static_cast<float>(h > 0 ? h : 1);
  x = static_cast<int>(at.x);
  y = static_cast<int>(at.y);
}

void ScriptEvents::key(const std::string& name) {
  SDL_Event e{};
  // The key is filled in once and serves both events. A name without an SDL key pushes nothing.
  if (!sdlhost::sdlKeyFor(name, e.key.keysym)) return;
  e.key.windowID = SDL_GetWindowID(m_window);
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  // SDL copies the event into its queue, so the same variable can be changed and pushed again for
  // the release.
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void ScriptEvents::resize(int width, int height) { SDL_SetWindowSize(m_window, width, height); }

void ScriptEvents::pushMouse(Uint32 type, float px, float py) {
  SDL_Event e{};
  int x = 0, y = 0;
  float nx = 0, ny = 0;
  toWindow(px, py, x, y, nx, ny);
  e.type = type;
  // Motion and button data share storage in the SDL_Event union, so only the member that belongs
  // to the type is filled.
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(m_window);
    e.motion.x = x;
    e.motion.y = y;
    // The move is reported as a drag with the left button held, whether or not the script pressed
    // it first.
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = SDL_GetWindowID(m_window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void ScriptEvents::press(Uint32 mouseType, Uint32 fingerType, float x, float y, intptr_t finger) {
  if (finger == 1) {
    pushMouse(mouseType, x, y);
    return;
  }
  SDL_Event e{};
  int wx = 0, wy = 0;
  float nx = 0, ny = 0;
  toWindow(x, y, wx, wy, nx, ny);
  e.type = fingerType;
  // All the fingers belong to one touch device and are told apart by fingerId.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
  // SDL's finger events carry positions as fractions of the window, so the pixel values go unused
  // here.
  e.tfinger.x = nx;
  e.tfinger.y = ny;
  e.tfinger.pressure = 1.f;
  SDL_PushEvent(&e);
}

// Only the notice is queued; the window itself is neither minimised nor restored.
void ScriptEvents::pushWindow(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(m_window);
  e.window.event = event;
  SDL_PushEvent(&e);
}

}  // namespace desktop
