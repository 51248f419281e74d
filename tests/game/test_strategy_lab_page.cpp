// The Strategy Lab page over the paused table: opened from the pause panel, a Run played in
// slices over frames to the report of the lab itself, Compare keeping a second band, Save keeping
// the plan in plans.plist, the page closed only by a tap outside its panel, Play it, Replay, and
// the page in the accessible list of controls.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game.h"
#include "LeaderboardLayer.h"
#include "NoticeLayer.h"
#include "PlanFile.h"
#include "StrategyLabLayer.h"
#include "TableFixture.h"
#include "TableStats.h"
#include "TextButton.h"
#include "engine/Scene.h"
#include "engine/String.h"

using testing_support::TableFixture;

namespace {

TextButton* buttonNamed(engine::Node* node, const std::string& text) {
  if (auto* b = dynamic_cast<TextButton*>(node))
    if (b->text() == text && b->isVisible()) return b;
  for (engine::Node* child : node->getChildren())
    if (TextButton* found = buttonNamed(child, text)) return found;
  return nullptr;
}

void press(TableFixture& t, const std::string& text) {
  TextButton* b = buttonNamed(engine::Director::shared().getRunningScene(), text);
  ASSERT_NE(b, nullptr) << text;
  t.tapNode(b);
  t.host.frame();
}

StrategyLabLayer* openLab(TableFixture& t) {
  t.table->onClickPause(nullptr);
  t.host.frame();
  press(t, "STRATEGY LAB");
  return dynamic_cast<StrategyLabLayer*>(PageLayer::current());
}

}  // namespace

TEST(StrategyLabPage, RunsThePlanInSlicesToTheLabsOwnReport) {
  TableFixture t;
  PlanFile::shared()->open("");
  StrategyLabLayer* page = openLab(t);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->plan().name, planPresets()[0].name);
  EXPECT_EQ(page->plan().bankroll, g_nYourCoin);

  press(t, "RUN");
  ASSERT_NE(page->run(), nullptr);
  EXPECT_FALSE(page->run()->done()) << "a frame plays a slice of the sessions, not all of them";
  EXPECT_GT(page->run()->played(), 0);
  EXPECT_EQ(t.framesUntil([&] { return page->run()->done() && page->m_pSimulatedLabel; }, 600) >= 0, true);
  ASSERT_NE(page->m_pExpectedLabel, nullptr);

  // The figures are those of the lab run whole on the same plan and dice.
  LabRun whole(page->run()->plan(), page->run()->sessions(), page->run()->seed());
  whole.runAll();
  const LabReport r = whole.report();
  EXPECT_EQ(labReportJson(page->run()->report()), labReportJson(r));
  EXPECT_EQ(page->m_pExpectedLabel->getString(), engine::format("Expected per roll %+.2f", r.exactNetPerRoll));
  EXPECT_EQ(page->m_pSimulatedLabel->getString(), engine::format("Simulated per roll %+.2f", r.simNetPerRoll));
  EXPECT_EQ(page->m_bandSegments.size(), 3 * r.band.size());
  ASSERT_EQ(page->m_figureLabels.size(), 4u);
  EXPECT_NE(page->m_figureLabels[1]->getString().find("P50 " + groupedDigits(r.finalP50)), std::string::npos)
      << page->m_figureLabels[1]->getString();

  // Compare keeps this band; the next plan's Run draws both.
  press(t, "COMPARE");
  press(t, ">");
  t.host.frame();
  EXPECT_EQ(page->plan().name, planPresets()[1].name);
  press(t, "RUN");
  t.framesUntil([&] { return page->run()->done() && !page->m_bandSegments.empty(); }, 600);
  t.host.frame();
  EXPECT_EQ(page->m_bandSegments.size(), 2 * 3 * r.band.size());

  // A tap on the panel stays on the page; Save keeps the plan under the player's own name.
  t.host.tap(500, 300);
  ASSERT_EQ(PageLayer::current(), page);
  press(t, "SAVE");
  ASSERT_EQ(PlanFile::shared()->plans().size(), 1u);
  EXPECT_EQ(PlanFile::shared()->plans()[0].name, std::string("My ") + planPresets()[1].name);
  t.host.tap(5, 5);  // outside the panel
  EXPECT_EQ(PageLayer::current(), nullptr);
  EXPECT_TRUE(t.view().paused);
  PlanFile::shared()->close();
}

TEST(StrategyLabPage, TheEditorMakesOnlyPlansTheReaderTakes) {
  TableFixture t;
  PlanFile::shared()->open("");
  StrategyLabLayer* page = openLab(t);
  ASSERT_NE(page, nullptr);
  // Pass Line (come-out only) stepped to the next kind, Don't Pass, and on to Come, which is taken
  // only with a point: its `when` follows.
  press(t, "PASS LINE");
  t.host.frame();
  press(t, "Don't Pass Bar");
  t.host.frame();
  press(t, "Field");
  t.host.frame();
  ASSERT_EQ(page->plan().rules.size(), 1u);
  EXPECT_EQ(page->plan().rules[0].kind, kBetCome);
  EXPECT_EQ(page->plan().rules[0].when, PlanWhen::Point);
  press(t, "+ ADD A BET");
  t.host.frame();
  ASSERT_EQ(page->plan().rules.size(), 2u);
  EXPECT_EQ(page->plan().rules[1].kind, kBetField);
  press(t, "flat");  // the first rule's progression
  t.host.frame();
  EXPECT_EQ(page->plan().rules[0].progression, PlanProgression::Martingale);
  // Come alone never has a point to wait for: Run says why instead of playing.
  press(t, "x");
  t.host.frame();
  press(t, "x");
  t.host.frame();
  EXPECT_TRUE(page->plan().rules.empty());
  press(t, "RUN");
  EXPECT_EQ(page->run(), nullptr);
  EXPECT_EQ(page->m_pStatusLabel->getString(), "The plan has no bet: add one first.");
  PlanFile::shared()->close();
}

TEST(StrategyLabPage, PlansFileKeepsThePlansAndSkipsWhatNoLongerReads) {
  Plan a, b;
  PlanError error;
  ASSERT_TRUE(parsePlan("name Mine\ngoal 30000\nbet Field 10 every martingale 3\n", a, error));
  ASSERT_TRUE(parsePlan("name Other\nbet PassLine 5 comeout\n", b, error));
  std::string text = PlanFile::serialize({a, b});
  // A third entry damaged by hand: it is left out, the others stay.
  const size_t end = text.rfind("</array>");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "<string>bet Nothing 5 every</string><integer>3</integer>");
  std::vector<Plan> back;
  ASSERT_TRUE(PlanFile::deserialize(text.data(), text.size(), back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(formatPlan(back[0]), formatPlan(a));
  EXPECT_EQ(formatPlan(back[1]), formatPlan(b));
  EXPECT_FALSE(PlanFile::deserialize("<plist><array/></plist>", 23, back));
}

namespace {
Plan planText(const std::string& text) {
  Plan plan;
  PlanError error;
  EXPECT_TRUE(parsePlan(text, plan, error)) << error.message();
  return plan;
}
// Frames until the plan's bets are on the table and still.
void untilPlaced(TableFixture& t, int kind, int amount) {
  EXPECT_GE(t.framesUntil([&] { return t.table->planPlaced() && t.table->planTableStill(); }, 400), 0);
  EXPECT_GE(t.framesUntil([&] { return t.view().ledger[kind] == amount && t.view().pending == 0; }, 400), 0)
      << kKindRules[kind].key << " never held " << amount << " (holds " << t.view().ledger[kind] << ")";
  t.host.frames(30);
}
}  // namespace

// Play it: the lab's PLAY IT hands the plan to the table, which places its bets before each
// throw from the real bankroll, moves its progressions with the rolls and stops at the floor.
TEST(StrategyLabPage, PlayItPlacesThePlansBetsBeforeEachThrow) {
  TableFixture t;
  PlanFile::shared()->open("");
  StrategyLabLayer* page = openLab(t);
  ASSERT_NE(page, nullptr);
  press(t, ">");
  press(t, ">");
  t.host.frame();
  ASSERT_EQ(page->plan().name, "Pass Line and Field");
  const int start = g_nYourCoin;
  press(t, "PLAY IT");
  EXPECT_EQ(PageLayer::current(), nullptr);
  EXPECT_FALSE(t.view().paused);
  EXPECT_TRUE(t.table->planOn());
  untilPlaced(t, kBetPassLine, 25);
  untilPlaced(t, kBetField, 10);
  EXPECT_EQ(g_nYourCoin, start - 35);
  // A 4 sets the point (Pass Line stays) and wins the Field (its stake back): the Field again.
  t.rollTo(1, 3);
  t.resolve();
  untilPlaced(t, kBetField, 10);
  EXPECT_EQ(t.view().ledger[kBetPassLine], 25);
  EXPECT_TRUE(t.view().pointOn);

  // A martingale doubles after a loss; a floor stops the plan with a notice.
  const int now = g_nYourCoin + 35;
  t.table->playPlan(planText("bankroll " + std::to_string(now) + "\nfloor " + std::to_string(now - 40) +
                             "\nbet Field 10 every martingale 2\n"));
  t.host.frame();
  t.rollTo(3, 4);  // 7: the line and the Field lose
  t.resolve();
  untilPlaced(t, kBetField, 20);
  t.rollTo(3, 4);  // 7: the Field loses 20, the bankroll falls to the floor
  t.resolve();
  t.host.frames(30);
  EXPECT_FALSE(t.table->planOn());
  EXPECT_EQ(t.view().ledger[kBetField], 0);
  ASSERT_NE(NoticeLayer::current(), nullptr) << "the plan says why it stopped";
  NoticeLayer::current()->onClickOk(nullptr);
  t.host.frame();

  // The pause panel's switch turns it back on.
  t.table->onClickPause(nullptr);
  t.host.frame();
  ASSERT_TRUE(t.table->planSwitch()->isVisible());
  EXPECT_NE(t.table->planSwitch()->text().find(": OFF"), std::string::npos);
  t.tapNode(t.table->planSwitch());
  EXPECT_TRUE(t.table->planOn());
  PlanFile::shared()->close();
}

// Replay: the median session of a run played on the table by its real passes ends at the lab's
// final bankroll for it, and the player's bankroll, table, statistics and record are untouched.
TEST(StrategyLabPage, ReplayEndsAtTheLabsFinalAndStoresNothing) {
  TableFixture t;
  TableStats& stats = *TableStats::shared();
  stats.open("", g_nYourCoin);
  t.book(kBetDontPass, 25);  // the player's own stake stays through the replay
  t.host.frames(30);
  const Plan plan = planText(
      "rolls 25\nbankroll 5000\nbet PassLine 10 comeout\nbet Field 5 every\nbet Rec6 6 point martingale 2\n"
      "bet Come 5 point\nbet 9to1 2 every paroli 1\n");
  LabRun run(plan, 51, 9);
  run.runAll();
  const LabReport r = run.report();
  std::vector<LabRoll> trace;
  playLabSession(plan, 9, r.medianSession, 0, nullptr, 0, &trace);
  ASSERT_EQ(trace.size(), 25u);

  const int coins = g_nYourCoin;
  const int generation = TableRecord::shared()->generation();
  const long long rolls = stats.data().rolls();
  const int history = t.view().history->count;
  ASSERT_TRUE(t.table->startReplay(plan, trace));
  EXPECT_EQ(t.view().ledger[kBetDontPass], 0) << "the replay starts from an empty table";
  const int frames = t.framesUntil([&] { return !t.table->replaying(); }, 40000);
  EXPECT_GE(frames, 25 * 60) << "the replay never ended, or threw no dice";
  EXPECT_EQ(t.table->replayFinal(), r.finalP50) << "the table's passes against the lab's decisions";
  EXPECT_EQ(g_nYourCoin, coins);
  EXPECT_EQ(t.view().ledger[kBetDontPass], 25);
  EXPECT_EQ(stats.data().rolls(), rolls);
  EXPECT_EQ(t.view().history->count, history) << "the strip shows the player's rolls again";
  t.host.frames(5);
  EXPECT_EQ(TableRecord::shared()->generation(), generation);
  ASSERT_NE(NoticeLayer::current(), nullptr);
  stats.close();
}

// The page in the list of controls the accessible hosts mirror: named controls only (the panel
// itself is left out), its figures as texts, and Run pressed through the list.
TEST(StrategyLabPage, IsListedAsItsOwnScreenOfNamedControls) {
  TableFixture t;
  PlanFile::shared()->open("");
  ASSERT_NE(openLab(t), nullptr);
  game::ScreenControls s = game::describeControls();
  EXPECT_EQ(s.screen, "Strategy Lab");
  const game::Control* run = nullptr;
  for (const game::Control& c : s.controls) {
    EXPECT_FALSE(c.name.empty()) << c.role;
    if (c.name == "RUN") run = &c;
  }
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(game::performControl(run->action));
  auto* page = dynamic_cast<StrategyLabLayer*>(PageLayer::current());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->run(), nullptr);
  t.framesUntil([&] { return page->run()->done() && page->m_pSimulatedLabel; }, 600);
  s = game::describeControls();
  EXPECT_TRUE(std::any_of(s.controls.begin(), s.controls.end(), [](const game::Control& c) {
    return c.role == "text" && c.name.rfind("Expected per roll", 0) == 0;
  }));
  PlanFile::shared()->close();
}
