// The table statistics: recorded from real rolls (dice set, bets booked as a drop books them),
// kept across launches, a damaged file set aside without harm, and the page the pause overlay
// opens and a tap closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameDocuments.h"
#include "PageLayer.h"
#include "ShellFixture.h"
#include "StatsLayer.h"
#include "TableFixture.h"
#include "TableStats.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
std::string statsFile(const char* name) {
  const std::string path = testing_support::scratchPath(name);
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".bad");
  return path;
}
}  // namespace

// Pass Line and Field through a point set, a seven-out and a come-out winner; what the table did
// is what the statistics hold, and a restart reads the same back (the session starts again).
TEST(Statistics, RollsOfRealPlayAreRecordedAndKeptAcrossLaunches) {
  const std::string path = statsFile("statistics-play.plist");
  TableStats::Data recorded;
  {
    TableFixture t;
    TableStats& stats = *TableStats::shared();
    stats.open(path, g_nYourCoin);
    struct Roll {
      int left, right;
    };
    std::vector<int> bankrolls{g_nYourCoin};
    for (const Roll r : {Roll{2, 2}, Roll{1, 6}, Roll{5, 6}}) {
      if (g_nPassLineBets == 0) t.book(kBetPassLine, 100);
      if (g_nFieldBets == 0) t.book(kBetField, 10);
      t.host.frames(30);
      t.rollTo(r.left, r.right);
      t.resolve();
      bankrolls.push_back(g_nYourCoin);                    // the bankroll when the roll's resolution ended
      t.framesUntil([&t] { return !t.view().settling; });  // a payout started with the point goes on
    }
    recorded = stats.data();
    ASSERT_EQ(recorded.recent.size(), 3u);
    const TableStats::Roll expected[] = {{2, 2, 0, 4}, {1, 6, 4, 0}, {5, 6, 0, 0}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(recorded.recent[i], expected[i]) << "roll " << i;
    EXPECT_TRUE(recorded.recent[0].setsPoint());
    EXPECT_EQ(recorded.rolls(), 3);
    EXPECT_EQ(recorded.totals[4] + recorded.totals[7] + recorded.totals[11], 3);
    // Pass Line: stands on 4, loses on the seven, wins the come-out 11. Field: 4 and 11 win, 7 loses.
    // Both pay the stake back alone: their wins are stake backs.
    EXPECT_EQ(recorded.kinds[kBetPassLine], (TableStats::Kind{3, 0, 1, 1}));
    EXPECT_EQ(recorded.kinds[kBetField], (TableStats::Kind{3, 0, 2, 1}));
    EXPECT_EQ(stats.session(), bankrolls);
    stats.close();
  }
  TableStats& stats = *TableStats::shared();
  stats.open(path, 12345);
  EXPECT_EQ(stats.opened(), DocumentStore::Opened::Loaded);
  EXPECT_TRUE(stats.data() == recorded);
  EXPECT_EQ(stats.session(), std::vector<int>{12345}) << "a launch starts a new session";
  stats.close();
}

TEST(Statistics, OnlyTheLastTwentyRollsAreKept) {
  TableStats& stats = *TableStats::shared();
  stats.open("", 100);
  for (int i = 0; i < 25; ++i) {
    stats.beginRoll(1 + i % 6, 1, 0);
    stats.endRoll(0, 100 + i);
  }
  ASSERT_EQ(stats.data().recent.size(), 20u);
  EXPECT_EQ(stats.data().recent.front().left, 1 + 5 % 6) << "the oldest kept is the sixth";
  EXPECT_EQ(stats.data().rolls(), 25);
  EXPECT_NEAR(TableStats::expected(7, 36), 6.0, 1e-9);
  EXPECT_NEAR(TableStats::expected(2, 36), 1.0, 1e-9);
  stats.close();
}

// A statistics file that is not one is kept as ".bad"; the game starts, plays and shows the page
// with the report.
TEST(Statistics, ADamagedFileIsSetAsideAndTheGameCarriesOn) {
  const std::string settings = shell_test::settingsFile();
  const std::string file = documentBesideSettings(settings, "stats");
  std::filesystem::remove(file + ".bad");  // an earlier run's copy would push this one to ".bad.2"
  shell_test::Shell shell(Size(1024, 768), settings);
  std::ofstream(file, std::ios::binary) << "<plist><dict><key>totals</key><string>x";
  shell.launch();
  TableStats& stats = *TableStats::shared();
  EXPECT_EQ(stats.opened(), DocumentStore::Opened::SetAside);
  EXPECT_TRUE(std::filesystem::exists(file + ".bad"));
  EXPECT_EQ(stats.data().rolls(), 0);
  stats.beginRoll(3, 4, 0);
  stats.endRoll(0, 20000);
  stats.flush();
  std::vector<char> bytes;
  ASSERT_TRUE(engine::Files::readFile(file, bytes));
  TableStats::Data back;
  EXPECT_TRUE(TableStats::deserialize(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.totals[7], 1);
  StatsLayer::show();
  auto* page = dynamic_cast<StatsLayer*>(PageLayer::current());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->m_pReportLabel, nullptr);
  EXPECT_NE(page->m_pReportLabel->getString().find(".bad"), std::string::npos);
}

// Counts past the largest a count may be are left out at load; counting stops at it, and the
// sum of every count is taken wide.
TEST(Statistics, CraftedCountsAreRangeCheckedAndCountingStopsAtTheMost) {
  std::string totals;
  for (int t = 2; t <= 12; ++t)
    totals += "<key>" + std::to_string(t) + "</key><integer>" +
              (t == 7 ? "2147483647" : std::to_string(TableStats::kMostCount)) + "</integer>";
  const std::string text = "<plist><dict><key>recentRolls</key><array/><key>totals</key><dict>" + totals +
                           "</dict><key>bets</key><dict><key>passline</key><dict><key>rolls</key><integer>"
                           "9223372036854775807</integer><key>wins</key><integer>0</integer><key>losses</key>"
                           "<integer>0</integer></dict></dict></dict></plist>";
  TableStats::Data data;
  ASSERT_TRUE(TableStats::deserialize(text.data(), text.size(), data));
  EXPECT_EQ(data.totals[7], 0);
  EXPECT_EQ(data.totals[6], TableStats::kMostCount);
  EXPECT_EQ(data.rolls(), 10LL * TableStats::kMostCount);
  for (const TableStats::Kind& kind : data.kinds) EXPECT_EQ(kind, TableStats::Kind());

  const std::string file = statsFile("stats-most.plist");
  std::ofstream(file, std::ios::binary) << text;
  TableStats& stats = *TableStats::shared();
  stats.open(file, 20000);
  stats.beginRoll(3, 3, 0);
  stats.endRoll(0, 20000);
  EXPECT_EQ(stats.data().totals[6], TableStats::kMostCount);
  stats.close();
}

// The pause overlay's third button opens the page over the paused table; a tap closes it and the
// table is still paused; the page shows what was recorded.
TEST(Statistics, ThePauseOverlayOpensThePageAndATapClosesIt) {
  TableFixture t;
  TableStats& stats = *TableStats::shared();
  stats.open("", g_nYourCoin);
  t.book(kBetPassLine, 100);
  t.host.frames(30);
  t.rollTo(3, 3);
  t.resolve();
  t.table->onClickPause(nullptr);
  t.host.frame();
  ASSERT_TRUE(t.view().statisticsButton->isVisible());
  t.tapNode(t.view().statisticsButton);
  auto* page = dynamic_cast<StatsLayer*>(PageLayer::current());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->m_rollLabels.size(), 1u);
  EXPECT_EQ(page->m_rollLabels[0]->getString(), "6");
  EXPECT_EQ(page->m_pointMarks.size(), 1u) << "the 6 set the point";
  EXPECT_EQ(page->m_bars.size(), 11u);
  EXPECT_EQ(page->m_plotSegments.size(), 1u);
  EXPECT_EQ(page->m_kindLabels.size(), 5u) << "one line: Pass Line";
  EXPECT_EQ(page->m_kindLabels[0]->getString(), betKind(kBetPassLine).name);

  t.host.tap(100, 100);  // on the resume button's side of the window: the page takes it
  EXPECT_EQ(PageLayer::current(), nullptr);
  EXPECT_TRUE(t.view().paused);
  stats.close();
}
