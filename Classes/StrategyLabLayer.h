// StrategyLabLayer.h - the Strategy Lab page the pause overlay opens: a betting plan picked from
// the presets and the player's kept plans, or edited with steppers and word switches (kind,
// amount, when, progression; goal, floor, rolls, sessions), played for many sessions by the lab
// (StrategyLab.h) from the player's bankroll, and shown as the bankroll band on scales of rolls
// and coins, the report's figures and "Expected per roll" beside "Simulated per roll".
//
// Compare keeps the band on show as the second plan's; the next Run plays the plan now edited
// on the same dice (the page's seed), and both bands are drawn. The lab plays a slice of its
// sessions each game step (at most 1 ms of it: 4 ms of a late frame's four steps), so the page
// stays responsive in the browser too.
// A tap outside the panel (or Escape) closes the page; the plan kept by Save is in PlanFile.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "PageLayer.h"
#include "StrategyLab.h"
#include "StrategyPlan.h"
#include "TextButton.h"

class StrategyLabLayer : public PageLayer {
 public:
  /// Opens the page over the running scene, the plans starting from `bankroll`.
  static bool show(int64_t bankroll);
  static StrategyLabLayer* create(int64_t bankroll);
  bool init() override;
  void update(float dt) override;

  const Plan& plan() const { return m_plan; }
  /// The run under way or last finished (null before the first Run).
  const LabRun* run() const { return m_run.get(); }

  // Handlers (the page's buttons call them; tests may too).
  void onRun();
  void onCompare();
  void onSave();
  void onPickPlan(int step);
  /// Play it: the table under the page places the plan's bets before each throw (PlayLayer).
  void onPlayIt();
  /// Replay: the table plays one session of the run (the median one unless picked otherwise) with
  /// its real animations, storing nothing.
  void onReplay();

  /// The figures and the per-roll lines of the last finished run.
  std::vector<engine::Label*> m_figureLabels;
  engine::Label* m_pExpectedLabel = nullptr;
  engine::Label* m_pSimulatedLabel = nullptr;
  engine::Label* m_pStatusLabel = nullptr;
  /// The band's segments (the plan's, then the compared plan's).
  std::vector<engine::Sprite*> m_bandSegments;
  TextButton* m_pRunButton = nullptr;
  /// The panel itself, a button that does nothing (a tap on it stays on the page).
  TextButton* m_pPanelItem = nullptr;
  /// Which session Replay plays: its final bankroll at P10, P50 (the default) or P90.
  TextButton* m_pReplayPick = nullptr;
  int m_nReplayPick = 1;

 private:
  explicit StrategyLabLayer(int64_t bankroll) : m_nBankroll(bankroll) {}
  struct Shown {
    std::string name;
    LabReport report;
    int64_t bankroll = 0;
  };
  // The plans to pick from: the presets, then the kept plans.
  std::vector<Plan> choices() const;
  void usePlan(const Plan& plan);
  void rebuildEditor();
  void rebuildResults();
  void addRuleRow(size_t index, float y);
  void addStepperRow(const char* caption, const std::string& value, float y, std::function<void(int)> step);
  TextButton* addButton(const std::string& text, float x, float y, float w, float h, const engine::Color3B& color,
                        std::function<void()> pressed, std::vector<engine::MenuItem*>& into, float fontSize = 15);
  void edit(std::function<void()> change);
  void drawBand(const Shown& shown, float lowCoins, float spanCoins, int rolls, const engine::Color3B& mid,
                const engine::Color3B& edge);

  int64_t m_nBankroll;
  Plan m_plan;
  int m_nChoice = 0;
  int m_nSessions = 1000;
  uint64_t m_nSeed = 1;
  std::unique_ptr<LabRun> m_run;
  std::optional<Shown> m_result, m_compare;
  bool m_bEditorDirty = false;
  std::vector<engine::Node*> m_editorNodes, m_resultNodes;
};
