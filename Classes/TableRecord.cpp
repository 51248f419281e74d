// TableRecord.cpp
#include "TableRecord.h"

#include <cmath>
#include <cstdio>

#include "GameSetting.h"
#include "GameState.h"
#include "TableFile.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/Settings.h"

using engine::PlistValue;

namespace {

bool isPointNumber(int n) { return n == 4 || n == 5 || n == 6 || n == 8 || n == 9 || n == 10; }
bool isFace(int f) { return f >= 1 && f <= 6; }

// The settings' generation: a whole number below kGenerations, anything else reads as 0.
int settingsGeneration() {
  const float g = engine::Settings::shared().getFloat(kSettingGeneration);
  if (!(g >= 0.f) || g >= static_cast<float>(TableRecord::kGenerations)) return 0;
  return static_cast<int>(g);
}

// `wait`: returns once the settings file holds them.
void storeInSettings(int balance, int generation, bool wait = false) {
  engine::Settings& s = engine::Settings::shared();
  s.setFloat(kSettingCoins, static_cast<float>(balance));
  s.setFloat(kSettingGeneration, static_cast<float>(generation));
  if (wait)
    s.flushNow();
  else
    s.flush();
}

}  // namespace

bool TableRecord::Table::empty() const {
  if (state != kGameStateBet || pending || pointOn || comePointOn || payingKind) return false;
  for (int s : stakes)
    if (s) return false;
  return true;
}

bool TableRecord::Table::operator==(const Table& o) const {
  return state == o.state && stakes == o.stakes && pending == o.pending && pointOn == o.pointOn && point == o.point &&
         comePointOn == o.comePointOn && comePoint == o.comePoint && comePointKind == o.comePointKind &&
         left == o.left && right == o.right && throwX == o.throwX && throwY == o.throwY && payingKind == o.payingKind &&
         payingMultiplied == o.payingMultiplied && history == o.history;
}

TableRecord* TableRecord::shared() {
  static TableRecord* instance = new TableRecord();  // never destroyed: closed by the application
  return instance;
}

bool TableRecord::newer(int a, int b) {
  const int ahead = ((a - b) % kGenerations + kGenerations) % kGenerations;
  return ahead != 0 && ahead < kGenerations / 2;
}

void TableRecord::open(const std::string& path) {
  // What an earlier run handed over is not carried into these settings.
  reset();
  TableFile& file = *TableFile::shared();
  file.open(path);
  Contents read;
  const engine::PlistValue* entry = file.entry("table");
  std::string why;
  bool found = entry && fromPlist(*entry, read, &why);
  if (entry && !found)
    engine::logDebug("table: the record in %s holds what no table can (%s); left out", path.c_str(), why.c_str());
  const bool readable = found;
  const int settingsGen = settingsGeneration();
  m_bInterrupted = false;
  m_last = Contents();
  // A record pairs with the settings it was written with: on a first start (no settings found),
  // or beside settings that carry no generation (written by something else), it is a game of
  // before and is written over.
  if (found && (GameSetting::shared()->m_bFirstStart || !engine::Settings::shared().hasKey(kSettingGeneration))) {
    engine::logDebug("table: %s does not belong to these settings; the table starts empty", path.c_str());
    found = false;
    read.table = Table();
  }
  if (found && !newer(settingsGen, read.generation)) {
    // The record is the newer (or the same) account: its bankroll and its table.
    m_last = read;
    m_bHaveLast = true;
    m_generation = read.generation;
    m_onDisk = {read.generation, read.balance};
    // The bankroll comes back through the settings' float, as a bankroll always does.
    storeInSettings(read.balance, read.generation);
    GameSetting::shared()->getCoins();
    if (!read.table.empty()) {
      m_bInterrupted = true;
      m_interrupted = read.table;
    }
    return;
  }
  if (found && !read.table.empty())
    engine::logDebug(
        "table: %s (generation %d) is older than the settings' bankroll (generation %d); the table "
        "starts empty",
        path.c_str(), read.generation, settingsGen);
  // The settings' bankroll stands; the record is written afresh at the next save, under a
  // generation newer than both files. Its roll history tells what happened all the same.
  m_bHaveLast = false;
  if (found) m_last.table.history = read.table.history;
  m_generation = readable && newer(read.generation, settingsGen) ? read.generation : settingsGen;
  m_onDisk = {settingsGen, g_nYourCoin};
}

void TableRecord::close() {
  flush();
  TableFile::shared()->close();
  reset();
}

void TableRecord::reset() {
  m_bHaveLast = false;
  m_bInterrupted = false;
  m_last = Contents();
  m_onDisk = Pair();
  std::lock_guard<std::mutex> lock(m_serialMutex);
  m_serialized = Serialized();
}

void TableRecord::flush() {
  TableFile::shared()->flush();
  if (!m_bHaveLast) return;
  if (recordKept() || m_last.table.empty()) m_onDisk = {m_last.generation, m_last.balance};
  storeInSettings(m_onDisk.balance, m_onDisk.generation);
}

bool TableRecord::recordKept() const {
  const engine::DocumentStore& store = TableFile::shared()->store();
  if (store.path().empty()) return true;  // kept in memory with the settings: nothing is on disk
  return store.writesToFile() && !store.lastWriteFailed();
}

void TableRecord::save(int balance, const Table& table, bool durable) {
  if (!m_bStoring) return;
  // A change of the roll's state (the dice leave the hand, a roll shows, its settling ends) is
  // never written behind: once the player has seen it, no interruption may take it back.
  const bool commits = m_bHaveLast ? table.state != m_last.table.state : table.state != kGameStateBet;
  TableFile& file = *TableFile::shared();
  const bool toFile = file.store().writesToFile();
  durable = durable || (commits && toFile);
  refreshOnDisk();
  if (!m_bHaveLast || balance != m_last.balance || table != m_last.table) {
    m_generation = (m_generation + 1) % kGenerations;
    m_last.generation = m_generation;
    m_last.balance = balance;
    m_last.table = table;
    m_bHaveLast = true;
    write();
    if (durable || !toFile) {
      file.flush();
      if (recordKept()) m_onDisk = {m_last.generation, m_last.balance};
    }
  }
  // While the record cannot reach its file (a folder, a FIFO, a device or an unreadable file at
  // its path, or writes failing), the settings hold the bankroll of the last moment the table was
  // clear: the settings alone are that whole account (nothing on the table), and at the next
  // launch they are newer than any record on disk. Stakes then come back as bankroll, never lost.
  if (m_last.table.empty() && !recordKept()) m_onDisk = {m_last.generation, m_last.balance};
  // The settings carry the newest record known to be in its file, never a newer one, so a
  // settings file is never ahead of the record it pairs with. Durable: written before returning.
  storeInSettings(m_onDisk.balance, m_onDisk.generation, durable);
}

void TableRecord::write() {
  const Pair pair{m_last.generation, m_last.balance};
  TableFile::shared()->setEntry("table", toPlist(m_last), [this, pair] {
    const int writes = TableFile::shared()->store().writesCompleted();
    std::lock_guard<std::mutex> lock(m_serialMutex);
    m_serialized = {pair, writes, true};
  });
}

void TableRecord::refreshOnDisk() {
  const engine::DocumentStore& store = TableFile::shared()->store();
  Serialized s;
  {
    std::lock_guard<std::mutex> lock(m_serialMutex);
    s = m_serialized;
  }
  if (!s.valid) return;
  const int writes = store.writesCompleted();
  const bool failed = store.lastWriteFailed();
  {
    std::lock_guard<std::mutex> lock(m_serialMutex);
    if (m_serialized.writesBefore != s.writesBefore) return;  // another one is being made: next time
  }
  // A later write (another entry of the file) holds this record too.
  // Never back to an older pair than the settings hold (a clear table's, taken while writes failed).
  if (writes > s.writesBefore && !failed && !newer(m_onDisk.generation, s.pair.generation)) m_onDisk = s.pair;
}

bool TableRecord::takeInterrupted(Table& out) {
  if (!m_bInterrupted) return false;
  m_bInterrupted = false;
  out = m_interrupted;
  return true;
}

// ---- the file ----

namespace {

// The roll history: an array of rolls, oldest first, each with its dice, its points (0: off) and
// its results by the kinds' name stems.
PlistValue historyToPlist(const RollHistory& history) {
  PlistValue rolls = PlistValue::makeArray();
  for (const RollRecord& r : history) {
    PlistValue roll = PlistValue::makeDict();
    roll.set("left", PlistValue::makeInteger(r.left));
    roll.set("right", PlistValue::makeInteger(r.right));
    roll.set("pointBefore", PlistValue::makeInteger(r.before.pointOn ? r.before.point : 0));
    roll.set("pointAfter", PlistValue::makeInteger(r.after.pointOn ? r.after.point : 0));
    roll.set("comePointBefore", PlistValue::makeInteger(r.before.comePointOn ? r.before.comePoint : 0));
    roll.set("comePointAfter", PlistValue::makeInteger(r.after.comePointOn ? r.after.comePoint : 0));
    roll.set("net", PlistValue::makeInteger(r.net));
    PlistValue results = PlistValue::makeArray();
    for (const KindResult& k : r) {
      PlistValue result = PlistValue::makeDict();
      result.set("kind", PlistValue::makeString(kindRules(k.kind).key));
      result.set("stake", PlistValue::makeInteger(k.stake));
      result.set("outcome", PlistValue::makeString(outcomeWord(k.outcome)));
      result.set("credited", PlistValue::makeInteger(k.credited));
      result.set("net", PlistValue::makeInteger(k.net));
      if (k.outcome == ResultOutcome::Establish) {
        result.set("pointSet", PlistValue::makeInteger(k.pointSet));
        result.set("comePoint", PlistValue::makeBool(k.comePoint));
      }
      results.push(std::move(result));
    }
    roll.set("results", std::move(results));
    rolls.push(std::move(roll));
  }
  return rolls;
}

bool readWide(const PlistValue& root, const char* key, long long low, long long high, long long& out) {
  const PlistValue* v = root.find(key);
  if (!v || v->type() != PlistValue::Type::Integer) return false;
  const double d = v->asDouble();
  if (d < static_cast<double>(low) || d > static_cast<double>(high)) return false;
  out = static_cast<long long>(d);
  return true;
}

bool readPoint(const PlistValue& root, const char* key, bool come, bool& on, int& point) {
  long long n = 0;
  if (!readWide(root, key, 0, 12, n)) return false;
  on = n != 0;
  point = static_cast<int>(n);
  return !on || isPointNumber(point) || (come && point == 12);
}

// One roll of the history; false when it is not one a table can make.
bool rollFromPlist(const PlistValue& roll, RollRecord& r) {
  if (!roll.isDict()) return false;
  long long left = 0, right = 0;
  if (!readWide(roll, "left", 1, 6, left) || !readWide(roll, "right", 1, 6, right)) return false;
  r.left = static_cast<int>(left);
  r.right = static_cast<int>(right);
  if (!readPoint(roll, "pointBefore", false, r.before.pointOn, r.before.point) ||
      !readPoint(roll, "pointAfter", false, r.after.pointOn, r.after.point) ||
      !readPoint(roll, "comePointBefore", true, r.before.comePointOn, r.before.comePoint) ||
      !readPoint(roll, "comePointAfter", true, r.after.comePointOn, r.after.comePoint))
    return false;
  constexpr long long kWide = 1LL << 40;  // a stake times the largest multiplier fits far below
  if (!readWide(roll, "net", -kWide, kWide, r.net)) return false;
  const PlistValue* results = roll.find("results");
  if (!results || !results->isArray() || results->count() > static_cast<size_t>(kBetKindCount)) return false;
  long long sum = 0;
  uint32_t seen = 0;
  for (size_t i = 0; i < results->count(); ++i) {
    const PlistValue& e = *results->at(i);
    if (!e.isDict()) return false;
    KindResult& k = r.results[static_cast<size_t>(r.count++)];
    const PlistValue* kind = e.find("kind");
    const PlistValue* outcome = e.find("outcome");
    if (!kind || kind->type() != PlistValue::Type::String || !outcome || outcome->type() != PlistValue::Type::String ||
        !outcomeFromWord(outcome->asString(), k.outcome))
      return false;
    for (int code = 1; code <= kBetKindCount && !k.kind; ++code)
      if (kind->asString() == kindRules(code).key) k.kind = code;
    long long stake = 0;
    if (!k.kind || (seen >> k.kind & 1) || !readWide(e, "stake", 1, 2147483647LL, stake) ||
        !readWide(e, "credited", 0, kWide, k.credited) || !readWide(e, "net", -kWide, kWide, k.net))
      return false;
    seen |= uint32_t(1) << k.kind;
    k.stake = static_cast<int>(stake);
    if (k.outcome == ResultOutcome::Establish) {
      long long n = 0;
      const PlistValue* come = e.find("comePoint");
      if (!readWide(e, "pointSet", 4, 12, n) || !come || come->type() != PlistValue::Type::Bool) return false;
      k.pointSet = static_cast<int>(n);
      k.comePoint = come->asBool();
    }
    sum += k.net;
  }
  return sum == r.net;
}

}  // namespace

PlistValue TableRecord::toPlist(const Contents& c) {
  const Table& t = c.table;
  PlistValue root = PlistValue::makeDict();
  root.set("generation", PlistValue::makeInteger(c.generation));
  root.set("bankroll", PlistValue::makeInteger(c.balance));
  root.set("state", PlistValue::makeInteger(t.state));
  PlistValue stakes = PlistValue::makeDict();
  for (int k = 1; k <= kBetKindCount; ++k)
    if (t.stakes[k]) stakes.set(std::to_string(k), PlistValue::makeInteger(t.stakes[k]));
  root.set("stakes", std::move(stakes));
  root.set("pending", PlistValue::makeInteger(t.pending));
  if (t.pointOn) root.set("point", PlistValue::makeInteger(t.point));
  if (t.comePointOn) {
    root.set("comePoint", PlistValue::makeInteger(t.comePoint));
    root.set("comePointKind", PlistValue::makeInteger(t.comePointKind));
  }
  if (t.state == kGameStateResult) {
    root.set("left", PlistValue::makeInteger(t.left));
    root.set("right", PlistValue::makeInteger(t.right));
  }
  if (t.state == kGameStateRoll) {
    root.set("throwX", PlistValue::makeReal(t.throwX));
    root.set("throwY", PlistValue::makeReal(t.throwY));
  }
  if (t.payingKind) {
    root.set("payingKind", PlistValue::makeInteger(t.payingKind));
    root.set("payingMultiplied", PlistValue::makeBool(t.payingMultiplied));
  }
  if (t.history.count > 0) root.set("history", historyToPlist(t.history));
  return root;
}

std::string TableRecord::serialize(const Contents& c) {
  PlistValue file = PlistValue::makeDict();
  file.set("table", toPlist(c));
  return engine::writePlist(file);
}

namespace {
constexpr long long kMaxCoins = 2147483647LL;

// Reads the record's entries; the first refusal says what it refused (`why`).
struct Reader {
  const PlistValue& root;
  std::string& why;

  bool refuse(const std::string& what) {
    why = what;
    return false;
  }
  // A plainly written integer within [low, high].
  bool integer(const std::string& name, const PlistValue& v, long long low, long long high, int& out) {
    if (!v.isPlainInteger()) return refuse(name + " is not a plain integer");
    const double d = v.asDouble();
    if (d < static_cast<double>(low) || d > static_cast<double>(high))
      return refuse(name + " is out of range (" + v.asString() + ")");
    out = static_cast<int>(d);
    return true;
  }
  // An integer entry; an absent one takes `fallback` unless it is required.
  bool entry(const char* key, long long low, long long high, int& out, bool required, int fallback = 0) {
    const PlistValue* v = root.find(key);
    if (!v) {
      out = fallback;
      return required ? refuse(std::string(key) + " is missing") : true;
    }
    return integer(key, *v, low, high, out);
  }
  bool real(const char* key, float& out) {
    const PlistValue* v = root.find(key);
    if (!v) return refuse(std::string(key) + " is missing");
    if (v->type() == PlistValue::Type::Integer && !v->isPlainInteger())
      return refuse(std::string(key) + " is not a plain integer");
    if (v->type() != PlistValue::Type::Real && v->type() != PlistValue::Type::Integer)
      return refuse(std::string(key) + " is not a number");
    const double d = v->asDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) return refuse(std::string(key) + " is out of range");
    out = static_cast<float>(d);
    return true;
  }
};

// A kind's code as the record writes it: "1" ... "N", no sign, no leading zero, no spaces.
int stakeKind(const std::string& key) {
  if (key.empty() || key.size() > 3 || key[0] < '1' || key[0] > '9') return 0;
  int k = 0;
  for (char ch : key) {
    if (ch < '0' || ch > '9') return 0;
    k = k * 10 + (ch - '0');
  }
  return k <= kBetKindCount ? k : 0;
}
}  // namespace

bool TableRecord::fromPlist(const PlistValue& root, Contents& out, std::string* why) {
  std::string refused;
  std::string& w = why ? *why : refused;
  Reader r{root, w};
  if (!root.isDict()) return r.refuse("the record is not a dictionary");
  if (const std::string* key = root.repeatedKey()) return r.refuse("the key \"" + *key + "\" appears twice");
  Contents c;
  Table& t = c.table;
  if (!r.entry("generation", 0, kGenerations - 1, c.generation, true)) return false;
  if (!r.entry("bankroll", 0, kMaxCoins, c.balance, true)) return false;
  if (!r.entry("state", kGameStateBet, kGameStateResult, t.state, true)) return false;
  if (!r.entry("pending", 0, kMaxCoins, t.pending, false)) return false;
  if (const PlistValue* stakes = root.find("stakes")) {
    if (!stakes->isDict()) return r.refuse("stakes is not a dictionary");
    for (const auto& [key, value] : stakes->entries()) {
      const int k = stakeKind(key);
      if (!k) return r.refuse("the stake key \"" + key + "\" is no kind");
      if (!r.integer("the stake of kind " + key, value, 0, kMaxCoins, t.stakes[k])) return false;
    }
  }
  if (!r.entry("point", 0, 12, t.point, false)) return false;
  t.pointOn = root.find("point") != nullptr;
  if (t.pointOn && !isPointNumber(t.point)) return r.refuse("point " + std::to_string(t.point) + " is no point");
  if (!r.entry("comePoint", 0, 12, t.comePoint, false)) return false;
  t.comePointOn = root.find("comePoint") != nullptr;
  if (t.comePointOn && !isPointNumber(t.comePoint) && t.comePoint != 12)
    return r.refuse("comePoint " + std::to_string(t.comePoint) + " is no point");
  if (!r.entry("comePointKind", 0, kBetKindCount, t.comePointKind, false)) return false;
  if (t.comePointKind && t.comePointKind != kBetCome && t.comePointKind != kBetDontComeBar)
    return r.refuse("comePointKind " + std::to_string(t.comePointKind) + " is neither Come nor Don't Come Bar");
  if (!t.comePointOn) t.comePointKind = 0;  // only a come point has a kind
  if (t.state == kGameStateResult) {
    if (!r.entry("left", 1, 6, t.left, true) || !r.entry("right", 1, 6, t.right, true)) return false;
    if (!isFace(t.left) || !isFace(t.right)) return r.refuse("a face is out of range");
  }
  if (t.state == kGameStateRoll && (!r.real("throwX", t.throwX) || !r.real("throwY", t.throwY))) return false;
  if (!r.entry("payingKind", 0, kBetKindCount, t.payingKind, false)) return false;
  if (const PlistValue* m = root.find("payingMultiplied")) {
    if (m->type() != PlistValue::Type::Bool) return r.refuse("payingMultiplied is not true or false");
    t.payingMultiplied = t.payingKind && m->asBool();  // only a payout under way is multiplied
  }
  // The history only tells what happened: one that no table can make is left out alone.
  if (const PlistValue* history = root.find("history")) {
    RollHistory h;
    bool sound = history->isArray();
    for (size_t i = 0; sound && i < history->count(); ++i) {
      RollRecord r;
      sound = rollFromPlist(*history->at(i), r);
      if (sound) h.push(r);
    }
    if (sound)
      t.history = h;
    else
      engine::logDebug("table: the record's roll history is not one a table makes; left out");
  }
  out = std::move(c);
  return true;
}
