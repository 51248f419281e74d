// Keys.h - the names of keys in scripts, and which keys are the window's rather than the game's.
//
// The game's keys (engine::Key) are named "space", "escape", "enter", "delete" and "1" to "9".
// Two more belong to a desktop window: "f11" and "alt+enter" toggle full screen; a host without a
// window ignores them.
#pragma once

#include <optional>
#include <string>

#include "engine/Key.h"

namespace host {

/// The game's key of a script name, or none (a window key or no key at all).
std::optional<engine::Key> gameKey(const std::string& name);
/// True for the names of the window's keys ("f11", "alt+enter").
bool isWindowKey(const std::string& name);
/// The script name of a game key.
const char* keyName(engine::Key key);

}  // namespace host
