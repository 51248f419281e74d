// ScreenControls.h - what a screen can be asked to do, as a list a host mirrors (game::describeControls).
//
// Every control is pressed through the same touch dispatch as a finger: a menu item by
// Director::pressItem, a place on a touch-enabled layer (a betting area, the dice) by a tap there
// (Director::pressAt). A menu item is listed only while a tap at its centre would reach it (no
// modal menu or other item above it), so the list holds exactly what a finger can do now.
#pragma once

#include <string>
#include <vector>

#include "Game.h"
#include "engine/Geometry.h"

namespace engine {
class Node;
}

class ControlList {
 public:
  /// A menu item under its name; a toggle is a switch, on when its selected index is not 0.
  void item(engine::Node* item, const std::string& name);
  /// A place to tap on a touch-enabled layer, shown as `box` (scene points).
  void tap(const std::string& name, const engine::Rect& box, const engine::Point& at);
  /// Something to read.
  void text(const std::string& name, const engine::Rect& box);
  /// Leaves a menu item out of the list although a finger reaches it.
  void leaveOut(engine::Node* item);
  bool lists(const engine::Node* item) const;

  struct Entry {
    game::Control control;
    engine::Node* item = nullptr;  // a menu item to press, or null: a tap at `at` (or a text)
    engine::Point at;
  };
  const std::vector<Entry>& entries() const { return m_entries; }

 private:
  Entry& add(const char* role, const std::string& name, const engine::Rect& box);
  std::vector<Entry> m_entries;
  std::vector<const engine::Node*> m_leftOut;
};

/// The box `node` covers in scene points.
engine::Rect sceneBox(const engine::Node* node);
/// The name a player reads for a menu item: the text it shows, else the words of its picture.
std::string itemName(const engine::Node* item);

/// Queues an announcement for the hosts (game::takeAnnouncements).
void announce(const std::string& text);
/// Whether the host asked for less motion (game::setReducedMotion).
bool reducedMotionAsked();
