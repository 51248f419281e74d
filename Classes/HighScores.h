// HighScores.h - the local leaderboard: the ten best bankrolls sent, with the day each was sent.
//
// Used where no Java host keeps a leaderboard (desktop, headless, web). A submission equal to the
// previous one is ignored (pressing High Scores twice without playing adds nothing); any other is
// placed by score, a tie after the entries already there, and the list keeps its ten best. The list
// and the previous submission are kept in their own document file (see GameDocuments.h); entries
// of the file that are not scores are left out with a log line, and a file that is not a score
// list is set aside as "<file>.bad" by the store.
#pragma once

#include <string>
#include <vector>

#include "engine/DocumentStore.h"

class HighScores {
 public:
  static HighScores* shared();
  static constexpr int kMaxEntries = 10;

  struct Entry {
    long score = 0;
    std::string date;  // the local day it was sent, "YYYY-MM-DD"
    bool operator==(const Entry& o) const { return score == o.score && date == o.date; }
  };

  /// Forgets the current list and loads the one at `path` (empty: in memory, starting empty).
  void open(const std::string& path);
  /// Writes the list and closes its file; the list is forgotten.
  void close();
  /// Waits until the list is written.
  void flush();

  /// Places `score` sent on `date`; false (and nothing changes) when it equals the previous
  /// submission and the file holds it. Equal to a submission whose write failed, the list (which
  /// has it already) is written again: true.
  bool submit(long score, const std::string& date);
  /// Best first.
  const std::vector<Entry>& entries() const { return m_entries; }
  /// Index in `entries` of the last submission of this run, or -1 (none, or not among the best).
  int lastPlace() const { return m_lastPlace; }

  /// How the file was found when it was opened (the leaderboard screen reports a damaged one).
  engine::DocumentStore::Opened opened() const { return m_store.opened(); }
  const std::string& setAsidePath() const { return m_store.setAsidePath(); }
  bool writesToFile() const { return m_store.writesToFile(); }
  const engine::DocumentStore& store() const { return m_store; }

  /// Today's local date as "YYYY-MM-DD".
  static std::string today();

  /// File contents and their reader (tests write and damage files with these).
  static std::string serialize(const std::vector<Entry>& entries, bool hasLast, long last);
  static bool deserialize(const char* data, size_t size, std::vector<Entry>& entries, bool& hasLast, long& last);

 private:
  HighScores() : m_store("scores", 64 * 1024) {}
  void save();

  std::vector<Entry> m_entries;
  bool m_bHasLast = false;
  long m_nLast = 0;
  int m_lastPlace = -1;
  engine::DocumentStore m_store;
};
