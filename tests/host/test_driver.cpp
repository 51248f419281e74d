// The headless driver: scene dumps and scripted runs of the game (the script parser and the
// option parser it shares with the desktop are tested in test_host_common.cpp).
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "GLFixture.h"
#include "NoticeScript.h"
#include "Process.h"
#include "SceneDump.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
using host_tests::readFile;
using host_tests::writeFile;

}  // namespace

// The dump is searched for fragments and not compared whole, so it may carry more fields than the
// ones listed here. The values on the nodes are picked to show formatting, nesting and order.
TEST(SceneDump, DescribesEveryNodeInDrawingOrder) {
  host_tests::GLScene s("dump", 320, 240);
  ASSERT_TRUE(s.ok());
  host_tests::writeSolidPng(s.file("a.png"), 10, 6, host_tests::RGBA{1, 2, 3, 255});
  Sprite* sprite = Sprite::create("a.png");
  // The sprite's position is relative to its layer. With the layer at (100, 50), "position" stays
  // [10.25, -3] while "world" becomes [100 + 10.25, 50 - 3] = [110.25, 47].
  sprite->setPosition(10.25f, -3.f);
  sprite->setScaleX(0.5f);
  // A tiny negative angle has to come out as plain 0, neither as -0 nor as a long fraction.
  sprite->setRotation(-0.0001f);
  sprite->setTag(27);
  s.layer->setPosition(100, 50);
  // Nodes are added in the order sprite, label, menu but with z 2, -1 and the default 0. The
  // drawing order is therefore label, menu, sprite, and a dump in insertion order would fail
  // below.
  s.layer->addChild(sprite, 2);
  // The quotes inside the text must be escaped in the dump, or the result would not be valid JSON.
  s.layer->addChild(Label::create("say \"hi\"", "Arial", 12), -1);
  // No file missing.png is written to the scratch folder, so the item must still be created and
  // dumped with only its first picture there.
  MenuItemImage* item = MenuItemImage::create("a.png", "missing.png");
  s.layer->addChild(Menu::create({item}));
  const std::string json = host::dumpRunningScene();
  for (const char* expected :
       {"\"type\": \"Sprite\",\n", "\"tag\": 27,", "\"image\": \"a.png\",", "\"position\": [10.25, -3],",
        "\"world\": [110.25, 47],", "\"scaleX\": 0.5,", "\"scaleY\": 1,", "\"rotation\": 0,", "\"anchor\": [0.5, 0.5],",
        "\"size\": [10, 6],", "\"z\": 2,", "\"text\": \"say \\\"hi\\\"\",", "\"type\": \"MenuItemImage\"",
        "\"class\": \"Layer\"", "\"visible\": true,"})
    EXPECT_NE(json.find(expected), std::string::npos) << "missing " << expected << " in\n" << json;
  // Children in drawing order: the label (z -1) before the sprite (z 2) before the menu (z 0 ...).
  const size_t label = json.find("\"type\": \"Label\""), spr = json.find("\"type\": \"Sprite\""),
               menu = json.find("\"type\": \"Menu\"");
  // A type that is not found gives npos, the largest size_t, so a missing label or menu fails one
  // of these two comparisons. A missing sprite would pass them, but the loop above already looks
  // for its type. The closing quote in the search for "Menu" keeps it from matching
  // "MenuItemImage".
  EXPECT_LT(label, menu);
  EXPECT_LT(menu, spr);
  // A null root is valid input and dumps as the JSON value null.
  EXPECT_EQ(host::dumpScene(nullptr), "null\n");
}

// A scripted game session run twice as separate processes with the same seed.
TEST(Driver, SameScriptAndSeedGiveTheSameDumps) {
  const std::string dir = host_tests::scratchFolder("driver");
  writeFile(dir + "/session.txt",
            "seconds 4.5        # loading screen, then the main menu\n"
            "dump " +
                dir +
                "/menu.json\n"
                "tap 220 201        # Play\n"
                "seconds 1.5\n"
                "tap 565 30         # a chip from the rack\n"
                "wait 45\n"
                "down 640 160\n"
                "move 700 190\n"
                "wait 2\n"
                "up 700 190\n"
                "seconds 1\n"
                "shot " +
                dir + "/table.png\n");
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    // Each run gets its own final dump, since final0.json is read again after the loop.
    const std::string out = dir + "/final" + std::to_string(i) + ".json";
    const host_tests::RunResult r = host_tests::run(
        {CRAPS_HEADLESS_BIN, "--seed", "7", "--script", dir + "/session.txt", "--frames", "30", "--dump-scene", out});
    ASSERT_EQ(r.status, 0) << r.output;
    // The count pins the script's timing. At 60 frames a second its 7 seconds make 420 frames, the
    // two waits add 47 and --frames adds 30, which is 497; the other commands account for the
    // remaining 4. Any change to the script's timing changes this number.
    EXPECT_NE(r.output.find("craps-headless: 501 frames"), std::string::npos) << r.output;
    // Both runs write the same menu.json, so it has to be read here, before the next run
    // overwrites it.
    dumps[i] = readFile(dir + "/menu.json") + readFile(out);
  }
  // Two empty strings would compare equal, so the comparison below means something only if this
  // holds.
  EXPECT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]) << "two runs of one script and seed differ";
  // The tap on Play went through the touch path: the table is running.
  EXPECT_NE(readFile(dir + "/final0.json").find("\"class\": \"PlayLayer\""), std::string::npos);

  int w = 0, h = 0, n = 0;
  // The last argument makes stb_image return four bytes a pixel whatever the file holds, which the
  // i * 4 indexing below relies on; n receives the file's own channel count.
  unsigned char* px = stbi_load((dir + "/table.png").c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px) << "no screenshot";
  // The command line passes no --size, so these are the driver's default dimensions.
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  std::set<uint32_t> colours;
  // Every 97th pixel is sampled, about 8100 of the 786432. As 97 does not divide the width, the
  // samples move across the columns from row to row. Alpha is left out of the key, so only visible
  // colour counts.
  for (int i = 0; i < w * h; i += 97) colours.insert(px[i * 4] << 16 | px[i * 4 + 1] << 8 | px[i * 4 + 2]);
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 100u) << "the screenshot is nearly blank";
  // A failed ASSERT returns from the test before this, leaving the folder for inspection; a failed
  // EXPECT still reaches it and the folder goes.
  std::filesystem::remove_all(dir);
}

// A test's way in: --start table runs the table within a few frames, the same table and picture
// as the splash and a tap on Play give (the dice are another matter: the random source has been
// drawn from a different number of times by then).
TEST(Driver, StartingAtTheTableGivesTheTableThePlayersReach) {
  const std::string dir = host_tests::scratchFolder("driver-start");
  const std::string play =
      "key 3              # the 25 chip\n"
      "wait 45\n"
      "down 737 25\n"
      "move 650 100\n"
      "move 550 197\n"
      "up 550 197         # onto the Pass Line\n"
      "seconds 1\n"
      "shot " +
      dir + "/bet.png\ndump " + dir + "/bet.json\n";
  writeFile(dir + "/splash.txt", "seconds 4.5\ntap 220 201\nseconds 1\n" + play);
  writeFile(dir + "/table.txt", "wait 3\ndump " + dir + "/first.json\n" + play);
  std::string dump[2], picture[2];
  int i = 0;
  for (const char* how : {"splash", "table"}) {
    const host_tests::RunResult r =
        host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "3", "--start", how, "--script", dir + "/" + how + ".txt"});
    ASSERT_EQ(r.status, 0) << how << "\n" << r.output;
    dump[i] = readFile(dir + "/bet.json");
    picture[i++] = readFile(dir + "/bet.png");
  }
  EXPECT_NE(readFile(dir + "/first.json").find("\"class\": \"PlayLayer\""), std::string::npos)
      << "no table three frames in";
  EXPECT_NE(dump[1].find("\"PassLine\": 25"), std::string::npos) << dump[1];
  EXPECT_EQ(dump[0], dump[1]);
  EXPECT_FALSE(picture[0].empty());
  EXPECT_TRUE(picture[0] == picture[1]) << "the table's pictures differ";
  std::filesystem::remove_all(dir);
}

// With pictures the driver draws only the frames a picture is taken of and records the others;
// the pictures must be the ones drawing every frame gives, byte for byte: on the loading screen,
// in a fade, with a chip in flight, with the dice rolling, in the background and at the end.
TEST(Driver, PicturesAreTheSameWhenOnlyTheirFramesAreDrawn) {
  const std::string dir = host_tests::scratchFolder("driver-draw");
  // These names must match the shot lines of the script below, and their order gives the indexes
  // used in the comparisons: 2 is the chip, 3 the rolling dice. Index 5 is the picture
  // --screenshot takes at the end.
  const char* const kShots[] = {"loading", "fade", "chip", "rolling", "background"};
  std::string images[2][6];
  for (int every = 0; every < 2; ++every) {
    // The prefix keeps the two passes' scripts and pictures apart in one folder, for example
    // needed-fade.png and every-fade.png.
    const std::string out = dir + (every ? "/every-" : "/needed-");
    // Both passes get the same commands and waits; only the output paths differ. The foreground
    // line at the end brings the game back before the 40 frames that lead to the final picture.
    writeFile(out + "session.txt",
              "seconds 1\n"
              "shot " +
                  out +
                  "loading.png\n"
                  "seconds 3.5\n"
                  "tap 221 200          # Play\n"
                  "wait 9\n"
                  "shot " +
                  out +
                  "fade.png\n"
                  "seconds 1\n"
                  "tap 560 30           # a chip flies to the pending place\n"
                  "wait 6\n"
                  "shot " +
                  out +
                  "chip.png\n"
                  "seconds 1\n"
                  "tap 100 610          # the dice come to the throw line\n"
                  "seconds 0.5\n"
                  "down 512 100\n"
                  "move 520 130\n"
                  "move 545 200\n"
                  "up 545 200\n"
                  "wait 20\n"
                  "shot " +
                  out +
                  "rolling.png\n"
                  "wait 3\n"
                  "background\n"
                  "wait 5\n"
                  "shot " +
                  out +
                  "background.png\n"
                  "foreground\n");
    std::vector<std::string> argv = {CRAPS_HEADLESS_BIN,  "--seed",   "3",  "--script",
                                     out + "session.txt", "--frames", "40", "--screenshot",
                                     out + "end.png"};
    // Pass 0 leaves the driver's default drawing mode and pass 1 asks for every frame. Seed and
    // timing are the same, so any difference in the pictures comes from the drawing mode.
    if (every) argv.insert(argv.end(), {"--draw", "every"});
    const host_tests::RunResult r = host_tests::run(argv);
    ASSERT_EQ(r.status, 0) << r.output;
    for (int i = 0; i < 5; ++i) images[every][i] = readFile(out + kShots[i] + ".png");
    images[every][5] = readFile(out + "end.png");
  }
  for (int i = 0; i < 6; ++i) {
    const char* name = i < 5 ? kShots[i] : "end";
    // A picture missing from both passes would otherwise count as a match.
    EXPECT_FALSE(images[0][i].empty()) << name;
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print the bytes of both
    // PNG files on a mismatch.
    EXPECT_TRUE(images[0][i] == images[1][i]) << name << ": the picture differs from drawing every frame";
  }
  // Moments apart look apart (a shot of a stale frame would repeat the one before).
  EXPECT_NE(images[0][2], images[0][3]);
  EXPECT_NE(images[0][3], images[0][5]);
  std::filesystem::remove_all(dir);
}

TEST(Driver, RefusesBadCommandLinesAndFilesWithOneClearLine) {
  const std::string dir = host_tests::scratchFolder("driver-errors");
  writeFile(dir + "/bad.txt", "wait 1\nfly 2 3\n");
  writeFile(dir + "/nul.txt", std::string("wait 1\ntap 1\0 2\n", 16));
  writeFile(dir + "/file", "");
  std::filesystem::create_directories(dir + "/folder");
  writeFile(dir + "/huge.txt", std::string((4u << 20) + 1, '\n'));  // blank lines past the size cap
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--script", dir + "/bad.txt"}, 2, "bad.txt:2: unknown command 'fly'"},
      {{"--script", dir + "/nul.txt"}, 2, "nul.txt:2: a NUL byte at column 6; a script is text"},
      {{"--script", dir + "/none.txt"}, 2, "none.txt: cannot read the script: No such file or directory"},
      {{"--script", dir + "/folder"}, 2, "folder: cannot read the script: it is a folder"},
      // A device feeds bytes without end: it was read until memory ran out.
      {{"--script", "/dev/zero"}, 2, "/dev/zero: cannot read the script: it is not a regular file"},
      {{"--script", dir + "/huge.txt"}, 2, "huge.txt: cannot read the script: it is larger than 4194304 bytes"},
      {{"--size", "wide"}, 2, "--size wants WxH with each side from 16 to 8192, for example 1024x768; got 'wide'"},
      {{"--size", "9000x768"},
       2,
       "--size wants WxH with each side from 16 to 8192, for example 1024x768; got '9000x768'"},
      {{"--frames", "99999999999999"}, 2, "--frames wants a whole number from 0 to 100000000; got '99999999999999'"},
      {{"--frames", "-5"}, 2, "--frames wants a whole number from 0 to 100000000; got '-5'"},
      {{"--seed", "-1"}, 2, "--seed wants a whole number from 0 to 18446744073709551615; got '-1'"},
      {{"--seed", "18446744073709551616"},
       2,
       "--seed wants a whole number from 0 to 18446744073709551615; got '18446744073709551616'"},
      {{"--seconds", "nan"}, 2, "--seconds wants a number of seconds from 0 to 1000000; got 'nan'"},
      {{"--frames"}, 2, "missing value after --frames"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--colour", "red"}, 2, "unknown option --colour"},
      {{"--assets", dir + "/no-such-folder"}, 1, "no asset folder at " + dir + "/no-such-folder"},
      {{"--assets", dir + "/file"}, 1, "no asset folder at " + dir + "/file"},
      // A folder, but none of the game's pictures in it: it would run on, drawing nothing.
      {{"--assets", dir + "/folder"}, 1, "no pictures of the game in the asset folder " + dir + "/folder"},
      // A folder that cannot exist (it lies under a regular file) holds for root too.
      {{"--settings", dir + "/file/settings.plist"},
       1,
       "cannot write the settings file " + dir + "/file/settings.plist: Not a directory"},
      {{"--settings", dir + "/folder"}, 1, "cannot write the settings file " + dir + "/folder: it is a folder"},
      {{"--start", "menu"}, 2, "--start wants 'splash' or 'table'; got 'menu'"},
      {{"--fork-kills", "9,5"},
       2,
       "--fork-kills wants frame numbers from 1 to 100000000, ascending, separated by commas"},
      {{"--fork-kills", "5,,9"}, 2, "--fork-kills wants frame numbers"},
      {{"--fork-kills", "0"}, 2, "--fork-kills wants frame numbers"},
      {{"--fork-kills", "5"}, 2, "--fork-kills needs a settings file"},
      {{"--pace", "fixed"}, 2, "unknown option --pace"},  // headless frames never wait for the clock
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
    if (c.status == 1) {
      EXPECT_EQ(r.output, first + "\n") << "one line";
    }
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
  // The dumps are read back from the scratch folder, so the driver is started with that folder as
  // its working directory.
  const host_tests::RunResult r =
      host_tests::run({CRAPS_HEADLESS_BIN, "--settings", dir + "/settings.plist", "--script", dir + "/notice.txt"},
                      "cd " + host_tests::shellQuote(dir) + " &&");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string line = "Notice: You have not enough coin.\n";
  const size_t at = r.output.find(line);
  // The text must be a line of its own, at the very start of the output or right after a newline.
  // The npos test comes first so that a missing line never indexes the string.
  EXPECT_TRUE(at == 0 || (at != std::string::npos && r.output[at - 1] == '\n')) << r.output;
  // The search resumes one character past the first hit. With no hit at all, at + 1 wraps to 0 and
  // this passes, but the check above has then failed already.
  EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "one box, printed once\n" << r.output;

  const std::string open = readFile(dir + "/open.json"), still = readFile(dir + "/still.json"),
                    closed = readFile(dir + "/closed.json");
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "You have not enough coin.")) << open;
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "Notice"));
  // The bankroll shows which presses got through: it is 5 with the notice open, still 5 after a
  // press under it, and 4 only in the dump taken once the notice is closed.
  EXPECT_EQ(host_tests::bankrollInDump(open), "5");
  EXPECT_TRUE(host_tests::dumpShowsNotice(still, "You have not enough coin.")) << "a press closed the notice";
  EXPECT_EQ(host_tests::bankrollInDump(still), "5") << "the press under the notice reached the rack";
  // An empty dump would also lack this name; the bankroll check on the next line rules that out.
  EXPECT_EQ(closed.find("NoticeLayer"), std::string::npos) << "OK did not close the notice";
  EXPECT_EQ(host_tests::bankrollInDump(closed), "4");
  std::filesystem::remove_all(dir);
}

// Keys in a script, and the new bankroll's notice: the stored bankroll is 0 and nothing is on the
// table, so the table shows the notice; Enter presses its OK and the new bankroll is stored.
TEST(Driver, KeysDismissTheNewBankrollsNoticeAndPressTheRack) {
  const std::string dir = host_tests::scratchFolder("driver-keys");
  // The stored coins must be 0 here, since that is what makes the table open with the notice.
  writeFile(dir + "/settings.plist",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Vantrelloquix8442</key><true/>"
            "<key>Vantrelloquix_Coins</key><real>0</real><key>Vantrelloquix_Sound</key><true/></dict></plist>");
  // Key 9 is pressed twice, once under the notice and once after Enter. Only the second may take a
  // chip; if both did, the last dump would show 10000. The dump names are relative, so they land
  // in the folder the run is started from.
  writeFile(dir + "/keys.txt",
            "seconds 4.5\n"
            "tap 221 200       # Play\n"
            "wait 5\n"
            "key 9             # the 5000 chip: under the notice, nothing\n"
            "wait 40\n"
            "dump open.json\n"
            "key enter         # OK\n"
            "wait 5\n"
            "key 9             # the 5000 chip\n"
            "seconds 1\n"
            "key escape\n"
            "wait 2\n"
            "dump end.json\n");
  const host_tests::RunResult r =
      host_tests::run({CRAPS_HEADLESS_BIN, "--settings", dir + "/settings.plist", "--script", dir + "/keys.txt"},
                      "cd " + host_tests::shellQuote(dir) + " &&");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Out of Coins: You have lost every coin. OK starts a new bankroll of 20000.\n"),
            std::string::npos)
      << r.output;
  const std::string open = readFile(dir + "/open.json"), end = readFile(dir + "/end.json");
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "You have lost every coin. OK starts a new bankroll of 20000."))
      << open;
  // The bankroll is still 0 while the notice is open: the new coins come with OK, not with the
  // notice.
  EXPECT_EQ(host_tests::bankrollInDump(open), "0");
  EXPECT_FALSE(host_tests::labelShown(open, "Keys:")) << "the keys help shows only while paused";
  EXPECT_EQ(end.find("NoticeLayer"), std::string::npos) << "Enter did not press OK";
  // 20000 from the new bankroll less the one 5000 chip leaves 15000.
  EXPECT_EQ(host_tests::bankrollInDump(end), "15000");
  EXPECT_TRUE(host_tests::labelShown(end, "Keys:")) << "Escape did not pause";
  // The file began with 0 coins. Finding 15000 shows that both the new bankroll and the chip taken
  // from it were written back before the process ended.
  EXPECT_NE(readFile(dir + "/settings.plist").find("<key>Vantrelloquix_Coins</key><real>15000</real>"),
            std::string::npos);
  std::filesystem::remove_all(dir);
}
