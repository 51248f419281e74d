// StatsLayer.h - the statistics page the pause overlay opens.
//
// Over the "Stats_ba" panel (titles and captions drawn in the picture): the last 20 rolls as
// tiles, oldest first, a small ON puck over a roll that set the point and a gold tile for one that
// made it; a bar per total 2..12 (how often it came) with a gold mark at how often a fair pair of
// dice gives it in as many rolls, on a count scale, and a line on whether the dice look fair; the
// bankroll since the game started as a line on scales of rolls and coins, with its net result, peak,
// trough and largest drop; and, per bet kind that stood through a roll, its rolls, wins and losses. Reads TableStats; a
// damaged statistics file (set aside by its store) is reported on the last line. A tap anywhere (or Escape) closes it.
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
  /// The charts' scale figures and the counts over the bars.
  std::vector<engine::Label*> m_scaleLabels;
  std::vector<engine::Label*> m_countLabels;
  /// The heads of the bet columns that hold a bet.
  std::vector<engine::Label*> m_columnHeads;
  /// Rolls, wins and losses of every bet.
  engine::Label* m_pSummaryLabel = nullptr;
  /// The dice's fairness over every roll kept, in plain words.
  engine::Label* m_pFairnessLabel = nullptr;
  /// The session's net result, peak, trough and largest drop (null before its first roll).
  engine::Label* m_pSessionLabel = nullptr;
  engine::Label* m_pReportLabel = nullptr;

 private:
  StatsLayer() = default;
  void initRolls();
  void initTotals();
  void initBankroll();
  void initKinds();
};
