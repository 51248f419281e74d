// TableStats.h - what the table's rolls did: recent rolls, how often each total came, the session's
// bankroll and, per bet kind, the rolls it stood through, its wins and its losses.
//
// The table's resolution pass reports to it without being changed by it: `beginRoll` at the
// roll's first pass, `noteWin` / `noteLoss` when it starts a kind's payout or loss, `endRoll`
// when the pass ends. Everything but the session's bankroll is kept in its own document file
// (see GameDocuments.h); a session is one launch of the game. Values of the file that do not fit
// are left out with a log line; a file that is not a statistics file is set aside by the store.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "Globals.h"
#include "engine/DocumentStore.h"

class TableStats {
 public:
  static TableStats* shared();
  static constexpr int kRecentRolls = 20;
  /// The most any count holds (far more rolls than a life of play): a larger stored count is
  /// not a count, and counting stops there.
  static constexpr int kMostCount = 1000000000;
  /// Bankroll points kept for the session's plot (older ones are thinned out).
  static constexpr int kSessionPoints = 240;

  struct Roll {
    int left = 0, right = 0;
    int point = 0;       // the line point when it was thrown (0: a come-out roll)
    int pointAfter = 0;  // the line point when its resolution ended
    int total() const { return left + right; }
    /// The roll set the point / made the point it was thrown for.
    bool setsPoint() const { return point == 0 && pointAfter != 0; }
    bool makesPoint() const { return point != 0 && total() == point; }
    bool operator==(const Roll& o) const {
      return left == o.left && right == o.right && point == o.point && pointAfter == o.pointAfter;
    }
  };
  struct Kind {
    /// Wins that paid more than the stake, wins that returned the stake alone (counted apart
    /// since the file has "stakeBack"; a win stored before stays among `wins`), losses.
    int rolls = 0, wins = 0, stakeBacks = 0, losses = 0;
    bool operator==(const Kind& o) const {
      return rolls == o.rolls && wins == o.wins && stakeBacks == o.stakeBacks && losses == o.losses;
    }
  };
  /// Everything the file keeps.
  struct Data {
    std::deque<Roll> recent;                      // oldest first
    std::array<int, 13> totals{};                 // totals[2..12]: rolls of that total
    std::array<Kind, kBetKindCount + 1> kinds{};  // by kind code 1..24
    long long rolls() const;                      // summed wide: every count may be kMostCount
    bool operator==(const Data& o) const { return recent == o.recent && totals == o.totals && kinds == o.kinds; }
  };

  /// Loads the file at `path` (empty: in memory) and starts a session at `bankroll`.
  void open(const std::string& path, int bankroll);
  /// Writes and closes the file; everything is forgotten.
  void close();
  /// Waits until the values are written.
  void flush();

  /// While off, the rolls are not recorded (a replay of the Strategy Lab plays on the table, or a
  /// guided roll's play money).
  void setRecording(bool on) { m_bRecording = on; }
  bool recording() const { return m_bRecording; }

  /// A roll's first resolution pass: the dice and the line point it was thrown for; the kinds
  /// holding coins in the ledger now stood through it.
  void beginRoll(int left, int right, int point);
  /// A win: `paid` when it credited more than the stake (the roll's record tells), else a stake back.
  void noteWin(int kind, bool paid);
  void noteLoss(int kind);
  /// The pass ended with this line point and bankroll.
  void endRoll(int pointAfter, int bankroll);

  const Data& data() const { return m_data; }
  /// The bankroll at the session's start and after each roll since.
  const std::vector<int>& session() const { return m_session; }
  /// Rolls of `total` a fair pair of dice gives in `rolls` rolls, on average.
  static double expected(int total, long long rolls);

  /// The session's bankroll, followed exactly (the plot's points are thinned, these are not).
  struct Session {
    int start = 0, now = 0;
    int peak = 0, trough = 0;
    int largestDrop = 0;  ///< the largest fall from a peak to a later low
    int rolls = 0;
    int net() const { return now - start; }
  };
  const Session& sessionSummary() const { return m_summary; }

  /// Pearson's chi-square of the totals 2..12 against a fair pair of dice (0 without rolls).
  static double chiSquare(const std::array<int, 13>& totals);
  /// The chance that a fair pair of dice gives a chi-square of at least `x` (ten degrees of freedom).
  static double pValue(double x);
  /// Rolls below which the dice are not judged.
  static constexpr int kRollsToJudge = 180;
  /// The dice's fairness in plain words, over the totals kept in the file.
  static std::string fairnessLine(const std::array<int, 13>& totals);

  engine::DocumentStore::Opened opened() const { return m_store.opened(); }
  const std::string& setAsidePath() const { return m_store.setAsidePath(); }
  bool writesToFile() const { return m_store.writesToFile(); }
  const engine::DocumentStore& store() const { return m_store; }

  static std::string serialize(const Data& data);
  static bool deserialize(const char* data, size_t size, Data& out);

 private:
  TableStats() : m_store("statistics", 256 * 1024) {}
  void save();

  Data m_data;
  std::vector<int> m_session;
  Session m_summary;
  bool m_bRollOpen = false;
  bool m_bRecording = true;
  engine::DocumentStore m_store;
};
