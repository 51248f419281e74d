// SceneDump.h - the node tree as JSON, for scripted runs, golden files and test failure messages.
//
// Each node is an object with its type (the engine's node kind), its C++ class, tag, picture file
// (sprites and menu items: the one shown now), text (labels), position, world position, scaleX
// and scaleY, rotation, anchor, content size, visible, z order and children, in drawing order.
// The table screen's layer also has a "table" object: its play state, balance, pending amount,
// the stake on each kind by the kind's name stem, the line and come points (null when off), the
// records of the last 10 rolls ("history", oldest first) and the result labels on screen
// ("shownResults").
// Numbers are written with at most three decimals so that dumps of equal runs are equal bytes.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace host {

/// The JSON of `root` and everything below it; "null" for a null node.
std::string dumpScene(const engine::Node* root);
/// The JSON of the running scene.
std::string dumpRunningScene();
/// Writes the running scene's JSON to `path`; false when the file cannot be written.
bool writeSceneDump(const std::string& path);

}  // namespace host
