// The headless driver: script parsing, scene dumps, and scripted runs of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "GLFixture.h"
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
    const char* text;
    const char* error;
  } cases[] = {
      {"jump 1 2", "1: unknown command 'jump'"},
      {"wait\n", "1: wait takes one number"},
      {"wait 2\nwait -1", "2: wait needs a whole number of frames, got '-1'"},
      {"wait 1.5", "1: wait needs a whole number of frames, got '1.5'"},
      {"seconds x", "1: seconds needs a number >= 0, got 'x'"},
      {"tap 1", "1: tap takes X Y"},
      {"tap 1 2 3", "1: tap takes X Y"},
      {"down 1 y", "1: down: coordinates must be numbers"},
      {"up 1 2 -3", "1: up: the finger id must be a whole number"},
      {"dump", "1: dump takes one file name (without spaces)"},
      {"background now", "1: background takes nothing"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(headless::parseScript(c.text, out, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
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

TEST(Driver, ReportsUsageAndScriptErrors) {
  const std::string dir = host_tests::scratchFolder("driver-errors");
  writeFile(dir + "/bad.txt", "wait 1\nfly 2 3\n");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--script", dir + "/bad.txt"}, "bad.txt:2: unknown command 'fly'"},
      {{"--size", "wide"}, "--size wants WxH"},
      {{"--frames"}, "missing value after --frames"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"--script", dir + "/none.txt"}, "cannot read the script"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{CRAPS_HEADLESS_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const host_tests::RunResult r = host_tests::run(argv);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  std::filesystem::remove_all(dir);
}
