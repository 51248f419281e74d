// The strategy lab: plans read or refused by line, sessions worked by hand on fixed dice, the
// simulated mean against the exact chain, and a report that does not depend on how it was run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StrategyLab.h"
#include "StrategyPlan.h"

namespace {

Plan planOf(const std::string& text) {
  Plan plan;
  PlanError error;
  EXPECT_TRUE(parsePlan(text, plan, error)) << text << "\n" << error.message();
  return plan;
}

std::vector<std::pair<int, int>> totals(std::initializer_list<int> list) {
  // A throw for each total (a hard way only for 4, 6, 8, 10 when asked as 22, 33, 44, 55).
  std::vector<std::pair<int, int>> out;
  for (int t : list) {
    if (t >= 22) {
      out.push_back({t / 11, t / 11});
    } else {
      const int left = t <= 7 ? 1 : t - 6;
      out.push_back({left, t - left});
    }
  }
  return out;
}

}  // namespace

TEST(StrategyPlan, ReadsEveryWordOfTheFormat) {
  const Plan p = planOf(
      "name Pass Line and Field\n"
      "bankroll 20000          # start\n"
      "rolls 500\n"
      "goal 25000\n"
      "floor 10000\n"
      "\n"
      "   # a comment line\n"
      "bet PassLine 25 comeout\n"
      "bet Field 10 every\n"
      "bet seuen 5 every martingale 4\r\n"
      "bet Rec6 20 point paroli 3\n"
      "bet Rec8 20 point flat");
  EXPECT_EQ(p.name, "Pass Line and Field");
  EXPECT_EQ(p.bankroll, 20000);
  EXPECT_EQ(p.rolls, 500);
  EXPECT_TRUE(p.hasGoal);
  EXPECT_EQ(p.goal, 25000);
  EXPECT_TRUE(p.hasFloor);
  EXPECT_EQ(p.floor, 10000);
  ASSERT_EQ(p.rules.size(), 5u);
  EXPECT_EQ(p.rules[0].kind, kBetPassLine);
  EXPECT_EQ(p.rules[0].when, PlanWhen::Comeout);
  EXPECT_EQ(p.rules[0].line, 8);
  EXPECT_EQ(p.rules[2].kind, kBetSeuen);
  EXPECT_EQ(p.rules[2].progression, PlanProgression::Martingale);
  EXPECT_EQ(p.rules[2].steps, 4);
  EXPECT_EQ(p.rules[3].progression, PlanProgression::Paroli);
  EXPECT_EQ(p.rules[3].when, PlanWhen::Point);
  EXPECT_EQ(p.rules[4].progression, PlanProgression::Flat);
  EXPECT_FALSE(p.flatWithoutStops());

  const Plan defaults = planOf("bet Field 10 every");
  EXPECT_EQ(defaults.bankroll, 20000);
  EXPECT_EQ(defaults.rolls, 500);
  EXPECT_FALSE(defaults.hasGoal);
  EXPECT_FALSE(defaults.hasFloor);
  EXPECT_TRUE(defaults.flatWithoutStops());

  // Written back, a plan reads as itself.
  const Plan again = planOf(formatPlan(p));
  EXPECT_EQ(formatPlan(again), formatPlan(p));
  for (const PlanPreset& preset : planPresets()) {
    const Plan q = planOf(preset.text);
    EXPECT_EQ(q.name, preset.name);
  }
}

TEST(StrategyPlan, RefusesABadLineByItsNumberAndUsesNothing) {
  const std::string tenThousand(10000, 'x');
  // 10 MB of lines of 64 characters: the 1025th starts at 65,536.
  std::string tenMegabytes = "bet Field 10 every" + std::string(45, ' ') + "\n";
  while (tenMegabytes.size() < 10 * 1024 * 1024) tenMegabytes += "#" + std::string(62, '-') + "\n";
  struct Case {
    std::string text;
    int line;
    const char* reason;
  } cases[] = {
      {"bet Field 10 every\nbet Nothing 5 every\n", 2, "unknown kind \"Nothing\""},
      {"bet Field 0 every\n", 1, "amount \"0\" is less than 1"},
      {"bet Field -5 every\n", 1, "amount \"-5\" is negative"},
      {"bet Field 99999999999999999999999 every\n", 1, "is more than 10,000,000"},
      {"bet Field 1e3 every\n", 1, "is not a whole number"},
      {"bet Field 10 always\n", 1, "unknown word \"always\""},
      {"bet Field 10 every flat extra\n", 1, "unknown word \"extra\""},
      {"bet Field 10 every doubling 2\n", 1, "unknown word \"doubling\""},
      {"bet Field 10 every martingale\n", 1, "martingale without its number"},
      {"bet Field 10 every martingale 11\n", 1, "martingale \"11\" is more than 10"},
      {"bet Field 10000 every paroli 10\n", 1, "doubled 10 times is more than 10,000,000"},
      {"bet Field 10\n", 1, "a bet line is"},
      {"name x\nstake 10\n", 2, "unknown word \"stake\""},
      {"bankroll 100\nbankroll 200\nbet Field 10 every\n", 2, "bankroll is given twice (first on line 1)"},
      {"bankroll 100 coins\nbet Field 10 every\n", 1, "unknown word \"coins\""},
      {"rolls 0\nbet Field 10 every\n", 1, "rolls \"0\" is less than 1"},
      {"bet Field 10 every\nbet Field 20 comeout\n", 2, "Field has a bet line already (line 1)"},
      {"bet PassLine 10 comeout\nbet Rec6 10 comeout\n", 2, "never on the come-out"},
      {"bet PassLine 10 point\n", 1, "never while a point is on"},
      {"bet Rec6 12 point\n", 1, "no PassLine or DontPass bet sets one"},
      {"bankroll 500\ngoal 400\nbet Field 10 every\n", 2, "goal 400 is not above the bankroll 500"},
      {"bankroll 500\nfloor 500\nbet Field 10 every\n", 2, "floor 500 is not below the bankroll 500"},
      {"name only\n# no bets\n", 2, "the plan has no bet line"},
      {"", 1, "the plan has no bet line"},
      {"bet Field 10 every\n" + tenThousand + "\n", 2, "line longer than 1,000 characters"},
      {"bet Field 10 every # " + tenThousand + "\n", 1, "line longer than 1,000 characters"},
      {tenMegabytes, 1025, "the plan goes on past 65,536 characters"},
      {std::string("bet Field 10 every\nbet") + '\0' + "Seuen 5 every\n", 2, "zero byte"},
  };
  for (const Case& c : cases) {
    Plan plan;
    plan.name = "untouched";
    PlanError error;
    EXPECT_FALSE(parsePlan(c.text, plan, error)) << c.text.substr(0, 80);
    EXPECT_EQ(error.line, c.line) << c.text.substr(0, 80) << " -> " << error.message();
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text.substr(0, 80) << " -> " << error.message();
    EXPECT_LT(error.message().size(), 200u) << error.message();
    EXPECT_EQ(plan.name, "untouched");
    EXPECT_TRUE(plan.rules.empty());
  }
}

// Sessions worked by hand: each case is a plan, the throws, and where the session ends.
TEST(StrategyLab, ProgressionsAndStopRulesOnFixedDice) {
  struct Case {
    const char* what;
    std::string plan;
    std::vector<std::pair<int, int>> dice;
    int rolls;
    int64_t final, staked;
    bool ruin, goal;
  } cases[] = {
      // Field 10 (a win gives the stake back alone): lose 10, lose 20, lose 40 at the top of the
      // progression (the series starts again), then a win of the base 10 on a 3.
      {"martingale", "bankroll 100\nbet Field 10 every martingale 2\n", totals({7, 7, 7, 3}), 4, 30, 80, false, false},
      // After a loss the martingale is back at the base, after a win too.
      {"martingale back after a win", "bankroll 100\nbet Field 10 every martingale 3\n", totals({7, 3, 7}), 3, 80, 40,
       false, false},
      // Any Seven 5 pays 4x: +15, +30, +60 at the top (then back to 5), then a loss of 5.
      {"paroli", "bankroll 1000\nbet Seuen 5 every paroli 2\n", totals({7, 7, 7, 6}), 4, 1100, 40, false, false},
      {"paroli back after a loss", "bankroll 1000\nbet Seuen 5 every paroli 3\n", totals({7, 6, 7}), 3, 1020, 20, false,
       false},
      // The goal is reached on the second roll; the dice after it are never thrown.
      {"goal", "bankroll 100\ngoal 130\nbet Seuen 5 every\n", totals({7, 7, 7}), 2, 130, 10, false, true},
      {"floor", "bankroll 100\nfloor 80\nbet Field 10 every\n", totals({7, 7, 7}), 2, 80, 20, true, false},
      // 25 coins: two losses of 10 leave 5, too few for the third stake.
      {"cannot bet", "bankroll 25\nbet Field 10 every\n", totals({7, 7, 7}), 2, 5, 20, true, false},
      {"rolls", "bankroll 100\nrolls 2\nbet Field 10 every\n", totals({7, 7, 7}), 2, 80, 20, false, false},
      // Pass Line sets 4; the 6 is placed only once the point is on, wins 12 on the 6, is placed
      // again and goes with the line on the 7.
      {"point rules", "bankroll 100\nbet PassLine 10 comeout\nbet Rec6 6 point\n", totals({4, 6, 7}), 3, 90, 22, false,
       false},
      // A hard 6 wins 9x: one stake of 5 stands through the 5 and wins 45 on 3-3.
      {"multi-roll stands", "bankroll 100\nbet 9to1 5 every\n", totals({5, 33, 6}), 3, 135, 10, false, false},
  };
  for (const Case& c : cases) {
    const Plan plan = planOf(c.plan);
    const LabSession s = playLabSessionOn(plan, c.dice);
    EXPECT_EQ(s.rolls, c.rolls) << c.what;
    EXPECT_EQ(s.final, c.final) << c.what;
    EXPECT_EQ(s.staked, c.staked) << c.what;
    EXPECT_EQ(s.ruin, c.ruin) << c.what;
    EXPECT_EQ(s.goal, c.goal) << c.what;
  }
}

TEST(StrategyLab, PlacesOnlyWhereTheAreaTakesAStake) {
  const Plan plan = planOf(
      "bankroll 100000\nrolls 2000\nbet PassLine 10 every\nbet Come 5 every\nbet DontComeBar 5 every\nbet Rec4 5 "
      "every\n"
      "bet Field 5 comeout\nbet Big8 5 point\n");
  std::vector<LabRoll> trace;
  playLabSession(plan, 7, 3, 0, nullptr, 0, &trace);
  ASSERT_EQ(trace.size(), 2000u);
  int placed = 0;
  int64_t worth = plan.bankroll;
  for (const LabRoll& r : trace) {
    for (int k = 1; k <= kBetKindCount; ++k) {
      if (!r.placed[k]) continue;
      ++placed;
      EXPECT_TRUE(kindAccepts(k, r.points.pointOn)) << kKindRules[k].key;
      if (k == kBetField) {
        EXPECT_FALSE(r.points.pointOn);
      }
      if (k == kBetBig8) {
        EXPECT_TRUE(r.points.pointOn);
      }
    }
    // The bankroll moves by the roll's own decisions.
    RollDecisions d;
    decideRoll(r.stakes, r.points, r.left, r.right, d);
    worth += d.net;
    EXPECT_EQ(r.bankroll, worth);
  }
  EXPECT_GT(placed, 2000);
}

TEST(StrategyLab, ExactChainAgreesWithTheOddsWorkedByHand) {
  // One-roll kinds: stake x (chance of a win x multiplier - 1).
  struct OneRoll {
    const char* kind;
    int wins;  // throws out of 36
    int multiplier;
  } oneRoll[] = {{"Field", 16, 1}, {"Seuen", 6, 4},  {"CE", 4, 7},
                 {"Craps", 4, 3},  {"30to1", 1, 30}, {"15to1_1", 2, 15}};
  for (const OneRoll& k : oneRoll) {
    const Plan plan = planOf(std::string("bet ") + k.kind + " 10 every");
    const double want = 10.0 * (k.wins / 36.0 * k.multiplier - 1.0);
    EXPECT_NEAR(labExactNetPerRoll(plan), want, 1e-9) << k.kind;
  }
  // Pass Line alone: a win gives the stake back, a loss (251 in 495) takes it; a bet lasts
  // 557/165 rolls on average.
  EXPECT_NEAR(labExactNetPerRoll(planOf("bet PassLine 25 comeout")), -25.0 * 251 / 495 / (557.0 / 165), 1e-9);
  // Plans with a progression or a stop rule have none.
  EXPECT_TRUE(std::isnan(labExactNetPerRoll(planOf("bet Field 10 every martingale 2"))));
  EXPECT_TRUE(std::isnan(labExactNetPerRoll(planOf("floor 100\nbet Field 10 every"))));
}

// A million rolls of each plan (100 sessions of 10,000): the simulated mean per roll lies within
// four standard errors of the exact long-run figure.
TEST(StrategyLab, SimulatedMeanWithinFourStandardErrorsOfTheExact) {
  const char* plans[] = {
      "bet Field 10 every",
      "bet Seuen 5 every",
      "bet CE 5 every",
      "bet PassLine 25 comeout",
      "bet DontPass 25 comeout",
      "bet 9to1 10 every",
      "bet PassLine 10 comeout\nbet Rec6 12 point\nbet Rec9 10 point",
      "bet PassLine 10 comeout\nbet Come 10 point\nbet Big8 6 every\nbet 30to1 1 every",
  };
  for (const char* text : plans) {
    const Plan plan = planOf(std::string("rolls 10000\nbankroll 100000000\n") + text);
    LabRun run(plan, 100, 2027);
    run.runAll();
    const LabReport r = run.report();
    ASSERT_TRUE(r.hasExact) << text;
    EXPECT_EQ(r.rollsMean, 10000) << text;
    EXPECT_GT(r.simNetPerRollError, 0) << text;
    EXPECT_LT(std::fabs(r.simNetPerRoll - r.exactNetPerRoll), 4 * r.simNetPerRollError)
        << text << ": simulated " << r.simNetPerRoll << " +/- " << r.simNetPerRollError << ", exact "
        << r.exactNetPerRoll;
  }
}

TEST(StrategyLab, TheReportIsTheSameWhateverRunsIt) {
  const Plan plan = planOf(
      "rolls 205\nbankroll 2000\ngoal 2100\nfloor 1200\nbet PassLine 25 comeout\nbet Seuen 10 every martingale 3\n"
      "bet Rec6 12 point paroli 2\n");
  LabRun one(plan, 777, 42), four(plan, 777, 42), slices(plan, 777, 42);
  one.runAll(1);
  four.runAll(4);
  while (!slices.advance(50)) {
  }
  const std::string json = labReportJson(one.report());
  EXPECT_EQ(labReportJson(four.report()), json);
  EXPECT_EQ(labReportJson(slices.report()), json);
  LabRun other(plan, 777, 43);
  other.runAll();
  EXPECT_NE(labReportJson(other.report()), json);

  // The figures hold together: the band ends at the finals' percentiles, the band points are
  // every 10 rolls and the last roll, and the median session replays to the median.
  const LabReport r = one.report();
  ASSERT_EQ(r.band.size(), 21u);
  EXPECT_EQ(r.band[0].roll, 10);
  EXPECT_EQ(r.band[19].roll, 200);
  EXPECT_EQ(r.band.back().roll, 205);
  EXPECT_EQ(r.band.back().p50, r.finalP50);
  EXPECT_EQ(r.band.back().p10, r.finalP10);
  EXPECT_GT(r.ruin, 0);
  EXPECT_GT(r.goal, 0);
  EXPECT_LE(r.rollsP10, r.rollsP50);
  std::vector<LabRoll> trace;
  const LabSession median = playLabSession(plan, 42, r.medianSession, 0, nullptr, 0, &trace);
  EXPECT_EQ(median.final, r.finalP50);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().bankroll, r.finalP50);
  // Its dice, played again by hand, end the same roll for roll.
  std::vector<std::pair<int, int>> dice;
  for (const LabRoll& roll : trace) dice.push_back({roll.left, roll.right});
  std::vector<LabRoll> again;
  EXPECT_EQ(playLabSessionOn(plan, dice, &again).final, median.final);
  ASSERT_EQ(again.size(), trace.size());
  for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(again[i].bankroll, trace[i].bankroll) << "roll " << i;

  // The dice are fair: every throw about a 36th of the time.
  LabDice dice2(1, 0);
  int count[36] = {};
  for (int i = 0; i < 360000; ++i) ++count[dice2.next()];
  for (int c : count) EXPECT_NEAR(c, 10000, 500);
}

TEST(StrategyLab, JsonHasTheReportsShape) {
  LabRun run(planOf("rolls 20\nbet Field 10 every"), 3, 5);
  run.runAll();
  const std::string json = labReportJson(run.report());
  EXPECT_EQ(
      json.rfind("{\"sessions\": 3, \"rolls\": {\"mean\": 20, \"p10\": 20, \"p50\": 20, \"p90\": 20}, \"final\": {", 0),
      0u)
      << json;
  for (const char* key : {"\"ruin\": 0,", "\"goal\": null,", "\"staked\": {\"mean\": 200},", "\"drawdown\": {\"p50\": ",
                          "\"exactNetPerRoll\": -5.555556,", "\"simNetPerRoll\": ", "\"band\": [[10, "})
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
  EXPECT_EQ(json.substr(json.size() - 2), "]}");
}
