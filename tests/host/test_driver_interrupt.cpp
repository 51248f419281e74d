// A game killed at the table, at a hundred seeded frames of scripted play, and started again: the
// bankroll plus what the table restores equals the account of the rolls that were shown by the
// frame of the kill. The account comes from the run the kills share, dumped at the same frames and
// before every throw: at each kill frame it forks, the process is killed (SIGKILL) and its copy
// keeps the files as the kill left them, then plays on (--fork-kills), so no kill replays the play
// before it. (Such a kill falls between two files of the writer; kills inside a file are
// WholeGame.KillingTheGameAtAnyMomentLeavesASettingsFileThatLoads's.) A roll counts as shown once the dice stopped (the
// dump after the throw is no longer in the roll state), and a roll thrown but not shown comes back still rolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "Process.h"

namespace {
using host_tests::readFile;

// The table a scene dump shows: its state and the coins the player owns.
struct Table {
  bool found = false;
  std::string state;
  long long owned = 0;
};

long long numberAfter(const std::string& text, size_t& at, const std::string& key) {
  at = text.find(key, at);
  if (at == std::string::npos) return 0;
  at += key.size();
  return std::stoll(text.substr(at, 20));
}

Table tableOf(const std::string& dump) {
  Table t;
  size_t at = dump.find("\"table\": {");
  if (at == std::string::npos) return t;
  t.found = true;
  const size_t s = dump.find("\"state\": \"", at) + 10;
  t.state = dump.substr(s, dump.find('"', s) - s);
  t.owned = numberAfter(dump, at, "\"balance\": ");
  t.owned += numberAfter(dump, at, "\"pending\": ");
  const size_t ledger = dump.find("\"ledger\": {", at), end = dump.find('}', ledger);
  for (size_t p = dump.find(": ", ledger + 11); p < end; p = dump.find(": ", p)) {
    p += 2;
    t.owned += std::stoll(dump.substr(p, 20));
  }
  return t;
}

// The script, command by command, with the frame each one runs before (waits and taps count).
struct Script {
  struct Line {
    long frame;
    std::string text;
  };
  std::vector<Line> lines;
  long frames = 0;
  std::vector<long> quiet;   // frames before each pick-up (every roll of before fully settled)
  std::vector<long> throws;  // frames the throw key is delivered in

  void say(const std::string& text) { lines.push_back({frames, text}); }
  void wait(long n) { frames += n; }
  void drag(int x, int y) {
    say("down 737 25");
    wait(1);
    say("move 650 100");
    wait(1);
    say("move " + std::to_string(x) + " " + std::to_string(y));
    wait(1);
    say("up " + std::to_string(x) + " " + std::to_string(y));
    wait(30);
  }
  // Chip key `key` to the pending place, then onto (x, y).
  void bet(int key, int x, int y) {
    say("key " + std::to_string(key));
    wait(40);
    drag(x, y);
  }
  void roll() {
    quiet.push_back(frames);
    say("key space");  // the dice come to the throw line
    wait(30);
    throws.push_back(frames + 1);
    say("key space");  // Throw
    wait(600);         // the roll and its whole resolution
  }

  // The text, with `dump` lines at `dumps` (frame -> file) split into the waits.
  std::string text(const std::map<long, std::string>& dumps) const {
    std::string out;
    long at = 0;
    auto waitUntil = [&](long frame) {
      for (auto it = dumps.upper_bound(at); it != dumps.end() && it->first <= frame; ++it) {
        if (it->first > at) out += "wait " + std::to_string(it->first - at) + "\n";
        at = it->first;
        out += "dump " + it->second + "\n";
      }
      if (frame > at) out += "wait " + std::to_string(frame - at) + "\n";
      at = frame;
    };
    if (dumps.count(0)) out += "dump " + dumps.at(0) + "\n";
    for (const Line& l : lines) {
      waitUntil(l.frame);
      out += l.text + "\n";
    }
    waitUntil(frames);
    return out;
  }
};

// Seven rounds of bets on kinds that win and lose on different totals, with chips left pending.
Script scriptedPlay() {
  Script s;
  s.wait(5);  // at the table (--start table: no splash, no menu)
  const struct {
    int key, x, y;
  } bets[] = {{3, 550, 197}, {2, 525, 341}, {1, 100, 417}, {2, 848, 338}, {3, 434, 512}, {1, 100, 178}, {2, 63, 371}};
  for (int round = 0; round < 7; ++round) {
    s.bet(bets[round].key, bets[round].x, bets[round].y);
    s.bet(bets[(round + 3) % 7].key, bets[(round + 3) % 7].x, bets[(round + 3) % 7].y);
    if (round % 2) {
      s.say("key 1");  // a chip left pending
      s.wait(40);
    }
    s.roll();
  }
  return s;
}

}  // namespace

TEST(Interruption, AKilledGameComesBackWithEveryCoinOfTheRollsShown) {
  const std::string dir = host_tests::scratchFolder("interrupt");
  const Script script = scriptedPlay();
  const long playStart = 10, playEnd = script.frames;

  // A hundred seeded kill frames over the play.
  std::mt19937 rng(2026);
  std::set<long> kills;
  while (kills.size() < 100) kills.insert(playStart + static_cast<long>(rng() % (playEnd - playStart)));

  // The run the kills share: the table at each kill frame and before every throw, and the files of
  // each kill in killed-N.
  std::map<long, std::string> dumps;
  for (long n : kills) dumps[n] = dir + "/at" + std::to_string(n) + ".json";
  for (size_t i = 0; i < script.quiet.size(); ++i)
    dumps[script.quiet[i]] = dir + "/quiet" + std::to_string(i) + ".json";
  {
    std::string frames;
    for (long n : kills) frames += (frames.empty() ? "" : ",") + std::to_string(n);
    std::ofstream(dir + "/play.txt") << script.text(dumps);
    const host_tests::RunResult r =
        host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "4", "--start", "table", "--settings", dir + "/settings.plist",
                         "--script", dir + "/play.txt", "--fork-kills", frames, "--dump-scene", dir + "/end.json"});
    // The first kill's status (128 + SIGKILL through the shell); the last copy's line at the end.
    EXPECT_TRUE(r.status == -1 || r.status == 128 + 9) << r.status << " " << r.output;
    ASSERT_NE(r.output.find("craps-headless: " + std::to_string(script.frames + 1) + " frames"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("cannot"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("ERROR: "), std::string::npos) << "a sanitizer's report in the copies\n" << r.output;
  }
  std::vector<long long> quietOwned;
  for (size_t i = 0; i < script.quiet.size(); ++i)
    quietOwned.push_back(tableOf(readFile(dumps[script.quiet[i]])).owned);
  quietOwned.push_back(tableOf(readFile(dir + "/end.json")).owned);
  ASSERT_NE(quietOwned.front(), quietOwned.back()) << "the rolls paid or took something";

  std::ofstream(dir + "/restart.txt") << "wait 3\ndump " << dir << "/restored.json\n";
  int shown = 0, inFlight = 0;
  for (long n : kills) {
    SCOPED_TRACE("killed after frame " + std::to_string(n));
    const std::string settings = dir + "/killed-" + std::to_string(n) + "/settings.plist";
    const host_tests::RunResult restarted = host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "5", "--start", "table",
                                                             "--settings", settings, "--script", dir + "/restart.txt"});
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    EXPECT_EQ(restarted.output.find("damaged"), std::string::npos) << restarted.output;

    // The round the kill fell in, and whether its roll was shown by then.
    const size_t round =
        std::upper_bound(script.quiet.begin(), script.quiet.end(), n) - script.quiet.begin();  // 0: before any roll
    const Table at = tableOf(readFile(dumps[n]));
    const bool thrown = round > 0 && n >= script.throws[round - 1];
    const bool wasShown = thrown && at.state != "roll";
    const long long expected = round == 0 ? quietOwned[0] : quietOwned[wasShown ? round : round - 1];
    const Table restored = tableOf(readFile(dir + "/restored.json"));
    ASSERT_TRUE(restored.found) << readFile(dir + "/restored.json").substr(0, 400);
    EXPECT_EQ(restored.owned, expected) << "state at the kill: " << at.state;
    // A roll thrown and not shown goes on: its stakes cannot be taken back.
    EXPECT_EQ(restored.state == "roll", thrown && !wasShown);
    shown += wasShown;
    inFlight += thrown && !wasShown;
  }
  EXPECT_GT(shown, 10) << "kills while a shown roll was being settled";
  EXPECT_GT(inFlight, 3) << "kills while the dice rolled";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// Leaving the table through Main Menu forfeits its stakes: a kill in the frames right after it
// (the forfeit must already be on disk) brings back neither the stakes nor the table.
TEST(Interruption, AKillJustAfterLeavingTheTableBringsNoForfeitedStakeBack) {
  const std::string dir = host_tests::scratchFolder("interrupt-leave");
  Script s;
  s.wait(270);
  s.say("down 221 200");
  s.wait(1);
  s.say("up 221 200");
  s.wait(60);
  s.bet(3, 550, 197);  // 25 on the Pass Line
  s.say("key escape");
  s.wait(5);
  // Main Menu asks first; the press that leaves is where the button then stands, beside Stay.
  for (const char* at : {"512 404", "408 404"}) {
    s.say(std::string("down ") + at);
    s.wait(1);
    s.say(std::string("up ") + at);
    s.wait(2);
  }
  const long left = s.frames - 2;  // the frame the second press is let go
  s.wait(20);
  std::map<long, std::string> dumps;
  for (long n = left - 1; n <= left + 8; ++n) dumps[n] = dir + "/at" + std::to_string(n) + ".json";
  std::ofstream(dir + "/reference.txt") << s.text(dumps);
  {
    std::remove((dir + "/reference.plist").c_str());
    const host_tests::RunResult r = host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "4", "--settings",
                                                     dir + "/reference.plist", "--script", dir + "/reference.txt"});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  std::ofstream(dir + "/play.txt") << s.text({});
  std::ofstream(dir + "/restart.txt") << "wait 270\ndown 221 200\nwait 1\nup 221 200\nwait 2\ndump " << dir
                                      << "/restored.json\n";
  int afterLeaving = 0;
  for (const auto& [n, dump] : dumps) {
    const Table at = tableOf(readFile(dump));
    if (at.found) continue;  // still at the table
    ++afterLeaving;
    SCOPED_TRACE("killed after frame " + std::to_string(n));
    for (const char* f : {"/settings.plist", "/table.plist", "/stats.plist", "/scores.plist"})
      std::remove((dir + f).c_str());
    const host_tests::RunResult killed =
        host_tests::run({CRAPS_HEADLESS_BIN, "--seed", "4", "--settings", dir + "/settings.plist", "--script",
                         dir + "/play.txt", "--kill-at-frame", std::to_string(n)});
    ASSERT_TRUE(killed.status == -1 || killed.status == 128 + 9) << killed.status << " " << killed.output;
    const host_tests::RunResult restarted = host_tests::run(
        {CRAPS_HEADLESS_BIN, "--seed", "5", "--settings", dir + "/settings.plist", "--script", dir + "/restart.txt"});
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    const Table restored = tableOf(readFile(dir + "/restored.json"));
    ASSERT_TRUE(restored.found);
    EXPECT_EQ(restored.owned, 20000 - 25) << "the 25 left on the table stays lost";
  }
  EXPECT_GE(afterLeaving, 8) << "kills after leaving";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}
