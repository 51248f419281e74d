// fuzz_plan - libFuzzer target over the betting plan reader.
//
// Each input is read as a plan file. A plan it takes must be written out and read back as the
// same plan, and a few of its sessions must play; a refused one must name a line of the input.
// A crash, a sanitizer report or a leak fails the run.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "StrategyLab.h"
#include "StrategyPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Plan plan;
  PlanError error;
  if (!parsePlan(text, plan, error)) {
    if (error.line < 1 || error.reason.empty()) std::abort();
    return 0;
  }
  Plan again;
  if (!parsePlan(formatPlan(plan), again, error) || formatPlan(again) != formatPlan(plan)) std::abort();
  plan.rolls = plan.rolls < 200 ? plan.rolls : 200;
  LabRun run(plan, 3, 1);
  run.advance(3);
  (void)labReportJson(run.report());
  return 0;
}
