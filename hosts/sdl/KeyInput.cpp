// KeyInput.cpp - the keyboard's translation.
#include "KeyInput.h"

#include "Keys.h"
#include "engine/Director.h"

namespace sdlhost {

using engine::Key;

// Digits are tested by scancode before the switch on the key symbol, so a layout whose top row
// types other characters still gives digits. A key that matches nothing returns the default press,
// of kind None.
KeyPress readKey(const SDL_Event& e) {
  KeyPress press;
  if (e.type != SDL_KEYDOWN || e.key.repeat) return press;
  const SDL_Keysym& k = e.key.keysym;
  const bool alt = (k.mod & KMOD_ALT) != 0;
  auto game = [&press](Key key) {
    press.kind = KeyPress::Game;
    press.key = key;
    return press;
  };
  // SDL numbers the scancodes 1 to 9 consecutively with 0 after 9, so SDL_SCANCODE_3 gives digit 3
  // and the 0 key falls outside the range.
  if (k.scancode >= SDL_SCANCODE_1 && k.scancode <= SDL_SCANCODE_9)
    return game(engine::digitKey(k.scancode - SDL_SCANCODE_1 + 1));
  if (k.scancode >= SDL_SCANCODE_KP_1 && k.scancode <= SDL_SCANCODE_KP_9)
    return game(engine::digitKey(k.scancode - SDL_SCANCODE_KP_1 + 1));
  switch (k.sym) {
    case SDLK_F11:
      press.kind = KeyPress::FullScreen;
      return press;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Tested before the plain Enter result, so that Alt+Enter does not also reach the game as
      // Enter.
      if (alt) {
        press.kind = KeyPress::FullScreen;
        return press;
      }
      return game(Key::Enter);
    case SDLK_SPACE:
      return game(Key::Space);
    case SDLK_ESCAPE:
      return game(Key::Escape);
    case SDLK_DELETE:
    case SDLK_BACKSPACE:
      return game(Key::Delete);
    case SDLK_r:
      return game(Key::R);
    default:
      return press;
  }
}

// Only game keys are queued. A FullScreen press is just returned, and the caller has to act on it.
KeyPress handleKey(const SDL_Event& e) {
  const KeyPress press = readKey(e);
  if (press.kind == KeyPress::Game) engine::Director::shared().queueKey(press.key);
  return press;
}

// The inverse of readKey: symbol, scancode and modifier are filled so that a key-down event
// carrying them reads back as the same key. The output is cleared first, even when the name turns
// out to be unknown.
bool sdlKeyFor(const std::string& name, SDL_Keysym& out) {
  out = SDL_Keysym{};
  if (name == "f11") {
    out.sym = SDLK_F11;
    out.scancode = SDL_SCANCODE_F11;
    return true;
  }
  if (name == "alt+enter") {
    out.sym = SDLK_RETURN;
    out.scancode = SDL_SCANCODE_RETURN;
    out.mod = KMOD_LALT;
    return true;
  }
  const std::optional<Key> key = host::gameKey(name);
  if (!key) return false;
  // Digits need both fields, since readKey recognises them by scancode alone: digit 3 becomes
  // SDLK_3 with SDL_SCANCODE_3. Zero means the key is no digit, and the switch below handles it.
  if (const int digit = engine::keyDigit(*key)) {
    out.sym = SDLK_1 + (digit - 1);
    out.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (digit - 1));
    return true;
  }
  switch (*key) {
    case Key::Space:
      out.sym = SDLK_SPACE;
      out.scancode = SDL_SCANCODE_SPACE;
      break;
    case Key::Escape:
      out.sym = SDLK_ESCAPE;
      out.scancode = SDL_SCANCODE_ESCAPE;
      break;
    case Key::Enter:
      out.sym = SDLK_RETURN;
      out.scancode = SDL_SCANCODE_RETURN;
      break;
    case Key::Delete:
      out.sym = SDLK_DELETE;
      out.scancode = SDL_SCANCODE_DELETE;
      break;
    case Key::R:
      out.sym = SDLK_r;
      out.scancode = SDL_SCANCODE_R;
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace sdlhost
