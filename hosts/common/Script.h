// Script.h - the timed input scripts every host plays (craps-headless and craps --script).
//
// One command a line; '#' starts a comment; blank lines are ignored. Coordinates are scene points
// (origin bottom-left); a touch command may end with a finger id (default 1) for multi-touch.
//   wait N        run N frames (1/60 s each)
//   seconds S     run S seconds of frames (rounded to whole frames)
//   tap X Y       finger down, one frame, finger up, one frame
//   down X Y [ID] finger down; delivered at the start of the next frame
//   move X Y [ID] finger moves
//   up X Y [ID]   finger lifted
//   dump FILE     write the node tree as JSON
//   shot FILE     write a PNG of the last frame drawn
//   background    the application goes to the background (as when its window is minimised)
//   foreground    and comes back
//   key NAME      a key pressed and let go (Keys.h: space, escape, enter, delete, 1-9, f11, alt+enter)
//   resize WxH    the window takes this size in points (a host without a window ignores it)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptCommand {
  enum Kind { Wait, Tap, Down, Move, Up, Dump, Shot, Background, Foreground, Key, Resize };
  Kind kind = Wait;
  int frames = 0;      // Wait (seconds are converted to frames)
  float x = 0, y = 0;  // touches
  intptr_t finger = 1;
  std::string file;           // Dump, Shot; the key's name for Key
  int width = 0, height = 0;  // Resize
  int line = 0;               // where it was written, for messages
};

/// The most frames one `wait` (or a host's --frames) may ask for: about 19 days of game time.
constexpr unsigned long long kMostFrames = 100000000;

/// The largest script file a host reads (a whole game is a few kilobytes).
constexpr size_t kMostScriptBytes = 4u << 20;

/// Parses a whole number written in decimal digits only (no sign, no spaces) from 0 to `most`;
/// false when it is anything else, an overflowing one included.
bool parseWholeNumber(const std::string& text, unsigned long long most, unsigned long long& out);

/// Parses a script; on a bad line returns false with "LINE: reason" in `error`. Scripts are text:
/// a NUL byte or another control character is reported with its line and column.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

/// Reads and parses the script file `path`; on failure `error` says why, starting with the path
/// ("PATH: cannot read it: Is a directory", "PATH:LINE: reason").
bool readScriptFile(const std::string& path, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace host
