// KeyInput.h - SDL keyboard events as the game's keys, and the window's full-screen keys.
//
// Shared by the desktop and the web host (hosts/sdl). Space, Escape, Enter (and the keypad's),
// Delete (and Backspace), R and the digits 1 to 9 (the top row by position, whatever the layout,
// and the keypad) are the game's keys; F11 and Alt+Enter toggle full screen. A key held down counts
// once: SDL's repeats are dropped.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/Key.h"

namespace sdlhost {

struct KeyPress {
  enum Kind { None, Game, FullScreen };
  Kind kind = None;
  engine::Key key = engine::Key::Space;  // for Game
};

/// What a key-down event stands for (key-ups and repeats stand for nothing).
KeyPress readKey(const SDL_Event& e);
/// Reads the event and queues a game key on the director; returns what it was.
KeyPress handleKey(const SDL_Event& e);
/// The SDL key of a script's key name (host::gameKey / isWindowKey); false for an unknown name.
bool sdlKeyFor(const std::string& name, SDL_Keysym& out);

}  // namespace sdlhost
