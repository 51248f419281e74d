// A whole game through the headless driver, as a player plays it: chips, drag, dice, flick; the
// result is read from the scene dump and the settings file the run leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"
#include "TestScene.h"
#include "engine/PropertyList.h"

namespace {
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether the first node of the dump showing `image` is visible (its "visible" field follows it).
bool shownInDump(const std::string& dump, const std::string& image) {
  const size_t at = dump.find("\"image\": \"" + image + "\"");
  if (at == std::string::npos) return false;
  const size_t visible = dump.find("\"visible\": ", at);
  return visible != std::string::npos && dump.compare(visible + 11, 4, "true") == 0;
}

// The world positions, as written in the dump ("[x, y]"), of the visible sprites that show
// `image`. A node's fields come before its children, so the "world" and "visible" after its
// "image" are its own.
std::vector<std::string> spritesShowing(const std::string& dump, const std::string& image) {
  std::vector<std::string> out;
  const std::string key = "\"image\": \"" + image + "\"", sprite = "\"type\": \"Sprite\"";
  for (size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
    const size_t type = dump.rfind("\"type\": ", at), world = dump.find("\"world\": ", at),
                 visible = dump.find("\"visible\": ", at);
    if (dump.compare(type, sprite.size(), sprite) != 0 || dump.compare(visible + 11, 4, "true") != 0) continue;
    const size_t open = dump.find('[', world), close = dump.find(']', world);
    out.push_back(dump.substr(open, close - open + 1));
  }
  return out;
}
}  // namespace

TEST(WholeGame, ScriptedSessionPlacesABetThrowsAndSetsThePoint) {
  const std::string dir = testing_support::scratchPath("whole-game");
  ASSERT_EQ(host_tests::run({"mkdir", "-p", dir}).status, 0);
  const std::string settings = dir + "/settings.plist", dump = dir + "/end.json";
  std::remove(settings.c_str());
  const host_tests::RunResult r = host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "3", "--settings", settings, "--script",
                                                   WHOLE_GAME_SCRIPT, "--dump-scene", dump},
                                                  "cd " + host_tests::shellQuote(dir) + " &&");
  ASSERT_EQ(r.status, 0) << r.output;

  // While dragging, the Pass Line highlight (tag 1) showed under the finger.
  const std::string lit = readText(dir + "/pass-line-lit.json");
  EXPECT_TRUE(shownInDump(lit, "passline-ipad.png"));
  EXPECT_FALSE(shownInDump(lit, "Field-ipad.png"));

  // Seed 3 rolls 3 and 6: a come-out 9 sets the point, the puck reads ON and the 25 stays on the
  // Pass Line; the balance is 20000 - 25, stored.
  const std::string end = readText(dump);
  EXPECT_NE(end.find("Play_ON-ipad.png"), std::string::npos);
  EXPECT_NE(end.find("Play_Dice3_on-ipad.png"), std::string::npos);
  EXPECT_NE(end.find("Play_Dice6_on-ipad.png"), std::string::npos);
  // The Pass Line's stack: a 25 chip at the Pass Line spot (at 1024x768). The rack's own 25 chip
  // (at [541, 5]) shows the same picture and proves nothing.
  const std::vector<std::string> chips = spritesShowing(end, "Play_Bet button_25-ipad.png");
  EXPECT_NE(std::find(chips.begin(), chips.end(), "[550, 197]"), chips.end())
      << "no 25 stack on the Pass Line; visible 25 chips at " << ::testing::PrintToString(chips);
  EXPECT_NE(end.find("\"19975\""), std::string::npos) << "bankroll label";
  const engine::PlistValue stored = engine::readPlistFile(settings);
  ASSERT_TRUE(stored.isDict()) << readText(settings);
  EXPECT_EQ(stored.find("Vantrelloquix_Coins")->asInt(), 19975);
  EXPECT_TRUE(stored.find("Vantrelloquix8442")->asBool());
}

TEST(WholeGame, KillingTheGameAtAnyMomentLeavesASettingsFileThatLoads) {
  // The table stores the balance every frame; a chip pressed every other frame keeps it changing,
  // so the writer thread is busy when the process is killed.
  const std::string dir = testing_support::scratchPath("kill-game");
  ASSERT_EQ(host_tests::run({"mkdir", "-p", dir}).status, 0);
  const std::string script = dir + "/presses.txt", settings = dir + "/settings.plist";
  {
    std::ofstream out(script);
    out << "seconds 4.5\ntap 221 200\nseconds 1\n";
    for (int i = 0; i < 400000; ++i) out << "tap 672 30\n";
  }
  const int start = 10000000;
  for (int delay : {0, 13, 37, 150, 400}) {
    {
      std::ofstream out(settings);
      out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Vantrelloquix8442</key><true/>"
             "<key>Vantrelloquix_Coins</key><real>"
          << start << "</real></dict></plist>";
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stderr)) ::_exit(126);
      ::execl(CRAPS_HEADLESS_BIN, CRAPS_HEADLESS_BIN, "--settings", settings.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait until the table is storing changed balances, then kill it a little later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const engine::PlistValue now = engine::readPlistFile(settings);
      const engine::PlistValue* c = now.find("Vantrelloquix_Coins");
      if (c && c->asInt() < start) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed (" << delay << " ms)";
    const engine::PlistValue stored = engine::readPlistFile(settings);
    ASSERT_TRUE(stored.isDict()) << "after a kill at " << delay << " ms: " << readText(settings);
    ASSERT_NE(stored.find("Vantrelloquix_Coins"), nullptr);
    const int coins = stored.find("Vantrelloquix_Coins")->asInt();
    EXPECT_LE(coins, start);
    EXPECT_GE(coins, start - 400000);
    EXPECT_LT(coins, start) << "the game never stored a changed balance before it was killed";
  }
}
