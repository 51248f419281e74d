// TableFile.h - the game's own file of the table beside the settings ("table.plist"): the
// player's switches of the table (Fast payouts, the next-roll line) and the guided roll's offer.
//
// A DocumentStore like the scores and the statistics (write-behind, atomic replace, a damaged file
// set aside), so that the settings file keeps its format. The file is one dictionary; entries it
// holds that this game does not read are kept as they were and written back.
#pragma once

#include <functional>
#include <string>

#include "engine/DocumentStore.h"
#include "engine/PropertyList.h"

class TableFile {
 public:
  static TableFile* shared();

  /// Loads the file at `path` (empty: in memory, every switch off).
  void open(const std::string& path);
  /// Writes and closes the file; the values are forgotten.
  void close();
  /// Waits until the values are written.
  void flush();

  /// Settlements and the dice's tumble run three times as fast (off unless switched on).
  bool fastPayouts() const;
  void setFastPayouts(bool on);

  /// The guided roll's offer: made on the first Play of each launch until it is answered (a
  /// player who plays on without answering sees it again next time). A fresh store (the settings
  /// were seeded at this launch) starts with it unanswered and with the next-roll line on for its
  /// first rolls.
  bool guidedRollOffered() const;
  void noteGuidedRollOfferShown() { m_bOfferShown = true; }
  void setGuidedRollAnswered(bool yes);
  void startFreshStore();
  /// The next-roll line: the player's choice once switched, otherwise on for the first
  /// kNextRollDefaultRolls rolls of a fresh store.
  static constexpr int kNextRollDefaultRolls = 10;
  bool nextRollLine() const;
  void setNextRollLine(bool on);
  /// A roll at the table (counted while it decides the line's default).
  void countRoll();

  /// One entry of the file (null when absent), and setting one (written behind). The table's
  /// record (TableRecord) is the entry "table".
  const engine::PlistValue* entry(const std::string& key) const { return m_root.find(key); }
  /// `serialized`, when given, runs on the writer's thread as the file with this entry is made
  /// (just before it is written).
  void setEntry(const std::string& key, engine::PlistValue value, std::function<void()> serialized = nullptr);

  const engine::DocumentStore& store() const { return m_store; }

  /// The file's contents and their reader: a dictionary in which no key appears twice in its
  /// dictionary (which copy counts could not be told), anything else is damaged (`why`, when
  /// given, says what).
  static bool deserialize(const char* data, size_t size, engine::PlistValue& out, std::string* why = nullptr);

 private:
  TableFile() : m_root(engine::PlistValue::makeDict()), m_store("table", 64 * 1024) {}
  void save(std::function<void()> serialized = nullptr);

  engine::PlistValue m_root;
  engine::DocumentStore m_store;
  bool m_bOfferShown = false;  // in this run (not stored)
};
