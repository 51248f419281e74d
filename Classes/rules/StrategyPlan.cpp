// StrategyPlan.cpp - reading and writing plans. The reader never trusts its input: a line longer
// than kPlanMaxLine, a text longer than kPlanMaxText, a number too big or a word it does not know
// ends the reading at that line.
#include "StrategyPlan.h"

#include <cctype>

#include "BetKinds.h"

namespace {

// Newline is not in the set because parsePlan has already cut the text at each one. The carriage
// return is, so a plan saved with CRLF line ends reads the same as one with LF.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the caller's text, not copies, so they last only as long as that text
// does. A blank line, or one that held only a comment, gives an empty list.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isSpace(line[i])) ++i;
    // Trailing spaces bring i to the end of the line with start equal to it, and this test keeps
    // an empty word from being added there.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Compares without regard to case, so "PassLine" and "passline" name the same kind. The casts to
// unsigned char are needed because tolower is undefined for negative char values.
bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A word shown in a reason, cut short so that a reason stays one readable line.
std::string quoted(std::string_view w) {
  std::string s(w.substr(0, 24));
  // Anything outside printable ASCII becomes a question mark, byte by byte, so a two-byte UTF-8
  // letter shows as two of them.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = '?';
  return "\"" + s + (w.size() > 24 ? "...\"" : "\"");
}

enum class Number { Ok, NotANumber, Negative, TooBig };

// A whole number from 0 to `max` written in plain digits.
Number readNumber(std::string_view w, int64_t max, int64_t& value) {
  // A sign is read only to give a better reason: "-5" is reported as negative rather than as not a
  // number, while "-0" and "+7" are accepted as 0 and 7.
  bool negative = false;
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
    negative = w[0] == '-';
    w.remove_prefix(1);
  }
  if (w.empty()) return Number::NotANumber;
  int64_t v = 0;
  bool big = false;
  for (char c : w) {
    if (c < '0' || c > '9') return Number::NotANumber;
    // Once v has passed max it stops growing, so a long run of digits cannot overflow it. The loop
    // still goes on to the end, because a later letter makes the word NotANumber rather than
    // TooBig.
    if (!big) {
      v = v * 10 + (c - '0');
      if (v > max) big = true;
    }
  }
  if (negative && v > 0) return Number::Negative;
  if (big) return Number::TooBig;
  value = v;
  return Number::Ok;
}

// Returns 0 when no key matches, which callers test as "no such kind"; real kinds start at 1.
int kindByStem(std::string_view stem) {
  for (int k = 1; k <= kBetKindCount; ++k)
    if (sameWord(stem, kKindRules[k].key)) return k;
  return 0;
}

// Expects v to be zero or more, since a minus sign would be counted as a digit. For 25000 the
// comma goes in at i = 2, where three digits remain, giving "25,000".
std::string withCommas(int64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Builds one plan from its lines in order. line() is called once for each line and stops at the
// first failure, then finish() checks what depends on several lines together. It fills the
// caller's Plan as it goes, so after a failure that plan may be half written and must be dropped.
class Reader {
 public:
  Reader(Plan& plan, PlanError& error) : m_plan(plan), m_error(error) {}

  // Returns false so that a caller can record the reason and leave in one statement.
  bool fail(int line, std::string reason) {
    m_error.line = line;
    m_error.reason = std::move(reason);
    return false;
  }

  // One line without its comment, split into words.
  bool line(int number, const std::vector<std::string_view>& w) {
    if (w.empty()) return true;
    const std::string_view key = w[0];
    if (sameWord(key, "name")) return name(number, w);
    if (sameWord(key, "bankroll"))
      return amountKey(number, w, "bankroll", 1, kPlanMaxBankroll, m_bankrollLine, m_plan.bankroll);
    if (sameWord(key, "rolls")) {
      // amountKey writes an int64_t while the plan keeps rolls as an int. The limit kPlanMaxRolls
      // makes the narrowing below lossless.
      int64_t rolls = 0;
      if (!amountKey(number, w, "rolls", 1, kPlanMaxRolls, m_rollsLine, rolls)) return false;
      m_plan.rolls = static_cast<int>(rolls);
      return true;
    }
    if (sameWord(key, "goal")) {
      m_plan.hasGoal = true;
      return amountKey(number, w, "goal", 1, kPlanMaxBankroll, m_goalLine, m_plan.goal);
    }
    if (sameWord(key, "floor")) {
      m_plan.hasFloor = true;
      return amountKey(number, w, "floor", 0, kPlanMaxBankroll, m_floorLine, m_plan.floor);
    }
    if (sameWord(key, "bet")) return bet(number, w);
    return fail(number,
                "unknown word " + quoted(key) + " (a line starts with name, bankroll, rolls, goal, floor or bet)");
  }

  // What only the whole plan shows: a goal or floor on the wrong side of the bankroll, no bets,
  // a number bet that nothing would ever give a point to.
  bool finish(int lastLine) {
    // This waits for the end because the bankroll line may come after the goal or floor line, or
    // not at all. Without one the default 20000 applies, so a lone "goal 15000" is refused.
    if (m_plan.hasGoal && m_plan.goal <= m_plan.bankroll)
      return fail(m_goalLine,
                  "goal " + withCommas(m_plan.goal) + " is not above the bankroll " + withCommas(m_plan.bankroll));
    if (m_plan.hasFloor && m_plan.floor >= m_plan.bankroll)
      return fail(m_floorLine,
                  "floor " + withCommas(m_plan.floor) + " is not below the bankroll " + withCommas(m_plan.bankroll));
    if (m_plan.rules.empty()) return fail(lastLine, "the plan has no bet line");
    bool lineBet = false;
    // All rules are looked through before any is judged, so a number bet may be written above the
    // PassLine or DontPass bet it relies on.
    for (const PlanRule& r : m_plan.rules) lineBet = lineBet || r.kind == kBetPassLine || r.kind == kBetDontPass;
    for (const PlanRule& r : m_plan.rules)
      if (!kindAccepts(r.kind, false) && !lineBet)
        return fail(r.line, std::string(kKindRules[r.kind].key) +
                                " is taken only while a line point is on, and no PassLine or DontPass bet sets one");
    return true;
  }

 private:
  // Line numbers start at 1, so 0 in `seen` means the key has not appeared yet.
  bool once(int number, int& seen, const char* key) {
    if (seen) return fail(number, std::string(key) + " is given twice (first on line " + std::to_string(seen) + ")");
    seen = number;
    return true;
  }

  bool name(int number, const std::vector<std::string_view>& w) {
    if (!once(number, m_nameLine, "name")) return false;
    if (w.size() < 2) return fail(number, "name without a name");
    std::string s;
    // The words are joined by single spaces, so runs of spaces or tabs inside a name collapse to
    // one. The length limit below applies to this joined form and counts bytes.
    for (size_t i = 1; i < w.size(); ++i) {
      if (i > 1) s += ' ';
      s.append(w[i]);
    }
    if (s.size() > 60) return fail(number, "name longer than 60 characters");
    for (char c : s)
      if (static_cast<unsigned char>(c) < 32) return fail(number, "name with a control character");
    m_plan.name = s;
    return true;
  }

  bool number(int line, std::string_view what, std::string_view w, int64_t min, int64_t max, int64_t& value) {
    int64_t v = 0;
    switch (readNumber(w, max, v)) {
      case Number::NotANumber:
        return fail(line, std::string(what) + " " + quoted(w) + " is not a whole number");
      case Number::Negative:
        return fail(line, std::string(what) + " " + quoted(w) + " is negative");
      case Number::TooBig:
        return fail(line, std::string(what) + " " + quoted(w) + " is more than " + withCommas(max));
      case Number::Ok:
        break;
    }
    // readNumber knows only the upper limit, so the lower one is checked here: "goal 0" fails
    // against 1, while "floor 0" passes against 0. `value` is written only when both limits hold.
    if (v < min) return fail(line, std::string(what) + " " + quoted(w) + " is less than " + withCommas(min));
    value = v;
    return true;
  }

  bool amountKey(int line, const std::vector<std::string_view>& w, const char* key, int64_t min, int64_t max, int& seen,
                 int64_t& value) {
    if (!once(line, seen, key)) return false;
    if (w.size() < 2) return fail(line, std::string(key) + " without a number");
    if (w.size() > 2) return fail(line, "unknown word " + quoted(w[2]) + " after " + key);
    return number(line, key, w[1], min, max, value);
  }

  bool bet(int line, const std::vector<std::string_view>& w) {
    if (w.size() < 4)
      return fail(line, "a bet line is: bet KIND AMOUNT comeout|point|every [flat|martingale N|paroli N]");
    PlanRule r;
    r.line = line;
    r.kind = kindByStem(w[1]);
    if (!r.kind) return fail(line, "unknown kind " + quoted(w[1]));
    // One rule per kind is what PlanBettor relies on: it finds the rule for a decision by kind
    // alone and places only when that kind's stake is zero.
    for (const PlanRule& other : m_plan.rules)
      if (other.kind == r.kind)
        return fail(line, std::string(kKindRules[r.kind].key) + " has a bet line already (line " +
                              std::to_string(other.line) + ")");
    int64_t amount = 0;
    if (!number(line, "amount", w[2], 1, kPlanMaxAmount, amount)) return false;
    r.amount = static_cast<int>(amount);
    if (sameWord(w[3], "comeout"))
      r.when = PlanWhen::Comeout;
    else if (sameWord(w[3], "point"))
      r.when = PlanWhen::Point;
    else if (sameWord(w[3], "every"))
      r.when = PlanWhen::Every;
    else
      return fail(line, "unknown word " + quoted(w[3]) + " (when: comeout, point or every)");
    const char* key = kKindRules[r.kind].key;
    // `every` needs no such check, because the rule then simply places in whichever states its
    // area takes a stake.
    if (r.when == PlanWhen::Comeout && !kindAccepts(r.kind, false))
      return fail(line, std::string(key) + " is taken only while a line point is on, never on the come-out");
    if (r.when == PlanWhen::Point && !kindAccepts(r.kind, true))
      return fail(line, std::string(key) + " is taken only on the come-out, never while a point is on");
    // From here i marks the first word not yet used. Flat uses one word and the other progressions
    // two, so whatever remains is caught at the end: in "flat 3" the 3 is refused.
    size_t i = 4;
    if (i < w.size()) {
      if (sameWord(w[i], "flat")) {
        ++i;
      } else if (sameWord(w[i], "martingale") || sameWord(w[i], "paroli")) {
        r.progression = sameWord(w[i], "paroli") ? PlanProgression::Paroli : PlanProgression::Martingale;
        // The reasons use the standard spelling, even when the plan has the word in capitals.
        const std::string word(planProgressionWord(r.progression));
        if (i + 1 >= w.size()) return fail(line, word + " without its number of doublings");
        int64_t steps = 0;
        if (!number(line, word, w[i + 1], 1, kPlanMaxSteps, steps)) return false;
        r.steps = static_cast<int>(steps);
        // The highest stake a progression reaches is amount << steps, so bounding it here keeps
        // each later doubling within an int. For example, 2,000,000 with 3 steps would reach
        // 16,000,000 and is refused. The shift is done in 64 bits because 10,000,000 << 10 does
        // not fit in 32.
        if ((static_cast<int64_t>(r.amount) << r.steps) > kPlanMaxAmount)
          return fail(line, "amount " + withCommas(r.amount) + " doubled " + std::to_string(r.steps) +
                                " times is more than " + withCommas(kPlanMaxAmount));
        i += 2;
      } else {
        return fail(line, "unknown word " + quoted(w[i]) + " (progression: flat, martingale N or paroli N)");
      }
    }
    if (i < w.size()) return fail(line, "unknown word " + quoted(w[i]) + " at the end of the bet line");
    m_plan.rules.push_back(r);
    return true;
  }

  Plan& m_plan;
  PlanError& m_error;
  int m_nameLine = 0, m_bankrollLine = 0, m_rollsLine = 0, m_goalLine = 0, m_floorLine = 0;
};

}  // namespace

// A goal or floor makes the end of a session depend on the bankroll, and a progression makes the
// stake depend on past decisions. Without either, the point state and the standing stakes are
// enough for the exact chain.
bool Plan::flatWithoutStops() const {
  if (hasGoal || hasFloor) return false;
  for (const PlanRule& r : rules)
    if (r.progression != PlanProgression::Flat) return false;
  return true;
}

std::string PlanError::message() const { return "line " + std::to_string(line) + ": " + reason; }

bool parsePlan(std::string_view text, Plan& out, PlanError& error) {
  // Everything is read into a local plan and moved to `out` only after finish() succeeds, which is
  // how a refused text leaves `out` untouched.
  Plan plan;
  Reader reader(plan, error);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++number;
    if (start >= kPlanMaxText)
      return reader.fail(number, "the plan goes on past " + withCommas(kPlanMaxText) + " characters");
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Steps past the newline. On a last line without one, start ends up beyond the text and the
    // loop stops; a final newline does not count as starting another line.
    start = end + 1;
    if (line.size() > kPlanMaxLine)
      return reader.fail(number, "line longer than " + withCommas(kPlanMaxLine) + " characters");
    if (line.find('\0') != std::string_view::npos) return reader.fail(number, "line with a zero byte");
    // The comment is cut only after the length and zero byte checks, so those apply to comments as
    // well.
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    if (!reader.line(number, words(line))) return false;
  }
  if (!reader.finish(number ? number : 1)) return false;
  out = std::move(plan);
  return true;
}

// formatPlan writes these words and Reader::bet compares against its own literals, so a change to
// one must be made in both.
const char* planWhenWord(PlanWhen when) {
  switch (when) {
    case PlanWhen::Comeout:
      return "comeout";
    case PlanWhen::Point:
      return "point";
    case PlanWhen::Every:
      return "every";
  }
  return "every";
}

const char* planProgressionWord(PlanProgression progression) {
  switch (progression) {
    case PlanProgression::Flat:
      return "flat";
    case PlanProgression::Martingale:
      return "martingale";
    case PlanProgression::Paroli:
      return "paroli";
  }
  return "flat";
}

// Numbers go out as plain digits, because readNumber refuses commas. Bankroll and rolls are
// written even at their defaults, while a flat progression is left out because bet() assumes it.
std::string formatPlan(const Plan& plan) {
  std::string s = "name " + plan.name + "\nbankroll " + std::to_string(plan.bankroll) + "\nrolls " +
                  std::to_string(plan.rolls) + "\n";
  if (plan.hasGoal) s += "goal " + std::to_string(plan.goal) + "\n";
  if (plan.hasFloor) s += "floor " + std::to_string(plan.floor) + "\n";
  for (const PlanRule& r : plan.rules) {
    s += std::string("bet ") + kKindRules[r.kind].key + " " + std::to_string(r.amount) + " " + planWhenWord(r.when);
    if (r.progression != PlanProgression::Flat)
      s += std::string(" ") + planProgressionWord(r.progression) + " " + std::to_string(r.steps);
    s += "\n";
  }
  return s;
}

const std::vector<PlanPreset>& planPresets() {
  // Built on the first call and kept, so the returned reference stays valid. None of the texts
  // gives a bankroll, so their goals and floors are set around the default 20000. The Field
  // Martingale doubles 10 up to five times, to a top stake of 320.
  static const std::vector<PlanPreset> presets = {
      {"Pass Line", "name Pass Line\nbet PassLine 25 comeout\n"},
      {"Don't Pass", "name Don't Pass\nbet DontPass 25 comeout\n"},
      {"Pass Line and Field",
       "name Pass Line and Field\ngoal 25000\nfloor 10000\nbet PassLine 25 comeout\nbet Field 10 every\n"},
      {"Field Martingale", "name Field Martingale\nfloor 10000\nbet Field 10 every martingale 5\n"},
      {"Cover the numbers",
       "name Cover the numbers\nbet PassLine 25 comeout\nbet Rec4 10 point\nbet Rec5 10 point\nbet Rec6 12 point\n"
       "bet Rec8 12 point\nbet Rec9 10 point\nbet Rec10 10 point\n"},
      {"Press the six and eight",
       "name Press the six and eight\nbet PassLine 10 comeout\nbet Rec6 12 point paroli 3\nbet Rec8 12 point paroli "
       "3\n"},
      {"Any Seven", "name Any Seven\nbet Seuen 5 every\n"},
      {"Hard ways", "name Hard ways\nbet 7to1 5 every\nbet 7to1_1 5 every\nbet 9to1 5 every\nbet 9to1_1 5 every\n"},
  };
  return presets;
}
