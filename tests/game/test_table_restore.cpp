// Leaving the table and coming back after an interruption: Main Menu credits what the roll on
// show pays before the rest is forfeited; a game interrupted at the table (no Main Menu) comes back
// with its stakes, pending chips and points, a shown roll settled and a thrown one going on; and
// the table's record against the settings' bankroll when their generations differ.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DlgNode.h"
#include "MainMenuLayer.h"
#include "NoticeLayer.h"
#include "SaveNotices.h"
#include "ShellFixture.h"
#include "TableFile.h"
#include "TableFixture.h"
#include "TableRecord.h"
#include "Tools.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/String.h"

using namespace engine;
using testing_support::TableFixture;
using testing_support::TableOptions;

namespace {

using StakeList = std::vector<std::pair<int, int>>;

// Pause, then Main Menu (twice when it asks first, as it does with coins to lose: the second press
// where the button stands beside Stay), with real taps; `question` gets what it asked ("" when it
// left at once).
void leaveThroughMainMenu(TableFixture& f, std::string& question) {
  f.tapNode(f.view().pauseButton);
  const std::vector<Node*> item = f.host.findByImage(Tools::imageName("Pause_btn_main menu1"));
  ASSERT_FALSE(item.empty());
  const Point at = TableFixture::onScreen(item.front());
  f.tapAt(at);
  question.clear();
  if (dynamic_cast<PlayLayer*>(Director::shared().getRunningScene()->getChildren().front())) {
    question = f.view().leaveQuestion->getString();
    EXPECT_NE(f.view().stayButton, nullptr) << "Stay beside the confirming press";
    f.tapNode(f.view().mainMenuButton);
  }
  Scene* scene = Director::shared().getRunningScene();
  ASSERT_TRUE(scene && !scene->getChildren().empty() &&
              dynamic_cast<MainMenuLayer*>(scene->getChildren().front()) != nullptr)
      << "on the main menu";
}

// The amount on a stack's tag ("" without one).
const Label* firstLabel(const Node* node) {
  for (const Node* child : node->getChildren()) {
    if (const auto* label = dynamic_cast<const Label*>(child)) return label;
    if (const Label* inner = firstLabel(child)) return inner;
  }
  return nullptr;
}
std::string tagText(const Node* stack) {
  const Label* label = firstLabel(stack);
  return label ? label->getString() : std::string();
}

int storedCoins() { return static_cast<int>(Settings::shared().getFloat(kSettingCoins)); }

}  // namespace

TEST(LeavingTheTable, MainMenuCreditsWhatTheRollOnShowPaysAndForfeitsTheRest) {
  struct Case {
    const char* name;
    StakeList stakes;
    int left, right;
    int wait;    // frames after the dice settle (-1: leave 20 frames after the throw, before they do)
    int stored;  // the balance left for the next visit
    int lost;    // what Main Menu says is lost (stakes left standing)
  } cases[] = {
      // Any Seven 500 on a 7 pays 4 x 500: before its payout multiplies, after, and after its credit.
      {"Any Seven, payout just begun", {{kBetSeuen, 500}}, 3, 4, 0, 20000 - 500 + 2000, 0},
      {"Any Seven, stake multiplied", {{kBetSeuen, 500}}, 3, 4, 40, 20000 - 500 + 2000, 0},
      {"Any Seven, mid-payout (2 s)", {{kBetSeuen, 500}}, 3, 4, 120, 20000 - 500 + 2000, 0},
      {"Any Seven, credited", {{kBetSeuen, 500}}, 3, 4, 135, 20000 - 500 + 2000, 0},
      // Pass Line returns 25, Any Seven pays 20, Field loses: all settled though none has begun.
      {"come-out 7, three kinds", {{kBetPassLine, 25}, {kBetSeuen, 5}, {kBetField, 10}}, 3, 4, 0, 20000 - 40 + 45, 0},
      // The 8 sets the point and Big 8 returns 10; the Pass Line and the undecided Field are forfeited.
      {"come-out 8, point set", {{kBetPassLine, 10}, {kBetBig8, 10}, {kBetField, 10}}, 4, 4, 2, 20000 - 30 + 10, 20},
      // Nothing shown yet: every stake is forfeited.
      {"dice still rolling", {{kBetSeuen, 500}}, 3, 4, -1, 20000 - 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    for (auto [kind, amount] : c.stakes) f.book(kind, amount);
    if (c.wait < 0) {
      f.pickUp();
      f.tapNode(f.view().throwButton);
      f.host.frames(20);
      ASSERT_EQ(f.view().state, kGameStateRoll);
    } else {
      f.rollTo(c.left, c.right);
      f.host.frames(c.wait);
    }
    std::string question;
    leaveThroughMainMenu(f, question);
    EXPECT_EQ(question, c.lost ? format("Leave the table? The %d coins on it are lost.", c.lost) : std::string());
    EXPECT_EQ(g_nYourCoin, c.stored);
    EXPECT_EQ(storedCoins(), c.stored);
    f.host.frames(300);  // a payout's actions would have ended by now: nothing lands twice
    EXPECT_EQ(storedCoins(), c.stored);
    for (int k = 1; k <= kBetKindCount; ++k) EXPECT_EQ(*betCounter(k), 0) << betKind(k).name;
  }
}

// ---- an interrupted game ----

namespace {

struct Restored {
  int balance;
  StakeList stakes;  // every other kind holds nothing
  int pending;
  int point;      // 0: off
  int comePoint;  // 0: off
  int state;
};

std::string recordPath(const std::string& settings) { return documentBesideSettings(settings, "table"); }

}  // namespace

// Leaving credits stakes being taken back and a payout under way; that bankroll is what the next
// table starts from, and both files hold it when the main menu shows (written through: a kill
// then finds it).
TEST(LeavingTheTable, WhatLeavingCreditsIsTheNextTablesBankrollAndIsOnDiskAtOnce) {
  struct Case {
    const char* name;
    std::function<void(TableFixture&)> play;
    int balance;
  } cases[] = {
      {"Remove Bets, leaving while the stake flies back",
       [](TableFixture& f) {
         f.book(kBetField, 25);
         f.tapAt(f.view().spots[kBetField]);
         ASSERT_NE(f.view().dialog, nullptr);
         f.tapNode(f.view().dialog->m_pRemoveItem);
         f.host.frames(5);
         ASSERT_NE(f.view().takingBack, 0u);
       },
       20000},
      // One time 12 pays 300 in the bet state (Don't Come Bar pushes; Big 6 stands and is lost).
      {"a payout under way in the bet state",
       [](TableFixture& f) {
         f.establishPoint(4);
         f.book(kBetDontComeBar, 10);
         f.book(kBet30to1_1, 10);
         f.book(kBetBig6, 10);
         f.rollTo(6, 6);
         f.host.frames(20);
         ASSERT_EQ(f.view().state, kGameStateBet);
         ASSERT_TRUE(f.view().settling);
       },
       20000 - 30 + 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableOptions options;
    options.settingsPath = testing_support::scratchPath("leave_credits.plist");
    options.tableRecord = true;
    std::remove(options.settingsPath.c_str());
    std::remove(recordPath(options.settingsPath).c_str());
    TableFixture f(options);
    c.play(f);
    if (testing::Test::HasFatalFailure()) return;
    std::string question;
    leaveThroughMainMenu(f, question);
    EXPECT_EQ(g_nYourCoin, c.balance);
    EXPECT_EQ(storedCoins(), c.balance);
    // On disk before another frame runs.
    EXPECT_EQ(shell_test::readSettings(options.settingsPath)[kSettingCoins].f, static_cast<float>(c.balance));
    const PlistValue onDisk = readPlistFile(recordPath(options.settingsPath));
    TableRecord::Contents written;
    ASSERT_TRUE(onDisk.find("table") && TableRecord::fromPlist(*onDisk.find("table"), written));
    EXPECT_EQ(written.balance, c.balance);
    EXPECT_TRUE(written.table.empty());
    // Play again: the new table starts from it.
    const std::vector<Node*> play = f.host.findByImage(Tools::imageName("Main_btn_play1"));
    ASSERT_FALSE(play.empty());
    f.tapAt(TableFixture::onScreen(play.front()));
    f.host.frames(60);
    PlayLayer* table = dynamic_cast<PlayLayer*>(Director::shared().getRunningScene()->getChildren().front());
    ASSERT_NE(table, nullptr) << "at the table again";
    EXPECT_EQ(table->view().balance, c.balance);
    EXPECT_EQ(storedCoins(), c.balance);
  }
}

TEST(InterruptedGame, TheTableComesBackAsItWasAndAShownRollIsSettled) {
  struct Case {
    const char* name;
    int linePoint;  // set before the stakes are booked (0: none)
    StakeList stakes;
    int pressed;  // chips pressed after booking (pending)
    std::optional<std::pair<int, int>> roll;
    int wait;  // frames after the dice settle (or after the throw when `settle` is false)
    bool settle;
    Restored expected;
  } cases[] = {
      {"bet state with chips pending",
       0,
       {{kBetPassLine, 25}},
       100,
       std::nullopt,
       0,
       true,
       {20000 - 125, {{kBetPassLine, 25}}, 100, 0, 0, kGameStateBet}},
      {"mid-payout",
       0,
       {{kBetSeuen, 500}},
       0,
       std::make_pair(3, 4),
       120,
       true,
       {20000 - 500 + 2000, {}, 0, 0, 0, kGameStateBet}},
      // Interrupted in the settle frame's wake: the point is set, Big 8 paid, Field stands.
      {"come-out 8 just shown",
       0,
       {{kBetPassLine, 10}, {kBetBig8, 10}, {kBetField, 10}},
       0,
       std::make_pair(5, 3),
       1,
       true,
       {20000 - 30 + 10, {{kBetPassLine, 10}, {kBetField, 10}}, 0, 8, 0, kGameStateBet}},
      // Come takes bets while the line point is on.
      {"come point",
       4,
       {{kBetCome, 10}},
       0,
       std::make_pair(1, 4),
       5,
       true,
       {20000 - 10, {{kBetCome, 10}}, 0, 4, 5, kGameStateBet}},
      // The dice had left the hand: the roll goes on and can no longer be taken back.
      {"dice in flight",
       0,
       {{kBetPassLine, 10}},
       0,
       std::make_pair(3, 4),
       30,
       false,
       {20000 - 10, {{kBetPassLine, 10}}, 0, 0, 0, kGameStateRoll}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableOptions options;
    options.settingsPath = testing_support::scratchPath("restore_table.plist");
    options.tableRecord = true;
    std::remove(options.settingsPath.c_str());
    std::remove(recordPath(options.settingsPath).c_str());
    {
      TableFixture f(options);
      if (c.linePoint) f.establishPoint(c.linePoint);
      for (auto [kind, amount] : c.stakes) f.book(kind, amount);
      if (c.pressed) {
        f.pressChipsFor(c.pressed);
        f.host.frames(40);
      }
      if (c.roll && c.settle) {
        f.rollTo(c.roll->first, c.roll->second);
        f.host.frames(c.wait);
      } else if (c.roll) {
        f.pickUp();
        f.tapNode(f.view().throwButton);
        f.host.frames(c.wait);
        ASSERT_EQ(f.view().state, kGameStateRoll);
      }
      // The game goes away here without Main Menu (its files are as its last frame left them).
    }
    options.asStored = true;
    TableFixture f(options);
    const PlayLayer::TableView v = f.view();
    const Restored& e = c.expected;
    EXPECT_EQ(v.balance, e.balance);
    EXPECT_EQ(v.pending, e.pending);
    EXPECT_EQ(v.pendingStack != nullptr, e.pending > 0);
    if (v.pendingStack) {
      EXPECT_EQ(tagText(v.pendingStack), format("%d", e.pending)) << "the pending stack's tag";
    }
    std::map<int, int> want(e.stakes.begin(), e.stakes.end());
    for (int k = 1; k <= kBetKindCount; ++k) {
      EXPECT_EQ(v.ledger[k], want.count(k) ? want[k] : 0) << betKind(k).name;
      EXPECT_EQ(v.stacks[k] != nullptr, want.count(k) != 0) << betKind(k).name << "'s stack";
      if (v.stacks[k]) {
        EXPECT_EQ(tagText(v.stacks[k]), format("%d", want[k])) << betKind(k).name << "'s tag";
      }
    }
    EXPECT_EQ(v.pointOn, e.point != 0);
    EXPECT_EQ(v.point, e.point);
    if (e.point) {
      EXPECT_EQ(v.pointPuck->getPosition(), v.spots[e.point == 4 ? kBetRec4 : kBetRec8]) << "the puck";
    }
    EXPECT_EQ(v.comePointOn, e.comePoint != 0);
    EXPECT_EQ(v.comePoint, e.comePoint);
    if (e.comePoint) {
      EXPECT_EQ(v.stacks[kBetCome]->getPosition(), v.spots[kBetRec5]) << "the come stack on its number";
    }
    EXPECT_EQ(v.state, e.state);
    if (e.state == kGameStateRoll) {
      // The restored throw settles and pays as any roll does.
      EXPECT_TRUE(v.diceThrown);
      f.settleOn(c.roll->first, c.roll->second);
      f.resolve();
      f.host.frames(200);
      EXPECT_EQ(f.coinsOwned(), 20000) << "the Pass Line's 10 came back on the 7";
    }
    // The record is taken once: leaving now and coming back gives the empty table of a new visit.
  }
}

// ---- the record against the settings ----

TEST(InterruptedGame, TheNewerOfTheRecordAndTheSettingsBankrollWins) {
  const int last = TableRecord::kGenerations - 1;
  struct Case {
    const char* name;
    std::optional<int> settingsGeneration;  // none: settings written without one
    int recordGeneration;
    bool recordWins;
  } cases[] = {
      {"same generation", 7, 7, true},
      {"record newer: killed before the settings were written", 7, 8, true},
      {"settings newer: the record's write failed", 9, 8, false},
      {"record newer across the wrap", last, 2, true},
      {"settings newer across the wrap", 1, last, false},
      {"settings without a generation", std::nullopt, 8, false},
  };
  const std::string settings = testing_support::scratchPath("restore_generations.plist");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings::Values values = {{kSettingFirstRun, shell_test::boolValue(true)},
                               {kSettingCoins, shell_test::floatValue(15000)},
                               {kSettingMusic, shell_test::boolValue(true)},
                               {kSettingSound, shell_test::boolValue(true)}};
    if (c.settingsGeneration)
      values[kSettingGeneration] = shell_test::floatValue(static_cast<float>(*c.settingsGeneration));
    std::remove(settings.c_str());
    shell_test::writeSettings(settings, values);
    TableRecord::Contents record;
    record.generation = c.recordGeneration;
    record.balance = 14000;
    record.table.stakes[kBetField] = 1000;
    PlistValue file = PlistValue::makeDict();
    file.set("table", TableRecord::toPlist(record));
    file.set("fastPayouts", PlistValue::makeBool(true));
    ASSERT_TRUE(Files::writeFileAtomic(recordPath(settings), writePlist(file)));

    Settings::shared().open(settings);
    GameSetting::shared()->load();
    TableRecord::shared()->open(recordPath(settings));
    TableRecord::Table restored;
    const bool interrupted = TableRecord::shared()->takeInterrupted(restored);
    EXPECT_EQ(g_nYourCoin, c.recordWins ? 14000 : 15000);
    EXPECT_EQ(interrupted, c.recordWins);
    if (interrupted) {
      EXPECT_EQ(restored.stakes[kBetField], 1000);
    }
    EXPECT_TRUE(TableFile::shared()->fastPayouts()) << "the player's switch is kept either way";
    // The next change is written under a generation newer than both.
    TableRecord::shared()->save(g_nYourCoin, TableRecord::Table());
    TableRecord::shared()->close();
    Settings::shared().close();
    const Settings::Values stored = shell_test::readSettings(settings);
    const PlistValue onDisk = readPlistFile(recordPath(settings));
    TableRecord::Contents written;
    ASSERT_TRUE(onDisk.find("table") && TableRecord::fromPlist(*onDisk.find("table"), written));
    EXPECT_EQ(static_cast<int>(stored.at(kSettingGeneration).f), written.generation);
    EXPECT_TRUE(TableRecord::newer(written.generation, c.recordGeneration));
    EXPECT_TRUE(!c.settingsGeneration || TableRecord::newer(written.generation, *c.settingsGeneration));
    EXPECT_TRUE(written.table.empty());
    EXPECT_TRUE(onDisk.find("fastPayouts") && onDisk.find("fastPayouts")->asBool());
  }
}

TEST(InterruptedGame, ARecordNoTableCanHoldIsLeftOutAndTheSettingsBankrollStands) {
  const std::string settings = testing_support::scratchPath("restore_damaged.plist");
  TableRecord::Contents good;
  good.generation = 5;
  good.balance = 14000;
  good.table.stakes[kBetField] = 1000;
  const std::string valid = TableRecord::serialize(good);
  auto replaced = [&valid](const std::string& from, const std::string& to) {
    std::string s = valid;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // A second record before the first: the reader would take one copy, the writer update the other.
  TableRecord::Contents stale = good;
  stale.generation = 4;
  stale.balance = 1;
  const std::string stakeEntry = "<key>3</key><integer>1000</integer>";
  std::string twice = valid;
  {
    const std::string staleEntry = TableRecord::serialize(stale);
    const size_t from = staleEntry.find("<key>table</key>");
    const size_t to = staleEntry.rfind("</dict>");
    twice.insert(twice.find("<key>table</key>"), staleEntry.substr(from, to - from));
  }
  const struct {
    const char* name;
    std::string contents;
    DocumentStore::Opened opened;
    const char* logged;  // what the log line names
  } cases[] = {
      {"not a property list", "garbage", DocumentStore::Opened::SetAside, "is damaged"},
      {"the record twice", twice, DocumentStore::Opened::SetAside, "the key \"table\" appears twice"},
      {"a stake twice", replaced(stakeEntry, stakeEntry + "<key>3</key><integer>5</integer>"),
       DocumentStore::Opened::SetAside, "the key \"3\" appears twice"},
      {"a negative stake", replaced("<integer>1000</integer>", "<integer>-1000</integer>"),
       DocumentStore::Opened::Loaded, "the stake of kind 3 is out of range"},
      {"a kind that does not exist", replaced("<key>3</key>", "<key>25</key>"), DocumentStore::Opened::Loaded,
       "the stake key \"25\" is no kind"},
      {"a state that does not exist", replaced("<key>state</key><integer>0", "<key>state</key><integer>7"),
       DocumentStore::Opened::Loaded, "state is out of range"},
  };
  std::vector<std::tuple<std::string, std::string, DocumentStore::Opened, std::string>> all;
  for (const auto& c : cases) all.emplace_back(c.name, c.contents, c.opened, c.logged);
  // Integers the reader would take by their leading number, and stake keys not written as a kind's code.
  for (const char* text : {"5.9", "1e9", "12abc", "0x10", " 1000", "+1000", "01000", "-0"})
    all.emplace_back(std::string("the stake written ") + text,
                     replaced("<integer>1000</integer>", std::string("<integer>") + text + "</integer>"),
                     DocumentStore::Opened::Loaded, "the stake of kind 3 is not a plain integer");
  all.emplace_back("the bankroll written 1.4e4", replaced("<integer>14000</integer>", "<integer>1.4e4</integer>"),
                   DocumentStore::Opened::Loaded, "bankroll is not a plain integer");
  for (const char* key : {" 3", "+3", "03", "3 ", "", "0"})
    all.emplace_back(std::string("the stake key \"") + key + "\"",
                     replaced("<key>3</key>", std::string("<key>") + key + "</key>"), DocumentStore::Opened::Loaded,
                     std::string("the stake key \"") + key + "\" is no kind");
  for (const auto& [name, contents, opened, logged] : all) {
    SCOPED_TRACE(name);
    std::remove(settings.c_str());
    shell_test::writeSettings(settings, {{kSettingFirstRun, shell_test::boolValue(true)},
                                         {kSettingCoins, shell_test::floatValue(15000)},
                                         {kSettingGeneration, shell_test::floatValue(5)}});
    const std::string path = recordPath(settings);
    std::remove((path + ".bad").c_str());
    ASSERT_TRUE(Files::writeFileAtomic(path, contents));
    Settings::shared().open(settings);
    GameSetting::shared()->load();
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) {
      if (line.rfind("table:", 0) == 0) lines.push_back(line);
    });
    TableRecord::shared()->open(path);
    setLogSink(nullptr);
    TableRecord::Table restored;
    EXPECT_FALSE(TableRecord::shared()->takeInterrupted(restored));
    EXPECT_EQ(g_nYourCoin, 15000);
    EXPECT_EQ(TableFile::shared()->store().opened(), opened);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(logged), std::string::npos) << lines[0];
    TableRecord::shared()->close();
    Settings::shared().close();
  }
}

// Tables play reaches that look odd to a reader restore as they were: a number's stake with the
// line point off (numbers work on the come-out), a Come stack on its number after the line point
// went, and a come point left with no stake after Remove Bets.
TEST(InterruptedGame, OddTablesThatPlayLeavesComeBackAsTheyWere) {
  const std::string settings = testing_support::scratchPath("restore_odd.plist");
  auto table = [](std::function<void(TableRecord::Table&)> set) {
    TableRecord::Table t;
    set(t);
    return t;
  };
  const std::pair<const char*, TableRecord::Table> cases[] = {
      {"a number's stake, point off", table([](TableRecord::Table& t) { t.stakes[kBetRec6] = 30; })},
      {"a Come stake on its number, point off", table([](TableRecord::Table& t) {
         t.stakes[kBetCome] = 10;
         t.comePointOn = true;
         t.comePoint = 5;
         t.comePointKind = kBetCome;
       })},
      {"a come point left after Remove Bets", table([](TableRecord::Table& t) {
         t.pointOn = true;
         t.point = 4;
         t.comePointOn = true;
         t.comePoint = 9;
         t.comePointKind = kBetCome;
       })},
  };
  for (const auto& [name, t] : cases) {
    SCOPED_TRACE(name);
    std::remove(settings.c_str());
    shell_test::writeSettings(settings, {{kSettingFirstRun, shell_test::boolValue(true)},
                                         {kSettingCoins, shell_test::floatValue(15000)},
                                         {kSettingGeneration, shell_test::floatValue(5)}});
    TableRecord::Contents record;
    record.generation = 5;
    record.balance = 15000;
    record.table = t;
    ASSERT_TRUE(Files::writeFileAtomic(recordPath(settings), TableRecord::serialize(record)));
    TableOptions options;
    options.settingsPath = settings;
    options.tableRecord = true;
    options.asStored = true;
    TableFixture f(options);
    f.host.frames(30);
    const PlayLayer::TableView v = f.view();
    for (int k = 1; k <= kBetKindCount; ++k) EXPECT_EQ(v.ledger[k], t.stakes[k]) << betKind(k).name;
    EXPECT_EQ(v.pointOn, t.pointOn);
    EXPECT_EQ(v.comePointOn, t.comePointOn);
    EXPECT_EQ(v.comePoint, t.comePoint);
    // The record the table keeps handing over is the one it came back from.
    TableRecord::shared()->flush();
    const PlistValue onDisk = readPlistFile(recordPath(settings));
    TableRecord::Contents written;
    ASSERT_TRUE(onDisk.find("table") && TableRecord::fromPlist(*onDisk.find("table"), written));
    EXPECT_TRUE(written.table == t);
    EXPECT_EQ(written.balance, 15000);
  }
}

// Something at the record's path the game cannot use: the player is told, and while the record
// stays in memory the settings keep the bankroll of the last clear table, so a game stopped with
// stakes out comes back with every coin (the stakes in the bankroll).
TEST(InterruptedGame, ATableFileThatCannotBeUsedIsToldAndTheSettingsKeepEveryCoin) {
  const std::string settings = testing_support::scratchPath("restore_unusable.plist");
  const std::string path = recordPath(settings);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(path); }},
      {"a 50 MB file", [&] { std::filesystem::resize_file((std::ofstream(path), path), 50 << 20); }},
      {"unreadable",
       [&] {
         ASSERT_TRUE(Files::writeFileAtomic(path, TableRecord::serialize({})));
         Files::setReadFault(path, EACCES);
       }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"/dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
      {"a loop of links",
       [&] {
         std::filesystem::create_symlink(path + ".other", path);
         std::filesystem::create_symlink(path, path + ".other");
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(path);
    std::filesystem::remove(path + ".other");
    std::remove(settings.c_str());
    make();
    TableOptions options;
    options.settingsPath = settings;
    options.tableRecord = true;
    {
      SaveNotices::shared().start();
      TableFixture f(options);
      f.host.frames(2);
      NoticeLayer* notice = NoticeLayer::current();
      ASSERT_NE(notice, nullptr) << "the player is told";
      EXPECT_EQ(notice->m_pTitleLabel->getString(), "Progress not saved");
      f.host.key(Key::Enter);
      f.host.frames(30);
      ASSERT_EQ(NoticeLayer::current(), nullptr);
      f.book(kBetField, 1000);
      f.host.frames(10);
      ASSERT_EQ(f.view().balance, 19000);
      // Killed now: the settings on disk.
      Settings::shared().flushNow();
      EXPECT_EQ(shell_test::readSettings(settings)[kSettingCoins].f, 20000.f);
      SaveNotices::shared().stop();
    }
    Files::setReadFault(path, 0);
    options.asStored = true;
    TableFixture f(options);
    EXPECT_EQ(f.view().balance, 20000);
    EXPECT_EQ(f.coinsOwned(), 20000);
  }
  std::filesystem::remove_all(path);
  std::filesystem::remove(path + ".other");
}
