// Settings.cpp - the settings store: values in memory, a writer thread, atomic file replace.
#include "engine/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace engine {

namespace {
// Renames a damaged file to "<file>.bad" (".bad.2" ... when taken) so that a new one can be written
// without losing it; false when it cannot be moved.
bool moveAside(const std::string& path) {
  const std::string target = Files::resolveLinks(path);
  for (int i = 1; i <= 9 && !target.empty(); ++i) {
    const std::string aside = target + ".bad" + (i == 1 ? std::string() : "." + std::to_string(i));
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;
    if (::rename(target.c_str(), aside.c_str()) != 0) break;
    logDebug("settings: %s is damaged; kept as %s, starting as on a first start", path.c_str(), aside.c_str());
    return true;
  }
  logDebug("settings: %s is damaged and cannot be moved aside; left as it is, settings kept in memory this run",
           path.c_str());
  return false;
}

// A browser build without threads writes on the caller's thread, in `flush` itself.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif
}  // namespace

Settings& Settings::shared() {
  static Settings settings;
  return settings;
}

Settings::~Settings() { stopWriter(); }

void Settings::open(const std::string& path) {
  close();
  m_path = path;
  if (path.empty()) return;
  std::vector<char> bytes;
  int error = 0;
  switch (Files::readRegularFile(path, bytes, kMaxFileBytes, &error)) {
    case Files::ReadResult::Missing:
      break;  // a first start
    case Files::ReadResult::Ok:
      if (!deserialize(bytes.data(), bytes.size(), m_values)) {
        m_values.clear();
        if (!moveAside(path)) return;
      }
      break;
    case Files::ReadResult::NotRegular:
      logDebug("settings: %s is not a regular file; left as it is, settings kept in memory this run", path.c_str());
      return;
    case Files::ReadResult::TooLarge:
      logDebug("settings: %s is larger than %zu bytes; left as it is, settings kept in memory this run", path.c_str(),
               kMaxFileBytes);
      return;
    case Files::ReadResult::Failed:
      logDebug("settings: cannot read %s (%s); left as it is, settings kept in memory this run", path.c_str(),
               std::strerror(error));
      return;
  }
  if (const int removed = Files::removeTemporaryFiles(path))
    logDebug("settings: removed %d temporary file(s) of interrupted writes beside %s", removed, path.c_str());
  startWriter();
}

void Settings::close() {
  if (m_writable) {
    flushNow();
    stopWriter();
  }
  m_values.clear();
  m_dirty = false;
  m_path.clear();
}

bool Settings::getBool(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return false;
  return it->second.isBool ? it->second.b : it->second.f != 0.f;
}

float Settings::getFloat(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return 0.f;
  return it->second.isBool ? (it->second.b ? 1.f : 0.f) : it->second.f;
}

bool Settings::hasKey(const std::string& key) const { return m_values.count(key) != 0; }

void Settings::set(const std::string& key, const Value& value) {
  auto it = m_values.find(key);
  if (it != m_values.end()) {
    if (it->second == value) return;  // unchanged: nothing to write
    it->second = value;
  } else {
    m_values.emplace(key, value);
  }
  m_dirty = true;
}

void Settings::setBool(const std::string& key, bool value) {
  Value v;
  v.isBool = true;
  v.b = value;
  set(key, v);
}

void Settings::setFloat(const std::string& key, float value) {
  Value v;
  v.f = value;
  set(key, v);
}

void Settings::flush() {
  if (!m_dirty) return;
  if (m_writable && !kWriterThread) return writeHere();
  m_dirty = false;
  if (!m_writable) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = m_values;
    m_hasPending = true;
  }
  m_wake.notify_one();
}

void Settings::flushNow() {
  if (!m_writable) {
    m_dirty = false;
    return;
  }
  if (!kWriterThread) return writeHere();
  std::unique_lock<std::mutex> lock(m_mutex);
  m_pending = m_values;
  m_hasPending = true;
  m_dirty = false;
  m_wake.notify_one();
  m_idle.wait(lock, [this] { return !m_hasPending && !m_writing; });
}

int Settings::writesCompleted() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writes;
}

void Settings::startWriter() {
  m_writable = true;
  m_stop = false;
  m_writeFailing = false;
  if (kWriterThread) m_writer = std::thread([this] { writerLoop(); });
}

void Settings::stopWriter() {
  m_writable = false;
  if (!m_writer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  m_writer.join();
}

void Settings::writeHere() {
  m_dirty = false;
  const bool ok = Files::writeFileAtomic(m_path, serialize(m_values));
  if (!ok && !m_writeFailing) logDebug("settings: cannot write %s", m_path.c_str());
  m_writeFailing = !ok;
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_writes;
}

void Settings::writerLoop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_hasPending || m_stop; });
    if (!m_hasPending) break;  // stopping with nothing left to write
    Values values = std::move(m_pending);
    m_hasPending = false;
    m_writing = true;
    const std::string path = m_path;
    lock.unlock();
    const bool ok = Files::writeFileAtomic(path, serialize(values));
    if (!ok && !m_writeFailing) logDebug("settings: cannot write %s", path.c_str());  // once per failing run
    m_writeFailing = !ok;
    lock.lock();
    m_writing = false;
    ++m_writes;
    m_idle.notify_all();
  }
}

namespace {
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

std::string Settings::serialize(const Values& values) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, v] : values) {
    out += "  <key>" + escape(key) + "</key>";
    if (v.isBool) {
      out += v.b ? "<true/>\n" : "<false/>\n";
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "<real>%.9g</real>\n", static_cast<double>(v.f));
      out += buf;
    }
  }
  out += "</dict>\n</plist>\n";
  return out;
}

bool Settings::deserialize(const char* data, size_t size, Values& out) {
  const PlistValue root = parsePlist(data, size);
  if (!root.isDict()) return false;
  for (const auto& [key, value] : root.entries()) {
    Value v;
    switch (value.type()) {
      case PlistValue::Type::Bool:
        v.isBool = true;
        v.b = value.asBool();
        break;
      case PlistValue::Type::Integer:
      case PlistValue::Type::Real:
        v.f = value.asFloat();
        break;
      default:
        logDebug("settings: entry \"%s\" is neither a bool nor a number; left out", key.c_str());
        continue;
    }
    out[key] = v;
  }
  return true;
}

}  // namespace engine
