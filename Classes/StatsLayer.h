// StatsLayer.h - the statistics page the pause overlay opens.
//
// Over the "Stats_ba" panel (titles and captions drawn in the picture): the last 20 rolls as
// tiles, oldest first, a small ON puck over a roll that set the point and a gold tile for one that
// made it; a bar per total 2..12 (how often it came) with a gold mark at how often a fair pair of
// dice gives it in as many rolls; the bankroll since the game started as a line; and, per bet kind
// that stood through a roll, its rolls, wins and losses. Reads TableStats; a damaged statistics file
// (set aside by its store) is reported on the last line. A tap anywhere (or Escape) closes it.
#pragma once

#include <vector>

#include "PageLayer.h"

class StatsLayer : public PageLayer {
 public:
  static bool show();
  static StatsLayer* create();
  bool init() override;

  /// The recent roll tiles, oldest first, and their totals.
  std::vector<engine::Sprite*> m_rollTiles;
  std::vector<engine::Label*> m_rollLabels;
  /// ON pucks, one per roll that set the point.
  std::vector<engine::Sprite*> m_pointMarks;
  /// Bars and expected marks for totals 2..12 (index 0 is total 2).
  std::vector<engine::Sprite*> m_bars;
  std::vector<engine::Sprite*> m_expectedMarks;
  /// Segments of the bankroll line.
  std::vector<engine::Sprite*> m_plotSegments;
  /// One line per bet kind shown: name, rolls, wins, losses.
  std::vector<engine::Label*> m_kindLabels;
  engine::Label* m_pSummaryLabel = nullptr;
  engine::Label* m_pReportLabel = nullptr;

 private:
  StatsLayer() = default;
  void initRolls();
  void initTotals();
  void initBankroll();
  void initKinds();
};
