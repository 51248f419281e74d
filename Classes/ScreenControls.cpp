// ScreenControls.cpp - the screen shown as a list of controls, and the announcements, for the
// hosts that mirror the game in accessible elements of their own.
#include "ScreenControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>

#include "DlgNode.h"
#include "InstructionLayer.h"
#include "LeaderboardLayer.h"
#include "LoadingLayer.h"
#include "MainMenuLayer.h"
#include "NoticeLayer.h"
#include "PlayLayer.h"
#include "StatsLayer.h"
#include "StrategyLabLayer.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/String.h"

using namespace engine;

namespace {

// Turns the running scene into a flat list of controls for a host, and turns the host's chosen
// action back into a press. build() collects the table's own controls, the other reachable menu
// items and, on some screens, the texts, then numbers the controls with actions that carry the
// list's fingerprint. performControl() builds the list afresh and goes on only if that fingerprint
// still matches, so no node pointer is handed to the host or kept between calls. Announcements
// take a separate path, through a queue the host empties.
bool shownChain(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

// Depth first, a node before its children. A hidden node ends the search of its whole branch, so a
// layer under a hidden parent is not found; parents above the starting node are not looked at.
template <class T>
T* findShown(Node* node) {
  if (!node || !node->isVisible()) return nullptr;
  if (auto* found = dynamic_cast<T*>(node)) return found;
  for (Node* child : node->getChildren())
    if (T* found = findShown<T>(child)) return found;
  return nullptr;
}

// Every node under `node` in drawing order.
void eachNode(Node* node, const std::function<void(Node*)>& visit) {
  // Hidden nodes are visited too, so visitors have to check shownChain() themselves where it
  // matters.
  visit(node);
  for (Node* child : node->getChildren()) eachNode(child, visit);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "HIGH SCORES" -> "High Scores"; words with lower case letters stay as they are.
std::string titleCase(const std::string& words) {
  // One lower case letter anywhere keeps the case of the rest, and only the word starts are
  // raised: "main menu" becomes "Main Menu". Only a space starts a new word.
  bool anyLower = false;
  for (char c : words) anyLower |= std::islower(static_cast<unsigned char>(c)) != 0;
  std::string out = words;
  bool start = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (!anyLower) c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return out;
}

// The words of a button's picture: "Pause_btn_main menu1-ipad.png" -> "Main Menu".
std::string pictureWords(std::string image) {
  // The cut takes the extension along. The example goes on as "Pause_btn_main menu1", loses its
  // digit, then everything up to "btn_", and "main menu" is put in title case.
  const size_t dot = image.find("-ipad");
  if (dot != std::string::npos) image.erase(dot);
  static const struct {
    const char* stem;
    const char* name;
  } kNames[] = {
      {"dlg_btn_bet", "Bet"},
      {"dlg_bk2", "Remove Bets"},
      {"Pause_btn_fast", "Fast payouts"},
      {"Main_btn_INSTRUCTION", "Instructions"},
      {"Play_btn_throw dice", "Throw"},
      {"Play_btn_cancel roll", "Put the dice back"},
      {"Notice_btn_ok", "OK"},
      {"Pause_btn_fullscreen", "Full screen"},
  };
  // Matched by prefix, so the on and off pictures of one switch share a name. This has to come
  // before trailing digits are stripped, or "dlg_bk2" would no longer match.
  for (const auto& n : kNames)
    if (image.rfind(n.stem, 0) == 0) return n.name;
  // Returned before the digits are stripped, since here they are the name: "Play_Bet button_25"
  // gives "Chip 25".
  const std::string chip = "Play_Bet button_";
  if (image.rfind(chip, 0) == 0) return "Chip " + image.substr(chip.size());
  for (const char* suffix : {"_on", "_off"}) {
    const std::string s = suffix;
    if (image.size() > s.size() && lower(image.substr(image.size() - s.size())) == s)
      image.erase(image.size() - s.size());
  }
  while (!image.empty() && std::isdigit(static_cast<unsigned char>(image.back()))) image.pop_back();
  const size_t btn = image.find("btn_");
  if (btn != std::string::npos) image.erase(0, btn + 4);
  std::replace(image.begin(), image.end(), '_', ' ');
  return titleCase(image);
}

// The node itself counts, and visibility is not checked.
const Label* firstLabel(const Node* node) {
  if (const auto* label = dynamic_cast<const Label*>(node)) return label;
  for (const Node* child : node->getChildren())
    if (const Label* found = firstLabel(child)) return found;
  return nullptr;
}

// A switch's state from its picture: "..._on" shows it on.
bool pictureSaysOn(const std::string& image) {
  // The character after "_on" is part of the test, so that a name such as "x_one.png" does not
  // read as on.
  const std::string l = lower(image);
  return l.find("_on-") != std::string::npos || l.find("_on.") != std::string::npos;
}

std::deque<std::string>& announcements() {
  static std::deque<std::string> queue;
  return queue;
}
bool g_reducedMotion = false;

// The order decides the answer: a notice lies over everything, and a layer opened over the table
// is named before the table's own part. The result also goes into the fingerprint, so a change of
// name makes earlier actions stale.
std::string screenOf(Scene* scene) {
  if (!scene) return "";
  if (NoticeLayer::current()) return "Notice";
  if (auto* table = findShown<PlayLayer>(scene)) {
    if (findShown<StatsLayer>(scene)) return "Statistics";
    if (findShown<StrategyLabLayer>(scene)) return "Strategy Lab";
    if (findShown<LeaderboardLayer>(scene)) return "High Scores";
    return table->screenPart();
  }
  if (findShown<StatsLayer>(scene)) return "Statistics";
  if (findShown<LeaderboardLayer>(scene)) return "High Scores";
  if (findShown<InstructionLayer>(scene)) return "Instructions";
  if (findShown<MainMenuLayer>(scene)) return "Main Menu";
  if (findShown<LoadingLayer>(scene)) return "Loading";
  return "Game";
}

// The fingerprint of the list's controls (not its texts, which change as they count): an action
// names a control of one list only.
unsigned fingerprint(const std::vector<ControlList::Entry>& entries, const std::string& screen) {
  // FNV-1a in 32 bits; the unsigned product is meant to wrap.
  unsigned h = 2166136261u;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    // Closes each string, so that "ab", "c" and "a", "bc" do not mix alike.
    h = (h ^ 0xffu) * 16777619u;
  };
  mix(screen);
  for (const auto& e : entries) {
    if (e.control.role == "text") continue;
    mix(e.control.role);
    mix(e.control.name);
    // Positions count in whole points. The enabled and checked states count too, so flipping a
    // switch makes actions from the earlier list stale.
    mix(std::to_string(static_cast<int>(std::lround(e.control.x))) + "," +
        std::to_string(static_cast<int>(std::lround(e.control.y))) + (e.control.enabled ? "e" : "d") +
        (e.control.checked ? "c" : "u"));
  }
  return h;
}

// Reading order for the controls a screen does not order itself: top to bottom, then left to right.
bool readsBefore(const ControlList::Entry& a, const ControlList::Entry& b) {
  // y grows upwards, so the larger centre reads first. Centres at 300 and 290 are one row, ordered
  // by left edge; 300 and 285 are two rows.
  const float ay = a.control.y + a.control.height / 2, by = b.control.y + b.control.height / 2;
  if (std::fabs(ay - by) > 12) return ay > by;
  return a.control.x < b.control.x;
}

// The running scene's list: the table's own controls in its order, then every other menu item a
// finger can reach (in reading order), then, off the table, the texts.
struct Built {
  std::string screen;
  Size size;
  std::vector<ControlList::Entry> entries;
  unsigned version = 0;
};

Built build() {
  Built b;
  Director& director = Director::shared();
  Scene* scene = director.getRunningScene();
  b.size = director.getWinSize();
  if (!scene) return b;
  b.screen = screenOf(scene);
  ControlList list;
  PlayLayer* table = findShown<PlayLayer>(scene);
  if (table && !NoticeLayer::current()) table->describeControls(list);
  // Marked as listed without getting an entry, so the sweep below passes over it.
  if (StrategyLabLayer* lab = findShown<StrategyLabLayer>(scene)) list.leaveOut(lab->m_pPanelItem);
  // Kept apart from the table's list because these entries are sorted below, while the table's
  // order has to stay as given.
  ControlList rest;
  eachNode(scene, [&](Node* node) {
    if (dynamic_cast<MenuItem*>(node) && !list.lists(node)) rest.item(node, itemName(node));
  });
  std::vector<ControlList::Entry> others = rest.entries();
  if (!table || NoticeLayer::current() || b.screen == "Statistics" || b.screen == "High Scores" ||
      b.screen == "Strategy Lab") {
    // Under a notice only its own labels are read, although the scene's labels are still in the
    // tree.
    Node* root = NoticeLayer::current() ? static_cast<Node*>(NoticeLayer::current()) : scene;
    eachNode(root, [&](Node* node) {
      const auto* label = dynamic_cast<const Label*>(node);
      // The first label directly inside a menu item is skipped: it already serves as that button's
      // name and would be read twice.
      if (!label || !shownChain(label) ||
          (firstLabel(label->getParent()) == label && dynamic_cast<MenuItem*>(label->getParent())))
        return;
      std::string text = label->getString();
      if (text.find_first_not_of(" \n\t") == std::string::npos) return;
      std::replace(text.begin(), text.end(), '\n', ' ');
      ControlList one;
      one.text(text, sceneBox(label));
      others.push_back(one.entries().front());
    });
  }
  std::stable_sort(others.begin(), others.end(), readsBefore);
  b.entries = list.entries();
  b.entries.insert(b.entries.end(), others.begin(), others.end());
  // Taken after the final order is set, since the order of the controls is part of it. Below
  // 100000, the version times 1000 still fits an int.
  b.version = fingerprint(b.entries, b.screen) % 100000;
  int index = 0;
  for (auto& e : b.entries) {
    // Counted from 1 over the whole list: version 4217 and the third entry give 4217003, which
    // performControl() splits into 4217 and index 2. The split needs fewer than 1000 entries.
    ++index;
    if (e.control.role != "text") e.control.action = static_cast<int>(b.version) * 1000 + index;
  }
  return b;
}

std::string jsonNumber(float v) {
  char buf[32];
  // JSON has no NaN or infinity, so these are written as 0.0.
  std::snprintf(buf, sizeof buf, "%.1f", std::isfinite(v) ? static_cast<double>(v) : 0.0);
  return buf;
}

}  // namespace

// Anything that cannot be pressed now is passed over silently, so callers may offer any node.
void ControlList::item(Node* node, const std::string& name) {
  auto* item = dynamic_cast<MenuItem*>(node);
  if (!item || !shownChain(item) || lists(item)) return;
  auto* menu = dynamic_cast<Menu*>(item->getParent());
  if (!menu) return;
  const Rect box = sceneBox(item);
  const Point centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
  // Only what a finger reaches: its menu takes a tap at its centre, and that tap is on it.
  if (Director::shared().claimerAt(centre) != menu || menu->itemForTouch(centre) != item) return;
  auto* toggle = dynamic_cast<MenuItemToggle*>(item);
  Entry& e = add(toggle ? "switch" : "button", name.empty() ? itemName(item) : name, box);
  e.item = item;
  e.at = centre;
  e.control.enabled = menu->isEnabled() && item->isEnabled();
  // On by its picture, or by its word where both pictures are the same ("Next roll: on").
  const std::string said = lower(e.control.name);
  // The length is tested first because size() - 4 would wrap round for a shorter name.
  const bool wordOn = said.size() >= 4 && said.compare(said.size() - 4, 4, ": on") == 0;
  e.control.checked = toggle && (pictureSaysOn(toggle->currentImage()) || wordOn);
}

// The reference points into m_entries and holds only until the next add(), which may move the
// vector.
ControlList::Entry& ControlList::add(const char* role, const std::string& name, const Rect& box) {
  Entry e;
  e.control.role = role;
  e.control.name = name;
  e.control.x = box.origin.x;
  e.control.y = box.origin.y;
  e.control.width = box.size.width;
  e.control.height = box.size.height;
  m_entries.push_back(e);
  return m_entries.back();
}

// For places that are not menu items: the entry gets no item, so performControl() taps the point
// instead.
void ControlList::tap(const std::string& name, const Rect& box, const Point& at) {
  // A menu above the place would take the tap: then the place cannot be tapped now.
  if (Director::shared().claimerAt(at)) return;
  add("button", name, box).at = at;
}

void ControlList::text(const std::string& name, const Rect& box) { add("text", name, box); }

void ControlList::leaveOut(Node* item) {
  if (item) m_leftOut.push_back(item);
}

// True for left-out items as well, which is how item() comes to refuse them.
bool ControlList::lists(const Node* item) const {
  for (const Entry& e : m_entries)
    if (e.item == item) return true;
  return std::find(m_leftOut.begin(), m_leftOut.end(), item) != m_leftOut.end();
}

Rect sceneBox(const Node* node) {
  // The node's own rectangle carried through its parents' transforms, so scaling and position on
  // screen are included.
  const Size& s = node->getContentSize();
  return transformRect(Rect(0, 0, s.width, s.height), node->nodeToWorldTransform());
}

std::string itemName(const Node* node) {
  // Only the first label is tried; if it holds nothing but spaces, the picture's name is used.
  if (const Label* label = firstLabel(node)) {
    std::string text = label->getString();
    if (text.find_first_not_of(' ') != std::string::npos) return text;
  }
  if (const auto* item = dynamic_cast<const MenuItem*>(node)) return pictureWords(item->currentImage());
  return "";
}

void announce(const std::string& text) {
  auto& queue = announcements();
  queue.push_back(text);
  while (queue.size() > 32) queue.pop_front();  // a host that never asks keeps only the latest
}

bool reducedMotionAsked() { return g_reducedMotion; }

namespace game {

ScreenControls describeControls() {
  Built b = build();
  ScreenControls out;
  out.screen = b.screen;
  out.width = b.size.width;
  out.height = b.size.height;
  // Only the plain control is copied; the item pointer and tap point stay behind.
  for (auto& e : b.entries) out.controls.push_back(e.control);
  return out;
}

std::string controlsJson(const ScreenControls& s) {
  std::string out = "{\"screen\": " + engine::jsonQuoted(s.screen) + ", \"width\": " + jsonNumber(s.width) +
                    ", \"height\": " + jsonNumber(s.height) + ", \"controls\": [";
  for (size_t i = 0; i < s.controls.size(); ++i) {
    const Control& c = s.controls[i];
    out += std::string(i ? ", " : "") + "{\"role\": " + engine::jsonQuoted(c.role) +
           ", \"name\": " + engine::jsonQuoted(c.name) + ", \"box\": [" + jsonNumber(c.x) + ", " + jsonNumber(c.y) +
           ", " + jsonNumber(c.width) + ", " + jsonNumber(c.height) +
           "], \"enabled\": " + (c.enabled ? "true" : "false") + ", \"checked\": " + (c.checked ? "true" : "false") +
           ", \"action\": " + std::to_string(c.action) + "}";
  }
  return out + "]}";
}

bool performControl(int action) {
  // Zero and negative numbers name no control, and the division and remainder below rely on a
  // positive one.
  if (action <= 0) return false;
  const Built b = build();
  if (action / 1000 != static_cast<int>(b.version)) return false;
  const int index = action % 1000 - 1;
  if (index < 0 || index >= static_cast<int>(b.entries.size())) return false;
  const ControlList::Entry& e = b.entries[index];
  if (e.control.role == "text" || !e.control.enabled) return false;
  Director& director = Director::shared();
  // A menu item is pressed directly and reports its result; a bare place gets a tap, and true then
  // means only that the tap was sent.
  if (e.item) return director.pressItem(e.item);
  director.pressAt(e.at);
  return true;
}

std::string screenName() { return screenOf(Director::shared().getRunningScene()); }

// Oldest first, and the queue is emptied, so each announcement is handed out once.
std::vector<std::string> takeAnnouncements() {
  auto& queue = announcements();
  std::vector<std::string> out(queue.begin(), queue.end());
  queue.clear();
  return out;
}

void setReducedMotion(bool reduced) { g_reducedMotion = reduced; }

}  // namespace game
