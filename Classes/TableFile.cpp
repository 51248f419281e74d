// TableFile.cpp
#include "TableFile.h"

#include "ScreenControls.h"

using engine::PlistValue;

namespace {
const char* const kFastPayouts = "fastPayouts";
}

TableFile* TableFile::shared() {
  static TableFile* instance = new TableFile();
  return instance;
}

void TableFile::open(const std::string& path) {
  close();
  m_store.open(path, [this](const char* data, size_t size) {
    std::string why;
    if (deserialize(data, size, m_root, &why)) return true;
    m_store.noteDamage(why);
    return false;
  });
}

void TableFile::close() {
  if (m_store.writesToFile()) save();
  m_store.close();
  m_root = PlistValue::makeDict();
}

void TableFile::flush() { m_store.waitUntilWritten(); }

bool TableFile::fastPayouts() const {
  // No stored choice: on where the player asked the system for less motion.
  const PlistValue* v = m_root.find(kFastPayouts);
  if (!v || v->type() != PlistValue::Type::Bool) return reducedMotionAsked();
  return v->asBool();
}

void TableFile::setFastPayouts(bool on) {
  m_root.set(kFastPayouts, PlistValue::makeBool(on));
  save();
}

void TableFile::setEntry(const std::string& key, PlistValue value, std::function<void()> serialized) {
  m_root.set(key, std::move(value));
  save(std::move(serialized));
}

void TableFile::save(std::function<void()> serialized) {
  m_store.save([root = m_root, serialized = std::move(serialized)] {
    if (serialized) serialized();
    return engine::writePlist(root);
  });
}

bool TableFile::deserialize(const char* data, size_t size, PlistValue& out, std::string* why) {
  PlistValue root = engine::parsePlist(data, size);
  if (!root.isDict()) {
    if (why) *why = "not a dictionary";
    return false;
  }
  if (const std::string* key = root.repeatedKey()) {
    if (why) *why = "the key \"" + *key + "\" appears twice";
    return false;
  }
  out = std::move(root);
  return true;
}
