// LeaderboardLayer.h - the local leaderboard page: the ten best bankrolls with their dates.
//
// Opened by High Scores where no Java host keeps a leaderboard. The latest submission's row is
// gold; a damaged scores file (set aside by its store) or one that cannot be written is reported
// on the page's last line. A tap anywhere (or Escape, through PageLayer::closeCurrent) closes it.
#pragma once

#include <vector>

#include "PageLayer.h"

class LeaderboardLayer : public PageLayer {
 public:
  /// Shows the page over the running scene; false when no scene runs.
  static bool show();
  static LeaderboardLayer* create();
  bool init() override;

  /// One row per entry: rank, bankroll, date.
  struct Row {
    engine::Label* rank = nullptr;
    engine::Label* score = nullptr;
    engine::Label* date = nullptr;
    engine::Sprite* band = nullptr;  ///< the faint band behind every other row (null on the others)
  };
  std::vector<Row> m_rows;
  /// "No scores yet" when the list is empty, else null.
  engine::Label* m_pEmptyLabel = nullptr;
  /// What became of a damaged or unwritable file, else null.
  engine::Label* m_pReportLabel = nullptr;

 private:
  LeaderboardLayer() = default;
};

/// "1234567" -> "1,234,567".
std::string groupedDigits(long long value);
