// ScriptEvents.h - the desktop's side of a scripted run: each command as the SDL events a person
// would cause, pushed at a frame boundary so that they take the same path as real input.
//
// Finger 1 is the mouse (button down, motion with the button held, button up); other fingers are
// touch-screen fingers, placed where the view is drawn in the window (its letterbox). Keys are
// key-down and key-up events; resize sets the window's size. Background and foreground are the
// window being minimised and restored.
// A dump is written at once; a shot is of the last frame drawn before its line (the host keeps
// that frame's pixels when the script asks for a picture of it, and writes them on `takeShots`).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptPlayer.h"
#include "engine/Geometry.h"

namespace desktop {

class ScriptEvents : public host::ScriptTarget {
 public:
  /// `view` is the size in points the window shows.
  ScriptEvents(SDL_Window* window, const engine::Size& view) : m_window(window), m_view(view) {}

  void touchDown(float x, float y, intptr_t finger) override;
  void touchMove(float x, float y, intptr_t finger) override;
  void touchUp(float x, float y, intptr_t finger) override;
  void dump(const std::string& file) override;
  void shot(const std::string& file) override { m_shots.push_back(file); }
  void background() override { pushWindow(SDL_WINDOWEVENT_MINIMIZED); }
  void foreground() override { pushWindow(SDL_WINDOWEVENT_RESTORED); }
  /// A key-down and a key-up event.
  void key(const std::string& name) override;
  /// The window is resized as a person dragging its border would (SDL_SetWindowSize).
  void resize(int width, int height) override;

  /// The files shots asked for since the last call, in script order.
  std::vector<std::string> takeShots();

 private:
  // Scene points to window pixels (origin top-left) and to the window's 0..1 range.
  void toWindow(float px, float py, int& x, int& y, float& nx, float& ny) const;
  void pushMouse(Uint32 type, float px, float py);
  void press(Uint32 mouseType, Uint32 fingerType, float x, float y, intptr_t finger);
  void pushWindow(Uint8 event);

  SDL_Window* m_window;
  engine::Size m_view;
  std::vector<std::string> m_shots;
};

}  // namespace desktop
