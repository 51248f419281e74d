// StatsLayer.cpp - the statistics page, laid out on the rows of its panel picture
// (tools/assetgen/art_pages.py draws the titles and captions at the same rows).
#include "StatsLayer.h"

#include <algorithm>
#include <cmath>

#include "Globals.h"
#include "LeaderboardLayer.h"
#include "TableStats.h"
#include "Tools.h"
#include "engine/String.h"

using namespace engine;

namespace {
// Panel rows and boxes in design points (y down from the panel's top, x from its left).
constexpr float kTileRow = 140, kTileX = 40, kTileStep = 44;
// Rows count downward, so the top of a box is the smaller number: the plotting height is 410 - 236
// = 174 points, and a value's row is kChartBottom minus its share of that height.
constexpr float kChartTop = 236, kChartBottom = 410;  // both charts' plotting boxes
constexpr float kBarsX = 60, kBarsW = 400, kPlotX = 540, kPlotW = 370;
// Eight rows of 22 end at 522 + 7 * 22 = 676, which keeps the table clear of the report line at
// 694. A change to the step or to kKindsPerColumn has to keep that gap.
constexpr float kHeadRow = 500, kKindsRow = 522, kKindsStep = 22, kKindsColumnW = 296;
constexpr int kKindsPerColumn = 8;
constexpr float kReportRow = 694;

const Color3B kBar(74, 168, 96);
const Color3B kLine(233, 185, 73);
const Color3B kInk(27, 20, 16);
const Color3B kDim(196, 186, 160);

// The part after the last slash, so "data/stats.txt" gives "stats.txt"; a path without a slash
// comes back whole.
std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool StatsLayer::show() { return showPage(create()); }

StatsLayer* StatsLayer::create() { return initAndAutorelease(new StatsLayer()); }

bool StatsLayer::init() {
  // The base page goes first: if it fails, init ends before anything of the statistics has been
  // added.
  if (!initPage("Stats_ba")) return false;
  initRolls();
  initTotals();
  initBankroll();
  initKinds();
  const TableStats& stats = *TableStats::shared();
  // At most one notice is chosen, in this order: damaged file, second window, unreadable file. A
  // store with an empty path is left out of the third case, so it gives no notice. With nothing to
  // report, m_pReportLabel stays null.
  std::string report;
  if (stats.opened() == DocumentStore::Opened::SetAside)
    report = "The statistics file was damaged; it is kept as " + fileName(stats.setAsidePath()) + ".";
  else if (stats.store().lockedElsewhere())
    report = "The game is open in another window; the rolls played here are not saved.";
  else if (!stats.store().path().empty() && !stats.writesToFile())
    report = "The statistics file cannot be read; these are kept until the game closes.";
  if (!report.empty())
    m_pReportLabel = addText(report, kPageTextFont, 14, 480, kReportRow, Point(0.5f, 0.5f), Color3B(240, 150, 120));
  return true;
}

// Tiles and labels are pushed together, so one index means the same roll in both lists.
// m_pointMarks gets an entry only for a roll that set the point, so its indexes do not line up
// with theirs.
void StatsLayer::initRolls() {
  const auto& recent = TableStats::shared()->data().recent;
  if (recent.empty()) {
    addText("No rolls yet.", kPageTextFont, 18, 480, kTileRow, Point(0.5f, 0.5f), kDim);
    return;
  }
  for (size_t i = 0; i < recent.size(); ++i) {
    const TableStats::Roll& r = recent[i];
    // The centre of the tile: the first roll stands at 40 + 19 = 59, the second at 103, and the
    // twentieth at 40 + 19 * 44 + 19 = 895.
    const float x = kTileX + kTileStep * static_cast<float>(i) + 19;
    Sprite* tile = Sprite::create(Tools::imageName(r.makesPoint() ? "Stats_tile_made" : "Stats_tile"));
    tile->setPosition(atPanel(x, kTileRow));
    tile->setScale(m_fScale);
    addChild(tile, 2);
    m_rollTiles.push_back(tile);
    m_rollLabels.push_back(addText(format("%d", r.total()), kPageTitleFont, 20, x, kTileRow - 1, Point(0.5f, 0.5f),
                                   r.total() == 7 ? Color3B(179, 22, 31) : kInk, 3));
    if (r.setsPoint()) {
      Sprite* puck = Sprite::create(Tools::imageName("Play_ON"));
      puck->setPosition(atPanel(x, kTileRow - 30));
      const float d = puck->getContentSize().width;
      // Brings the puck to 22 design points across whatever the picture's size; a width of 0 would
      // divide by zero, so it takes the page's scale instead.
      puck->setScale(d > 0 ? 22 * m_fScale / d : m_fScale);
      addChild(puck, 3);
      m_pointMarks.push_back(puck);
    }
  }
}

namespace {
// Words for a count: "1 roll", "2 rolls".
std::string counted(long long n, const char* one, const char* many) {
  // Only exactly 1 takes the singular, so an empty history reads "0 rolls".
  return groupedDigits(n) + " " + (n == 1 ? one : many);
}
// A scale top for counts up to `most`, with room above the highest bar for its count.
long countScaleTop(double most) { return static_cast<long>(4 * PageLayer::quarterStep(most * 1.12 + 1)); }
}  // namespace

void StatsLayer::initTotals() {
  const TableStats::Data& data = TableStats::shared()->data();
  const long long rolls = data.rolls();
  // The scale must hold the expected marks as well as the bars: after few rolls an expected count
  // can stand higher than what was seen, and a top taken from the bars alone would push its mark
  // out of the chart.
  double most = 0;
  for (int t = 2; t <= 12; ++t)
    most = std::max({most, static_cast<double>(data.totals[t]), TableStats::expected(t, rolls)});
  const long top = countScaleTop(most);
  const float height = kChartBottom - kChartTop;
  const float slot = kBarsW / 11;
  // The count scale: one figure at each of the panel's quarter rules.
  for (int q = 0; q <= 4; ++q)
    m_scaleLabels.push_back(addText(groupedDigits(top * q / 4), kPageTextFont, 11, kBarsX - 8,
                                    kChartBottom - height * static_cast<float>(q) / 4, Point(1, 0.5f), kDim));
  for (int t = 2; t <= 12; ++t) {
    const float x = kBarsX + slot * static_cast<float>(t - 2);
    // Share of the scale top times the plotting height: 30 rolls on a scale up to 40 give 0.75 *
    // 174 = 130.5 points.
    const float seen = static_cast<float>(data.totals[t] / static_cast<double>(top)) * height;
    const float expected = static_cast<float>(TableStats::expected(t, rolls) / static_cast<double>(top)) * height;
    // The bar takes the middle 60 percent of its slot and grows up from the bottom row. A total
    // that never came still gets half a point, so m_bars holds an entry for it and index t - 2
    // stays right.
    m_bars.push_back(addBox(x + slot * 0.2f, kChartBottom, slot * 0.6f, std::max(seen, 0.5f), kBar));
    // The mark is 3 points thick; starting it 1.5 below the expected height puts its middle on the
    // exact value.
    m_expectedMarks.push_back(addBox(x + slot * 0.08f, kChartBottom - expected + 1.5f, slot * 0.84f, 3, kLine, 3));
    addText(format("%d", t), kPageTitleFont, 15, x + slot * 0.5f, kChartBottom + 12, Point(0.5f, 0.5f), kPageIvory);
    // The count sits above both its bar and the expected mark, so that neither runs through it.
    if (data.totals[t] > 0)
      m_countLabels.push_back(addText(format("%d", data.totals[t]), kPageTextFont, 12, x + slot * 0.5f,
                                      kChartBottom - std::max(seen, expected + 1.5f) - 9, Point(0.5f, 0.5f), kDim));
  }
  m_pFairnessLabel = addText(TableStats::fairnessLine(data.totals), kPageTextFont, 13, kBarsX - 6, kChartBottom + 34,
                             Point(0, 0.5f), kPageIvory);
  // Both sides are in scaled units, so the design width is multiplied by m_fScale before the
  // comparison. The line is only ever shrunk to fit, not stretched.
  const float room = (kBarsW + 12) * m_fScale, width = m_pFairnessLabel->getContentSize().width;
  if (width > room) m_pFairnessLabel->setScale(room / width);
}

void StatsLayer::initBankroll() {
  const std::vector<int>& points = TableStats::shared()->session();
  const TableStats::Session& session = TableStats::shared()->sessionSummary();
  // A line needs two points, and the mapping below divides by size() - 1, which would be 0 for a
  // single one. On this path m_pSessionLabel stays null.
  if (points.size() < 2) {
    addText("No rolls yet this session.", kPageTextFont, 18, kPlotX + kPlotW / 2, (kChartTop + kChartBottom) / 2,
            Point(0.5f, 0.5f), kDim);
    return;
  }
  const auto [lo, hi] = std::minmax_element(points.begin(), points.end());
  // The coin scale: tidy figures at the quarter rules, from a multiple of its step below the lowest
  // point up.
  double step = quarterStep(std::max(1, *hi - *lo));
  double low = std::floor(*lo / step) * step;
  // Rounding the bottom down can leave the top short of the highest point. With a step of 50 and
  // points from 990 to 1180, the scale would run 950 to 1150; doubling the step gives 900 to 1300.
  // The bottom is worked out again because it must be a multiple of the new step.
  if (low + 4 * step < *hi) {
    step *= 2;
    low = std::floor(*lo / step) * step;
  }
  const double span = 4 * step;
  const float height = kChartBottom - kChartTop;
  // Spreads the points evenly by index, the first on the left edge and the last on the right; on a
  // scale from 900 to 1300 a bankroll of 1000 lies a quarter of the way up.
  auto at = [&](size_t i) {
    const float x = kPlotX + kPlotW * static_cast<float>(i) / static_cast<float>(points.size() - 1);
    const float y = kChartBottom - static_cast<float>((points[i] - low) / span) * height;
    return Point(x, y);  // panel design points, y down
  };
  for (size_t i = 1; i < points.size(); ++i) {
    m_plotSegments.push_back(addSegment(at(i - 1), at(i), 3, kLine));
  }
  for (int q = 0; q <= 4; ++q)
    m_scaleLabels.push_back(addText(groupedDigits(static_cast<long>(low + span * q / 4)), kPageTextFont, 11, kPlotX - 8,
                                    kChartBottom - height * static_cast<float>(q) / 4, Point(1, 0.5f), kDim));
  // The roll scale: the session's start and its last roll.
  m_scaleLabels.push_back(addText("0", kPageTextFont, 12, kPlotX, kChartBottom + 12, Point(0, 0.5f), kDim));
  m_scaleLabels.push_back(addText(counted(session.rolls, "roll", "rolls"), kPageTextFont, 12, kPlotX + kPlotW,
                                  kChartBottom + 12, Point(1, 0.5f), kDim));
  // Gives a gain its plus sign; zero and losses are left as groupedDigits writes them.
  auto coins = [](long n) { return n > 0 ? "+" + groupedDigits(n) : groupedDigits(n); };
  m_pSessionLabel = addText(format("Net %s   Peak %s   Trough %s   Largest drop %s", coins(session.net()).c_str(),
                                   groupedDigits(session.peak).c_str(), groupedDigits(session.trough).c_str(),
                                   groupedDigits(session.largestDrop).c_str()),
                            kPageTextFont, 13, kPlotX - 6, kChartBottom + 34, Point(0, 0.5f), kPageIvory);
  const float room = (kPlotW + 12) * m_fScale, width = m_pSessionLabel->getContentSize().width;
  if (width > room) m_pSessionLabel->setScale(room / width);
}

void StatsLayer::initKinds() {
  const TableStats::Data& data = TableStats::shared()->data();
  long long wins = 0, stakeBacks = 0, losses = 0;
  int shown = 0;
  for (int k = 1; k <= kBetKindCount; ++k) {
    const TableStats::Kind& kind = data.kinds[k];
    // Summed before the two skips below, so the summary line also counts kinds that find no place
    // in the three columns.
    wins += kind.wins;
    stakeBacks += kind.stakeBacks;
    losses += kind.losses;
    // A kind still equal to a fresh record has nothing to show and takes up no row.
    if (kind == TableStats::Kind()) continue;
    if (shown >= 3 * kKindsPerColumn) continue;
    // Columns fill from top to bottom: the eleventh kind has shown = 10, so column 1 and row 2, at
    // x = 336 and y = 566.
    const float x = 40 + kKindsColumnW * static_cast<float>(shown / kKindsPerColumn);
    const float y = kKindsRow + kKindsStep * static_cast<float>(shown % kKindsPerColumn);
    ++shown;
    // Five labels go in per kind (name, rolls, won, back, lost), so the row of the n-th kind shown
    // begins at index 5 * n. The offsets 166, 202, 238 and 274 are right edges and have to match
    // those of the column heads below.
    m_kindLabels.push_back(addText(kindRules(k).name, kPageTextFont, 14, x, y, Point(0, 0.5f), kPageIvory));
    m_kindLabels.push_back(
        addText(format("%d", kind.rolls), kPageTextFont, 14, x + 166, y, Point(1, 0.5f), kPageIvory));
    m_kindLabels.push_back(addText(format("%d", kind.wins), kPageTextFont, 14, x + 202, y, Point(1, 0.5f), kPageIvory));
    m_kindLabels.push_back(
        addText(format("%d", kind.stakeBacks), kPageTextFont, 14, x + 238, y, Point(1, 0.5f), kPageIvory));
    m_kindLabels.push_back(
        addText(format("%d", kind.losses), kPageTextFont, 14, x + 274, y, Point(1, 0.5f), kPageIvory));
  }
  if (shown == 0)
    addText("No bets have stood through a roll yet.", kPageTextFont, 18, 480, kKindsRow + 60, Point(0.5f, 0.5f), kDim);
  // Column heads over the columns that hold a bet, and the rule under them as far as they go.
  const int columns = (shown + kKindsPerColumn - 1) / kKindsPerColumn;
  const Color3B& gold = kPageGold;
  for (int col = 0; col < columns; ++col) {
    const float x = 40 + kKindsColumnW * static_cast<float>(col);
    m_columnHeads.push_back(addText("BET", kPageTextFont, 11, x, kHeadRow, Point(0, 0.5f), gold));
    // BACK: wins that returned the stake alone.
    for (auto [head, dx] : {std::pair<const char*, float>("ROLLS", 166), {"WON", 202}, {"BACK", 238}, {"LOST", 274}})
      m_columnHeads.push_back(addText(head, kPageTextFont, 11, x + dx, kHeadRow, Point(1, 0.5f), gold));
  }
  // Spans the full width of the columns before the last, then 274 to the right edge of its LOST
  // figures: two columns give 296 + 274 = 570. Without a column that width would be meaningless,
  // hence the test.
  if (columns > 0) addBox(40, kHeadRow + 9, kKindsColumnW * static_cast<float>(columns - 1) + 274, 1, gold);
  m_pSummaryLabel = addText(counted(data.rolls(), "roll", "rolls") + "   " + groupedDigits(wins) + " won   " +
                                groupedDigits(stakeBacks) + " stake back   " + groupedDigits(losses) + " lost",
                            kPageTitleFont, 16, 920, kHeadRow - 26, Point(1, 0.5f), kPageIvory);
}
