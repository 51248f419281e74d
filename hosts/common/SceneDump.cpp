// SceneDump.cpp - JSON writer for the node tree.
#include "SceneDump.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <typeinfo>

#include "Game.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/String.h"

namespace host {

using namespace engine;

namespace {

// Builds the JSON text of a node tree in one string: write puts down a node's own fields, adds a
// table object where the game describes the node as its table, and calls itself for the children.
// The helpers append to the same string and agree on who writes indents, commas and newlines, so a
// change to one of them can break the syntax around it. Text goes through quoted and floats
// through number, which keeps each value valid JSON. writeSceneDump saves the running scene's text
// to a file.
std::string number(float value) {
  // Three decimals hide float noise: 0.1f widens to about 0.1000000015 and comes out as "0.1".
  double v = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  // A small negative such as -0.0004 rounds to -0.0, which compares equal to 0.0 and is replaced
  // by plain zero.
  if (v == 0.0 || !std::isfinite(v)) v = 0.0;  // no "-0"; NaN and infinities are not JSON
  // The largest float has 39 digits before the point; with sign, point and three decimals that is
  // 44 characters, so the buffer holds any value.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s(buf);
  while (s.back() == '0') s.pop_back();
  // "%.3f" always prints a point, so stripping zeros stops there at the latest: "10.000" becomes
  // "10." and then "10".
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string quoted(const std::string& text) { return jsonQuoted(text); }

std::string pair(float a, float b) { return "[" + number(a) + ", " + number(b) + "]"; }

std::string className(const Node* node) {
  // Dereferencing the pointer makes typeid report the object's actual class, not Node.
  const char* mangled = typeid(*node).name();
  int status = 0;
  // The demangled name is allocated with malloc and must be freed here. If demangling fails the
  // mangled name is used, and free accepts the null pointer.
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  // Only the engine's prefix, 8 characters long, is cut; a class from another namespace keeps its
  // qualifier.
  if (name.rfind("engine::", 0) == 0) name = name.substr(8);
  return name;
}

// The table screen's view: what the rules and the player see, without pixels; the last rolls'
// records and the words of the result labels on show.
void writeTable(const game::TableDescription& v, const std::string& in, std::string& out) {
  const std::string field = in + "  ";
  out += in + "\"table\": {\n";
  out += field + "\"state\": " + quoted(v.state) + ",\n";
  out += field + "\"balance\": " + std::to_string(v.balance) + ",\n";
  out += field + "\"pending\": " + std::to_string(v.pending) + ",\n";
  out += field + "\"ledger\": {";
  for (size_t k = 0; k < v.ledger.size(); ++k)
    out += std::string(k > 0 ? ", " : "") + quoted(v.ledger[k].first) + ": " + std::to_string(v.ledger[k].second);
  out += "},\n";
  out += field + "\"point\": " + (v.pointOn ? std::to_string(v.point) : "null") + ",\n";
  out += field + "\"comePoint\": " + (v.comePointOn ? std::to_string(v.comePoint) : "null") + ",\n";
  // The last rolls' records, one a line, and the result labels on screen.
  auto point = [](bool on, int n) { return on ? std::to_string(n) : std::string("null"); };
  out += field + "\"history\": [";
  // `count` says how many entries of `rolls` are filled, so the loop goes by it and not by the
  // container's size.
  for (int i = 0; i < v.history.count; ++i) {
    const RollRecord& r = v.history.rolls[static_cast<size_t>(i)];
    out += std::string(i > 0 ? "," : "") + "\n" + field + "  {\"dice\": [" + std::to_string(r.left) + ", " +
           std::to_string(r.right) + "], \"pointBefore\": " + point(r.before.pointOn, r.before.point) +
           ", \"pointAfter\": " + point(r.after.pointOn, r.after.point) +
           ", \"comePointBefore\": " + point(r.before.comePointOn, r.before.comePoint) +
           ", \"comePointAfter\": " + point(r.after.comePointOn, r.after.comePoint) + ", \"results\": [";
    for (int j = 0; j < r.count; ++j) {
      const KindResult& k = r.results[static_cast<size_t>(j)];
      out += std::string(j > 0 ? ", " : "") + "{\"kind\": " + quoted(kindRules(k.kind).key) +
             ", \"stake\": " + std::to_string(k.stake) + ", \"outcome\": " + quoted(outcomeWord(k.outcome)) +
             ", \"credited\": " + std::to_string(k.credited) + ", \"net\": " + std::to_string(k.net) + "}";
    }
    out += "], \"net\": " + std::to_string(r.net) + "}";
  }
  // With rolls present the bracket closes on a line of its own; an empty history stays "[]".
  out += std::string(v.history.count > 0 ? "\n" + field : "") + "],\n";
  out += field + "\"shownResults\": [";
  for (size_t i = 0; i < v.shownResults.size(); ++i)
    out += std::string(i > 0 ? ", " : "") + "{\"kind\": " + quoted(v.shownResults[i].first) +
           ", \"text\": " + quoted(v.shownResults[i].second) + "}";
  out += "],\n";
  out += field + "\"lesson\": ";
  if (!v.lessonOn) {
    out += "null\n";
  } else {
    out += "{\"step\": " + quoted(v.lessonStep) + ", \"action\": " + quoted(v.lessonAction) +
           ", \"from\": " + (v.lessonHasFrom ? pair(v.lessonFrom[0], v.lessonFrom[1]) : "null") +
           ", \"target\": " + (v.lessonHasTarget ? pair(v.lessonTarget[0], v.lessonTarget[1]) : "null") +
           ", \"text\": " + quoted(v.lessonText) + "}\n";
  }
  // The trailing comma is valid only because write always puts "children" after the table.
  out += in + "},\n";
}

// The caller has already written the indent or key before the opening brace, and adds the comma or
// newline after the closing one.
void write(const Node* node, int depth, std::string& out) {
  const std::string pad(static_cast<size_t>(depth) * 2, ' ');
  const std::string in = pad + "  ";
  out += "{\n";
  out += in + "\"type\": " + quoted(node->typeName()) + ",\n";
  out += in + "\"class\": " + quoted(className(node)) + ",\n";
  out += in + "\"tag\": " + std::to_string(node->getTag()) + ",\n";
  // A node takes its image from the first matching type, so "image" appears at most once. The
  // label test below is separate from this chain.
  if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
    out += in + "\"image\": " + quoted(sprite->getImage()) + ",\n";
  } else if (auto* item = dynamic_cast<const MenuItem*>(node)) {
    out += in + "\"image\": " + quoted(item->currentImage()) + ",\n";
  }
  if (auto* label = dynamic_cast<const Label*>(node)) {
    out += in + "\"text\": " + quoted(label->getString()) + ",\n";
    out += in + "\"font\": " + quoted(label->getFontName()) + ",\n";
    out += in + "\"fontSize\": " + number(label->getFontSize()) + ",\n";
  }
  const Point& p = node->getPosition();
  // A position is in the parent's space, so the parent does the conversion; a node without one
  // already has its world position.
  const Point world = node->getParent() ? node->getParent()->convertToWorldSpace(p) : p;
  out += in + "\"position\": " + pair(p.x, p.y) + ",\n";
  out += in + "\"world\": " + pair(world.x, world.y) + ",\n";
  out += in + "\"scaleX\": " + number(node->getScaleX()) + ",\n";
  out += in + "\"scaleY\": " + number(node->getScaleY()) + ",\n";
  out += in + "\"rotation\": " + number(node->getRotation()) + ",\n";
  out += in + "\"anchor\": " + pair(node->getAnchorPoint().x, node->getAnchorPoint().y) + ",\n";
  out += in + "\"size\": " + pair(node->getContentSize().width, node->getContentSize().height) + ",\n";
  out += in + "\"visible\": " + (node->isVisible() ? "true" : "false") + ",\n";
  out += in + "\"z\": " + std::to_string(node->getZOrder()) + ",\n";
  game::TableDescription table;
  if (game::describeTable(*node, table)) writeTable(table, in, out);
  const auto& children = node->getChildren();
  if (children.empty()) {
    out += in + "\"children\": []\n";
  } else {
    out += in + "\"children\": [\n";
    for (size_t i = 0; i < children.size(); ++i) {
      out += in + "  ";
      // Children sit two levels deeper, one for the array and one for the element: at depth 0 the
      // fields are indented by 2 spaces and a child's braces by 4.
      write(children[i], depth + 2, out);
      out += i + 1 < children.size() ? ",\n" : "\n";
    }
    out += in + "]\n";
  }
  out += pad + "}";
}

}  // namespace

std::string dumpScene(const Node* root) {
  // A missing scene still produces a valid JSON document, and dumpRunningScene relies on this when
  // nothing is running.
  if (!root) return "null\n";
  std::string out;
  write(root, 0, out);
  out += "\n";
  return out;
}

std::string dumpRunningScene() { return dumpScene(Director::shared().getRunningScene()); }

bool writeSceneDump(const std::string& path) {
  // Opening truncates the file, so an earlier dump is lost even if the write then fails.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << dumpRunningScene();
  // Flushing before the stream is tested brings out errors, such as a full disk, that would
  // otherwise surface only in the destructor, where nobody sees them.
  return static_cast<bool>(file.flush());
}

}  // namespace host
