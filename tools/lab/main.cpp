// craps-lab: plays a betting plan for many sessions on the table's rules and prints the report.
//
//   craps-lab PLAN [--sessions N] [--seed S] [--threads N] [--json]
//
// PLAN is a plan file ("-" reads the standard input). Exit status: 0 with the report, 2 for a plan
// refused (its line and the reason on the standard error), 1 for a wrong command line or a file
// that cannot be read.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StrategyLab.h"
#include "StrategyPlan.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "craps-lab: %s\nusage: craps-lab PLAN [--sessions N] [--seed S] [--threads N] [--json]\n", why);
  return 1;
}

bool readCount(const char* text, unsigned long long max, unsigned long long& value) {
  if (!text || !*text) return false;
  unsigned long long v = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    if (v > (max - static_cast<unsigned>(*c - '0')) / 10) return false;
    v = v * 10 + static_cast<unsigned>(*c - '0');
  }
  value = v;
  return true;
}

// At most the plan's limit and one line more: whatever lies beyond would be refused at a line
// within what is read, so the refusal names the same line as for the whole file.
bool readPlanText(const char* path, std::string& text) {
  FILE* f = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
  if (!f) return false;
  const size_t cap = kPlanMaxText + kPlanMaxLine + 2;
  text.resize(cap);
  size_t got = 0, n;
  while (got < cap && (n = std::fread(&text[got], 1, cap - got, f)) > 0) got += n;
  const bool failed = std::ferror(f) != 0;
  if (f != stdin) std::fclose(f);
  text.resize(got);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  unsigned long long sessions = 10000, seed = 1, threads = 0;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--json") == 0) {
      json = true;
    } else if (std::strcmp(a, "--sessions") == 0) {
      if (!readCount(i + 1 < argc ? argv[++i] : nullptr, kLabMaxSessions, sessions) || sessions < 1)
        return usage("--sessions takes a number from 1 to 100000");
    } else if (std::strcmp(a, "--seed") == 0) {
      if (!readCount(i + 1 < argc ? argv[++i] : nullptr, ~0ULL, seed)) return usage("--seed takes a whole number");
    } else if (std::strcmp(a, "--threads") == 0) {
      if (!readCount(i + 1 < argc ? argv[++i] : nullptr, 1024, threads))
        return usage("--threads takes a number up to 1024");
    } else if (a[0] == '-' && a[1] != '\0') {
      return usage((std::string("unknown option ") + a).c_str());
    } else if (path) {
      return usage("one plan at a time");
    } else {
      path = a;
    }
  }
  if (!path) return usage("no plan given");
  std::string text;
  if (!readPlanText(path, text)) {
    std::fprintf(stderr, "craps-lab: cannot read %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  Plan plan;
  PlanError error;
  if (!parsePlan(text, plan, error)) {
    std::fprintf(stderr, "%s:%d: %s\n", path, error.line, error.reason.c_str());
    return 2;
  }
  LabRun run(plan, static_cast<int>(sessions), seed);
  run.runAll(static_cast<int>(threads));
  const LabReport report = run.report();
  const std::string out = json ? labReportJson(report) + "\n" : labReportText(plan, report);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
