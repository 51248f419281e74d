// The headless driver: script parsing, scene dumps, and scripted runs of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "GLFixture.h"
#include "NoticeScript.h"
#include "Process.h"
#include "SceneDump.h"
#include "Script.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <stb/stb_image.h>

using namespace engine;
using headless::ScriptCommand;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(DriverScript, ParsesEveryCommand) {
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
      "foreground # back\n";
  std::vector<ScriptCommand> c;
  std::string error;
  ASSERT_TRUE(headless::parseScript(text, c, error)) << error;
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].kind, ScriptCommand::Wait);
  EXPECT_EQ(c[0].frames, 3);
  EXPECT_EQ(c[1].frames, 30);
  EXPECT_EQ(c[2].kind, ScriptCommand::Tap);
  EXPECT_EQ(c[2].y, 20.5f);
  EXPECT_EQ(c[3].kind, ScriptCommand::Down);
  EXPECT_EQ(c[3].finger, 1);
  EXPECT_EQ(c[4].kind, ScriptCommand::Move);
  EXPECT_EQ(c[4].finger, 2);
  EXPECT_EQ(c[5].kind, ScriptCommand::Up);
  EXPECT_EQ(c[6].kind, ScriptCommand::Dump);
  EXPECT_EQ(c[6].file, "out/a.json");
  EXPECT_EQ(c[7].kind, ScriptCommand::Shot);
  EXPECT_EQ(c[7].line, 10);
  EXPECT_EQ(c[8].kind, ScriptCommand::Background);
  EXPECT_EQ(c[9].kind, ScriptCommand::Foreground);
}

TEST(DriverScript, RejectsBadLinesWithTheirNumber) {
  const struct {
    std::string text;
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
      {"down 1 y", "1: down: coordinates must be numbers"},
      {"up 1 2 -3", "1: up: the finger id must be a whole number"},
      {"dump", "1: dump takes one file name (without spaces)"},
      {"background now", "1: background takes nothing"},
      // A NUL byte once ended the number early and the line was taken as "wait 1".
      {std::string("wait 1\nwait 1\0 garbage", 22), "2: a NUL byte at column 7; a script is text"},
      {std::string("# note \0\n", 10), "1: a NUL byte at column 8; a script is text"},
      {"tap 1 2\x1b[0m", "1: a control character (byte 0x1b) at column 8; a script is text"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(headless::parseScript(c.text, out, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // Tabs and CRLF line ends are whitespace.
  std::vector<ScriptCommand> out;
  std::string error;
  EXPECT_TRUE(headless::parseScript("wait\t2\r\ntap 1 2\r\n", out, error)) << error;
  EXPECT_EQ(out.size(), 2u);
}

TEST(DriverScript, WholeNumbersAndWindowSizesAreRangeChecked) {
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
    EXPECT_EQ(headless::parseWholeNumber(c.text, c.most, got), c.ok) << "'" << c.text << "' up to " << c.most;
    if (c.ok) {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
  const struct {
    const char* text;
    bool ok;
    int w, h;
  } sizes[] = {
      {"1024x768", true, 1024, 768}, {"16X16", true, 16, 16}, {"8192x8192", true, 8192, 8192},
      {"15x768", false, 0, 0},       {"1024x8193", false, 0, 0}, {"4294968320x768", false, 0, 0},
      {"1024x768x", false, 0, 0},    {"1024 x 768", false, 0, 0}, {"x768", false, 0, 0},
  };
  for (const auto& c : sizes) {
    int w = 0, h = 0;
    EXPECT_EQ(headless::parseWindowSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
    }
  }
}

TEST(SceneDump, DescribesEveryNodeInDrawingOrder) {
  host_tests::GLScene s("dump", 320, 240);
  ASSERT_TRUE(s.ok());
  host_tests::writeSolidPng(s.file("a.png"), 10, 6, host_tests::RGBA{1, 2, 3, 255});
  Sprite* sprite = Sprite::create("a.png");
  sprite->setPosition(10.25f, -3.f);
  sprite->setScaleX(0.5f);
  sprite->setRotation(-0.0001f);
  sprite->setTag(27);
  s.layer->setPosition(100, 50);
  s.layer->addChild(sprite, 2);
  s.layer->addChild(Label::create("say \"hi\"", "Arial", 12), -1);
  MenuItemImage* item = MenuItemImage::create("a.png", "missing.png");
  s.layer->addChild(Menu::create({item}));
  const std::string json = headless::dumpRunningScene();
  for (const char* expected : {
           "\"type\": \"Sprite\",\n", "\"tag\": 27,", "\"image\": \"a.png\",", "\"position\": [10.25, -3],",
           "\"world\": [110.25, 47],", "\"scaleX\": 0.5,", "\"scaleY\": 1,", "\"rotation\": 0,",
           "\"anchor\": [0.5, 0.5],", "\"size\": [10, 6],", "\"z\": 2,", "\"text\": \"say \\\"hi\\\"\",",
           "\"type\": \"MenuItemImage\"", "\"class\": \"Layer\"", "\"visible\": true,"})
    EXPECT_NE(json.find(expected), std::string::npos) << "missing " << expected << " in\n" << json;
  // Children in drawing order: the label (z -1) before the sprite (z 2) before the menu (z 0 ...).
  const size_t label = json.find("\"type\": \"Label\""), spr = json.find("\"type\": \"Sprite\""),
               menu = json.find("\"type\": \"Menu\"");
  EXPECT_LT(label, menu);
  EXPECT_LT(menu, spr);
  EXPECT_EQ(headless::dumpScene(nullptr), "null\n");
}

// A scripted game session run twice as separate processes with the same seed.
TEST(Driver, SameScriptAndSeedGiveTheSameDumps) {
  const std::string dir = host_tests::scratchFolder("driver");
  writeFile(dir + "/session.txt",
            "seconds 4.5        # loading screen, then the main menu\n"
            "dump " + dir + "/menu.json\n"
            "tap 220 201        # Play\n"
            "seconds 1.5\n"
            "tap 565 30         # a chip from the rack\n"
            "wait 45\n"
            "down 640 160\n"
            "move 700 190\n"
            "wait 2\n"
            "up 700 190\n"
            "seconds 1\n"
            "shot " + dir + "/table.png\n");
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    const std::string out = dir + "/final" + std::to_string(i) + ".json";
    const host_tests::RunResult r =
        host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "7", "--script", dir + "/session.txt", "--frames", "30",
                         "--dump-scene", out});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("craps-headless: 501 frames"), std::string::npos) << r.output;
    dumps[i] = readFile(dir + "/menu.json") + readFile(out);
  }
  EXPECT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]) << "two runs of one script and seed differ";
  // The tap on Play went through the touch path: the table is running.
  EXPECT_NE(readFile(dir + "/final0.json").find("\"class\": \"PlayLayer\""), std::string::npos);

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((dir + "/table.png").c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px) << "no screenshot";
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  std::set<uint32_t> colours;
  for (int i = 0; i < w * h; i += 97) colours.insert(px[i * 4] << 16 | px[i * 4 + 1] << 8 | px[i * 4 + 2]);
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 100u) << "the screenshot is nearly blank";
  std::filesystem::remove_all(dir);
}

TEST(Driver, RefusesBadCommandLinesAndFilesWithOneClearLine) {
  const std::string dir = host_tests::scratchFolder("driver-errors");
  writeFile(dir + "/bad.txt", "wait 1\nfly 2 3\n");
  writeFile(dir + "/nul.txt", std::string("wait 1\ntap 1\0 2\n", 16));
  writeFile(dir + "/file", "");
  std::filesystem::create_directories(dir + "/folder");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--script", dir + "/bad.txt"}, 2, "bad.txt:2: unknown command 'fly'"},
      {{"--script", dir + "/nul.txt"}, 2, "nul.txt:2: a NUL byte at column 6; a script is text"},
      {{"--script", dir + "/none.txt"}, 2, "none.txt: cannot read the script: No such file or directory"},
      {{"--script", dir + "/folder"}, 2, "folder: cannot read the script: it is a folder"},
      {{"--size", "wide"}, 2, "--size wants WxH with each side from 16 to 8192, for example 1024x768; got 'wide'"},
      {{"--size", "9000x768"}, 2, "--size wants WxH with each side from 16 to 8192, for example 1024x768; got '9000x768'"},
      {{"--frames", "99999999999999"}, 2, "--frames wants a whole number from 0 to 100000000; got '99999999999999'"},
      {{"--frames", "-5"}, 2, "--frames wants a whole number from 0 to 100000000; got '-5'"},
      {{"--seed", "-1"}, 2, "--seed wants a whole number from 0 to 18446744073709551615; got '-1'"},
      {{"--seed", "18446744073709551616"}, 2, "--seed wants a whole number from 0 to 18446744073709551615; got '18446744073709551616'"},
      {{"--seconds", "nan"}, 2, "--seconds wants a number of seconds from 0 to 1000000; got 'nan'"},
      {{"--frames"}, 2, "missing value after --frames"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--colour", "red"}, 2, "unknown option --colour"},
      {{"--assets", dir + "/no-such-folder"}, 1, "no asset folder at " + dir + "/no-such-folder"},
      {{"--assets", dir + "/file"}, 1, "no asset folder at " + dir + "/file"},
      // A folder that cannot exist (it lies under a regular file) holds for root too.
      {{"--settings", dir + "/file/settings.plist"}, 1,
       "cannot write the settings file " + dir + "/file/settings.plist: Not a directory"},
      {{"--settings", dir + "/folder"}, 1, "cannot write the settings file " + dir + "/folder: it is a folder"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{CRAPS_HEADLESS_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const host_tests::RunResult r = host_tests::run(argv);
    const std::string first = r.output.substr(0, r.output.find('\n'));
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.output;
    // The reason is the first line, and nothing of the game ran (no summary line).
    EXPECT_NE(first.find(c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << r.output;
    EXPECT_EQ(r.output.find("frames ("), std::string::npos) << r.output;
  }
  // The largest numbers that are accepted run.
  const host_tests::RunResult r =
      host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "18446744073709551615", "--frames", "0", "--size", "16x8192"});
  EXPECT_EQ(r.status, 0) << r.output;
  std::filesystem::remove_all(dir);
}

// Every message box is a line on stderr and the game's own notice in the scene, modal until OK.
TEST(Driver, PrintsMessageBoxesAndShowsTheNoticeUntilOk) {
  const std::string dir = host_tests::scratchFolder("driver-notice");
  writeFile(dir + "/settings.plist", host_tests::kNoticeSettings);
  writeFile(dir + "/notice.txt", std::string(host_tests::kNoticeOpens) + host_tests::kNoticeCloses);
  const host_tests::RunResult r =
      host_tests::run({CRAPS_HEADLESS_BIN, "--settings", dir + "/settings.plist", "--script", dir + "/notice.txt"},
                      "cd " + host_tests::shellQuote(dir) + " &&");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string line = "Notice: You have not enough coin.\n";
  const size_t at = r.output.find(line);
  EXPECT_TRUE(at == 0 || (at != std::string::npos && r.output[at - 1] == '\n')) << r.output;
  EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "one box, printed once\n" << r.output;

  const std::string open = readFile(dir + "/open.json"), still = readFile(dir + "/still.json"),
                    closed = readFile(dir + "/closed.json");
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "You have not enough coin.")) << open;
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "Notice"));
  EXPECT_EQ(host_tests::bankrollInDump(open), "5");
  EXPECT_TRUE(host_tests::dumpShowsNotice(still, "You have not enough coin.")) << "a press closed the notice";
  EXPECT_EQ(host_tests::bankrollInDump(still), "5") << "the press under the notice reached the rack";
  EXPECT_EQ(closed.find("NoticeLayer"), std::string::npos) << "OK did not close the notice";
  EXPECT_EQ(host_tests::bankrollInDump(closed), "0");
  std::filesystem::remove_all(dir);
}
