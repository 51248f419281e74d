// StrategyPlan.h - a betting plan: the text a player writes (one rule a line, `#` comments), read
// into plain data the session engine plays. A plan with one bad line is refused whole: the reader
// names the line and the reason and hands back nothing of the plan.
//
//   name Pass Line and Field
//   bankroll 20000              # start (default 20000)
//   rolls 500                   # most rolls a session plays (default 500)
//   goal 25000                  # a session stops when the bankroll reaches this (optional)
//   floor 10000                 # ... or falls to this (optional)
//   bet PassLine 25 comeout     # kind by its stem, amount, when: comeout | point | every
//   bet Seuen 5 every martingale 4   # progression: flat (default) | martingale N | paroli N
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// When a rule places its stake (always only where the kind's area takes one in that state).
enum class PlanWhen { Comeout, Point, Every };

/// How a rule's stake moves from one decision to the next.
enum class PlanProgression {
  Flat,        // always the amount
  Martingale,  // doubled after each loss, at most N times (a loss at the top starts again); a win goes back
  Paroli,      // doubled after each win, at most N times (a win at the top starts again); a loss goes back
};

/// One `bet` line.
struct PlanRule {
  int kind = 0;    // BetKind code
  int amount = 0;  // the base stake
  PlanWhen when = PlanWhen::Every;
  PlanProgression progression = PlanProgression::Flat;
  int steps = 0;  // N of martingale / paroli
  int line = 0;   // where it was written
};

/// Limits of what a plan may say (beyond them a line is refused).
constexpr int kPlanMaxAmount = 10000000;
constexpr int64_t kPlanMaxBankroll = 1000000000000LL;
constexpr int kPlanMaxRolls = 100000;
constexpr int kPlanMaxSteps = 10;
constexpr size_t kPlanMaxLine = 1000;       // characters of one line
constexpr size_t kPlanMaxText = 64 * 1024;  // characters of a whole plan

/// A plan read from its text.
struct Plan {
  std::string name = "Plan";
  int64_t bankroll = 20000;
  int rolls = 500;
  bool hasGoal = false;
  int64_t goal = 0;
  bool hasFloor = false;
  int64_t floor = 0;
  std::vector<PlanRule> rules;

  /// Flat stakes and no goal or floor: its long-run expectation per roll can be worked out exactly.
  bool flatWithoutStops() const;
};

/// Why a plan was refused: the line (from 1) and the reason in words.
struct PlanError {
  int line = 0;
  std::string reason;
  /// "line N: reason".
  std::string message() const;
};

/// Reads `text`; true with `out` filled, or false with `error` set and `out` left as it was.
bool parsePlan(std::string_view text, Plan& out, PlanError& error);

/// The plan as text that parsePlan reads back to the same plan.
std::string formatPlan(const Plan& plan);

/// A plan the game offers ready-made.
struct PlanPreset {
  const char* name;
  const char* text;
};

/// The built-in plans, each of which parsePlan accepts.
const std::vector<PlanPreset>& planPresets();

/// The word of a `when` and of a progression as a plan writes them.
const char* planWhenWord(PlanWhen when);
const char* planProgressionWord(PlanProgression progression);
