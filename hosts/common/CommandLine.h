// CommandLine.h - the options of craps and craps-headless, read by one parser.
//
// Each host declares the options it accepts in a table (which option, its usage line with the
// host's default) and fills a CommandLine with its defaults before parsing. Every value is
// checked the same way on every host: numbers are decimal digits within the stated range (an
// overflowing one included), window sizes are 16 to 8192 points each way, and a refused value is
// named with what is accepted. Every option takes a value; --help (or -h) asks for the usage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

/// The accepted window sizes, each way, in points.
constexpr int kSmallestWindow = 16, kLargestWindow = 8192;

enum class Option {
  Size,         // --size WxH
  Seed,         // --seed N
  Frames,       // --frames N
  Seconds,      // --seconds S: the same frames, in seconds of 1/60 s frames
  Settings,     // --settings FILE
  Assets,       // --assets DIR
  Script,       // --script FILE
  DumpScene,    // --dump-scene FILE
  Screenshot,   // --screenshot FILE
  Draw,         // --draw needed|every: which frames go through the GPU when pictures are taken
  KillAtFrame,  // --kill-at-frame N: the process kills itself (SIGKILL) once frame N has run
  ForkKills,    // --fork-kills N,N,...: at each frame a copy goes on and the process is killed (tests)
  Start,        // --start splash|table: the loading screen and menu, or the table at once (tests)
  Pace,         // --pace clock|fixed: frames at the clock's interval, or one after another (tests)
};

struct OptionSpec {
  Option option;
  /// The usage line's text after the option and its value, the host's default included.
  const char* help;
  /// For --size: the value named as an example when a bad one is refused.
  const char* example = "1024x768";
};

/// What the options said; what they do not say keeps the value the host put in first.
struct CommandLine {
  int width = 1024, height = 768;
  std::optional<uint64_t> seed;
  std::optional<long> frames;  // --frames or --seconds
  std::string settings, assets, script, dump, screenshot;
  bool drawEveryFrame = false;  // --draw every
  std::optional<long> killAtFrame;
  std::vector<long> forkKills;  // ascending
  bool startAtTable = false;    // --start table
  bool fixedStep = false;       // --pace fixed
};

enum class Parsed { Run, Help, Refused };

/// Reads `argv[1..]` into `out`, accepting only the options in `accepted`. Refused: `error` says
/// why in one line ("unknown option --x", "--frames wants a whole number from 0 to ...; got 'y'").
Parsed parseCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& accepted, CommandLine& out,
                        std::string& error);

/// "usage: PROGRAM [options]" and a line per accepted option.
std::string usage(const std::string& program, const std::vector<OptionSpec>& accepted);

/// Parses as above and handles the outcomes that end the program: for --help the usage goes to
/// stdout (status 0); a refused line is "PROGRAM: reason" and the usage on stderr (status 2).
/// Returns the exit status to stop with, or none when the program runs.
std::optional<int> readCommandLine(const std::string& program, int argc, const char* const* argv,
                                   const std::vector<OptionSpec>& accepted, CommandLine& out);

/// Parses a "--size" value "WxH" (kSmallestWindow to kLargestWindow each way); false when it is not one.
bool parseWindowSize(const std::string& text, int& width, int& height);

/// Whether the settings store can write `path`: it replaces the file by renaming a temporary file
/// made beside it, so the folder must take a new file (checked by making one, which holds for
/// root too) and the path must not be a folder. `why` says what stands in the way.
bool settingsWritable(const std::string& path, std::string& why);

}  // namespace host
