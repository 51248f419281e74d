// Script.cpp - parser of the hosts' input scripts.
#include "Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "CommandLine.h"
#include "Keys.h"

namespace host {

namespace {

// The whole string has to be one number. strtod stops at the first byte it cannot use, so "12x"
// leaves `end` on the x and fails. It also accepts "inf" and "nan" and turns 1e999 into infinity;
// isfinite refuses all three.
bool toNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// A coordinate: a number that stays finite as the float a touch carries (1e39 does not).
bool toCoordinate(const std::string& s, float& out) {
  double d = 0;
  // The range is checked before the cast because converting a double beyond float's range is
  // undefined behaviour.
  if (!toNumber(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Frame counts and finger ids share the one limit, kMostFrames. At 100000000 it fits a 32-bit int,
// so the cast here and the one to c.frames in parseScript lose nothing.
bool toCount(const std::string& s, long& out) {
  unsigned long long n = 0;
  if (!parseWholeNumber(s, kMostFrames, n)) return false;
  out = static_cast<long>(n);
  return true;
}

// The first byte of `line` that has no place in a text script, or npos; tabs and the carriage
// return of a CRLF line end are whitespace.
size_t controlByte(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
    // negative, and so as control bytes below 0x20.
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) return i;
  }
  return std::string::npos;
}

std::string describeByte(unsigned char c) {
  if (c == 0) return "a NUL byte";
  char buf[48];
  std::snprintf(buf, sizeof buf, "a control character (byte 0x%02x)", c);
  return buf;
}

}  // namespace

bool parseWholeNumber(const std::string& text, unsigned long long most, unsigned long long& out) {
  // The largest 64-bit value has 20 digits. Longer text is refused even when the extra digits are
  // leading zeros. `out` keeps its old value on every failure.
  if (text.empty() || text.size() > 20) return false;
  unsigned long long n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    const unsigned digit = static_cast<unsigned>(ch - '0');
    // With `most` 8192 and n at 819, a next digit of 2 passes, since (8192 - 2) / 10 is 819, but 3
    // fails, since (8192 - 3) / 10 is 818. The first test keeps `most - digit` from wrapping when
    // `most` is below 9.
    if (digit > most || n > (most - digit) / 10) return false;  // n * 10 + digit would pass `most` (or wrap)
    n = n * 10 + digit;
  }
  out = n;
  return true;
}

// Works line by line and stops at the first bad one. The commands before that line stay in `out`,
// so a caller has to go by the return value. A text with nothing but blank lines and comments
// succeeds with an empty list.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    // Checked before the comment is cut off, so a control byte inside a comment fails the script
    // too.
    if (const size_t at = controlByte(raw); at != std::string::npos) {
      error = std::to_string(number) + ": " + describeByte(static_cast<unsigned char>(raw[at])) + " at column " +
              std::to_string(at + 1) + "; a script is text";
      return false;
    }
    const size_t hash = raw.find('#');
    // The cut is made at the first '#' wherever it stands, even inside a word, so a file name
    // cannot contain one.
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The line has already been counted, so later messages still give the right line number.
    if (w.empty()) continue;
    // Returns false so that a branch can set the error and leave parseScript in one statement.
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
        // The cap of 1e6 seconds gives 60000000 frames, which fits an int. 0.01 s is 0.6 of a
        // frame and becomes 1; 0.005 s is 0.3 and becomes 0, a wait the player passes over.
        c.frames = static_cast<int>(std::lround(s * 60.0));
      }
      c.kind = ScriptCommand::Wait;
    } else if (op == "tap" || op == "down" || op == "move" || op == "up") {
      // A tap has no finger id because the player always plays it with finger 1.
      const size_t most = op == "tap" ? 3 : 4;
      if (w.size() < 3 || w.size() > most)
        return fail(op + (op == "tap" ? " takes X Y" : " takes X Y and an optional finger id"));
      if (!toCoordinate(w[1], c.x) || !toCoordinate(w[2], c.y))
        return fail(op + ": coordinates must be finite numbers");
      // With no fourth word the finger stays at its default of 1.
      if (w.size() == 4) {
        long id = 0;
        if (!toCount(w[3], id)) return fail(op + ": the finger id must be a whole number");
        c.finger = static_cast<intptr_t>(id);
      }
      c.kind = op == "tap"    ? ScriptCommand::Tap
               : op == "down" ? ScriptCommand::Down
               : op == "move" ? ScriptCommand::Move
                              : ScriptCommand::Up;
    } else if (op == "dump" || op == "shot") {
      if (w.size() != 2) return fail(op + " takes one file name (without spaces)");
      c.kind = op == "dump" ? ScriptCommand::Dump : ScriptCommand::Shot;
      c.file = w[1];
    } else if (op == "key") {
      if (w.size() != 2) return fail("key takes one key name");
      // Names are checked while parsing, so a misspelt key is reported with its line. Only the
      // name is stored, and the target looks it up again when the key is played.
      if (!gameKey(w[1]) && !isWindowKey(w[1]))
        return fail("unknown key '" + w[1] + "' (space, escape, enter, delete, 1 to 9, f11, alt+enter)");
      c.kind = ScriptCommand::Key;
      c.file = w[1];
    } else if (op == "resize") {
      if (w.size() != 2 || !parseWindowSize(w[1], c.width, c.height))
        return fail("resize takes WxH with each side from 16 to 8192, for example 1280x800");
      c.kind = ScriptCommand::Resize;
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

bool readScriptFile(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
  // Cleared before the file is opened, so a failed read leaves no commands from an earlier call.
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read the script: " + std::strerror(errno);
    return false;
  }
  // Only a regular file of bounded size: a device or a pipe (/dev/zero, a FIFO) could feed bytes
  // without end.
  struct stat st {};
  // fstat asks about the open descriptor, not the path, so the file checked is the same one that
  // is read below.
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMostScriptBytes)) {
    // errno has a meaning here only if fstat failed, so that case comes first. A folder is also
    // not a regular file and has to be tested before the general message.
    error = path + ": cannot read the script: " +
            (!statted               ? std::string(std::strerror(errno))
             : S_ISDIR(st.st_mode)  ? std::string("it is a folder")
             : !S_ISREG(st.st_mode) ? std::string("it is not a regular file")
                                    : "it is larger than " + std::to_string(kMostScriptBytes) + " bytes");
    ::close(fd);
    return false;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal came before any byte was read; the read is simply tried again.
      if (errno == EINTR) continue;
      error = path + ": cannot read the script: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    text.append(buf, static_cast<size_t>(n));
    // Tested after every block, so `text` never grows past the limit by more than one buffer of
    // 65536 bytes.
    if (text.size() > kMostScriptBytes) {  // the file grew while it was read
      error = path + ": cannot read the script: it is larger than " + std::to_string(kMostScriptBytes) + " bytes";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  if (!parseScript(text, out, error)) {
    // The parser's message starts with the line number, so a colon without a space makes
    // "PATH:LINE: reason".
    error = path + ":" + error;
    return false;
  }
  return true;
}

}  // namespace host
