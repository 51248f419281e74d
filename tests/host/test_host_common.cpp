// The parts every host shares: the script format, the frame timing of its player, and the
// command-line parser (the hosts' own runs of them are in test_driver.cpp and test_desktop.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "Script.h"
#include "ScriptPlayer.h"

using host::ScriptCommand;

// Checks script text, its playback and command-line arguments by comparing whole results with
// tables written out by hand. A script goes through parseScript into a list of ScriptCommand, and
// ScriptPlayer then hands those commands to a target that records them instead of running a
// window. Each call of step() delivers the commands that are due and returns true when a frame
// must be drawn, so the recorded frame numbers show the timing. The command-line tests need no
// player: they call the number, size and option parsers directly and compare values, outcomes and
// exact messages.
TEST(HostScript, ParsesEveryCommand) {
  const std::string text =
      "# warm up\n"
      "wait 3\n"
      "seconds 0.5   # thirty frames\n"
      "\n"
      "tap 10 20.5\n"
      "down 1 2\n"
      "move 3 4 2\n"
      "up 5 6 2\n"
      "dump out/a.json\n"
      "shot a.png\n"
      "background\n"
      "foreground # back\n"
      "key alt+enter\n"
      "key 7\n"
      "resize 1280x600\n";
  std::vector<ScriptCommand> c;
  std::string error;
  ASSERT_TRUE(host::parseScript(text, c, error)) << error;
  // Must stay an ASSERT: the checks below index up to c[12], which a shorter list would not have.
  // The comment line and the blank line yield no command, so 15 lines give 13.
  ASSERT_EQ(c.size(), 13u);
  EXPECT_EQ(c[0].kind, ScriptCommand::Wait);
  EXPECT_EQ(c[0].frames, 3);
  // Seconds are turned into frames at parse time, 60 to the second: 0.5 * 60 = 30.
  EXPECT_EQ(c[1].frames, 30);
  EXPECT_EQ(c[2].kind, ScriptCommand::Tap);
  EXPECT_EQ(c[2].y, 20.5f);
  EXPECT_EQ(c[3].kind, ScriptCommand::Down);
  // The line "down 1 2" names no finger, so the id falls back to 1; the move and up lines give 2
  // as their third number.
  EXPECT_EQ(c[3].finger, 1);
  EXPECT_EQ(c[4].kind, ScriptCommand::Move);
  EXPECT_EQ(c[4].finger, 2);
  EXPECT_EQ(c[5].kind, ScriptCommand::Up);
  EXPECT_EQ(c[6].kind, ScriptCommand::Dump);
  EXPECT_EQ(c[6].file, "out/a.json");
  EXPECT_EQ(c[7].kind, ScriptCommand::Shot);
  // Line numbers start at 1 and count comments and blank lines too: the shot is the eighth command
  // but stands on the tenth line.
  EXPECT_EQ(c[7].line, 10);
  EXPECT_EQ(c[8].kind, ScriptCommand::Background);
  EXPECT_EQ(c[9].kind, ScriptCommand::Foreground);
  EXPECT_EQ(c[10].kind, ScriptCommand::Key);
  // A key command carries its key name in the same field that dump and shot use for their file.
  EXPECT_EQ(c[10].file, "alt+enter");
  EXPECT_EQ(c[11].file, "7");
  EXPECT_EQ(c[12].kind, ScriptCommand::Resize);
  EXPECT_EQ(std::make_pair(c[12].width, c[12].height), std::make_pair(1280, 600));
}

TEST(HostScript, RejectsBadLinesWithTheirNumber) {
  const struct {
    // A std::string rather than a char pointer, because two rows hold a NUL byte that would end a
    // C string early. Those rows pass their length by hand, so it must be recounted when the text
    // changes: "wait 1\nwait 1" is 13 bytes, the NUL one more and " garbage" eight, 22 in all.
    std::string text;
    // The whole message, starting with the number of the offending line. In "wait 2\nwait -1" the
    // first line is fine, so the error must begin with 2.
    const char* error;
  } cases[] = {
      {"jump 1 2", "1: unknown command 'jump'"},
      {"wait\n", "1: wait takes one number"},
      {"wait 2\nwait -1", "2: wait needs a whole number of frames, got '-1'"},
      {"wait 1.5", "1: wait needs a whole number of frames, got '1.5'"},
      {"wait 100000001", "1: wait needs a whole number of frames, got '100000001'"},
      {"wait 99999999999999999999999", "1: wait needs a whole number of frames, got '99999999999999999999999'"},
      {"seconds x", "1: seconds needs a number >= 0, got 'x'"},
      {"tap 1", "1: tap takes X Y"},
      {"tap 1 2 3", "1: tap takes X Y"},
      {"down 1 y", "1: down: coordinates must be finite numbers"},
      // Finite as a double, infinite as the float a touch carries: the roll never settled.
      {"move 1e39 1e39", "1: move: coordinates must be finite numbers"},
      {"tap 1 -inf", "1: tap: coordinates must be finite numbers"},
      {"up nan 2", "1: up: coordinates must be finite numbers"},
      {"up 1 2 -3", "1: up: the finger id must be a whole number"},
      {"dump", "1: dump takes one file name (without spaces)"},
      {"background now", "1: background takes nothing"},
      {"key", "1: key takes one key name"},
      {"key f12", "1: unknown key 'f12' (space, escape, enter, delete, 1 to 9, f11, alt+enter)"},
      {"key 0", "1: unknown key '0' (space, escape, enter, delete, 1 to 9, f11, alt+enter)"},
      {"resize 1280 800", "1: resize takes WxH with each side from 16 to 8192, for example 1280x800"},
      {"resize 9000x800", "1: resize takes WxH with each side from 16 to 8192, for example 1280x800"},
      // A NUL byte once ended the number early and the line was taken as "wait 1".
      {std::string("wait 1\nwait 1\0 garbage", 22), "2: a NUL byte at column 7; a script is text"},
      {std::string("# note \0\n", 10), "1: a NUL byte at column 8; a script is text"},
      {"tap 1 2\x1b[0m", "1: a control character (byte 0x1b) at column 8; a script is text"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> out;
    std::string error;
    // Bad input is reported through the return value and the error text; what is left in the
    // command list after a failure is not checked.
    EXPECT_FALSE(host::parseScript(c.text, out, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // Tabs and CRLF line ends are whitespace.
  std::vector<ScriptCommand> out;
  std::string error;
  // The carriage return sits directly behind the last number, so it must be dropped before "2\r"
  // is read as a number.
  EXPECT_TRUE(host::parseScript("wait\t2\r\ntap 1 2\r\n", out, error)) << error;
  EXPECT_EQ(out.size(), 2u);
}

TEST(HostCommandLine, WholeNumbersAndWindowSizesAreRangeChecked) {
  // The upper limit is inclusive: 10 passes with a limit of 10 and 11 does not. Signs, leading
  // blanks, exponents and empty text are refused even where a C library parser would accept them
  // or stop half way.
  const struct {
    const char* text;
    unsigned long long most;
    bool ok;
    unsigned long long value;
  } numbers[] = {
      {"0", 10, true, 0},
      {"10", 10, true, 10},
      {"11", 10, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},  // wrapped to 0 by a plain strtoull
      {"99999999999999999999999", UINT64_MAX, false, 0},
      {"-1", UINT64_MAX, false, 0},  // strtoull reads it as the largest number
      {"+1", 10, false, 0},
      {" 1", 10, false, 0},
      {"", 10, false, 0},
      {"1e3", 10000, false, 0},
  };
  for (const auto& c : numbers) {
    unsigned long long got = 0;
    EXPECT_EQ(host::parseWholeNumber(c.text, c.most, got), c.ok) << "'" << c.text << "' up to " << c.most;
    // For refused text only the return value counts; the 0 in those rows is a filler and is not
    // compared.
    if (c.ok) {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
  // Both ends of the range 16 to 8192 are accepted, and the separator may be a capital X.
  // 4294968320 is 2^32 + 1024: cut down to 32 bits it would become a valid 1024, so the range has
  // to be checked before the value is narrowed to int.
  const struct {
    const char* text;
    bool ok;
    int w, h;
  } sizes[] = {
      {"1024x768", true, 1024, 768}, {"16X16", true, 16, 16},     {"8192x8192", true, 8192, 8192},
      {"15x768", false, 0, 0},       {"1024x8193", false, 0, 0},  {"4294968320x768", false, 0, 0},
      {"1024x768x", false, 0, 0},    {"1024 x 768", false, 0, 0}, {"x768", false, 0, 0},
  };
  for (const auto& c : sizes) {
    int w = 0, h = 0;
    EXPECT_EQ(host::parseWindowSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
    }
  }
}

namespace {

// Notes every command with the number of frames drawn before it.
class RecordingTarget : public host::ScriptTarget {
 public:
  // Advanced by the test's own loop after each step() that returned true, not by the player. A
  // command logged during a step therefore carries the number of frames completed before it.
  int frame = 0;
  std::vector<std::string> log;

  void touchDown(float x, float y, intptr_t f) override { note("down", x, y, f); }
  void touchMove(float x, float y, intptr_t f) override { note("move", x, y, f); }
  void touchUp(float x, float y, intptr_t f) override { note("up", x, y, f); }
  void dump(const std::string& file) override { log.push_back(std::to_string(frame) + " dump " + file); }
  void shot(const std::string& file) override { log.push_back(std::to_string(frame) + " shot " + file); }
  void background() override { log.push_back(std::to_string(frame) + " background"); }
  void foreground() override { log.push_back(std::to_string(frame) + " foreground"); }
  void key(const std::string& name) override { log.push_back(std::to_string(frame) + " key " + name); }
  void resize(int w, int h) override {
    log.push_back(std::to_string(frame) + " resize " + std::to_string(w) + "x" + std::to_string(h));
  }

 private:
  // Coordinates are cut to whole numbers to keep the expected strings short, so a script that
  // tests fractions could not tell 5.2 from 5.9 here.
  void note(const char* what, float x, float y, intptr_t f) {
    log.push_back(std::to_string(frame) + " " + what + " " + std::to_string(static_cast<int>(x)) + "," +
                  std::to_string(static_cast<int>(y)) + " #" + std::to_string(f));
  }
};

// Uses EXPECT because a GoogleTest ASSERT can only stand in a function that returns void. After a
// parse error the test goes on with whatever commands were collected.
std::vector<ScriptCommand> parsed(const std::string& text) {
  std::vector<ScriptCommand> out;
  std::string error;
  EXPECT_TRUE(host::parseScript(text, out, error)) << error;
  return out;
}

}  // namespace

// Both hosts draw a frame whenever `step` asks for one; the headless driver stops when it does
// not, the desktop once `done` says so after a frame.
TEST(HostScriptPlayer, WaitsCoverTheirFramesTapsTwoAndEverythingElseNone) {
  // The last row adds up as 2 frames for the wait, 3 for 0.05 seconds, 2 for the tap and 1 for the
  // final wait, 8 in all. The up at 9,9 and the tap's down are both logged at 5, since a touch
  // takes no frame by itself, while the tap's up comes one frame later at 6.
  const struct {
    const char* name;
    const char* script;
    int frames;                    // frames the script asks for
    std::vector<std::string> log;  // each command after this many frames
  } cases[] = {
      {"nothing", "", 0, {}},
      {"a wait", "wait 3\ndump a.json\n", 3, {"3 dump a.json"}},
      {"a tap: down, a frame, up, a frame",
       "tap 5 6\nshot s.png\n",
       2,
       {"0 down 5,6 #1", "1 up 5,6 #1", "2 shot s.png"}},
      {"touches, keys, dumps and window events take no frame",
       "down 1 2 3\nmove 4 5 3\nup 4 5 3\nwait 0\nbackground\n"
       "foreground\nkey space\nresize 800x600\ndump d.json\n",
       0,
       {"0 down 1,2 #3", "0 move 4,5 #3", "0 up 4,5 #3", "0 background", "0 foreground", "0 key space",
        "0 resize 800x600", "0 dump d.json"}},
      {"a drag across waits",
       "down 1 1\nwait 2\nmove 9 9\nseconds 0.05\nup 9 9\ntap 7 7\nwait 1\n",
       8,
       {"0 down 1,1 #1", "2 move 9,9 #1", "5 up 9,9 #1", "5 down 7,7 #1", "6 up 7,7 #1"}},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    host::ScriptPlayer player(parsed(c.script), target);
    while (player.step()) ++target.frame;
    EXPECT_EQ(target.frame, c.frames) << c.name;
    // The log is compared as a whole, so a missing, repeated or reordered command fails as well as
    // a wrong frame number.
    EXPECT_EQ(target.log, c.log) << c.name;
    EXPECT_TRUE(player.done()) << c.name;
    // Calling step() again after the end must be harmless, because a host may ask once more before
    // it looks at done().
    EXPECT_FALSE(player.step()) << c.name << ": nothing is left to hand over";
  }
}

TEST(HostScriptPlayer, IsDoneAfterTheLastFrameOfTheScript) {
  RecordingTarget target;
  host::ScriptPlayer player(parsed("tap 1 1\nwait 2\n"), target);
  std::vector<bool> done;
  for (int frame = 0; frame < 5; ++frame) {
    // The result is ignored on purpose: the loop runs one pass beyond the four frames of the
    // script to show that done() stays true once it has become true.
    player.step();
    done.push_back(player.done());
  }
  // Down, up, then the two frames of the wait: done once the fourth frame is under way.
  EXPECT_EQ(done, (std::vector<bool>{false, false, false, true, true}));

  // A command after the last wait is still to come when that wait's frame is drawn.
  host::ScriptPlayer trailing(parsed("wait 1\ndump end.json\n"), target);
  EXPECT_TRUE(trailing.step());
  EXPECT_FALSE(trailing.done());
  // This second step delivers the dump but asks for no frame, and only then is the script done. A
  // host that stopped on the last frame alone would lose the dump.
  EXPECT_FALSE(trailing.step());
  EXPECT_TRUE(trailing.done());
}

// A host that draws only the frames pictures are taken of asks, for each frame, what follows it.
TEST(HostScriptPlayer, SaysWhichFramesAPictureIsTakenOf) {
  using Next = host::ScriptPlayer::Next;
  // In the first row, frame 1 is followed by another frame of the wait, frame 2 by the shot, and
  // frame 3 by nothing, which gives Frame, Picture, End. Commands without a frame are looked past:
  // in the second row the down between the tap and the shot does not hide the picture. A dump
  // alone is not a picture, as the last row ends with End.
  const struct {
    const char* script;
    std::vector<Next> frames;  // afterFrame() for each frame step() asks for
  } cases[] = {
      {"wait 2\nshot a.png\nwait 1\n", {Next::Frame, Next::Picture, Next::End}},
      {"tap 1 1\ndown 2 2\nshot a.png\n", {Next::Frame, Next::Picture}},
      {"wait 1\ndump d.json\nmove 1 1\nbackground\nwait 0\nforeground\nwait 1\n", {Next::Picture, Next::End}},
      {"wait 1\ndump d.json\n", {Next::End}},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    host::ScriptPlayer player(parsed(c.script), target);
    std::vector<Next> seen;
    while (player.step()) seen.push_back(player.afterFrame());
    EXPECT_EQ(seen, c.frames) << c.script;
  }
}

namespace {

// A host that takes a size, a seed, frames in either unit and a settings file, but no asset folder.
const std::vector<host::OptionSpec> kAccepted = {
    {host::Option::Size, "window size", "1280x800"},
    {host::Option::Seed, "seed"},
    {host::Option::Frames, "frames"},
    {host::Option::Seconds, "seconds"},
    {host::Option::Settings, "settings"},
};

// Puts a program name in front, since the parser expects an argv whose first entry is not an
// option. The list is taken by value, so the insertion leaves the table row alone.
host::Parsed parse(std::vector<const char*> args, host::CommandLine& line, std::string& error) {
  args.insert(args.begin(), "prog");
  return host::parseCommandLine(static_cast<int>(args.size()), args.data(), kAccepted, line, error);
}

}  // namespace

TEST(HostCommandLine, TakesTheOptionsAHostDeclaresAndKeepsItsDefaults) {
  // Width and height in the rows without --size are CommandLine's own defaults, while the seed
  // default is set by the test. Seconds and frames fill the same field: 1.5 seconds become 90
  // frames, and in the last row 0.1 seconds become 6 and replace the 5 given before.
  const struct {
    std::vector<const char*> args;
    int width, height;
    uint64_t seed;  // the host's default is 9
    long frames;    // -1: not given
    std::string settings;
  } runs[] = {
      {{}, 1024, 768, 9, -1, ""},
      {{"--size", "640x480", "--seed", "3", "--frames", "12", "--settings", "s.plist"}, 640, 480, 3, 12, "s.plist"},
      {{"--seconds", "1.5"}, 1024, 768, 9, 90, ""},
      {{"--frames", "5", "--seconds", "0.1"}, 1024, 768, 9, 6, ""},  // the last one counts
  };
  for (const auto& c : runs) {
    host::CommandLine line;
    line.seed = 9;
    std::string error;
    // The row without arguments has no first element to read, so it needs a name of its own.
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    ASSERT_EQ(parse(c.args, line, error), host::Parsed::Run) << name << ": " << error;
    EXPECT_EQ(std::make_pair(line.width, line.height), std::make_pair(c.width, c.height)) << name;
    EXPECT_EQ(line.seed, c.seed) << name;
    // The frame count is optional, and -1 stands for absent so that it cannot be confused with a
    // request for 0 frames.
    EXPECT_EQ(line.frames.value_or(-1), c.frames) << name;
    EXPECT_EQ(line.settings, c.settings) << name;
  }

  // Parsing ends at --help: the unknown --bogus behind it is not reported and the error stays
  // empty. An option that exists for another host is refused just like a misspelt one, because
  // only those in kAccepted are known here.
  const struct {
    std::vector<const char*> args;
    host::Parsed outcome;
    std::string error;
  } stops[] = {
      {{"--seed", "1", "--help", "--bogus"}, host::Parsed::Help, ""},
      {{"-h"}, host::Parsed::Help, ""},
      {{"--assets", "art"}, host::Parsed::Refused, "unknown option --assets"},  // another host's option
      {{"--seed"}, host::Parsed::Refused, "missing value after --seed"},
      {{"--size", "1x1"},
       host::Parsed::Refused,
       "--size wants WxH with each side from 16 to 8192, for example 1280x800; got '1x1'"},
      {{"--seconds", "-1"}, host::Parsed::Refused, "--seconds wants a number of seconds from 0 to 1000000; got '-1'"},
      {{"--seconds", "1e7"}, host::Parsed::Refused, "--seconds wants a number of seconds from 0 to 1000000; got '1e7'"},
  };
  for (const auto& c : stops) {
    host::CommandLine line;
    std::string error;
    EXPECT_EQ(parse(c.args, line, error), c.outcome) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }

  // Picks Size and Settings by their position in kAccepted, so reordering that list changes what
  // is tested here. The value names WxH and FILE are not in the list's entries; usage() supplies
  // them and pads both lines so that the descriptions start in the same column.
  EXPECT_EQ(host::usage("prog", {kAccepted[0], kAccepted[4]}),
            "usage: prog [options]\n"
            "  --size WxH         window size\n"
            "  --settings FILE    settings\n");
}
