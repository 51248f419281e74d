// Leaving the table and coming back after an interruption: Main Menu credits what the roll on
// show pays before the rest is forfeited; a game interrupted at the table (no Main Menu) comes back
// with its stakes, pending chips and points, a shown roll settled and a thrown one going on; and
// the table's record against the settings' bankroll when their generations differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MainMenuLayer.h"
#include "ShellFixture.h"
#include "TableFile.h"
#include "TableFixture.h"
#include "TableRecord.h"
#include "Tools.h"
#include "engine/Files.h"
#include "engine/Label.h"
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
  const std::pair<const char*, std::string> cases[] = {
      {"not a property list", "garbage"},  // the whole file is set aside
      {"a negative stake", replaced("<integer>1000</integer>", "<integer>-1000</integer>")},
      {"a kind that does not exist", replaced("<key>3</key>", "<key>25</key>")},
      {"a state that does not exist", replaced("<key>state</key><integer>0", "<key>state</key><integer>7")},
  };
  for (const auto& [name, contents] : cases) {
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
    TableRecord::shared()->open(path);
    TableRecord::Table restored;
    EXPECT_FALSE(TableRecord::shared()->takeInterrupted(restored));
    EXPECT_EQ(g_nYourCoin, 15000);
    EXPECT_EQ(TableFile::shared()->store().opened(),
              contents == "garbage" ? DocumentStore::Opened::SetAside : DocumentStore::Opened::Loaded);
    TableRecord::shared()->close();
    Settings::shared().close();
  }
}
