// TableRecord.h - the table as it stands, kept in the game's own file beside the settings
// ("table.plist", TableFile, under its entry "table"), so that a game that was interrupted (a page
// reloaded or discarded, a process quit or killed) comes back as it was.
//
// The record holds the bankroll and everything the player has on the table: the stake on each
// kind, the pending chips, the line and come points, and a roll in progress (thrown and not shown
// yet, or shown and not fully settled). The table screen hands it over every frame; only a change
// is written, behind, like the settings. Each change gets the next generation number, written into
// the record; the settings file (key kSettingGeneration, with the bankroll) takes the generation
// and bankroll of the newest record known to be in its file, so the settings on disk are never
// newer than the record unless a record write failed. A change of the roll's state (thrown, shown,
// settled) is written through: both files hold it before the frame is shown, and so is leaving.
// While the record cannot be written (its file left alone at open, or writes failing), the
// settings take only the records of a clear table (no stakes, nothing pending, no roll): those
// they hold whole, so a game stopped then comes back at the bankroll of the last clear table, its
// stakes back in the bankroll.
//
// At launch (`open`, after GameSetting::load) the newer of the two decides: a record at least as
// new as the settings' bankroll gives the bankroll and, when it holds anything, the table the next
// table screen restores; a settings file that is newer (the record's last write failed, it is
// damaged or missing) gives the bankroll and an empty table. On a first start (no settings file),
// or beside settings without a generation, a record left there is not read: it belongs to other
// settings. Generations count modulo 2^24 (every
// one of them is exact in the settings' 32-bit float) and compare as serial numbers.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "GameState.h"
#include "Globals.h"
#include "RollRecord.h"
#include "engine/PropertyList.h"

class TableRecord {
 public:
  static TableRecord* shared();

  /// Generations run from 0 to kGenerations - 1 and then start again at 0.
  static constexpr int kGenerations = 1 << 24;

  /// What the player has on the table besides the bankroll.
  struct Table {
    /// kGameStateBet: no roll in progress; kGameStateRoll: the dice were thrown and have not
    /// stopped; kGameStateResult: the dice show `left` and `right` and the roll is being settled.
    int state = 0;
    std::array<int, kBetKindCount + 1> stakes{};  ///< by kind code (0 unused)
    int pending = 0;
    bool pointOn = false;
    int point = 0;
    bool comePointOn = false;
    int comePoint = 0;
    int comePointKind = 0;  ///< Come or Don't Come Bar: the kind whose stack sits on the number
    int left = 0, right = 0;
    float throwX = 0.f, throwY = 0.f;  ///< the throw's speed (points per frame) of a thrown roll
    /// A payout under way (its kind) that has not been credited yet, and whether its stake was
    /// already multiplied.
    int payingKind = 0;
    bool payingMultiplied = false;
    /// The last rolls' records, oldest first (the table's history strip). Not part of what the
    /// player has on the table: a table holding only a history is empty.
    RollHistory history;

    /// Nothing on the table and nothing in progress.
    bool empty() const;
    bool operator==(const Table& o) const;
    bool operator!=(const Table& o) const { return !(*this == o); }
  };

  /// Opens the table's file at `path` (TableFile; empty: in memory), reads the record in it and
  /// settles it against the settings' bankroll and generation as described above; g_nYourCoin and
  /// the settings take the winner's bankroll.
  void open(const std::string& path);
  /// Writes the last record (and its bankroll and generation into the settings) and closes the file.
  void close();
  /// Waits until the last record is written, then hands its bankroll and generation to the settings.
  void flush();

  /// Stores the bankroll with the table under the next generation when either changed since the
  /// last call, and the newest pair known to be written in the settings. `durable`: returns once
  /// both files hold this one; always so when the roll's state changed (thrown, shown, settled).
  void save(int balance, const Table& table, bool durable = false);
  /// While off, save() keeps nothing (a replay of the Strategy Lab plays on the table: the stored
  /// bankroll and table stay as they were).
  void setStoring(bool on) { m_bStoring = on; }
  bool storing() const { return m_bStoring; }

  /// The roll history of the last record (read at `open` or handed over since), interrupted or not.
  const RollHistory& history() const { return m_last.table.history; }

  /// The table an interrupted game left, handed once to the next table screen; false when the
  /// game was not interrupted at the table (or it was taken already).
  bool takeInterrupted(Table& out);
  /// Hands `table` to the next table screen as an interrupted game's (a table left for a while,
  /// as for a guided roll, comes back as it was).
  void keepForNextTable(const Table& table) {
    m_interrupted = table;
    m_bInterrupted = !table.empty();
  }

  /// The generation of the last record.
  int generation() const { return m_generation; }
  /// Whether generation `a` is newer than `b` (both within 0 .. kGenerations - 1).
  static bool newer(int a, int b);

  struct Contents {
    int generation = 0;
    int balance = 0;
    Table table;
  };
  /// The record as the file's entry, and its reader, which refuses a record whose values no table
  /// can hold, a key written twice, an integer not written plainly ("5.9", "1e9", "0x10", "07")
  /// and a stake key that is not a kind's code as written ("3", never " 3", "+3" or "03"): such a
  /// record is left out with a log line naming it (`why`), and the settings' bankroll stands.
  /// Whatever play leaves on a table is read back as it was.
  static engine::PlistValue toPlist(const Contents& contents);
  static bool fromPlist(const engine::PlistValue& entry, Contents& out, std::string* why = nullptr);
  /// A table file holding only this record (tests write and damage files with it).
  static std::string serialize(const Contents& contents);

 private:
  TableRecord() = default;
  void write();
  void reset();

  Contents m_last;           // what was handed to the store last
  bool m_bHaveLast = false;  // m_last holds a record handed over (or read) in this run
  bool m_bStoring = true;
  bool m_bInterrupted = false;
  Table m_interrupted;
  int m_generation = 0;
  struct Pair {
    int generation = 0, balance = 0;
  } m_onDisk;  // the newest record known to be in its file
  // The record the writer made the file of last, and the store's write count then (guarded by
  // m_serialMutex: the writer's thread sets it).
  struct Serialized {
    Pair pair;
    int writesBefore = 0;
    bool valid = false;
  } m_serialized;
  std::mutex m_serialMutex;
  /// m_onDisk becomes the record serialized last once its write has completed without failing.
  void refreshOnDisk();
  /// Whether records reach the table's file (or nothing is on disk at all: no path); false when
  /// the file was left alone at open or its last write failed.
  bool recordKept() const;
};
