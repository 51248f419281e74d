// Script.cpp - parser of the driver's input scripts.
#include "Script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace headless {

namespace {

// Succeeds only when strtod consumes the whole word, so "12px" fails. "inf", "nan" and an overflow
// such as "1e999" do parse, and isfinite turns them away. Use out only after true: a failed parse
// may have overwritten it.
bool toNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// On overflow strtol returns the nearest limit of long, which the range test then refuses. The
// upper bound also fits an int, so parseScript can narrow the result without loss.
bool toCount(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return end && *end == '\0' && out >= 0 && out <= 100000000;
}

}  // namespace

// Stops at the first bad line and reports it as "3: reason"; out then still holds the commands
// parsed before it. On success error is left untouched.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    // A '#' starts a comment anywhere in the line, even inside a word, so a file name cannot
    // contain one.
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = std::to_string(number) + ": " + why;
      return false;
    };
    ScriptCommand c;
    c.line = number;
    const std::string& op = w[0];
    if (op == "wait" || op == "seconds") {
      if (w.size() != 2) return fail(op + " takes one number");
      if (op == "wait") {
        long n = 0;
        if (!toCount(w[1], n)) return fail("wait needs a whole number of frames, got '" + w[1] + "'");
        c.frames = static_cast<int>(n);
      } else {
        double s = 0;
        if (!toNumber(w[1], s) || s < 0 || s > 1e6) return fail("seconds needs a number >= 0, got '" + w[1] + "'");
        // Rounds to the nearest frame: 0.02 s is 1.2 frames and waits 1, while 0.005 s waits none.
        // The limit of 1e6 s gives 60,000,000 frames, which fits an int.
        c.frames = static_cast<int>(std::lround(s * 60.0));
      }
      c.kind = ScriptCommand::Wait;
    } else if (op == "tap" || op == "down" || op == "move" || op == "up") {
      // The counts include the command word itself: tap needs exactly 3 words, the others 3 or 4.
      const size_t most = op == "tap" ? 3 : 4;
      if (w.size() < 3 || w.size() > most)
        return fail(op + (op == "tap" ? " takes X Y" : " takes X Y and an optional finger id"));
      double x = 0, y = 0;
      if (!toNumber(w[1], x) || !toNumber(w[2], y)) return fail(op + ": coordinates must be numbers");
      c.x = static_cast<float>(x);
      c.y = static_cast<float>(y);
      if (w.size() == 4) {
        long id = 0;
        if (!toCount(w[3], id)) return fail(op + ": the finger id must be a whole number");
        c.finger = static_cast<intptr_t>(id);
      }
      c.kind = op == "tap" ? ScriptCommand::Tap
               : op == "down" ? ScriptCommand::Down
               : op == "move" ? ScriptCommand::Move
                              : ScriptCommand::Up;
    } else if (op == "dump" || op == "shot") {
      if (w.size() != 2) return fail(op + " takes one file name (without spaces)");
      c.kind = op == "dump" ? ScriptCommand::Dump : ScriptCommand::Shot;
      c.file = w[1];
    } else if (op == "background" || op == "foreground") {
      if (w.size() != 1) return fail(op + " takes nothing");
      c.kind = op == "background" ? ScriptCommand::Background : ScriptCommand::Foreground;
    } else {
      return fail("unknown command '" + op + "'");
    }
    out.push_back(c);
  }
  return true;
}

bool parseWindowSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  // Exactly three conversions must succeed: "1024x768" gives 3, "1024x" gives 2, and "1024x768p"
  // fills extra and gives 4. The outputs are written only after the range check, so a refused size
  // leaves the caller's values alone.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace headless
