// Settings.h - the key/value settings store (bool and float by key), kept in a real file.
//
// Reads come from memory. Writes only update memory and mark it dirty; `flush` hands the latest
// state to the writer thread of its DocumentStore, which writes the file (an XML property list)
// through a temporary file, fsync and rename, so a crash at any moment leaves either the old or the
// new file. An unchanged
// value costs almost nothing. `flushNow` hands the values over the same way and waits until the
// writer has written them (background, exit).
//
// What `open` finds at the path decides the run; the store never writes over data it could not read:
// - nothing there (no such file): a first start, written from then on;
// - a settings file: its values; an entry that is neither a bool nor a number is left out (logged);
// - a damaged file (not a property list holding a dictionary): renamed to "<file>.bad" and logged,
//   then a first start written from then on;
// - a file that cannot be read, is larger than kMaxFileBytes, or is no regular file (folder,
//   device, FIFO): logged once, left as it is, and the values live in memory for this run.
// A symbolic link at the path is followed: the file it names is read and replaced, the link stays.
// Temporary files of writes that were killed are removed when the store opens. Another running game
// holding the folder, a write that fails and the damaged copies kept are the DocumentStore's (see
// DocumentStore.h).
#pragma once

#include <map>
#include <string>

#include "engine/DocumentStore.h"

namespace engine {

class Settings {
 public:
  static Settings& shared();
  ~Settings();

  /// The largest settings file read; real ones hold a few hundred bytes.
  static constexpr size_t kMaxFileBytes = 1 << 20;

  /// Loads `path` (if it exists) and writes there from now on, as described above. An empty path
  /// keeps values in memory.
  void open(const std::string& path);
  /// Writes what is pending, stops the writer and forgets every value.
  void close();
  const std::string& path() const { return m_store.path(); }
  /// Whether flushes reach the file (false without a path and when `open` left the file alone).
  bool writesToFile() const { return m_store.writesToFile(); }

  /// Absent keys read false.
  bool getBool(const std::string& key) const;
  /// Absent keys read 0.0.
  float getFloat(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  void setBool(const std::string& key, bool value);
  void setFloat(const std::string& key, float value);
  /// Hands the current values to the writer if anything changed since the last flush.
  void flush();
  /// Hands the current values to the writer and waits until they are written (the writer thread
  /// does the writing; without a file this only clears the dirty mark).
  void flushNow();

  /// Number of files written so far (tests and benchmarks).
  int writesCompleted() const;
  /// The store under the values (its lock and its write failures).
  const DocumentStore& store() const { return m_store; }
  struct Value {
    bool isBool = false;
    bool b = false;
    float f = 0.f;
    bool operator==(const Value& o) const { return isBool == o.isBool && b == o.b && f == o.f; }
  };
  using Values = std::map<std::string, Value>;
  /// The file contents for a set of values (what the writer writes).
  static std::string serialize(const Values& values);
  /// Parses file contents into `out`; false when they are not a settings file (no property list
  /// holding a dictionary). Entries that are neither bools nor numbers are left out with a log line.
  static bool deserialize(const char* data, size_t size, Values& out);

 private:
  Settings();
  /// Hands the current values to the store's writer and clears the dirty mark.
  void handOver();
  void set(const std::string& key, const Value& value);

  Values m_values;
  bool m_dirty = false;
  DocumentStore m_store;
};

}  // namespace engine
