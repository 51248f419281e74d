// Settings.cpp - the settings store: values in memory, written through a DocumentStore.
#include "engine/Settings.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace engine {

// Keeps named bool and float settings in memory and saves them as an XML property list through a
// DocumentStore. Setters change the map and mark it dirty; flush then hands a snapshot to the
// store, while flushNow does so even when nothing changed and waits for the write. Opening another
// file first closes the current one.
Settings& Settings::shared() {
  static Settings settings;
  return settings;
}

Settings::Settings() : m_store("settings", kMaxFileBytes) {}

Settings::~Settings() { m_store.close(); }

void Settings::open(const std::string& path) {
  close();
  m_store.open(path, [this](const char* data, size_t size) {
    Values values;
    // Parsed into a local map first, so rejected content leaves m_values as it was.
    if (!deserialize(data, size, values)) return false;
    m_values = std::move(values);
    return true;
  });
}

void Settings::close() {
  // Must come before the store is closed and the values are cleared, or there would be nothing
  // left to write and nowhere to write it.
  if (m_store.writesToFile()) flushNow();
  m_store.close();
  m_values.clear();
  m_dirty = false;
}

bool Settings::getBool(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return false;
  // Either getter accepts either kind: a stored 0.5 reads as true here, and a stored true reads as
  // 1 in getFloat.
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

void Settings::handOver() {
  m_dirty = false;
  // The lambda owns a copy of the map, so later changes cannot alter this save; they set the dirty
  // flag again for the next one.
  m_store.save([values = m_values] { return serialize(values); });
}

void Settings::flush() {
  if (m_dirty) handOver();
}

void Settings::flushNow() {
  handOver();
  m_store.waitUntilWritten();
}

int Settings::writesCompleted() const { return m_store.writesCompleted(); }

std::string Settings::serialize(const Values& values) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, v] : values) {
    out += "  <key>";
    appendXmlEscaped(out, key);
    out += "</key>";
    if (v.isBool) {
      out += v.b ? "<true/>\n" : "<false/>\n";
    } else {
      char buf[64];
      // Nine significant digits bring a finite float back exactly.
      std::snprintf(buf, sizeof buf, "<real>%.9g</real>\n", static_cast<double>(v.f));
      out += buf;
    }
  }
  out += "</dict>\n</plist>\n";
  return out;
}

bool Settings::deserialize(const char* data, size_t size, Values& out) {
  const PlistValue root = parsePlist(data, size);
  // Malformed XML also ends here, since parsePlist then returns a value that is no dictionary.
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
        // Continues the loop over entries, skipping the store below, so one unusable entry does
        // not cost the others.
        continue;
    }
    // Assignment lets the later of a repeated key win, as PlistValue::find does.
    out[key] = v;
  }
  return true;
}

}  // namespace engine
