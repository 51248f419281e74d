// LeaderboardLayer.cpp - rows over the "Scores_ba" panel, whose title, column heads and closing
// hint are drawn in the picture (tools/assetgen/art_pages.py keeps the same rows). Only the rows
// there are show, each even one on a faint band.
#include "LeaderboardLayer.h"

#include "HighScores.h"
#include "engine/String.h"

using namespace engine;

namespace {
// Panel rows, in design points from its top edge; columns from its left edge.
constexpr float kFirstRow = 150, kRowStep = 38;
constexpr float kRankX = 120, kScoreX = 330, kDateX = 400;
constexpr float kReportRow = 552;
constexpr float kRowSize = 24;
const Color3B kLatest(255, 214, 102);

std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string groupedDigits(long long value) {
  // The magnitude as unsigned: the most negative value has no positive counterpart.
  const unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return value < 0 ? "-" + digits : digits;
}

bool LeaderboardLayer::show() { return showPage(create()); }

LeaderboardLayer* LeaderboardLayer::create() { return initAndAutorelease(new LeaderboardLayer()); }

bool LeaderboardLayer::init() {
  if (!initPage("Scores_ba")) return false;
  const HighScores& scores = *HighScores::shared();
  const auto& entries = scores.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const float y = kFirstRow + kRowStep * static_cast<float>(i);
    const Color3B color = static_cast<int>(i) == scores.lastPlace() ? kLatest : kPageIvory;
    Row row;
    if (i % 2 == 0) {
      const float width = m_pPanel->getContentSize().width;
      row.band = addBox(40, y + 17, width - 80, 34, Color3B(255, 255, 255), 1);
      row.band->setOpacity(11);
    }
    row.rank = addText(format("%zu.", i + 1), kPageTitleFont, kRowSize, kRankX, y, Point(1, 0.5f), kPageGold);
    row.score = addText(groupedDigits(entries[i].score), kPageTitleFont, kRowSize, kScoreX, y, Point(1, 0.5f), color);
    row.date = addText(entries[i].date, kPageTextFont, kRowSize * 0.85f, kDateX, y, Point(0, 0.5f), color);
    m_rows.push_back(row);
  }
  const float middle = m_pPanel->getContentSize().width * 0.5f;
  if (entries.empty())
    m_pEmptyLabel = addText("No scores yet: press High Scores to send your bankroll.", kPageTextFont, 20, middle,
                            kFirstRow + kRowStep * 2, Point(0.5f, 0.5f), kPageIvory);

  std::string report;
  if (scores.opened() == DocumentStore::Opened::SetAside)
    report = "The scores file was damaged; it is kept as " + fileName(scores.setAsidePath()) + ".";
  else if (scores.store().lockedElsewhere())
    report = "The game is open in another window; scores sent here are not saved.";
  else if (!scores.store().path().empty() && !scores.writesToFile())
    report = "The scores file cannot be read; scores are kept until the game closes.";
  else if (scores.store().lastWriteFailed())
    report = "The scores file cannot be written just now; the game tries again at the next change.";
  if (!report.empty())
    m_pReportLabel = addText(report, kPageTextFont, 15, middle, kReportRow, Point(0.5f, 0.5f), Color3B(240, 150, 120));
  return true;
}
