// The table tells each roll from its record: the results at the stacks as their sequences run,
// the roll's net on the call, the history strip of the last rolls (kept with the table's record)
// and a roll's record opened from it. Played through touches with the faces answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameSetting.h"
#include "TableFixture.h"
#include "TableStats.h"
#include "TestScene.h"
#include "engine/Label.h"

using namespace engine;
using testing_support::TableFixture;
using testing_support::TableOptions;

namespace {

// The content rectangle carried into world space, so that nodes under different parents, such as a
// tag on a stack and a label on the table, can be compared directly.
Rect box(const Node* n) {
  const Size s = n->getContentSize();
  return transformRect(Rect(0, 0, s.width, s.height), n->nodeToWorldTransform());
}
// The comparisons are strict, so rectangles that only share an edge don't overlap: spans 0 to 10
// and 10 to 20 are clear of each other.
bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
// The slack of 0.01 absorbs float rounding from the transforms when a node lies right on the
// border.
bool within(const Rect& r, const Rect& in) {
  return r.minX() >= in.minX() - 0.01f && r.maxX() <= in.maxX() + 0.01f && r.minY() >= in.minY() - 0.01f &&
         r.maxY() <= in.maxY() + 0.01f;
}
// Looks only at direct children and returns the first Label's string, or an empty string when
// there is none. The backing must not be null, which is why callers assert on it first where it
// may be missing.
std::string textOf(const Node* backing) {
  for (const Node* child : backing->getChildren())
    if (const auto* label = dynamic_cast<const Label*>(child)) return label->getString();
  return "";
}
// The map sorts by bet kind, so comparing it with an expected map ignores the order in which the
// labels were made but fails on a missing, extra or differently worded one.
std::map<int, std::string> shownLabels(const PlayLayer::TableView& v) {
  std::map<int, std::string> out;
  for (const auto& [kind, label] : v.resultLabels) out[kind] = textOf(label);
  return out;
}

// The result labels lie on the felt inside the box, clear of one another and of every stake tag,
// at least as large as the tags.
void expectLabelsClear(const PlayLayer::TableView& v) {
  // This is the whole window, not the printed felt that v.felt holds.
  const Rect felt(0, 0, g_winSize.width, g_winSize.height);
  // Every child of a stack counts as a tag. Kinds without coins have a null stack and are passed
  // over.
  std::vector<Rect> tags;
  for (const Sprite* stack : v.stacks)
    if (stack)
      for (const Node* child : stack->getChildren()) tags.push_back(box(child));
  for (size_t i = 0; i < v.resultLabels.size(); ++i) {
    const auto& [kind, label] = v.resultLabels[i];
    const Rect r = box(label);
    SCOPED_TRACE(kindRules(kind).key);
    EXPECT_TRUE(within(r, felt)) << "inside the box";
    // Starting at i + 1 compares each pair once and never a label with itself.
    for (size_t j = i + 1; j < v.resultLabels.size(); ++j)
      EXPECT_FALSE(overlap(r, box(v.resultLabels[j].second))) << "over " << kindRules(v.resultLabels[j].first).key;
    for (const Rect& t : tags) EXPECT_FALSE(overlap(r, t)) << "over a stake tag";
    if (v.rollCall) {
      EXPECT_FALSE(overlap(r, box(v.rollCall))) << "over the roll call";
    }
    for (const Node* child : label->getChildren()) {
      if (const auto* text = dynamic_cast<const Label*>(child)) {
        // The floor grows with the window's scale: at a g_rSMin of 3 it is 40.
        EXPECT_GE(text->getFontSize(), 20 * g_rSMin * 2 / 3) << "at least the stake tags' size";
      }
    }
  }
}

}  // namespace

TEST(RollResults, EachResultShowsAtItsStackAsTheRecordSays) {
  struct Case {
    const char* what;
    int linePoint;  // set before the stakes are booked (0: none)
    // Kind and amount, booked in this order. The first entry also decides whether the extra Come
    // checks at the end of the case run.
    std::vector<std::pair<int, int>> stakes;
    int left, right;
    // Holds only what is known without waiting for a sequence: on the come-out 7 the Pass Line
    // already reads "Stake back", while Any Seven's "+30" is still to come.
    std::map<int, std::string> atStop;  // the labels in the frame the dice stop
    std::map<int, std::string> atEnd;   // once every sequence ran
    // The net over all stakes: losing 25 and 5 calls -30. A stake merely returned gives "even",
    // and a roll that decides nothing, like the Don't Come Bar moving to 12, is called by its
    // total alone.
    const char* call;
  } cases[] = {
      {"a come-out 7: Pass Line's stake back, then Any Seven's payout",
       0,
       {{kBetPassLine, 10}, {kBetSeuen, 10}},
       3,
       4,
       {{kBetPassLine, "Stake back"}},
       {{kBetPassLine, "Stake back"}, {kBetSeuen, "+30"}},
       "7 - Winner: +30"},
      {"losses on a come-out 12",
       0,
       {{kBetPassLine, 25}, {kBet30to1, 5}},
       6,
       6,
       {{kBetPassLine, "-25"}},
       {{kBetPassLine, "-25"}, {kBet30to1, "-5"}},
       "12 - Craps: -30"},
      {"a come-out 8 holds the Field",
       0,
       {{kBetPassLine, 10}, {kBetBig8, 10}, {kBetField, 10}},
       5,
       3,
       {{kBetPassLine, "Point 8"}, {kBetBig8, "Stake back"}, {kBetField, "Held for next roll"}},
       {{kBetPassLine, "Point 8"}, {kBetBig8, "Stake back"}, {kBetField, "Held for next roll"}},
       "Point is 8: even\nField waits for the next roll"},
      {"a Come moves to its number; Number 9 pays 2 for 1",
       4,
       {{kBetCome, 10}, {kBetRec9, 10}},
       4,
       5,
       {{kBetRec9, "+10"}, {kBetCome, "Come point 9"}},
       {{kBetRec9, "+10"}, {kBetCome, "Come point 9"}},
       "9: +10"},
      {"a Don't Come Bar on a come point of 12",
       4,
       {{kBetDontComeBar, 20}},
       6,
       6,
       {{kBetDontComeBar, "Come point 12"}},
       {{kBetDontComeBar, "Come point 12"}},
       "12"},
  };
  // Both payout speeds must meet the same expectations, so the speed may change the timing but
  // neither the labels nor the call.
  for (bool fast : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (fast ? ", Fast payouts" : ""));
      TableFixture t;
      if (fast) t.table->onClickFastPayouts(nullptr);
      // The point has to stand before any stake is booked, or the roll that sets it would act on
      // the stakes of the case as well.
      if (c.linePoint) t.establishPoint(c.linePoint);
      // Mirrors the ledger for recordRoll; kinds the case doesn't stake stay at zero.
      Stakes stakes{};
      for (auto [kind, amount] : c.stakes) {
        t.book(kind, amount);
        stakes[kind] = amount;
      }
      // Taken before the throw because the roll itself may change the point. A come-out 8 has to
      // be judged with no point set, though the point is 8 afterwards.
      const PointState before = t.table->pointState();
      t.rollTo(c.left, c.right);
      PlayLayer::TableView v = t.view();
      ASSERT_NE(v.roll, nullptr);
      EXPECT_EQ(*v.roll, recordRoll(stakes, before, c.left, c.right)) << "the record of the rules' decisions";
      // The count is 1 even in the cases that start with a line point, so establishPoint must not
      // leave a roll in the history.
      ASSERT_EQ(v.history->count, 1);
      EXPECT_EQ(v.history->newest(), *v.roll);
      EXPECT_EQ(shownLabels(v), c.atStop);
      expectLabelsClear(v);
      ASSERT_NE(v.rollCall, nullptr);
      EXPECT_EQ(textOf(v.rollCall), c.call);
      // rollTo stops at the frame the dice come to rest. The payouts run only from here, and the
      // view is fetched again once they end to see the labels added meanwhile.
      t.resolve();
      t.framesUntil([&t] { return !t.view().settling; });
      v = t.view();
      EXPECT_EQ(shownLabels(v), c.atEnd);
      expectLabelsClear(v);
      // A moved Come keeps its own index in stacks although it now stands on Number 9's spot.
      // Entry 1 of resultLabels has to be the Come's label here, which the sorted map compared
      // above doesn't establish.
      if (c.stakes.front().first == kBetCome) {
        ASSERT_NE(v.stacks[kBetCome], nullptr);
        EXPECT_EQ(v.stacks[kBetCome]->getPosition(), v.spots[kBetRec9]);
        EXPECT_LT(box(v.resultLabels[1].second).origin.distance(box(v.stacks[kBetCome]).origin), 80 * g_rSMin)
            << "the come point's label by the stack on its number";
      }
      // The labels stay until the next throw.
      t.host.frames(300);
      EXPECT_EQ(shownLabels(t.view()), c.atEnd);
      // The labels must go within one frame of the tap on the throw button, not when the next dice
      // stop.
      t.pickUp();
      t.tapNode(t.view().throwButton);
      t.host.frame();
      EXPECT_TRUE(t.view().resultLabels.empty());
    }
  }
}

TEST(RollResults, StatisticsTellAPaidWinFromAStakeBack) {
  TableFixture t;
  // The statistics are one shared object, so they are opened for this table and closed at the end
  // to keep later tests from counting into them.
  TableStats& stats = *TableStats::shared();
  stats.open("", g_nYourCoin);
  t.book(kBetPassLine, 10);
  t.book(kBetSeuen, 10);
  t.book(kBetField, 10);
  t.rollTo(3, 4);
  t.resolve();
  t.framesUntil([&t] { return !t.view().settling; });
  // After the first number, Kind holds paid wins, stake backs and losses. One come-out 7 yields
  // one of each: the Pass Line is returned, Any Seven is paid and the Field loses.
  EXPECT_EQ(stats.data().kinds[kBetPassLine], (TableStats::Kind{1, 0, 1, 0}));
  EXPECT_EQ(stats.data().kinds[kBetSeuen], (TableStats::Kind{1, 1, 0, 0}));
  EXPECT_EQ(stats.data().kinds[kBetField], (TableStats::Kind{1, 0, 0, 1}));

  // Counts from a file written before stake backs were counted stay as they are.
  TableStats::Data old;
  old.kinds[kBetField] = {5, 3, 0, 2};
  // With stakeBacks at zero the key isn't written at all, so this text has the form of an older
  // file, and reading it must give zero for the absent key.
  std::string file = TableStats::serialize(old);
  const std::string key = "<key>stakeBack</key>";
  EXPECT_EQ(file.find(key), std::string::npos);
  TableStats::Data read;
  ASSERT_TRUE(TableStats::deserialize(file.data(), file.size(), read));
  EXPECT_EQ(read.kinds[kBetField], (TableStats::Kind{5, 3, 0, 2}));
  // A count other than zero has to survive the round trip. read still holds zero from the first
  // pass, so the 4 can come only from the file.
  old.kinds[kBetField].stakeBacks = 4;
  file = TableStats::serialize(old);
  ASSERT_TRUE(TableStats::deserialize(file.data(), file.size(), read));
  EXPECT_EQ(read.kinds[kBetField], (TableStats::Kind{5, 3, 4, 2}));
  stats.close();
}

TEST(RollHistory, TheStripKeepsTheLastTenRollsAndATapOpensARecord) {
  TableFixture t;
  t.book(kBetField, 10);
  for (int i = 0; i < 12; ++i) {
    t.rollTo(1 + i % 6, i % 2 ? 6 : 5);  // totals 6, 8, 8, 10, 10, 12, 6, ...: never a 7
    t.resolve();
    t.framesUntil([&t] { return !t.view().settling; });
    // A decided Field leaves its ledger at 0 and is booked anew; a held one stays. Every roll
    // therefore has a Field stake, which the record opened below relies on.
    if (t.view().ledger[kBetField] == 0) t.book(kBetField, 10);
  }
  PlayLayer::TableView v = t.view();
  ASSERT_EQ(v.history->count, 10);
  ASSERT_EQ(v.historyEntries.size(), 10u);
  // Index 0 is the oldest roll kept. Twelve rolls less two start at i = 2, whose left die is 1 + 2
  // = 3.
  EXPECT_EQ(v.history->rolls[0].left, 1 + 2 % 6) << "the two oldest went";
  // Left to right, oldest first, one row in the top bar, clear of its words and buttons.
  for (size_t i = 0; i + 1 < v.historyEntries.size(); ++i)
    EXPECT_LT(box(v.historyEntries[i]).maxX(), box(v.historyEntries[i + 1]).minX() + 0.01f);
  // Spans from the first entry's left edge to the last one's right edge, at the first one's
  // height, so gaps between entries are covered too.
  const Rect strip(box(v.historyEntries.front()).minX(), box(v.historyEntries.front()).minY(),
                   box(v.historyEntries.back()).maxX() - box(v.historyEntries.front()).minX(),
                   box(v.historyEntries.front()).size.height);
  EXPECT_FALSE(overlap(strip, box(v.expectedMeter)));
  EXPECT_FALSE(overlap(strip, box(v.bankrollLabel)));
  EXPECT_FALSE(overlap(strip, box(v.pauseButton)));
  EXPECT_FALSE(overlap(strip, box(v.felt))) << "on the top bar, off the printed felt";

  // A tap on an entry opens its record under the strip; a tap on it again closes it.
  t.tapNode(v.historyEntries[9]);
  v = t.view();
  ASSERT_NE(v.historyRecord, nullptr);
  // The entries run oldest first, so index 9 is the newest: i = 11, dice 6 and 6, with a first
  // line of "6 + 6 = 12".
  EXPECT_EQ(v.historyOpen, 9);
  const std::string text = textOf(v.historyRecord);
  const RollRecord& newest = v.history->newest();
  EXPECT_EQ(text.substr(0, text.find('\n')), std::to_string(newest.left) + " + " + std::to_string(newest.right) +
                                                 " = " + std::to_string(newest.total()));
  EXPECT_NE(text.find("Field: stake 10, win, stake back, credit 10, net even"), std::string::npos) << text;
  EXPECT_TRUE(within(box(v.historyRecord), Rect(0, 0, g_winSize.width, g_winSize.height)));
  t.tapNode(v.historyEntries[9]);
  EXPECT_EQ(t.view().historyRecord, nullptr);

  // The meter's note, one tap away.
  const Rect meter = box(v.expectedMeter);
  t.tapAt(Point(meter.minX() + meter.size.width / 2, meter.minY() + meter.size.height / 2));
  ASSERT_NE(t.view().expectedNote, nullptr);
  EXPECT_EQ(textOf(t.view().expectedNote), "The average result of the stakes on the table until each is decided.");
  t.tapAt(t.view().spots[kBetCome]);
  EXPECT_EQ(t.view().expectedNote, nullptr) << "any tap closes it";
  EXPECT_EQ(t.view().dialog, nullptr) << "and does nothing else";
}

TEST(RollHistory, ARestoredTableKeepsItsHistoryAndARestoreMidSettlementAddsNoRoll) {
  TableOptions options;
  options.settingsPath = testing_support::scratchPath("history_table.plist");
  options.tableRecord = true;
  // Files left by an earlier run would be restored into the first table. Removing a file that
  // doesn't exist merely returns an error, which is ignored.
  std::remove(options.settingsPath.c_str());
  std::remove(documentBesideSettings(options.settingsPath, "table").c_str());
  // Declared outside the block and filled by copy, because the view's history belongs to a table
  // that is destroyed at the closing brace.
  RollHistory before;
  {
    TableFixture t(options);
    t.book(kBetPassLine, 10);
    t.rollTo(4, 4);  // the point is 8
    t.resolve();
    t.framesUntil([&t] { return !t.view().settling; });
    t.book(kBetSeuen, 100);
    t.rollTo(3, 4);  // seven out; Any Seven's payout starts after the Pass Line's loss
    // Long enough to be inside the settlement and short of its end; the state is asserted so that
    // a change in timing fails here and not in the restored balance.
    t.host.frames(20);
    ASSERT_EQ(t.view().state, kGameStateResult) << "interrupted in the middle of the settlement";
    before = *t.view().history;
  }
  // From here on the fixtures take up what the previous table stored.
  options.asStored = true;
  {
    TableFixture t(options);
    PlayLayer::TableView v = t.view();
    // The Pass Line's 10 is lost, and Any Seven's 100 comes back as 400 with its stake: 20290.
    EXPECT_EQ(v.balance, 20000 - 10 - 100 + 400) << "the rest of the roll was settled";
    ASSERT_EQ(before.count, 2);
    EXPECT_EQ(*v.history, before) << "the history as it was, the interrupted roll once";
    EXPECT_EQ(v.historyEntries.size(), 2u);
    // The net leaves out the returned stake: 400 credited less 100 staked is 300, less the Pass
    // Line's 10 is 290.
    EXPECT_EQ(v.history->newest().net, -10 + 300);
    // Left through Main Menu and back: an empty table keeps its history too.
    t.table->leaveTable(nullptr);
    t.host.frames(2);
  }
  {
    TableFixture t(options);
    EXPECT_EQ(*t.view().history, before);
    t.rollTo(2, 2);
    EXPECT_EQ(t.view().history->count, 3);
    EXPECT_EQ(t.view().history->newest().count, 0) << "a roll with nothing on the table";
  }
}

// At every window shape the table is played in, the strip and the labels keep their places:
// inside the box, over nothing that tells something else.
TEST(RollHistory, TheStripAndTheLabelsHoldTheirPlaceAtEveryWindowShape) {
  for (Size size : {Size(1024, 768), Size(2048, 1536), Size(1280, 800), Size(1920, 1080), Size(800, 600),
                    Size(768, 1024), Size(844, 390), Size(390, 844)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)));
    TableOptions o;
    o.size = size;
    TableFixture t(o);
    t.book(kBetPassLine, 10);
    t.book(kBetField, 10);
    t.book(kBetBig6, 10);
    t.book(kBet9to1, 5);
    t.book(kBetCraps, 5);
    t.rollTo(3, 3);  // the point is 6 and Big 6 is paid: the hard 6, Any Craps and the Field wait
    PlayLayer::TableView v = t.view();
    // One label for each of the five stakes, decided or waiting, which is the most crowded layout
    // this test checks.
    ASSERT_EQ(v.resultLabels.size(), 5u);
    expectLabelsClear(v);
    t.resolve();
    t.framesUntil([&t] { return !t.view().settling; });
    // Nine rolls after the first fill the strip to its ten entries. An 11 is neither the point 6
    // nor a 7, so the Pass Line's stake stays on the table throughout.
    for (int i = 0; i < 9; ++i) {
      t.rollTo(5, 6);
      t.resolve();
      t.framesUntil([&t] { return !t.view().settling; });
    }
    v = t.view();
    ASSERT_EQ(v.historyEntries.size(), 10u);
    expectLabelsClear(v);
    const Rect window(0, 0, g_winSize.width, g_winSize.height);
    std::vector<Rect> others{box(v.expectedMeter), box(v.bankrollLabel), box(v.pauseButton), box(v.felt)};
    if (v.rollCall) others.push_back(box(v.rollCall));
    for (const auto& [kind, label] : v.resultLabels) others.push_back(box(label));
    for (const Sprite* e : v.historyEntries) {
      EXPECT_TRUE(within(box(e), window));
      for (const Rect& r : others) EXPECT_FALSE(overlap(box(e), r));
    }
  }
}
