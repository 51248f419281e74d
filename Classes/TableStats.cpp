// TableStats.cpp
#include "TableStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LeaderboardLayer.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

using engine::PlistValue;

namespace {
// Ways two dice make each total, out of 36.
constexpr int kWays[13] = {0, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};

bool isInteger(const PlistValue* v) { return v && v->type() == PlistValue::Type::Integer; }
// A stored count from 0 to `most`, or -1.
int intOf(const PlistValue* v, int most = TableStats::kMostCount) {
  // A null pointer from a missing key ends here too, so callers can pass the result of find()
  // straight in and test only for a negative number.
  if (!isInteger(v)) return -1;
  // The range is tested on the double, so asInt() is read only once the number is known to fit an
  // int.
  const double d = v->asDouble();
  return d >= 0 && d <= most ? v->asInt() : -1;
}
void countOne(int& n) {
  if (n < TableStats::kMostCount) ++n;
}
}  // namespace

// Created on the first call and never deleted, so no destructor runs at exit and the file is
// closed only through close().
TableStats* TableStats::shared() {
  static TableStats* instance = new TableStats();
  return instance;
}

long long TableStats::Data::rolls() const {
  long long n = 0;
  for (int t = 2; t <= 12; ++t) n += totals[t];
  return n;
}

double TableStats::expected(int total, long long rolls) {
  return total >= 2 && total <= 12 ? rolls * kWays[total] / 36.0 : 0.0;
}

double TableStats::chiSquare(const std::array<int, 13>& totals) {
  double rolls = 0;
  for (int t = 2; t <= 12; ++t) rolls += totals[t];
  if (rolls <= 0) return 0;
  double x = 0;
  for (int t = 2; t <= 12; ++t) {
    // Each total from 2 to 12 has at least one way, so with any rolls e is above zero and can
    // divide. With 36 rolls e is 6 for a 7; eight 7s add (8 - 6)^2 / 6, about 0.67.
    const double e = rolls * kWays[t] / 36.0;
    x += (totals[t] - e) * (totals[t] - e) / e;
  }
  return x;
}

double TableStats::pValue(double x) {
  // The upper tail of chi-square with 10 degrees of freedom: for an even count 2k it is
  // exp(-x/2) times the first k terms of the exponential series of x/2.
  if (!(x > 0)) return 1;
  // Ten degrees make k = 5: the starting 1 and four more terms, each made from the one before. For
  // x = 10, h is 5, the terms 1 + 5 + 12.5 + 20.83 + 26.04 sum to 65.4, and exp(-5) brings that to
  // about 0.44.
  const double h = x / 2;
  double term = 1, sum = 1;
  for (int i = 1; i < 5; ++i) {
    term *= h / i;
    sum += term;
  }
  return std::min(1.0, std::exp(-h) * sum);
}

std::string TableStats::fairnessLine(const std::array<int, 13>& totals) {
  long rolls = 0;
  for (int t = 2; t <= 12; ++t) rolls += totals[t];
  const std::string count = groupedDigits(rolls) + (rolls == 1 ? " roll" : " rolls");
  // At 180 rolls a fair pair gives the rarest totals, 2 and 12, five times each; with fewer
  // expected, the chi-square tail is a poor approximation.
  if (rolls < kRollsToJudge) return count + ": too few to judge the dice";
  const double p = pValue(chiSquare(totals));
  char figure[32];
  // Two decimals would turn a p of 0.004 into 0.00, which reads as impossible.
  if (p < 0.01)
    std::snprintf(figure, sizeof figure, "p < 0.01");
  else
    std::snprintf(figure, sizeof figure, "p = %.2f", p);
  if (p < 0.05) return count + ": unusual, as about 1 fair pair of dice in 20 looks, " + figure;
  return count + ": nothing unusual, " + figure;
}

void TableStats::open(const std::string& path, int bankroll) {
  close();
  // deserialize assigns its result only on success, so a refused file leaves the empty data that
  // close() has just made.
  m_store.open(path, [this](const char* data, size_t size) { return deserialize(data, size, m_data); });
  m_session.push_back(bankroll);
  m_summary = Session();
  // Peak and trough must start at the bankroll: from 0, the trough would stay at 0 for any
  // bankroll above it.
  m_summary.start = m_summary.now = m_summary.peak = m_summary.trough = bankroll;
}

void TableStats::close() {
  // Has to come before the data is cleared below, or empty statistics would be written over the
  // kept ones.
  if (m_store.writesToFile()) save();
  m_store.close();
  m_data = Data();
  m_session.clear();
  m_summary = Session();
  m_bRollOpen = false;
}

void TableStats::flush() { m_store.waitUntilWritten(); }

void TableStats::beginRoll(int left, int right, int point) {
  // Leaving before m_bRollOpen is set also turns the matching endRoll into a no-op, which has no
  // recording test of its own.
  if (!m_bRecording) return;
  const int total = left + right;
  if (total < 2 || total > 12) return;
  m_bRollOpen = true;
  countOne(m_data.totals[total]);
  Roll r;
  r.left = left;
  r.right = right;
  r.point = point;
  // Provisional until endRoll. The save below already stores the roll, so one that is never
  // resolved reads back with its point unchanged.
  r.pointAfter = point;
  m_data.recent.push_back(r);
  while (static_cast<int>(m_data.recent.size()) > kRecentRolls) m_data.recent.pop_front();
  // Stakes are read at this moment, so the call belongs before the payouts and losses change them.
  for (int k = 1; k <= kBetKindCount; ++k)
    if (*betCounter(k) > 0) countOne(m_data.kinds[k].rolls);
  save();
}

// Changes the counts in memory only; the save in endRoll hands them to the store.
void TableStats::noteWin(int kind, bool paid) {
  if (!m_bRecording) return;
  if (kind >= 1 && kind <= kBetKindCount) countOne(paid ? m_data.kinds[kind].wins : m_data.kinds[kind].stakeBacks);
}

void TableStats::noteLoss(int kind) {
  if (!m_bRecording) return;
  if (kind >= 1 && kind <= kBetKindCount) countOne(m_data.kinds[kind].losses);
}

void TableStats::endRoll(int pointAfter, int bankroll) {
  // A second call for the same roll, or one without a counted beginRoll, adds no point to the
  // session.
  if (!m_bRollOpen) return;
  m_bRollOpen = false;
  if (!m_data.recent.empty()) m_data.recent.back().pointAfter = pointAfter;
  if (static_cast<int>(m_session.size()) >= kSessionPoints) {
    // Every second point goes (the first stays): the plot keeps the whole session's shape.
    std::vector<int> thinned;
    // 240 points shrink to the 120 at even places, and the push below makes 121. Older stretches
    // are halved again each time, so they grow coarser than recent ones.
    for (size_t i = 0; i < m_session.size(); i += 2) thinned.push_back(m_session[i]);
    m_session.swap(thinned);
  }
  m_session.push_back(bankroll);
  Session& s = m_summary;
  s.now = bankroll;
  s.rolls++;
  s.peak = std::max(s.peak, bankroll);
  s.trough = std::min(s.trough, bankroll);
  // Uses the peak already updated, so a new high gives a drop of 0. Bankrolls 1000, 1500, 900,
  // 1600, 1200 fall by 600 and then 400, and 600 stays.
  s.largestDrop = std::max(s.largestDrop, s.peak - bankroll);
  save();
}

void TableStats::save() {
  // The closure owns a copy of the data, so whenever it runs it writes the counts of this moment
  // and not later ones.
  m_store.save([data = m_data] { return serialize(data); });
}

std::string TableStats::serialize(const Data& data) {
  PlistValue root = PlistValue::makeDict();
  PlistValue recent = PlistValue::makeArray();
  for (const Roll& r : data.recent) {
    PlistValue roll = PlistValue::makeDict();
    roll.set("left", PlistValue::makeInteger(r.left));
    roll.set("right", PlistValue::makeInteger(r.right));
    roll.set("point", PlistValue::makeInteger(r.point));
    roll.set("pointAfter", PlistValue::makeInteger(r.pointAfter));
    recent.push(std::move(roll));
  }
  root.set("recentRolls", std::move(recent));
  PlistValue totals = PlistValue::makeDict();
  for (int t = 2; t <= 12; ++t) totals.set(std::to_string(t), PlistValue::makeInteger(data.totals[t]));
  root.set("totals", std::move(totals));
  PlistValue kinds = PlistValue::makeDict();
  for (int k = 1; k <= kBetKindCount; ++k) {
    const Kind& kind = data.kinds[k];
    // A kind without counts is left out, and the reader's default of zeros restores it.
    if (kind == Kind()) continue;
    PlistValue entry = PlistValue::makeDict();
    entry.set("rolls", PlistValue::makeInteger(kind.rolls));
    entry.set("wins", PlistValue::makeInteger(kind.wins));
    if (kind.stakeBacks) entry.set("stakeBack", PlistValue::makeInteger(kind.stakeBacks));
    entry.set("losses", PlistValue::makeInteger(kind.losses));
    kinds.set(kindPlaces(k).stem, std::move(entry));
  }
  root.set("bets", std::move(kinds));
  return engine::writePlist(root);
}

// Fails only when the outer structure is wrong, and then leaves `out` untouched. A single bad
// roll, total or bet entry is dropped and the rest is kept.
bool TableStats::deserialize(const char* bytes, size_t size, Data& out) {
  const PlistValue root = engine::parsePlist(bytes, size);
  if (!root.isDict()) return false;
  const PlistValue* recent = root.find("recentRolls");
  const PlistValue* totals = root.find("totals");
  const PlistValue* kinds = root.find("bets");
  if (!recent || !recent->isArray() || !totals || !totals->isDict() || !kinds || !kinds->isDict()) return false;
  Data data;
  for (size_t i = 0; i < recent->count(); ++i) {
    const PlistValue* r = recent->at(i);
    // An element that is not a dictionary keeps its zero dice and is refused by the same test as a
    // bad roll.
    Roll roll;
    if (r->isDict()) {
      roll.left = intOf(r->find("left"));
      roll.right = intOf(r->find("right"));
      roll.point = intOf(r->find("point"));
      roll.pointAfter = intOf(r->find("pointAfter"));
    }
    const bool die = roll.left >= 1 && roll.left <= 6 && roll.right >= 1 && roll.right <= 6;
    if (!die || roll.point < 0 || roll.point > 12 || roll.pointAfter < 0 || roll.pointAfter > 12) {
      engine::logDebug("statistics: recent roll %zu is not a roll; left out", i + 1);
      continue;
    }
    data.recent.push_back(roll);
  }
  while (static_cast<int>(data.recent.size()) > kRecentRolls) data.recent.pop_front();
  for (int t = 2; t <= 12; ++t) {
    const int n = intOf(totals->find(std::to_string(t)));
    // A missing total becomes 0 silently; only one that is present and unusable is logged.
    if (n < 0 && totals->find(std::to_string(t)))
      engine::logDebug("statistics: the count of %d is not a count; left out", t);
    data.totals[t] = n < 0 ? 0 : n;
  }
  for (const auto& [stem, entry] : kinds->entries()) {
    int code = 0;
    // Entries are keyed by stem, so the code is looked up again; it stays 0 for an unknown stem,
    // which the test below refuses.
    for (int k = 1; k <= kBetKindCount && !code; ++k)
      if (stem == kindPlaces(k).stem) code = k;
    Kind kind;
    kind.rolls = entry.isDict() ? intOf(entry.find("rolls")) : -1;
    kind.wins = entry.isDict() ? intOf(entry.find("wins")) : -1;
    kind.losses = entry.isDict() ? intOf(entry.find("losses")) : -1;
    // Files from before the stake-back count have none: every win they hold stays a win.
    kind.stakeBacks = entry.isDict() && entry.find("stakeBack") ? intOf(entry.find("stakeBack")) : 0;
    // One unusable count drops the whole entry, so a kind's rolls, wins and losses are never a mix
    // of stored and zeroed values.
    if (!code || kind.rolls < 0 || kind.wins < 0 || kind.stakeBacks < 0 || kind.losses < 0) {
      engine::logDebug("statistics: bet entry \"%s\" is not a bet's counts; left out", stem.c_str());
      continue;
    }
    data.kinds[code] = kind;
  }
  out = std::move(data);
  return true;
}
