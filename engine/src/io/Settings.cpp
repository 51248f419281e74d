// Settings.cpp - the settings store: values in memory, a writer thread, atomic file replace.
#include "engine/Settings.h"

#include <cstdio>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace engine {

namespace {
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
  if (Files::readFile(path, bytes)) {
    Values loaded;
    if (deserialize(bytes.data(), bytes.size(), loaded)) {
      m_values = std::move(loaded);
    } else {
      logDebug("settings: %s is damaged; starting with empty settings", path.c_str());
    }
  }
  startWriter();
}

void Settings::close() {
  if (m_writer.joinable() || (!kWriterThread && !m_path.empty())) {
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
  if (!kWriterThread) return flushNow();
  m_dirty = false;
  if (!m_writer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = m_values;
    m_hasPending = true;
  }
  m_wake.notify_one();
}

void Settings::flushNow() {
  if (!kWriterThread && !m_path.empty()) {
    m_dirty = false;
    if (!Files::writeFileAtomic(m_path, serialize(m_values))) logDebug("settings: cannot write %s", m_path.c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_writes;
    return;
  }
  if (!m_writer.joinable()) {
    m_dirty = false;
    return;
  }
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
  if (!kWriterThread) return;
  m_stop = false;
  m_writer = std::thread([this] { writerLoop(); });
}

void Settings::stopWriter() {
  if (!m_writer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  m_writer.join();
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
    if (!ok) logDebug("settings: cannot write %s", path.c_str());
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
        return false;
    }
    out[key] = v;
  }
  return true;
}

}  // namespace engine
