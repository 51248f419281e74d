// Key.h - the keys the game answers to, as the engine delivers them.
//
// Hosts turn their keyboard events into these (a key held down counts once) and queue them on the
// director (Director::queueKey); the frame delivers them, after the touches, to the keyboard-enabled
// layers of the running scene, topmost first, until one takes the key (Layer::keyPressed).
#pragma once

namespace engine {

enum class Key {
  Space,
  Escape,
  Enter,
  Delete,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  R,
};

/// The digit key for 1..9.
constexpr Key digitKey(int n) { return static_cast<Key>(static_cast<int>(Key::Digit1) + (n - 1)); }
/// 1..9 for a digit key, 0 for any other.
constexpr int keyDigit(Key key) {
  return key >= Key::Digit1 && key <= Key::Digit9 ? static_cast<int>(key) - static_cast<int>(Key::Digit1) + 1 : 0;
}

}  // namespace engine
