// HighScores.cpp
#include "HighScores.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/Log.h"
#include "engine/PropertyList.h"

using engine::PlistValue;

namespace {
// A stored score: an integer no larger in size than any bankroll could be (a crafted extreme
// would not survive the conversions and arithmetic of the list and its page).
constexpr double kMostScore = 1e15;
bool isScore(const PlistValue* v) {
  // A null value is accepted and fails, so the result of a find can be passed straight in. The
  // bound is on the magnitude, so negative scores pass; integers up to 1e15 are exact in a double.
  return v && v->type() == PlistValue::Type::Integer && std::fabs(v->asDouble()) <= kMostScore;
}
}  // namespace

HighScores* HighScores::shared() {
  // Created on the first call and never deleted, so no destructor closes the store at exit; that
  // takes a call to close.
  static HighScores* instance = new HighScores();
  return instance;
}

void HighScores::open(const std::string& path) {
  // Needed before loading: deserialize leaves its outputs alone when it refuses a file, so the
  // previous list would otherwise stay.
  close();
  m_store.open(
      path, [this](const char* data, size_t size) { return deserialize(data, size, m_entries, m_bHasLast, m_nLast); });
}

void HighScores::close() {
  m_store.close();
  m_entries.clear();
  m_bHasLast = false;
  m_nLast = 0;
  m_lastPlace = -1;
}

void HighScores::flush() { m_store.waitUntilWritten(); }

bool HighScores::submit(long score, const std::string& date) {
  // Only the latest submission is compared, and not its date: 500, 700, 500 enters 500 twice,
  // while 500 sent again the next day is ignored.
  if (m_bHasLast && score == m_nLast) {
    // Already in the list; sent again while the file does not hold it, the list is written again.
    if (!m_store.lastWriteFailed()) return false;
    save();
    return true;
  }
  // Remembered even when the score misses the list, so sending it again is ignored too.
  m_bHasLast = true;
  m_nLast = score;
  // After every entry of at least this score: a tie keeps the older entry above.
  auto at = std::find_if(m_entries.begin(), m_entries.end(), [score](const Entry& e) { return e.score < score; });
  // Taken before the insertion, which may invalidate the iterator. With 900, 700, 700, 500 in the
  // list, a new 700 gets place 3.
  const int place = static_cast<int>(at - m_entries.begin());
  m_entries.insert(at, Entry{score, date});
  // Drops the lowest entry, which is the new one itself when its place is 10; lastPlace then
  // becomes -1.
  if (static_cast<int>(m_entries.size()) > kMaxEntries) m_entries.resize(kMaxEntries);
  m_lastPlace = place < kMaxEntries ? place : -1;
  save();
  return true;
}

void HighScores::save() {
  // The lambda owns copies, so later changes to the list cannot alter what it writes. The true is
  // right because submit has set m_bHasLast before each call.
  m_store.save([entries = m_entries, last = m_nLast] { return serialize(entries, true, last); });
}

std::string HighScores::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

std::string HighScores::serialize(const std::vector<Entry>& entries, bool hasLast, long last) {
  PlistValue root = PlistValue::makeDict();
  PlistValue list = PlistValue::makeArray();
  for (const Entry& e : entries) {
    PlistValue entry = PlistValue::makeDict();
    entry.set("score", PlistValue::makeInteger(e.score));
    entry.set("date", PlistValue::makeString(e.date));
    list.push(std::move(entry));
  }
  root.set("scores", std::move(list));
  // Left out when nothing was submitted; deserialize takes the missing key as no previous
  // submission.
  if (hasLast) root.set("lastSubmitted", PlistValue::makeInteger(last));
  return engine::writePlist(root);
}

bool HighScores::deserialize(const char* data, size_t size, std::vector<Entry>& entries, bool& hasLast, long& last) {
  const PlistValue root = engine::parsePlist(data, size);
  const PlistValue* list = root.isDict() ? root.find("scores") : nullptr;
  if (!list || !list->isArray()) return false;  // not a score list
  std::vector<Entry> read;
  for (size_t i = 0; i < list->count(); ++i) {
    const PlistValue* e = list->at(i);
    const PlistValue* score = e->isDict() ? e->find("score") : nullptr;
    const PlistValue* date = e->isDict() ? e->find("date") : nullptr;
    if (!isScore(score) || !date || date->type() != PlistValue::Type::String) {
      engine::logDebug("scores: entry %zu is not a score and a date; left out", i + 1);
      continue;
    }
    read.push_back(Entry{static_cast<long>(score->asDouble()), date->asString()});
  }
  // Sorted before the cut, so a high score late in the file survives it. Stability keeps ties in
  // file order, matching how submit places them.
  std::stable_sort(read.begin(), read.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
  if (static_cast<int>(read.size()) > kMaxEntries) {
    engine::logDebug("scores: %zu entries; the %d best are kept", read.size(), kMaxEntries);
    read.resize(kMaxEntries);
  }
  // The outputs are assigned only from here on, after the last point that can return false.
  entries = std::move(read);
  const PlistValue* previous = root.find("lastSubmitted");
  hasLast = isScore(previous);
  last = hasLast ? static_cast<long>(previous->asDouble()) : 0;
  return true;
}
