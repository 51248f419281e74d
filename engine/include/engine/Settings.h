// Settings.h - the key/value settings store (bool and float by key), kept in a real file.
//
// Reads come from memory. Writes only update memory and mark it dirty; `flush` hands the latest
// state to a writer thread, which writes the file (an XML property list) through a temporary file,
// fsync and rename, so a crash at any moment leaves either the old or the new file. An unchanged
// value costs almost nothing. `flushNow` writes synchronously (background, exit). A missing file
// is a first start; a truncated or garbled one is reported in the log and read as empty.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class Settings {
 public:
  static Settings& shared();
  ~Settings();

  /// Loads `path` (if it exists) and writes there from now on. An empty path keeps values in memory.
  void open(const std::string& path);
  /// Writes what is pending, stops the writer and forgets every value.
  void close();
  const std::string& path() const { return m_path; }

  /// Absent keys read false.
  bool getBool(const std::string& key) const;
  /// Absent keys read 0.0.
  float getFloat(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  void setBool(const std::string& key, bool value);
  void setFloat(const std::string& key, float value);
  /// Hands the current values to the writer if anything changed since the last flush.
  void flush();
  /// Writes the current values now, on this thread, and waits for the writer to be idle.
  void flushNow();

  /// Number of files written so far (tests and benchmarks).
  int writesCompleted() const;
  struct Value {
    bool isBool = false;
    bool b = false;
    float f = 0.f;
    bool operator==(const Value& o) const { return isBool == o.isBool && b == o.b && f == o.f; }
  };
  using Values = std::map<std::string, Value>;
  /// The file contents for a set of values (what the writer writes).
  static std::string serialize(const Values& values);
  /// Parses file contents; false when they are not a settings file.
  static bool deserialize(const char* data, size_t size, Values& out);

 private:
  Settings() = default;
  void writerLoop();
  void startWriter();
  void stopWriter();

  void set(const std::string& key, const Value& value);

  Values m_values;
  bool m_dirty = false;
  std::string m_path;

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  Values m_pending;
  bool m_hasPending = false;
  bool m_writing = false;
  bool m_stop = false;
  int m_writes = 0;
  std::thread m_writer;
};

}  // namespace engine
