// What the statistics page works out: the fairness of the dice against worked chi-square values,
// the session's peak, trough, largest drop and net result, and a page whose words, columns and
// counts read right.
#include <gtest/gtest.h>

#include <string>

#include "PageLayer.h"
#include "StatsLayer.h"
#include "TableFixture.h"
#include "TableStats.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
using Totals = std::array<int, 13>;

// `times` rolls of each way two dice make a total (36 rolls each), then the changes.
Totals fair(int times, std::initializer_list<std::pair<int, int>> changes = {}) {
  static const int kWays[13] = {0, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};
  Totals totals{};
  for (int t = 2; t <= 12; ++t) totals[t] = kWays[t] * times;
  for (auto [total, by] : changes) totals[total] += by;
  return totals;
}
}  // namespace

// Upper tails of chi-square with ten degrees of freedom from a printed table, and the closed form
// exp(-x/2) (1 + x/2 + ... + (x/2)^4 / 4!) worked by hand at x = 10 and 20.
TEST(StatisticsFigures, PValuesMatchWorkedValues) {
  const struct {
    double x, p;
  } cases[] = {{0, 1}, {15.987, 0.10}, {18.307, 0.05}, {23.209, 0.01}, {10, 0.440493}, {20, 0.0292527}};
  for (const auto& c : cases) EXPECT_NEAR(TableStats::pValue(c.x), c.p, 2e-5) << "x = " << c.x;
  EXPECT_DOUBLE_EQ(TableStats::chiSquare(fair(10)), 0);
  // 360 rolls, two 12s counted as 2s: (20 - 10)^2 / 10 + (0 - 10)^2 / 10.
  EXPECT_NEAR(TableStats::chiSquare(fair(10, {{2, 10}, {12, -10}})), 20, 1e-9);
  EXPECT_NEAR(TableStats::chiSquare(Totals{}), 0, 1e-9);
}

TEST(StatisticsFigures, TheFairnessLineInPlainWords) {
  Totals oneRoll{};
  oneRoll[7] = 1;
  const struct {
    Totals totals;
    const char* line;
  } cases[] = {
      {Totals{}, "0 rolls: too few to judge the dice"},
      {oneRoll, "1 roll: too few to judge the dice"},
      {fair(5, {{7, -1}}), "179 rolls: too few to judge the dice"},
      {fair(5), "180 rolls: nothing unusual, p = 1.00"},
      // (20 - 10)^2 / 10 + (0 - 10)^2 / 10 = 20: p = 0.029.
      {fair(10, {{2, 10}, {12, -10}}), "360 rolls: unusual, as about 1 fair pair of dice in 20 looks, p = 0.03"},
      // 20^2 / 40 + 20^2 / 240 = 11.67: p = 0.308.
      {fair(40, {{2, 20}, {7, -20}}), "1,440 rolls: nothing unusual, p = 0.31"},
      // Only 7s: far beyond any table.
      {[] {
         Totals t{};
         t[7] = 1240;
         return t;
       }(),
       "1,240 rolls: unusual, as about 1 fair pair of dice in 20 looks, p < 0.01"},
  };
  for (const auto& c : cases) EXPECT_EQ(TableStats::fairnessLine(c.totals), c.line);
}

// The summary follows every roll of the session, beyond the plot's thinning, and starts again
// with the next launch.
TEST(StatisticsFigures, TheSessionsPeakTroughDropAndNet) {
  TableStats& stats = *TableStats::shared();
  stats.open("", 1000);
  std::vector<int> bankrolls = {1100, 850, 1200, 1050};
  for (int i = 0; i < TableStats::kSessionPoints + 10; ++i) bankrolls.push_back(1050 + i % 3);
  for (int b : bankrolls) {
    stats.beginRoll(3, 4, 0);
    stats.endRoll(0, b);
  }
  const TableStats::Session& s = stats.sessionSummary();
  EXPECT_LT(stats.session().size(), bankrolls.size()) << "the plot was thinned";
  EXPECT_EQ(s.rolls, static_cast<int>(bankrolls.size()));
  EXPECT_EQ(s.start, 1000);
  EXPECT_EQ(s.peak, 1200);
  EXPECT_EQ(s.trough, 850);
  EXPECT_EQ(s.largestDrop, 250) << "1100 to 850, more than 1200 to 1050";
  EXPECT_EQ(s.net(), bankrolls.back() - 1000);
  stats.open("", 700);
  EXPECT_EQ(stats.sessionSummary().rolls, 0);
  EXPECT_EQ(stats.sessionSummary().peak, 700);
  stats.close();
}

// One roll of one bet: singular words, one column of heads and no more, each count above its bar
// and its expected mark and below the chart's frame; the scales are there.
TEST(StatisticsFigures, ThePageReadsRightAfterOneRoll) {
  TableFixture t;
  TableStats& stats = *TableStats::shared();
  stats.open("", g_nYourCoin);
  t.book(kBetPassLine, 100);
  t.host.frames(30);
  t.rollTo(3, 4);
  t.resolve();
  ASSERT_TRUE(StatsLayer::show());
  auto* page = dynamic_cast<StatsLayer*>(PageLayer::current());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_pSummaryLabel->getString(), "1 roll   0 won   1 stake back   0 lost");
  ASSERT_NE(page->m_pFairnessLabel, nullptr);
  EXPECT_EQ(page->m_pFairnessLabel->getString(), "1 roll: too few to judge the dice");
  ASSERT_NE(page->m_pSessionLabel, nullptr);
  EXPECT_EQ(page->m_pSessionLabel->getString(), "Net 0   Peak 20,000   Trough 20,000   Largest drop 0");
  ASSERT_EQ(page->m_columnHeads.size(), 5u) << "BET, ROLLS, WON, BACK, LOST over the one column in use";
  EXPECT_EQ(page->m_columnHeads[0]->getString(), "BET");
  EXPECT_GE(page->m_scaleLabels.size(), 10u) << "counts and coins at the quarter rules, rolls below";

  const float scale = page->m_pPanel->getScale();
  const float frameTop =
      page->m_pPanel->getPositionY() + 0.5f * page->m_pPanel->getContentSize().height * scale - 226 * scale;
  ASSERT_EQ(page->m_countLabels.size(), 1u);
  const Label* count = page->m_countLabels[0];
  EXPECT_EQ(count->getString(), "1");
  const float half = 0.5f * count->getContentSize().height * count->getScale();
  const Sprite* mark = page->m_expectedMarks[7 - 2];
  const Sprite* bar = page->m_bars[7 - 2];
  EXPECT_GT(count->getPositionY() - half, mark->getPositionY() + 3 * scale) << "above the expected mark";
  EXPECT_GT(count->getPositionY() - half, bar->getPositionY() + bar->getContentSize().height * bar->getScaleY());
  EXPECT_LT(count->getPositionY() + half, frameTop) << "inside the chart, not on its frame";
  stats.close();
}
