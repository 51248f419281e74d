// ScriptEvents.cpp - script commands pushed as SDL events.
#include "ScriptEvents.h"

#include <cstdio>
#include <utility>

#include "SceneDump.h"

namespace desktop {

void ScriptEvents::touchDown(float x, float y, intptr_t finger) {
  press(SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, x, y, finger);
}
void ScriptEvents::touchMove(float x, float y, intptr_t finger) {
  press(SDL_MOUSEMOTION, SDL_FINGERMOTION, x, y, finger);
}
void ScriptEvents::touchUp(float x, float y, intptr_t finger) { press(SDL_MOUSEBUTTONUP, SDL_FINGERUP, x, y, finger); }

void ScriptEvents::dump(const std::string& file) {
  if (!host::writeSceneDump(file)) std::fprintf(stderr, "craps: cannot write %s\n", file.c_str());
}

std::string ScriptEvents::takeShot() { return std::exchange(m_shot, std::string()); }

void ScriptEvents::toWindow(float px, float py, int& x, int& y, float& nx, float& ny) const {
  int w = 1, h = 1;
  SDL_GetWindowSize(m_window, &w, &h);
  nx = px / m_view.width;
  ny = (m_view.height - py) / m_view.height;
  x = static_cast<int>(nx * w);
  y = static_cast<int>(ny * h);
}

void ScriptEvents::pushMouse(Uint32 type, float px, float py) {
  SDL_Event e{};
  int x = 0, y = 0;
  float nx = 0, ny = 0;
  toWindow(px, py, x, y, nx, ny);
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(m_window);
    e.motion.x = x;
    e.motion.y = y;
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
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
  e.tfinger.x = nx;
  e.tfinger.y = ny;
  e.tfinger.pressure = 1.f;
  SDL_PushEvent(&e);
}

void ScriptEvents::pushWindow(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(m_window);
  e.window.event = event;
  SDL_PushEvent(&e);
}

}  // namespace desktop
