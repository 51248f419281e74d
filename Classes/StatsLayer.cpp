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
constexpr float kChartTop = 236, kChartBottom = 410;  // both charts' plotting boxes
constexpr float kBarsX = 60, kBarsW = 400, kPlotX = 540, kPlotW = 370;
constexpr float kKindsRow = 506, kKindsStep = 22, kKindsColumnW = 296;
constexpr int kKindsPerColumn = 8;
constexpr float kReportRow = 694;

const Color3B kBar(74, 168, 96);
const Color3B kLine(233, 185, 73);
const Color3B kInk(27, 20, 16);
const Color3B kDim(196, 186, 160);

std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool StatsLayer::show() { return showPage(create()); }

StatsLayer* StatsLayer::create() { return initAndAutorelease(new StatsLayer()); }

bool StatsLayer::init() {
  if (!initPage("Stats_ba")) return false;
  initRolls();
  initTotals();
  initBankroll();
  initKinds();
  const TableStats& stats = *TableStats::shared();
  std::string report;
  if (stats.opened() == DocumentStore::Opened::SetAside)
    report = "The statistics file was damaged; it is kept as " + fileName(stats.setAsidePath()) + ".";
  else if (!stats.store().path().empty() && !stats.writesToFile())
    report = "The statistics file cannot be read; these are kept until the game closes.";
  if (!report.empty())
    m_pReportLabel = addText(report, kPageTextFont, 14, 480, kReportRow, Point(0.5f, 0.5f), Color3B(240, 150, 120));
  return true;
}

void StatsLayer::initRolls() {
  const auto& recent = TableStats::shared()->data().recent;
  if (recent.empty()) {
    addText("No rolls yet.", kPageTextFont, 18, 480, kTileRow, Point(0.5f, 0.5f), kDim);
    return;
  }
  for (size_t i = 0; i < recent.size(); ++i) {
    const TableStats::Roll& r = recent[i];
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
      puck->setScale(d > 0 ? 22 * m_fScale / d : m_fScale);
      addChild(puck, 3);
      m_pointMarks.push_back(puck);
    }
  }
}

void StatsLayer::initTotals() {
  const TableStats::Data& data = TableStats::shared()->data();
  const long long rolls = data.rolls();
  double top = 1;
  for (int t = 2; t <= 12; ++t)
    top = std::max({top, static_cast<double>(data.totals[t]), TableStats::expected(t, rolls)});
  const float height = kChartBottom - kChartTop;
  const float slot = kBarsW / 11;
  for (int t = 2; t <= 12; ++t) {
    const float x = kBarsX + slot * static_cast<float>(t - 2);
    const float seen = static_cast<float>(data.totals[t] / top) * height;
    const float expected = static_cast<float>(TableStats::expected(t, rolls) / top) * height;
    m_bars.push_back(addBox(x + slot * 0.2f, kChartBottom, slot * 0.6f, std::max(seen, 0.5f), kBar));
    m_expectedMarks.push_back(addBox(x + slot * 0.08f, kChartBottom - expected + 1.5f, slot * 0.84f, 3, kLine, 3));
    addText(format("%d", t), kPageTitleFont, 15, x + slot * 0.5f, kChartBottom + 12, Point(0.5f, 0.5f), kPageIvory);
    if (data.totals[t] > 0)
      addText(format("%d", data.totals[t]), kPageTextFont, 12, x + slot * 0.5f, kChartBottom - seen - 9,
              Point(0.5f, 0.5f), kDim);
  }
}

void StatsLayer::initBankroll() {
  const std::vector<int>& points = TableStats::shared()->session();
  if (points.size() < 2) {
    addText("No rolls yet this session.", kPageTextFont, 18, kPlotX + kPlotW / 2, (kChartTop + kChartBottom) / 2,
            Point(0.5f, 0.5f), kDim);
    return;
  }
  const auto [lo, hi] = std::minmax_element(points.begin(), points.end());
  const double low = *lo, span = std::max(1.0, static_cast<double>(*hi) - low);
  const float height = kChartBottom - kChartTop;
  auto at = [&](size_t i) {
    const float x = kPlotX + kPlotW * static_cast<float>(i) / static_cast<float>(points.size() - 1);
    const float y = kChartBottom - static_cast<float>((points[i] - low) / span) * height;
    return Point(x, y);  // panel design points, y down
  };
  for (size_t i = 1; i < points.size(); ++i) {
    const Point a = at(i - 1), b = at(i);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    Sprite* segment = addBox(a.x, a.y, length + 1.5f, 3, kLine, 3);
    segment->setAnchorPoint(Point(0, 0.5f));
    segment->setPosition(atPanel(a.x, a.y));
    segment->setRotation(std::atan2(dy, dx) * 57.29578f);  // clockwise in the window: y runs down here
    m_plotSegments.push_back(segment);
  }
  addText(groupedDigits(*hi), kPageTextFont, 13, kPlotX - 6, kChartTop, Point(1, 0.5f), kDim);
  addText(groupedDigits(static_cast<long>(low)), kPageTextFont, 13, kPlotX - 6, kChartBottom, Point(1, 0.5f), kDim);
  addText("now " + groupedDigits(points.back()), kPageTitleFont, 15, kPlotX + kPlotW, kChartBottom + 14, Point(1, 0.5f),
          kPageIvory);
}

void StatsLayer::initKinds() {
  const TableStats::Data& data = TableStats::shared()->data();
  long long wins = 0, losses = 0;
  int shown = 0;
  for (int k = 1; k <= kBetKindCount; ++k) {
    const TableStats::Kind& kind = data.kinds[k];
    wins += kind.wins;
    losses += kind.losses;
    if (kind.rolls == 0 && kind.wins == 0 && kind.losses == 0) continue;
    if (shown >= 3 * kKindsPerColumn) continue;
    const float x = 40 + kKindsColumnW * static_cast<float>(shown / kKindsPerColumn);
    const float y = kKindsRow + kKindsStep * static_cast<float>(shown % kKindsPerColumn);
    ++shown;
    m_kindLabels.push_back(addText(betKind(k).name, kPageTextFont, 14, x, y, Point(0, 0.5f), kPageIvory));
    m_kindLabels.push_back(
        addText(format("%d", kind.rolls), kPageTextFont, 14, x + 182, y, Point(1, 0.5f), kPageIvory));
    m_kindLabels.push_back(addText(format("%d", kind.wins), kPageTextFont, 14, x + 226, y, Point(1, 0.5f), kPageIvory));
    m_kindLabels.push_back(
        addText(format("%d", kind.losses), kPageTextFont, 14, x + 270, y, Point(1, 0.5f), kPageIvory));
  }
  if (shown == 0)
    addText("No bets have stood through a roll yet.", kPageTextFont, 18, 480, kKindsRow + 60, Point(0.5f, 0.5f), kDim);
  m_pSummaryLabel = addText(format("%lld rolls   %lld wins   %lld losses", data.rolls(), wins, losses), kPageTitleFont,
                            16, 920, 458, Point(1, 0.5f), kPageIvory);
}
