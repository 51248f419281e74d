// TableFile.cpp
#include "TableFile.h"

#include <utility>

#include "ScreenControls.h"

using engine::PlistValue;

namespace {
const char* const kFastPayouts = "fastPayouts";
// "offered" until the offer is answered, then "yes" or "no"; absent on a store from before it.
const char* const kGuidedRoll = "guidedRoll";
const char* const kNextRollLine = "nextRollLine";
// The rolls of a fresh store, counted up to the line's default length.
const char* const kFreshRolls = "freshRolls";
}  // namespace

TableFile* TableFile::shared() {
  static TableFile* instance = new TableFile();
  return instance;
}

// Closing first saves and drops the values of a file opened before. It also leaves m_root an empty
// dictionary, which stays in place when the reader refuses the data, since deserialize assigns it
// only on success.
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
  // Must come before m_store.close() and the reset of m_root below: the save needs the store open
  // and the values still there.
  if (m_store.writesToFile()) save();
  m_store.close();
  m_root = PlistValue::makeDict();
  m_bOfferShown = false;
}

void TableFile::flush() { m_store.waitUntilWritten(); }

bool TableFile::fastPayouts() const {
  // No stored choice: on where the player asked the system for less motion.
  const PlistValue* v = m_root.find(kFastPayouts);
  // An entry of another type counts as no choice, so asBool() is only asked of a Bool.
  if (!v || v->type() != PlistValue::Type::Bool) return reducedMotionAsked();
  return v->asBool();
}

void TableFile::setFastPayouts(bool on) {
  m_root.set(kFastPayouts, PlistValue::makeBool(on));
  save();
}

bool TableFile::guidedRollOffered() const {
  const PlistValue* v = m_root.find(kGuidedRoll);
  // Once shown, the offer is hidden for this run only; the stored word stays "offered", so the
  // next launch makes it again.
  return !m_bOfferShown && v && v->type() == PlistValue::Type::String && v->asString() == "offered";
}

void TableFile::setGuidedRollAnswered(bool yes) { setEntry(kGuidedRoll, PlistValue::makeString(yes ? "yes" : "no")); }

void TableFile::startFreshStore() {
  // A switch left by other settings is not this player's choice.
  PlistValue root = PlistValue::makeDict();
  // The dictionary is rebuilt without the switch, which keeps entries this game does not read.
  for (const auto& [key, value] : m_root.entries())
    if (key != kNextRollLine) root.set(key, value);
  m_root = std::move(root);
  m_root.set(kGuidedRoll, PlistValue::makeString("offered"));
  m_root.set(kFreshRolls, PlistValue::makeInteger(0));
  save();
}

bool TableFile::nextRollLine() const {
  const PlistValue* v = m_root.find(kNextRollLine);
  if (v && v->type() == PlistValue::Type::Bool) return v->asBool();
  // With no switch stored the counter decides: at 9 the line is still on, at 10 it is off. Without
  // a counter it is off.
  const PlistValue* rolls = m_root.find(kFreshRolls);
  return rolls && rolls->type() == PlistValue::Type::Integer && rolls->asInt() >= 0 &&
         rolls->asInt() < kNextRollDefaultRolls;
}

void TableFile::setNextRollLine(bool on) { setEntry(kNextRollLine, PlistValue::makeBool(on)); }

void TableFile::countRoll() {
  const PlistValue* rolls = m_root.find(kFreshRolls);
  if (!rolls || rolls->type() != PlistValue::Type::Integer) return;
  const int n = rolls->asInt();
  // The count stops at kNextRollDefaultRolls, so later rolls cause no more writes.
  if (n >= 0 && n < kNextRollDefaultRolls) setEntry(kFreshRolls, PlistValue::makeInteger(n + 1));
}

void TableFile::setEntry(const std::string& key, PlistValue value, std::function<void()> serialized) {
  m_root.set(key, std::move(value));
  save(std::move(serialized));
}

void TableFile::save(std::function<void()> serialized) {
  // The closure holds its own copy of m_root, because it may run on the writer's thread while the
  // table goes on changing the entries.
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
