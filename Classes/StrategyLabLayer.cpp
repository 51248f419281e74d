// StrategyLabLayer.cpp - the Strategy Lab page: the plan editor on the left of the panel, the band
// and the figures on the right. Editing rebuilds the editor's controls on the next frame (a
// button's own press must not remove it while its menu walks it).
#include "StrategyLabLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "LeaderboardLayer.h"
#include "PlanFile.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/String.h"

using namespace engine;

namespace {

// kMaxRules is a float because it is multiplied into row positions; the comparison with the number
// of rules casts it back to a whole number.
constexpr float kEditorX = 30, kRulesTop = 140, kRuleStep = 34, kMaxRules = 6;
constexpr float kPlotX = 620, kPlotW = 310, kPlotTop = 110, kPlotBottom = 350;
constexpr float kFiguresTop = 400, kFigureStep = 24;
// A drawn frame may spend 4 ms on the lab; a frame that starts late runs up to four game steps
// to keep to the clock, so each step takes a quarter of that.
constexpr int64_t kSliceMicroseconds = 1000;

const Color3B kPanel(22, 46, 34);
const Color3B kButton(46, 92, 66);
const Color3B kGo(38, 128, 62);
const Color3B kStep(70, 64, 52);
const Color3B kBandMid(233, 185, 73);
const Color3B kBandEdge(190, 160, 100);
const Color3B kCompareMid(110, 170, 235);
const Color3B kCompareEdge(90, 130, 180);
const Color3B kDim(196, 186, 160);

// stepped() walks this list and the roll and session lists from the low end, so they must stay in
// ascending order.
const int kAmounts[] = {1, 2, 5, 10, 12, 15, 20, 25, 50, 75, 100, 150, 200, 250, 500, 1000, 2500, 5000};
const int kRollChoices[] = {50, 100, 200, 300, 500, 1000};
const int kSessionChoices[] = {100, 500, 1000, 2000, 5000, 10000};
// Goal and floor as shares of the bankroll (0: none).
const int kGoalPercents[] = {0, 110, 125, 150, 200};
// Runs downward after the 0, so stepped() cannot be used on it; the floor's stepper looks up its
// own index.
const int kFloorPercents[] = {0, 90, 75, 50, 25};

// The next value of `list` after (step 1) or before (step -1) `value`, staying at the ends.
template <size_t N>
int stepped(const int (&list)[N], int value, int step) {
  // Finds the first entry that is not below the value. A value between two entries moves to its
  // neighbour on the side asked for: an amount of 30 goes to 25 on "-" and to 50 on "+".
  size_t at = 0;
  while (at + 1 < N && list[at] < value) ++at;
  if (list[at] != value && step < 0 && at > 0) return list[at - 1];
  if (list[at] != value) return list[at];
  // Signed arithmetic, because a step back from index 0 gives -1, which the clamp below turns into
  // 0; in size_t it would wrap to a huge index.
  const long next = static_cast<long>(at) + step;
  return list[std::max(0L, std::min(static_cast<long>(N) - 1, next))];
}

std::string perRoll(double v) { return format("%+.2f", v); }

std::string progressionText(const PlanRule& r) {
  if (r.progression == PlanProgression::Flat) return "flat";
  return format("%s %d", r.progression == PlanProgression::Martingale ? "martingale" : "paroli", r.steps);
}

// The progressions a rule steps through: flat, martingale 2..4, paroli 1..3.
std::vector<std::pair<PlanProgression, int>> progressions() {
  // The order is the order in which presses on the progression button go round, and onRun's
  // figures do not depend on it. Flat carries 0 steps.
  return {{PlanProgression::Flat, 0},       {PlanProgression::Martingale, 2}, {PlanProgression::Martingale, 3},
          {PlanProgression::Martingale, 4}, {PlanProgression::Paroli, 1},     {PlanProgression::Paroli, 2},
          {PlanProgression::Paroli, 3}};
}

// The share of the bankroll a goal or floor is, to the nearest choice.
int percentOf(bool has, int64_t value, int64_t bankroll) {
  // 0 is the "none" entry of both percent lists, so a missing goal or floor lands on it.
  if (!has || bankroll <= 0) return 0;
  // Rounds to a whole percent, which recovers a choice after the integer division that made the
  // coins: 110 percent of 333 is stored as 366, or 109.9 percent, and reads as 110 again.
  return static_cast<int>(std::llround(100.0 * static_cast<double>(value) / static_cast<double>(bankroll)));
}

}  // namespace

bool StrategyLabLayer::show(int64_t bankroll) { return showPage(create(bankroll)); }

StrategyLabLayer* StrategyLabLayer::create(int64_t bankroll) {
  // A bankroll of at least 1 keeps the shares worked out from it free of a division by zero.
  return initAndAutorelease(new StrategyLabLayer(std::max<int64_t>(1, bankroll)));
}

bool StrategyLabLayer::init() {
  if (!initPage("Stats_ba")) return false;
  // A plain panel of its own over the statistics picture's place, so its captions stay away.
  m_pPanel->setVisible(false);
  // The panel is a button that does nothing: taps on it stay on it, only one outside it closes
  // the page.
  TextButton* panel = TextButton::create("", 960 * m_fScale, 720 * m_fScale, 10, kPanel, nullptr);
  panel->setPosition(atPanel(480, 360));
  m_pPanelItem = panel;
  // This menu lies at depth 1, below the button menus at 5 and the labels at 6, so the panel stays
  // behind the controls drawn on it.
  Menu* under = Menu::create({panel});
  under->setPosition(0, 0);
  addChild(under, 1);
  addBox(0, 4, 960, 4, kPageGold, 2);
  addBox(0, 720, 960, 4, kPageGold, 2);
  addBox(0, 720, 4, 720, kPageGold, 2);
  addBox(956, 720, 4, 720, kPageGold, 2);
  addText("STRATEGY LAB", kPageTitleFont, 30, 480, 36, Point(0.5f, 0.5f), kPageGold);

  // These buttons are made once and kept out of m_editorNodes, so rebuilding the editor leaves
  // them alone.
  std::vector<MenuItem*> fixed;
  m_pRunButton = addButton(
      "RUN", 30 + 60, 640, 120, 40, kGo, [this] { onRun(); }, fixed, 20);
  addButton(
      "COMPARE", 170 + 60, 640, 120, 40, kButton, [this] { onCompare(); }, fixed, 16);
  addButton(
      "SAVE", 310 + 60, 640, 120, 40, kButton, [this] { onSave(); }, fixed, 16);
  addButton(
      "PLAY IT", 450 + 60, 640, 120, 40, kButton, [this] { onPlayIt(); }, fixed, 16);
  addButton(
      "REPLAY", 590 + 60, 640, 120, 40, kButton, [this] { onReplay(); }, fixed, 16);
  // Which session Replay plays: the median one unless picked otherwise.
  m_pReplayPick = addButton(
      "P50 SESSION", 730 + 60, 640, 120, 40, kStep,
      [this] {
        play_effect(nullptr);
        // 0 is P10, 1 is P50 and 2 is P90; onReplay reads the same numbers. The button's text is
        // changed in place, so no rebuild is needed.
        m_nReplayPick = (m_nReplayPick + 1) % 3;
        m_pReplayPick->setText(m_nReplayPick == 0 ? "P10 SESSION" : m_nReplayPick == 1 ? "P50 SESSION" : "P90 SESSION");
      },
      fixed, 14);
  Menu* menu = Menu::create(fixed);
  menu->setPosition(0, 0);
  addChild(menu, 5);
  m_pStatusLabel =
      addText("Pick a plan or make one, then Run.", kPageTextFont, 14, 480, 696, Point(0.5f, 0.5f), kDim, 6);

  // The plan has to be in place before the editor is built from it. Scheduling update() is what
  // later carries out rebuilds and runs the sessions.
  const std::vector<Plan> plans = choices();
  usePlan(plans.empty() ? Plan() : plans[0]);
  rebuildEditor();
  rebuildResults();
  scheduleUpdate();
  return true;
}

// Presets come first, the player's own plans after them, and m_nChoice is an index into this
// order. A preset that does not parse is left out, so the positions can differ from those in
// planPresets().
std::vector<Plan> StrategyLabLayer::choices() const {
  std::vector<Plan> out;
  for (const PlanPreset& preset : planPresets()) {
    Plan p;
    PlanError error;
    if (parsePlan(preset.text, p, error)) out.push_back(p);
  }
  for (const Plan& kept : PlanFile::shared()->plans()) out.push_back(kept);
  return out;
}

void StrategyLabLayer::usePlan(const Plan& plan) {
  // The plan starts from the player's bankroll; its goal and floor keep their shares of its own.
  const int goal = percentOf(plan.hasGoal, plan.goal, plan.bankroll);
  // Both shares are taken from the plan's own bankroll before it is replaced. A plan with 1000
  // coins, goal 1500 and floor 500, opened by a player with 300, gets goal 450 and floor 150.
  const int floor = percentOf(plan.hasFloor, plan.floor, plan.bankroll);
  m_plan = plan;
  m_plan.bankroll = m_nBankroll;
  m_plan.hasGoal = goal > 100;
  m_plan.goal = m_plan.hasGoal ? m_nBankroll * goal / 100 : 0;
  m_plan.hasFloor = floor > 0 && floor < 100;
  m_plan.floor = m_plan.hasFloor ? m_nBankroll * floor / 100 : 0;
  // Integer division can bring a goal down to the starting bankroll: 110 percent of 5 is 5. Such a
  // goal would be met before the first roll, so it is dropped.
  if (m_plan.hasGoal && m_plan.goal <= m_nBankroll) m_plan.hasGoal = false;
  if (m_plan.hasFloor && m_plan.floor >= m_nBankroll) m_plan.hasFloor = false;
}

// Takes design points and scales them here. The button is only appended to `into`; it belongs to
// no menu until the caller builds one from that list.
TextButton* StrategyLabLayer::addButton(const std::string& text, float x, float y, float w, float h,
                                        const Color3B& color, std::function<void()> pressed,
                                        std::vector<MenuItem*>& into, float fontSize) {
  TextButton* b = TextButton::create(text, w * m_fScale, h * m_fScale, fontSize * m_fScale, color, std::move(pressed));
  b->setPosition(atPanel(x, y));
  into.push_back(b);
  return b;
}

// Changes the plan at once but only marks the editor as out of date, and update() rebuilds it. A
// handler that changes what the editor shows should go through here or set m_bEditorDirty itself.
void StrategyLabLayer::edit(std::function<void()> change) {
  play_effect(nullptr);
  change();
  m_bEditorDirty = true;
}

void StrategyLabLayer::addStepperRow(const char* caption, const std::string& value, float y,
                                     std::function<void(int)> step) {
  m_editorNodes.push_back(addText(caption, kPageTextFont, 15, kEditorX, y, Point(0, 0.5f), kPageIvory, 6));
  m_editorNodes.push_back(addText(value, kPageTitleFont, 15, kEditorX + 250, y, Point(0.5f, 0.5f), kPageIvory, 6));
  // The handlers below copy `step`, since they run long after this call has returned. The labels
  // and the menu all go into m_editorNodes, so the next rebuild removes the whole row.
  std::vector<MenuItem*> items;
  addButton(
      "-", kEditorX + 170, y, 28, 26, kStep, [this, step] { edit([step] { step(-1); }); }, items, 18);
  addButton(
      "+", kEditorX + 330, y, 28, 26, kStep, [this, step] { edit([step] { step(1); }); }, items, 18);
  Menu* menu = Menu::create(items);
  menu->setPosition(0, 0);
  addChild(menu, 5);
  m_editorNodes.push_back(menu);
}

void StrategyLabLayer::addRuleRow(size_t index, float y) {
  const PlanRule& r = m_plan.rules[index];
  std::vector<MenuItem*> items;
  // Handlers look the rule up by index at the time of the press. A reference kept from here could
  // dangle once a rule is added or erased, because the vector may move its elements.
  auto rule = [this, index]() -> PlanRule& { return m_plan.rules[index]; };
  // The kind: the arrows step through the kinds no other rule holds.
  auto nextKind = [this, index](int step) {
    PlanRule& u = m_plan.rules[index];
    // At most one full circle through the kinds. If the other rules hold all the rest, the search
    // comes back to the rule's own kind and leaves it unchanged.
    for (int tries = 0, k = u.kind; tries < kBetKindCount; ++tries) {
      // Kinds are numbered from 1, so the step is taken on k - 1 and shifted back. Adding
      // kBetKindCount keeps the remainder from going negative: from kind 1, a step of -1 gives the
      // last kind, and from the last a step of 1 gives kind 1.
      k = (k - 1 + step + kBetKindCount) % kBetKindCount + 1;
      bool used = false;
      for (size_t j = 0; j < m_plan.rules.size(); ++j) used = used || (j != index && m_plan.rules[j].kind == k);
      if (used) continue;
      u.kind = k;
      // Its `when` follows where the kind's area takes a stake.
      if (u.when == PlanWhen::Comeout && !kindAccepts(k, false)) u.when = PlanWhen::Point;
      // Runs after the test for the come-out, so it also checks a `when` which that test has just
      // moved to Point.
      if (u.when == PlanWhen::Point && !kindAccepts(k, true)) u.when = PlanWhen::Comeout;
      return;
    }
  };
  addButton(
      "<", kEditorX + 12, y, 24, 28, kStep, [this, nextKind] { edit([nextKind] { nextKind(-1); }); }, items, 16);
  addButton(
      kKindRules[r.kind].name, kEditorX + 96, y, 140, 28, kButton,
      [this, nextKind] { edit([nextKind] { nextKind(1); }); }, items, 13);
  addButton(
      ">", kEditorX + 180, y, 24, 28, kStep, [this, nextKind] { edit([nextKind] { nextKind(1); }); }, items, 16);
  // The amount, by the steps of the table's chips.
  addButton(
      "-", kEditorX + 212, y, 24, 28, kStep,
      [this, rule] { edit([rule] { rule().amount = stepped(kAmounts, rule().amount, -1); }); }, items, 18);
  m_editorNodes.push_back(
      addText(groupedDigits(r.amount), kPageTitleFont, 15, kEditorX + 250, y, Point(0.5f, 0.5f), kPageIvory, 6));
  addButton(
      "+", kEditorX + 288, y, 24, 28, kStep,
      [this, rule] { edit([rule] { rule().amount = stepped(kAmounts, rule().amount, 1); }); }, items, 18);
  // When: the words the kind's area allows, in turn.
  addButton(
      planWhenWord(r.when), kEditorX + 340, y, 72, 28, kButton,
      [this, rule] {
        edit([rule] {
          PlanRule& u = rule();
          // Goes to the next word the kind allows. Every is never refused, so three tries are
          // enough to stop on a valid word, possibly the one it started from.
          for (int i = 0; i < 3; ++i) {
            u.when = static_cast<PlanWhen>((static_cast<int>(u.when) + 1) % 3);
            if (u.when == PlanWhen::Comeout && !kindAccepts(u.kind, false)) continue;
            if (u.when == PlanWhen::Point && !kindAccepts(u.kind, true)) continue;
            break;
          }
        });
      },
      items, 13);
  addButton(
      progressionText(r), kEditorX + 432, y, 104, 28, kButton,
      [this, rule] {
        edit([rule] {
          PlanRule& u = rule();
          const auto list = progressions();
          // A progression that is not in the list counts as the first entry, flat, so the press
          // moves it to martingale 2.
          size_t at = 0;
          for (size_t i = 0; i < list.size(); ++i)
            if (list[i].first == u.progression && list[i].second == u.steps) at = i;
          const auto [progression, steps] = list[(at + 1) % list.size()];
          u.progression = progression;
          // The loop below lowers the steps until the amount doubled that many times is within
          // kPlanMaxAmount: 100 with 3 steps is tested as 800. The shift is done in 64 bits so
          // that a large amount cannot overflow int.
          u.steps = steps;
          while (u.steps > 0 && (static_cast<int64_t>(u.amount) << u.steps) > kPlanMaxAmount) --u.steps;
        });
      },
      items, 13);
  addButton(
      "x", kEditorX + 500, y, 24, 28, Color3B(120, 40, 40),
      [this, index] { edit([this, index] { m_plan.rules.erase(m_plan.rules.begin() + static_cast<long>(index)); }); },
      items, 15);
  Menu* menu = Menu::create(items);
  menu->setPosition(0, 0);
  addChild(menu, 5);
  m_editorNodes.push_back(menu);
}

void StrategyLabLayer::rebuildEditor() {
  // Removes what the last build added and nothing else. This destroys the very buttons whose
  // presses ask for a rebuild, so handlers must not call it directly.
  for (Node* n : m_editorNodes) removeChild(n, true);
  m_editorNodes.clear();
  m_bEditorDirty = false;

  // The plan's name between the arrows that pick another.
  std::vector<MenuItem*> items;
  addButton(
      "<", kEditorX + 12, 84, 24, 30, kStep, [this] { onPickPlan(-1); }, items, 18);
  addButton(
      ">", kEditorX + 512, 84, 24, 30, kStep, [this] { onPickPlan(1); }, items, 18);
  Menu* menu = Menu::create(items);
  menu->setPosition(0, 0);
  addChild(menu, 5);
  m_editorNodes.push_back(menu);
  m_editorNodes.push_back(
      addText(m_plan.name, kPageTitleFont, 20, kEditorX + 262, 84, Point(0.5f, 0.5f), kPageGold, 6));
  for (auto [head, x] :
       {std::pair<const char*, float>("BET", 12), {"AMOUNT", 250}, {"WHEN", 340}, {"PROGRESSION", 432}})
    m_editorNodes.push_back(
        addText(head, kPageTextFont, 11, kEditorX + x, 114, Point(x > 12 ? 0.5f : 0, 0.5f), kPageGold, 6));

  for (size_t i = 0; i < m_plan.rules.size(); ++i) addRuleRow(i, kRulesTop + kRuleStep * static_cast<float>(i));
  float y = kRulesTop + kRuleStep * static_cast<float>(m_plan.rules.size());
  // The button sits on the row below the last rule and is not built once six rules fill the rows.
  if (m_plan.rules.size() < static_cast<size_t>(kMaxRules)) {
    std::vector<MenuItem*> add;
    addButton(
        "+ ADD A BET", kEditorX + 96, y, 140, 28, kButton,
        [this] {
          edit([this] {
            // The new rule takes the first kind from the list below that no rule holds yet, which
            // keeps the kinds distinct as the arrows do. If none were free, kind would stay 0 and
            // nothing would be added.
            PlanRule r;
            r.amount = 10;
            r.when = PlanWhen::Every;
            for (int k : {kBetField, kBetPassLine, kBetSeuen, kBetRec6, kBetRec8, kBetBig6, kBetCE, kBet9to1})
              if (std::none_of(m_plan.rules.begin(), m_plan.rules.end(),
                               [k](const PlanRule& u) { return u.kind == k; })) {
                r.kind = k;
                break;
              }
            if (r.kind) m_plan.rules.push_back(r);
          });
        },
        add, 13);
    Menu* addMenu = Menu::create(add);
    addMenu->setPosition(0, 0);
    addChild(addMenu, 5);
    m_editorNodes.push_back(addMenu);
  }

  // Counted from the full six rows rather than from the rules present, so the steppers stay at 140
  // + 6 * 34 + 14 = 358 while bets are added and removed.
  y = kRulesTop + kRuleStep * kMaxRules + 14;
  // The handlers below capture these percentages by value. Every press marks the editor dirty, so
  // the next build captures the new ones.
  const int goal = percentOf(m_plan.hasGoal, m_plan.goal, m_plan.bankroll);
  const int floor = percentOf(m_plan.hasFloor, m_plan.floor, m_plan.bankroll);
  addStepperRow("Goal", m_plan.hasGoal ? groupedDigits(m_plan.goal) : "none", y, [this, goal](int step) {
    const int p = stepped(kGoalPercents, goal, step);
    // The choice 0 means no goal. For the others the coins come from the bankroll: 125 percent of
    // 500 is 625.
    m_plan.hasGoal = p > 100;
    m_plan.goal = m_plan.bankroll * p / 100;
  });
  addStepperRow("Floor", m_plan.hasFloor ? groupedDigits(m_plan.floor) : "none", y + 34, [this, floor](int step) {
    // The floor's list runs down from none: a "+" raises it toward the bankroll.
    int at = 0;
    for (int i = 0; i < 5; ++i)
      if (kFloorPercents[i] == floor) at = i;
    // The minus sign turns the direction round: from 50 percent (index 3) a "+" gives index 2, or
    // 75 percent. From 90 percent a "+" ends at none, and from none a "-" starts at 90. A share
    // that is not in the list is treated as none.
    at = std::max(0, std::min(4, at - step));
    m_plan.hasFloor = kFloorPercents[at] > 0;
    m_plan.floor = m_plan.bankroll * kFloorPercents[at] / 100;
  });
  addStepperRow("Rolls a session", groupedDigits(m_plan.rolls), y + 68,
                [this](int step) { m_plan.rolls = stepped(kRollChoices, m_plan.rolls, step); });
  // The number of sessions belongs to the page, not to the plan, so picking another plan leaves it
  // as it is.
  addStepperRow("Sessions", groupedDigits(m_nSessions), y + 102,
                [this](int step) { m_nSessions = stepped(kSessionChoices, m_nSessions, step); });
  m_editorNodes.push_back(addText("Bankroll " + groupedDigits(m_plan.bankroll), kPageTextFont, 15, kEditorX + 380,
                                  y + 17, Point(0, 0.5f), kDim, 6));
}

void StrategyLabLayer::onPickPlan(int step) {
  play_effect(nullptr);
  // The list is read afresh at each press, so a plan saved a moment ago can be reached.
  const std::vector<Plan> plans = choices();
  if (plans.empty()) return;
  const int n = static_cast<int>(plans.size());
  // The second remainder handles a negative index: with 5 plans, stepping back from 0 gives -1,
  // then 4.
  m_nChoice = ((m_nChoice + step) % n + n) % n;
  // Overwrites m_plan, so edits that were not saved are gone after this.
  usePlan(plans[static_cast<size_t>(m_nChoice)]);
  m_bEditorDirty = true;
}

void StrategyLabLayer::onRun() {
  play_effect(nullptr);
  if (m_plan.rules.empty()) {
    m_pStatusLabel->setString("The plan has no bet: add one first.");
    return;
  }
  // What the editor made is checked as a plan file would be.
  Plan checked;
  PlanError error;
  // Going through the text form applies the parser's rules to the edited plan and yields the
  // reason shown when it refuses. The run then starts from `checked`, so later edits to m_plan do
  // not reach it.
  if (!parsePlan(formatPlan(m_plan), checked, error)) {
    m_pStatusLabel->setString("This plan cannot run: " + error.reason);
    return;
  }
  // Replaces a run still in progress. Passing m_nSeed again is what lets two plans be compared on
  // the same dice. m_result keeps the earlier figures until the new run is done.
  m_run = std::make_unique<LabRun>(checked, m_nSessions, m_nSeed);
  m_pStatusLabel->setString("Playing " + groupedDigits(m_nSessions) + " sessions...");
}

void StrategyLabLayer::onCompare() {
  play_effect(nullptr);
  if (!m_result) {
    m_pStatusLabel->setString("Run a plan first; Compare keeps its band beside the next one.");
    return;
  }
  // A copy, so it outlives the next run, which overwrites m_result. Pressing Compare again
  // replaces the band kept before.
  m_compare = m_result;
  m_pStatusLabel->setString("Kept \"" + m_compare->name + "\": pick or edit another plan and Run (the same dice).");
  rebuildResults();
}

void StrategyLabLayer::onSave() {
  play_effect(nullptr);
  Plan kept = m_plan;
  // A preset's name edited and kept becomes the player's own.
  for (const PlanPreset& preset : planPresets())
    if (kept.name == preset.name) kept.name = std::string("My ") + preset.name;
  // Cuts the name to 60 bytes, after the "My " prefix has been added so that the limit covers it
  // too.
  if (kept.name.size() > 60) kept.name.resize(60);
  PlanFile::shared()->save(kept);
  // The page's plan takes the kept name, so saving again does not add a second prefix. The loop
  // below then points m_nChoice at the kept plan, and the arrows go on from there; on equal names
  // the last one wins.
  m_plan.name = kept.name;
  const std::vector<Plan> plans = choices();
  for (size_t i = 0; i < plans.size(); ++i)
    if (plans[i].name == kept.name) m_nChoice = static_cast<int>(i);
  m_pStatusLabel->setString("Kept as \"" + kept.name + "\".");
  m_bEditorDirty = true;
}

namespace {
// Looks only at the direct children of the running scene and returns the last table among them, or
// null when there is no scene or no table.
PlayLayer* tableUnderPage() {
  PlayLayer* table = nullptr;
  if (Scene* scene = Director::shared().getRunningScene())
    for (Node* child : scene->getChildren())
      if (auto* t = dynamic_cast<PlayLayer*>(child)) table = t;
  return table;
}
}  // namespace

void StrategyLabLayer::onReplay() {
  play_effect(nullptr);
  // All three are needed: m_result holds the percentiles and m_run the sessions behind them. While
  // a new run is under way m_result still belongs to the one before, so done() has to be tested as
  // well.
  if (!m_result || !m_run || !m_run->done()) {
    m_pStatusLabel->setString("Run the plan first: Replay plays its median session on the table.");
    return;
  }
  PlayLayer* table = tableUnderPage();
  if (!table) {
    m_pStatusLabel->setString("Replay plays the session at the table: open the table first.");
    return;
  }
  // The first session that ended at the chosen percentile of the final bankrolls.
  const LabReport& report = m_result->report;
  const int64_t target = m_nReplayPick == 0 ? report.finalP10 : m_nReplayPick == 2 ? report.finalP90 : report.finalP50;
  // The fallback if no session's final bankroll equals the target exactly.
  int session = report.medianSession;
  const std::vector<LabSession>& results = m_run->results();
  for (size_t i = 0; i < results.size(); ++i)
    if (results[i].final == target) {
      session = static_cast<int>(i);
      break;
    }
  std::vector<LabRoll> trace;
  // The run keeps a result per session, not its rolls, so the session is played again from the
  // same plan, seed and index to collect them. It uses the run's plan because m_plan may have been
  // edited since.
  playLabSession(m_run->plan(), m_run->seed(), static_cast<uint64_t>(session), 0, nullptr, 0, &trace);
  // The test for an empty trace comes first, so the table is not asked to start a replay without
  // rolls. When startReplay refuses, the page stays open with the reason.
  if (trace.empty() || !table->startReplay(m_run->plan(), trace)) {
    m_pStatusLabel->setString(trace.empty() ? "The median session played no roll."
                                            : "Replay starts with the table at rest: let the roll finish first.");
    return;
  }
  // Removal may destroy this page, so from here on only the local `table` is used, no member.
  removeFromParentAndCleanup(true);
  table->onClickResume(nullptr);
}

void StrategyLabLayer::onPlayIt() {
  play_effect(nullptr);
  Plan checked;
  PlanError error;
  // With no rules the parser is not called and `error` stays unset, which is why the message below
  // tests for the empty plan again before it reads the reason.
  if (m_plan.rules.empty() || !parsePlan(formatPlan(m_plan), checked, error)) {
    m_pStatusLabel->setString(m_plan.rules.empty() ? "The plan has no bet: add one first."
                                                   : "This plan cannot be played: " + error.reason);
    return;
  }
  PlayLayer* table = tableUnderPage();
  if (!table) {
    m_pStatusLabel->setString("Play it places the plan's bets at the table: open the table first.");
    return;
  }
  // The table places the bets from now on; the page closes and the table resumes.
  table->playPlan(checked);
  removeFromParentAndCleanup(true);
  table->onClickResume(nullptr);
}

void StrategyLabLayer::update(float) {
  // Comes before the early return, so edits show up whether or not a run is going.
  if (m_bEditorDirty) rebuildEditor();
  // A finished run stops here on later steps, so the part below that stores the result and redraws
  // happens once per run.
  if (!m_run || m_run->done()) return;
  // A slice of sessions, at most 1 ms of this step (4 ms of a frame of four steps).
  const auto start = std::chrono::steady_clock::now();
  // About 5000 rolls between two looks at the clock: 16 sessions of 300 rolls, or 5 of 1000. The
  // inner max avoids a division by zero; the outer one keeps at least one session in a chunk.
  const int chunk = std::max(1, 5000 / std::max(1, m_run->plan().rolls));  // a fraction of a slice
  // The clock is read after a chunk, so even on a slow machine each step makes some progress.
  while (!m_run->done()) {
    m_run->advance(chunk);
    const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    if (spent.count() >= kSliceMicroseconds) break;
  }
  if (!m_run->done()) {
    m_pStatusLabel->setString("Playing " + groupedDigits(m_run->played()) + " of " + groupedDigits(m_run->sessions()) +
                              " sessions...");
    return;
  }
  // Holds its own name, figures and bankroll, so it stays valid for drawing and for Compare after
  // m_run has been replaced.
  m_result = Shown{m_run->plan().name, m_run->report(), m_run->plan().bankroll};
  m_pStatusLabel->setString(groupedDigits(m_run->sessions()) + " sessions of \"" + m_run->plan().name + "\" played.");
  rebuildResults();
}

// `low` and `span` come from the caller so that two bands can share one scale; `rolls` is the
// longest of them, and a band from shorter sessions ends before the right edge.
void StrategyLabLayer::drawBand(const Shown& shown, float low, float span, int rolls, const Color3B& mid,
                                const Color3B& edge) {
  const float height = kPlotBottom - kPlotTop;
  auto at = [&](int roll, int64_t coins) {
    return Point(kPlotX + kPlotW * static_cast<float>(roll) / static_cast<float>(std::max(1, rolls)),
                 kPlotBottom - static_cast<float>((static_cast<double>(coins) - low) / span) * height);
  };
  const int64_t start = shown.bankroll;
  // The three lines start together at the bankroll on roll 0, where no session has yet won or
  // lost.
  Point p10 = at(0, start), p50 = p10, p90 = p10;
  for (const LabBandPoint& b : shown.report.band) {
    const Point n10 = at(b.roll, b.p10), n50 = at(b.roll, b.p50), n90 = at(b.roll, b.p90);
    for (auto [a, z, w, c] : {std::tuple<Point, Point, float, Color3B>(p10, n10, 1.5f, edge),
                              {p90, n90, 1.5f, edge},
                              {p50, n50, 3.f, mid}}) {
      Sprite* s = addSegment(a, z, w, c, 4);
      // Listed twice on purpose: m_bandSegments names the band's own sprites, while m_resultNodes
      // is the list the next rebuild removes from the page.
      m_bandSegments.push_back(s);
      m_resultNodes.push_back(s);
    }
    p10 = n10, p50 = n50, p90 = n90;
  }
}

void StrategyLabLayer::rebuildResults() {
  // The other lists and the two label pointers refer to these same nodes, so they are emptied
  // along with them; otherwise they would point at removed nodes.
  for (Node* n : m_resultNodes) removeChild(n, true);
  m_resultNodes.clear();
  m_bandSegments.clear();
  m_figureLabels.clear();
  m_pExpectedLabel = m_pSimulatedLabel = nullptr;
  auto text = [this](const std::string& s, float size, float x, float y, const Point& anchor, const Color3B& c) {
    Label* l = addText(s, kPageTextFont, size, x, y, anchor, c, 6);
    m_resultNodes.push_back(l);
    return l;
  };
  // The plot's box and quarter rules.
  m_resultNodes.push_back(addBox(kPlotX, kPlotBottom, kPlotW, 1.5f, kDim, 3));
  m_resultNodes.push_back(addBox(kPlotX, kPlotBottom, 1.5f, kPlotBottom - kPlotTop, kDim, 3));
  if (!m_result) {
    text("The bankroll band shows here after a Run.", 15, kPlotX + kPlotW / 2, (kPlotTop + kPlotBottom) / 2,
         Point(0.5f, 0.5f), kDim);
    return;
  }
  // One coin scale for both bands, from a multiple of its step below the lowest point up.
  int64_t lo = m_result->bankroll, hi = m_result->bankroll;
  int rolls = 1;
  // The second entry is null when nothing is kept for comparison, and the loop skips it.
  for (const Shown* s : {&*m_result, m_compare ? &*m_compare : nullptr}) {
    if (!s) continue;
    lo = std::min(lo, s->bankroll);
    hi = std::max(hi, s->bankroll);
    // The outer percentiles are enough for the range, since P50 lies between them. The bankroll is
    // included because the lines start there.
    for (const LabBandPoint& b : s->report.band) {
      lo = std::min(lo, b.p10);
      hi = std::max(hi, b.p90);
      rolls = std::max(rolls, b.roll);
    }
  }
  double step = quarterStep(static_cast<double>(std::max<int64_t>(1, hi - lo)));
  double low = std::floor(static_cast<double>(lo) / step) * step;
  // With a step of 100, a low of 990 and a high of 1350, the scale would run 900 to 1300 and cut
  // off the top; a step of 200 gives 800 to 1600.
  if (low + 4 * step < static_cast<double>(hi)) {
    step *= 2;
    low = std::floor(static_cast<double>(lo) / step) * step;
  }
  const float height = kPlotBottom - kPlotTop;
  for (int q = 0; q <= 4; ++q) {
    const float y = kPlotBottom - height * static_cast<float>(q) / 4;
    text(groupedDigits(static_cast<long long>(low + step * q)), 11, kPlotX - 8, y, Point(1, 0.5f), kDim);
    // The bottom rule is already drawn with the plot's box, so q = 0 gets only its figure.
    if (q) m_resultNodes.push_back(addBox(kPlotX, y, kPlotW, 1, Color3B(60, 84, 70), 3));
  }
  text("0", 12, kPlotX, kPlotBottom + 12, Point(0, 0.5f), kDim);
  text(groupedDigits(rolls) + " rolls", 12, kPlotX + kPlotW, kPlotBottom + 12, Point(1, 0.5f), kDim);
  if (m_compare)
    drawBand(*m_compare, static_cast<float>(low), static_cast<float>(4 * step), rolls, kCompareMid, kCompareEdge);
  drawBand(*m_result, static_cast<float>(low), static_cast<float>(4 * step), rolls, kBandMid, kBandEdge);
  text("P10 / P50 / P90 of the bankroll: " + m_result->name, 12, kPlotX - 40, kPlotTop - 16, Point(0, 0.5f), kBandMid);
  if (m_compare) text("and " + m_compare->name, 12, kPlotX - 40, kPlotBottom + 30, Point(0, 0.5f), kCompareMid);

  const LabReport& r = m_result->report;
  // Takes a fraction: 0.125 is shown as "12.5%".
  auto pct = [](double v) { return format("%.1f%%", 100 * v); };
  const std::string lines[] = {
      groupedDigits(r.sessions) + " sessions, rolls played: mean " + format("%.1f", r.rollsMean) + "  P10 " +
          groupedDigits(r.rollsP10) + "  P50 " + groupedDigits(r.rollsP50) + "  P90 " + groupedDigits(r.rollsP90),
      "Final bankroll: mean " + groupedDigits(std::llround(r.finalMean)) + "  P10 " + groupedDigits(r.finalP10) +
          "  P50 " + groupedDigits(r.finalP50) + "  P90 " + groupedDigits(r.finalP90),
      "Risk of ruin " + pct(r.ruin) + "   Chance of the goal " + (r.hasGoal ? pct(r.goal) : std::string("(no goal)")),
      "Staked: mean " + groupedDigits(std::llround(r.stakedMean)) + "   Largest drawdown: median " +
          groupedDigits(r.drawdownP50),
  };
  float y = kFiguresTop;
  for (const std::string& line : lines) {
    Label* l = text(line, 14, 570, y, Point(0, 0.5f), kPageIvory);
    // From x = 570 this leaves the line to end at 940, inside the panel's right border at 956; a
    // longer one is shrunk to fit.
    const float room = 370 * m_fScale, width = l->getContentSize().width;
    if (width > room) l->setScale(room / width);
    m_figureLabels.push_back(l);
    y += kFigureStep;
  }
  y += 12;
  // Shows a dash when the report has no exact value, with a note below saying which plans have
  // one; the simulated figure beside it is shown either way.
  m_pExpectedLabel = text("Expected per roll " + (r.hasExact ? perRoll(r.exactNetPerRoll) : std::string("-")), 16, 570,
                          y, Point(0, 0.5f), kPageGold);
  m_pSimulatedLabel = text("Simulated per roll " + perRoll(r.simNetPerRoll), 16, 760, y, Point(0, 0.5f), kPageGold);
  if (!r.hasExact) text("Expected: for flat plans without a goal or floor.", 11, 570, y + 20, Point(0, 0.5f), kDim);
}
