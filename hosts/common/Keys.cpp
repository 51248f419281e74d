// Keys.cpp - script names of keys.
#include "Keys.h"

namespace host {

namespace {
// Translates script key names to game keys and back by scanning one table. The window's key names
// are not in it, so gameKey returns none for them and isWindowKey has to be asked separately.
struct Named {
  const char* name;
  engine::Key key;
};
const Named kKeys[] = {
    {"space", engine::Key::Space},   {"escape", engine::Key::Escape}, {"enter", engine::Key::Enter},
    {"delete", engine::Key::Delete}, {"1", engine::Key::Digit1},      {"2", engine::Key::Digit2},
    {"3", engine::Key::Digit3},      {"4", engine::Key::Digit4},      {"5", engine::Key::Digit5},
    {"6", engine::Key::Digit6},      {"7", engine::Key::Digit7},      {"8", engine::Key::Digit8},
    {"9", engine::Key::Digit9},      {"r", engine::Key::R},
};
}  // namespace

std::optional<engine::Key> gameKey(const std::string& name) {
  // The match is exact, case included: "Space" gives none.
  for (const Named& k : kKeys)
    if (name == k.name) return k.key;
  return std::nullopt;
}

bool isWindowKey(const std::string& name) { return name == "f11" || name == "alt+enter"; }

const char* keyName(engine::Key key) {
  for (const Named& k : kKeys)
    if (k.key == key) return k.name;
  // Stands for a key without a row; gameKey does not accept it back.
  return "?";
}

}  // namespace host
