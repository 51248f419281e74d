// CommandLine.cpp - the hosts' option parser and the settings-path check.
#include "CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Script.h"

namespace host {

namespace {

// Turns argv into a CommandLine through one table of option names: parseCommandLine looks each
// option up among those the host accepts, then take checks and stores the word that follows.
// Values go into the caller's struct as they are read, so a refused line leaves the options before
// it already stored. readCommandLine wraps this with the printing and the exit status. The
// settings check stands apart and tests a folder by creating a file in it.
struct OptionName {
  Option option;
  const char* name;
  const char* value;
};

constexpr OptionName kNames[] = {
    {Option::Size, "--size", "WxH"},
    {Option::Seed, "--seed", "N"},
    {Option::Frames, "--frames", "N"},
    {Option::Seconds, "--seconds", "S"},
    {Option::Settings, "--settings", "FILE"},
    {Option::Assets, "--assets", "DIR"},
    {Option::Script, "--script", "FILE"},
    {Option::DumpScene, "--dump-scene", "FILE"},
    {Option::Screenshot, "--screenshot", "FILE"},
    {Option::Draw, "--draw", "WHICH"},
    {Option::KillAtFrame, "--kill-at-frame", "N"},
    {Option::ForkKills, "--fork-kills", "N,N,..."},
    {Option::Start, "--start", "WHERE"},
    {Option::Pace, "--pace", "HOW"},
};

// Rows are matched by their option field, not by position, so the table need not follow the enum's
// order. A new Option needs a row here, or it would answer to the name --size.
const OptionName& nameOf(Option option) {
  for (const OptionName& n : kNames)
    if (n.option == option) return n;
  return kNames[0];  // every Option has a row above
}

// An option that has a row in the table but is not in the host's list gives null, so it is refused
// as unknown just like a misspelt one.
const OptionSpec* find(const std::vector<OptionSpec>& accepted, const std::string& name) {
  for (const OptionSpec& spec : accepted)
    if (name == nameOf(spec.option).name) return &spec;
  return nullptr;
}

// Stores one option's value; false with the reason when the value is refused.
bool take(const OptionSpec& spec, const std::string& v, CommandLine& out, std::string& error) {
  const std::string got = "; got '" + v + "'";
  unsigned long long n = 0;
  switch (spec.option) {
    case Option::Size:
      // The comma expression stores the reason and then yields false; the other cases refuse in
      // the same way. Width and height keep their earlier values when the size is refused.
      if (!parseWindowSize(v, out.width, out.height))
        return error = "--size wants WxH with each side from " + std::to_string(kSmallestWindow) + " to " +
                       std::to_string(kLargestWindow) + ", for example " + spec.example + got,
               false;
      return true;
    case Option::Seed:
      if (!parseWholeNumber(v, UINT64_MAX, n))
        return error = "--seed wants a whole number from 0 to " + std::to_string(UINT64_MAX) + got, false;
      out.seed = n;
      return true;
    case Option::Frames:
      if (!parseWholeNumber(v, kMostFrames, n))
        return error = "--frames wants a whole number from 0 to " + std::to_string(kMostFrames) + got, false;
      out.frames = static_cast<long>(n);
      return true;
    case Option::Seconds: {
      char* end = nullptr;
      const double s = std::strtod(v.c_str(), &end);
      // An empty value needs its own test, since strtod would give 0 with nothing left over.
      // `*end` catches trailing text such as "5s", `!(s >= 0)` also refuses NaN, and the upper
      // limit refuses infinity and keeps the cast below in range.
      if (v.empty() || *end || !(s >= 0) || s > 1e6)
        return error = "--seconds wants a number of seconds from 0 to 1000000" + got, false;
      // Rounds to the nearest frame: 0.51 s is 30.6 frames and gives 31. The field is shared with
      // --frames, so whichever comes later on the line wins.
      out.frames = static_cast<long>(s * 60.0 + 0.5);
      return true;
    }
    case Option::Settings:
      out.settings = v;
      return true;
    case Option::Assets:
      out.assets = v;
      return true;
    case Option::Script:
      out.script = v;
      return true;
    case Option::DumpScene:
      out.dump = v;
      return true;
    case Option::Screenshot:
      out.screenshot = v;
      return true;
    case Option::Draw:
      if (v != "needed" && v != "every") return error = "--draw wants 'needed' or 'every'" + got, false;
      out.drawEveryFrame = v == "every";
      return true;
    case Option::KillAtFrame:
      if (!parseWholeNumber(v, kMostFrames, n) || n == 0)
        return error = "--kill-at-frame wants a whole number from 1 to " + std::to_string(kMostFrames) + got, false;
      out.killAtFrame = static_cast<long>(n);
      return true;
    case Option::ForkKills: {
      // A repeated --fork-kills replaces the earlier list instead of adding to it.
      out.forkKills.clear();
      const std::string wants = "--fork-kills wants frame numbers from 1 to " + std::to_string(kMostFrames) +
                                ", ascending, separated by commas" + got;
      size_t at = 0;
      for (;;) {
        const size_t comma = v.find(',', at);
        // For "5,9" the first piece is "5" (comma at 1) and the next starts at 2 and runs to the
        // end. After a trailing comma `at` equals the length, which substr accepts, giving an
        // empty piece.
        const std::string one = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The comparison with the last stored number also refuses duplicates: "10,10" stops at the
        // second 10.
        if (!parseWholeNumber(one, kMostFrames, n) || n == 0 ||
            (!out.forkKills.empty() && static_cast<long>(n) <= out.forkKills.back()))
          return error = wants, false;
        out.forkKills.push_back(static_cast<long>(n));
        if (comma == std::string::npos) return true;
        at = comma + 1;
      }
    }
    case Option::Start:
      if (v != "splash" && v != "table") return error = "--start wants 'splash' or 'table'" + got, false;
      out.startAtTable = v == "table";
      return true;
    case Option::Pace:
      if (v != "clock" && v != "fixed") return error = "--pace wants 'clock' or 'fixed'" + got, false;
      out.fixedStep = v == "fixed";
      return true;
  }
  return true;
}

}  // namespace

Parsed parseCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& accepted, CommandLine& out,
                        std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") return Parsed::Help;
    const OptionSpec* spec = find(accepted, opt);
    if (!spec) return error = "unknown option " + opt, Parsed::Refused;
    if (i + 1 >= argc) return error = "missing value after " + opt, Parsed::Refused;
    // The next word is consumed as the value whatever it looks like, so "--settings --help" names
    // a file called "--help" and does not ask for the usage.
    if (!take(*spec, argv[++i], out, error)) return Parsed::Refused;
  }
  return Parsed::Run;
}

std::string usage(const std::string& program, const std::vector<OptionSpec>& accepted) {
  std::string text = "usage: " + program + " [options]\n";
  for (const OptionSpec& spec : accepted) {
    const OptionName& n = nameOf(spec.option);
    char line[256];
    // The name and value are padded to 18 columns; "--fork-kills N,N,..." takes 20 and pushes its
    // help text two columns right. A line over 255 characters would lose its end, newline
    // included.
    std::snprintf(line, sizeof line, "  %-18s %s\n", (std::string(n.name) + " " + n.value).c_str(), spec.help);
    text += line;
  }
  return text;
}

std::optional<int> readCommandLine(const std::string& program, int argc, const char* const* argv,
                                   const std::vector<OptionSpec>& accepted, CommandLine& out) {
  std::string error;
  switch (parseCommandLine(argc, argv, accepted, out, error)) {
    case Parsed::Run:
      // Callers must test whether a status is present, not its value, because --help returns a
      // status of 0.
      return std::nullopt;
    case Parsed::Help:
      std::fputs(usage(program, accepted).c_str(), stdout);
      return 0;
    case Parsed::Refused:
      break;
  }
  std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), usage(program, accepted).c_str());
  return 2;
}

bool parseWindowSize(const std::string& text, int& width, int& height) {
  // Splits at the first x: "640x480" gives "640" and "480". Any further x stays in the height's
  // text.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  unsigned long long w = 0, h = 0;
  if (!parseWholeNumber(text.substr(0, x), kLargestWindow, w) ||
      !parseWholeNumber(text.substr(x + 1), kLargestWindow, h))
    return false;
  // The number parser is given only an upper limit, so the lower one is checked here, before
  // either output is written.
  if (w < kSmallestWindow || h < kSmallestWindow) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool settingsWritable(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file(path);
  // For a symbolic link the folder that matters is the one holding its target, so the link is
  // resolved before the parent is taken.
  if (fs::is_symlink(file, ec)) file = fs::weakly_canonical(file, ec);
  if (fs::is_directory(file, ec)) return why = "it is a folder", false;
  // A bare file name has an empty parent path, which stands for the current folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string probe = (folder / ".craps-settings-XXXXXX").string();
  // mkstemp replaces the six X characters in place, so `probe` then holds the real name that
  // unlink needs to remove the file.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return why = std::strerror(errno), false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace host
