// StrategyLab.cpp - sessions, the exact chain and the report.
//
// Money in a session: placing a stake takes it from the cash, a win credits stake x multiplier
// (decideRoll's credit), a loss credits nothing. The bankroll the report reads is the cash plus the
// stakes still standing, which is the start plus the sum of every decision's net; the goal and the
// floor are held against it after each roll.
#include "StrategyLab.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <unordered_map>

namespace {

// Plays a betting plan through many seeded sessions, condenses them into a report, and for flat
// plans without stops also computes the expected net per roll exactly. LabRun sizes its arrays up
// front; advance or runAll fills them by session index through playLabSession, and report reads
// the sessions finished so far. A session's dice depend on the seed and its index alone, so
// slicing and threading do not change results. Simulation and exact chain both place stakes
// through PlanBettor and settle them with decideRoll, which keeps their rules the same. The last
// functions write the report as JSON or text.
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The nearest-rank percentile of sorted values.
template <class T>
T percentile(const std::vector<T>& sorted, int p) {
  if (sorted.empty()) return T();
  const size_t n = sorted.size();
  // Rounds p * n / 100 up: for 25 values and p = 10, (250 + 99) / 100 is 3, the third smallest.
  // Rank 0, from p = 0, is raised to 1 below.
  size_t rank = (static_cast<size_t>(p) * n + 99) / 100;
  if (rank < 1) rank = 1;
  return sorted[rank - 1];
}

}  // namespace

LabDice::LabDice(uint64_t seed, uint64_t index) {
  uint64_t x = seed;
  // The index is multiplied by an odd constant, which maps different indexes to different values,
  // so two sessions under one seed do not start from the same state.
  const uint64_t mixed = splitmix(x) ^ (index * 0xD1B54A32D192ED03ULL);
  x = mixed;
  for (uint64_t& s : m_s) s = splitmix(x);
  // Four zero words would be a dead start for a generator of the xorshift kind, which never leaves
  // that state.
  if (!(m_s[0] | m_s[1] | m_s[2] | m_s[3])) m_s[0] = 1;
}

PlanBettor::PlanBettor(const Plan& plan) {
  std::fill(std::begin(m_ruleOf), std::end(m_ruleOf), -1);
  for (const PlanRule& r : plan.rules) {
    // The range test must come first, since the kind indexes m_ruleOf. A second rule for the same
    // kind is dropped: the first one counts.
    if (r.kind < 1 || r.kind > kBetKindCount || m_ruleOf[r.kind] >= 0) continue;
    Rule u;
    u.kind = r.kind;
    u.amount = r.amount;
    u.steps = r.progression == PlanProgression::Flat ? 0 : r.steps;
    u.level = 0;
    u.when = r.when;
    u.progression = r.progression;
    // Both flags are settled here once: a rule bets in a phase only if its own setting allows it
    // and the kind accepts bets then.
    u.onComeout = r.when != PlanWhen::Point && kindAccepts(r.kind, false);
    u.onPoint = r.when != PlanWhen::Comeout && kindAccepts(r.kind, true);
    // Taken before the push, the size is the index the new rule is about to get.
    m_ruleOf[r.kind] = static_cast<int>(m_rules.size());
    m_rules.push_back(u);
  }
}

void PlanBettor::reset() {
  for (Rule& u : m_rules) u.level = 0;
}

namespace {

// One session; `dice()` gives each throw (0..35), or -1 once there are no more.
template <class Dice>
LabSession playSession(const Plan& plan, Dice&& dice, int bandStride, int64_t* band, int bandCount,
                       std::vector<LabRoll>* trace) {
  LabSession s;
  PlanBettor bettor(plan);
  Stakes stakes{};
  PointState points;
  RollDecisions roll;
  // cash is what can still be staked, worth also counts coins on the table. From 1000, staking 10
  // leaves cash 990 and worth 1000; a win credited 20 with nothing left standing brings both to
  // 1010.
  int64_t cash = plan.bankroll, worth = plan.bankroll, peak = plan.bankroll;
  int nextBand = 0, bandAt = bandStride;
  // Without a goal or floor the limits sit at the ends of the integer range, so the tests after
  // each roll need no extra flag.
  const int64_t goal = plan.hasGoal ? plan.goal : std::numeric_limits<int64_t>::max();
  const int64_t floor = plan.hasFloor ? plan.floor : std::numeric_limits<int64_t>::min();
  while (s.rolls < plan.rolls) {
    // The throw is fetched before any stake is placed, so running out of dice ends the session
    // with no coins newly put down.
    const int t = dice();
    if (t < 0) break;
    bool short_ = false;
    Stakes placed{};
    bettor.forEachPlacement(stakes, points, [&](int kind, int coins) {
      // After the first stake the cash cannot cover, the remaining placements are skipped and the
      // session ends as ruin without using the throw. Having exactly enough is still allowed.
      if (short_) return;
      if (cash < coins) {
        short_ = true;
        return;
      }
      cash -= coins;
      // Sets the stake instead of adding to it, so a kind must be offered only while it has no
      // coins standing; otherwise cash plus stakes would no longer match worth.
      stakes[kind] = coins;
      s.staked += coins;
      if (trace) placed[kind] = coins;
    });
    if (short_) {
      s.ruin = true;
      break;
    }
    // A throw code splits into two dice: 8 gives 8 / 6 + 1 = 2 and 8 % 6 + 1 = 3.
    decideRoll(stakes, points, t / 6 + 1, t % 6 + 1, roll);
    bettor.heard(roll);
    cash += roll.credited;
    worth += roll.net;
    if (trace) {
      // Recorded before stakes and points move on: the entry shows the table as the dice found it,
      // but the bankroll after the roll.
      LabRoll r;
      r.left = t / 6 + 1;
      r.right = t % 6 + 1;
      r.placed = placed;
      r.stakes = stakes;
      r.points = points;
      r.bankroll = worth;
      trace->push_back(r);
    }
    stakes = roll.standing;
    points = roll.after;
    ++s.rolls;
    if (worth > peak) peak = worth;
    // The peak is updated first, so the drop is measured from the highest worth so far: 1200
    // falling to 900 records 300, and a later recovery does not shrink it.
    if (peak - worth > s.drawdown) s.drawdown = peak - worth;
    // The band is sampled at multiples of the stride. Points not reached when the session ends are
    // filled with its last worth, so short sessions still count in every column.
    if (s.rolls == bandAt && nextBand < bandCount) {
      band[nextBand++] = worth;
      bandAt += bandStride;
    }
    // Tested before the floor, so a roll that meets both limits counts as reaching the goal.
    if (worth >= goal) {
      s.goal = true;
      break;
    }
    if (worth <= floor) {
      s.ruin = true;
      break;
    }
  }
  while (nextBand < bandCount) band[nextBand++] = worth;
  s.final = worth;
  s.netPerRoll = s.rolls ? static_cast<double>(worth - plan.bankroll) / s.rolls : 0.0;
  return s;
}

}  // namespace

LabSession playLabSession(const Plan& plan, uint64_t seed, uint64_t index, int bandStride, int64_t* band, int bandCount,
                          std::vector<LabRoll>* trace) {
  LabDice dice(seed, index);
  return playSession(
      plan, [&dice] { return dice.next(); }, bandStride, band, bandCount, trace);
}

LabSession playLabSessionOn(const Plan& plan, const std::vector<std::pair<int, int>>& throws,
                            std::vector<LabRoll>* trace) {
  size_t next = 0;
  auto dice = [&]() -> int {
    if (next >= throws.size()) return -1;
    const auto [left, right] = throws[next++];
    // An impossible die ends the session just as the end of the list does; the throws after it are
    // not played.
    if (left < 1 || left > 6 || right < 1 || right > 6) return -1;
    return (left - 1) * 6 + right - 1;
  };
  return playSession(plan, dice, 0, nullptr, 0, trace);
}

double labExactNetPerRoll(const Plan& plan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN stands for "no exact figure". Progressions and stops would make the next roll depend on
  // more than the state below holds. The cash is not modelled either, so running out of money has
  // no effect on this figure.
  if (!plan.flatWithoutStops() || plan.rules.empty()) return nan;
  const PlanBettor bettor(plan);
  // A state is the points and the kinds standing once the plan has placed (flat stakes, so the
  // set of kinds says every amount).
  struct State {
    Stakes stakes;
    PointState points;
  };
  auto place = [&](State& st) {
    bettor.forEachPlacement(st.stakes, st.points, [&](int kind, int coins) { st.stakes[kind] = coins; });
  };
  // Packs a state into 64 bits: one bit per kind with coins, the line point from bit 32, the come
  // point from bit 40. A point that is off is packed as 0, so a leftover number cannot split one
  // state in two.
  auto key = [](const State& st) {
    uint64_t k = 0;
    for (int i = 1; i <= kBetKindCount; ++i)
      if (st.stakes[i]) k |= uint64_t(1) << i;
    k |= static_cast<uint64_t>(st.points.pointOn ? st.points.point : 0) << 32;
    k |= static_cast<uint64_t>(st.points.comePointOn ? st.points.comePoint : 0) << 40;
    return k;
  };
  constexpr size_t kMaxStates = 100000;
  std::vector<State> states;
  std::unordered_map<uint64_t, int> index;
  struct Edge {
    int to;
    int weight;  // throws out of 36
  };
  std::vector<std::vector<Edge>> edges;
  std::vector<double> reward;  // expected net of one roll from the state
  State start{};
  place(start);
  states.push_back(start);
  index.emplace(key(start), 0);
  RollDecisions roll;
  // The list grows while it is walked, so the loop ends once every state reachable from the start
  // has been expanded.
  for (size_t i = 0; i < states.size(); ++i) {
    // A copy, because push_back below may move the vector's storage and leave a reference
    // dangling.
    const State from = states[i];
    std::vector<Edge> out;
    int64_t net = 0;
    for (int t = 0; t < 36; ++t) {
      decideRoll(from.stakes, from.points, t / 6 + 1, t % 6 + 1, roll);
      net += roll.net;
      State next{roll.standing, roll.after};
      // Placing comes before the key is taken, since states are told apart by what stands when the
      // dice are thrown.
      place(next);
      const uint64_t k = key(next);
      auto found = index.find(k);
      int to;
      if (found == index.end()) {
        if (states.size() >= kMaxStates) return nan;
        to = static_cast<int>(states.size());
        index.emplace(k, to);
        states.push_back(next);
      } else {
        to = found->second;
      }
      bool merged = false;
      // Throws leading to the same state share one edge, so the weights leaving a state add up to
      // 36.
      for (Edge& e : out)
        if (e.to == to) ++e.weight, merged = true;
      if (!merged) out.push_back({to, 1});
    }
    edges.push_back(std::move(out));
    reward.push_back(static_cast<double>(net) / 36.0);
  }
  // The long-run share of rolls in each state: the chain's stationary distribution from the start,
  // by iterating the lazy chain (half a step stays), which has the same distribution and converges
  // whatever the chain's period.
  const size_t n = states.size();
  std::vector<double> pi(n, 0.0), next(n);
  pi[0] = 1.0;
  // A bounded amount of work (a few hundred million steps at most): a chain that has not settled
  // by then gives no figure rather than a wrong one.
  size_t work = n;
  for (const std::vector<Edge>& e : edges) work += e.size();
  // One pass costs about `work` steps: at 10000 the limit is 40000 passes, at 1000 the cap of
  // 200000 applies.
  const long long iterations = std::min<long long>(200000, 400000000LL / static_cast<long long>(work));
  bool settled = false;
  for (long long iteration = 0; iteration < iterations; ++iteration) {
    for (size_t i = 0; i < n; ++i) next[i] = 0.5 * pi[i];
    for (size_t i = 0; i < n; ++i) {
      // Half of a state's share stays put and the other half is spread over 36 throws, so the
      // shares keep summing to 1 apart from rounding.
      const double share = 0.5 * pi[i] / 36.0;
      if (share == 0.0) continue;
      for (const Edge& e : edges[i]) next[e.to] += share * e.weight;
    }
    double change = 0.0;
    for (size_t i = 0; i < n; ++i) change += std::fabs(next[i] - pi[i]);
    pi.swap(next);
    if (change < 1e-13) {
      settled = true;
      break;
    }
  }
  if (!settled) return nan;
  double g = 0.0;
  // Each state's expected net is weighted by the share of rolls spent there.
  for (size_t i = 0; i < n; ++i) g += pi[i] * reward[i];
  return g;
}

LabRun::LabRun(const Plan& plan, int sessions, uint64_t seed)
    : m_plan(plan), m_sessions(std::max(0, std::min(sessions, kLabMaxSessions))), m_seed(seed) {
  // Every 10 rolls, or a coarser multiple of 10 for a long session, so that the band keeps at
  // most 200 points.
  m_stride = 10;
  while (m_plan.rolls / m_stride > 200) m_stride += 10;
  for (int r = m_stride; r <= m_plan.rolls; r += m_stride) m_bandRolls.push_back(r);
  // The last roll gets its own point when the stride misses it: 25 rolls give 10, 20 and 25.
  // playSession never samples that point by stride; its closing fill writes the final worth there.
  if (m_bandRolls.empty() || m_bandRolls.back() != m_plan.rolls) m_bandRolls.push_back(m_plan.rolls);
  m_results.resize(m_sessions);
  // One row of band values per session, stored end to end. Allocating everything here lets threads
  // write later without resizing.
  m_band.resize(static_cast<size_t>(m_sessions) * m_bandRolls.size());
}

// Session i writes only its own result and its own band row, so separate ranges can run at the
// same time.
void LabRun::play(int begin, int end) {
  const int count = static_cast<int>(m_bandRolls.size());
  for (int i = begin; i < end; ++i)
    m_results[i] = playLabSession(m_plan, m_seed, static_cast<uint64_t>(i), m_stride,
                                  m_band.data() + static_cast<size_t>(i) * count, count);
}

bool LabRun::advance(int count) {
  // A negative count plays nothing, and the last slice is cut at the number of sessions.
  const int end = std::min(m_sessions, m_next + std::max(0, count));
  play(m_next, end);
  m_next = end;
  return done();
}

void LabRun::runAll(int threads) {
#ifdef __EMSCRIPTEN__
  // The page's build has no threads: everything on this one (the game plays slices by advance).
  (void)threads;
  play(m_next, m_sessions);
#else
  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int begin = m_next, remaining = m_sessions - begin;
  // Allows at most one thread per started block of 32 sessions: 100 remaining give 131 / 32 = 4.
  // With none remaining the result is raised to 1.
  threads = std::max(1, std::min(threads, (remaining + 31) / 32));
  if (threads == 1) {
    play(begin, m_sessions);
  } else {
    std::atomic<int> cursor{begin};
    constexpr int kChunk = 32;
    auto work = [&] {
      for (;;) {
        // Each fetch_add hands a worker a block no other gets. The cursor may run past the end;
        // the test below then stops the worker.
        const int at = cursor.fetch_add(kChunk);
        if (at >= m_sessions) return;
        play(at, std::min(m_sessions, at + kChunk));
      }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  }
#endif
  // Moved on only after all threads have joined, since report treats every session below m_next as
  // finished.
  m_next = m_sessions;
}

LabReport LabRun::report() const {
  LabReport r;
  // Only finished sessions are counted, so a report can be taken between slices.
  const int n = m_next;
  r.sessions = n;
  r.hasGoal = m_plan.hasGoal;
  const double exact = labExactNetPerRoll(m_plan);
  r.hasExact = !std::isnan(exact);
  r.exactNetPerRoll = r.hasExact ? exact : 0.0;
  const size_t count = m_bandRolls.size();
  if (n == 0) {
    // Before any session is played the band is flat at the starting bankroll.
    for (int roll : m_bandRolls) r.band.push_back({roll, m_plan.bankroll, m_plan.bankroll, m_plan.bankroll});
    r.rollsP10 = r.rollsP50 = r.rollsP90 = 0;
    r.finalMean = static_cast<double>(m_plan.bankroll);
    r.finalP10 = r.finalP50 = r.finalP90 = m_plan.bankroll;
    return r;
  }
  std::vector<int> rolls(n);
  std::vector<int64_t> finals(n), drawdowns(n);
  int64_t rollSum = 0, finalSum = 0, stakedSum = 0;
  int ruins = 0, goals = 0;
  double netSum = 0.0;
  for (int i = 0; i < n; ++i) {
    const LabSession& s = m_results[i];
    rolls[i] = s.rolls;
    finals[i] = s.final;
    drawdowns[i] = s.drawdown;
    rollSum += s.rolls;
    finalSum += s.final;
    stakedSum += s.staked;
    ruins += s.ruin;
    goals += s.goal;
    netSum += s.netPerRoll;
  }
  r.rollsMean = static_cast<double>(rollSum) / n;
  r.finalMean = static_cast<double>(finalSum) / n;
  r.stakedMean = static_cast<double>(stakedSum) / n;
  r.ruin = static_cast<double>(ruins) / n;
  r.goal = static_cast<double>(goals) / n;
  // The mean of the sessions' own averages, not total net over total rolls: 10 rolls at -1 each
  // and 1000 rolls at 0 give -0.5.
  r.simNetPerRoll = netSum / n;
  double spread = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = m_results[i].netPerRoll - r.simNetPerRoll;
    spread += d * d;
  }
  // Standard error of that mean: the sample variance divided by n, then the root. One session has
  // no spread to measure, so it reports 0.
  r.simNetPerRollError = n > 1 ? std::sqrt(spread / (n - 1) / n) : 0.0;
  // A sorted copy, because the search for the median session needs the finals in session order.
  std::vector<int64_t> sortedFinals = finals;
  std::sort(rolls.begin(), rolls.end());
  std::sort(sortedFinals.begin(), sortedFinals.end());
  std::sort(drawdowns.begin(), drawdowns.end());
  r.rollsP10 = percentile(rolls, 10);
  r.rollsP50 = percentile(rolls, 50);
  r.rollsP90 = percentile(rolls, 90);
  r.finalP10 = percentile(sortedFinals, 10);
  r.finalP50 = percentile(sortedFinals, 50);
  r.finalP90 = percentile(sortedFinals, 90);
  r.drawdownP50 = percentile(drawdowns, 50);
  // A nearest-rank percentile is one of the values itself, so a match exists; among ties the
  // lowest index is taken.
  for (int i = 0; i < n; ++i)
    if (finals[i] == r.finalP50) {
      r.medianSession = i;
      break;
    }
  std::vector<int64_t> column(n);
  for (size_t b = 0; b < count; ++b) {
    // Gathers one band point across all sessions, reusing the same buffer for each column.
    for (int i = 0; i < n; ++i) column[i] = m_band[static_cast<size_t>(i) * count + b];
    std::sort(column.begin(), column.end());
    r.band.push_back({m_bandRolls[b], percentile(column, 10), percentile(column, 50), percentile(column, 90)});
  }
  return r;
}

namespace {

// A figure with at most six decimals, trailing zeros dropped: the same text on every target.
std::string number(double v) {
  // JSON has no NaN or infinity, so such figures become null.
  if (!std::isfinite(v)) return "null";
  char buf[64];
  // The fixed format has a decimal point, so trimming stops there: 100 goes from "100.000000" to
  // "100." and then "100". A tiny negative value ends as "-0" and is turned into "0".
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string number(int64_t v) { return std::to_string(v); }

std::string money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

std::string labReportJson(const LabReport& r) {
  std::string s = "{\"sessions\": " + std::to_string(r.sessions);
  // The casts choose the integer overload; a plain int would be ambiguous between int64_t and
  // double.
  s += ", \"rolls\": {\"mean\": " + number(r.rollsMean) + ", \"p10\": " + number(int64_t(r.rollsP10)) +
       ", \"p50\": " + number(int64_t(r.rollsP50)) + ", \"p90\": " + number(int64_t(r.rollsP90)) + "}";
  s += ", \"final\": {\"mean\": " + number(r.finalMean) + ", \"p10\": " + number(r.finalP10) +
       ", \"p50\": " + number(r.finalP50) + ", \"p90\": " + number(r.finalP90) + "}";
  s += ", \"ruin\": " + number(r.ruin);
  // Null means the plan has no goal, while 0 means no session reached it.
  s += ", \"goal\": " + (r.hasGoal ? number(r.goal) : std::string("null"));
  s += ", \"staked\": {\"mean\": " + number(r.stakedMean) + "}";
  s += ", \"drawdown\": {\"p50\": " + number(r.drawdownP50) + "}";
  s += ", \"exactNetPerRoll\": " + (r.hasExact ? number(r.exactNetPerRoll) : std::string("null"));
  s += ", \"simNetPerRoll\": " + number(r.simNetPerRoll);
  s += ", \"band\": [";
  for (size_t i = 0; i < r.band.size(); ++i) {
    const LabBandPoint& b = r.band[i];
    if (i) s += ", ";
    s += "[" + std::to_string(b.roll) + ", " + number(b.p10) + ", " + number(b.p50) + ", " + number(b.p90) + "]";
  }
  s += "]}";
  return s;
}

std::string labReportText(const Plan& plan, const LabReport& r) {
  std::string s = plan.name + ": " + std::to_string(r.sessions) + " sessions of at most " + std::to_string(plan.rolls) +
                  " rolls from " + std::to_string(plan.bankroll) + "\n";
  s += "Rolls played      mean " + money(r.rollsMean) + "  P10 " + std::to_string(r.rollsP10) + "  P50 " +
       std::to_string(r.rollsP50) + "  P90 " + std::to_string(r.rollsP90) + "\n";
  s += "Final bankroll    mean " + money(r.finalMean) + "  P10 " + std::to_string(r.finalP10) + "  P50 " +
       std::to_string(r.finalP50) + "  P90 " + std::to_string(r.finalP90) + "\n";
  // Ruin and goal are stored as shares from 0 to 1 and become percentages only in this text; the
  // JSON keeps the shares.
  s += "Risk of ruin      " + money(100.0 * r.ruin) + "%\n";
  s += "Chance of goal    " + (r.hasGoal ? money(100.0 * r.goal) + "%" : std::string("(no goal)")) + "\n";
  s += "Staked            mean " + money(r.stakedMean) + "\n";
  s += "Largest drawdown  P50 " + std::to_string(r.drawdownP50) + "\n";
  s += "Simulated per roll " + money(r.simNetPerRoll) + " (+/- " + money(r.simNetPerRollError) + ")\n";
  s += "Expected per roll  " +
       (r.hasExact ? money(r.exactNetPerRoll) : std::string("(flat plans without goal or floor)")) + "\n";
  s += "Bankroll band (roll: P10 P50 P90)\n";
  for (const LabBandPoint& b : r.band)
    s += "  " + std::to_string(b.roll) + ": " + std::to_string(b.p10) + " " + std::to_string(b.p50) + " " +
         std::to_string(b.p90) + "\n";
  return s;
}
