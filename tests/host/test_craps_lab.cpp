// craps-lab as a process: the report and its JSON, the same bytes whatever the thread count, a
// refused plan's exit status and line, and files too big to be plans.
#include <gtest/gtest.h>

#include <string>

#include "Process.h"

using host_tests::readFile;
using host_tests::run;
using host_tests::writeFile;

namespace {

// Writes the text to lab-<name>.txt and returns its path, which serves as the program's argument
// and as the start of an expected error line. Reusing a name overwrites the earlier plan.
std::string planFile(const std::string& name, const std::string& text) {
  const std::string path = std::string(CRAPS_TEST_TMP_DIR) + "/lab-" + name + ".txt";
  writeFile(path, text);
  return path;
}

}  // namespace

TEST(CrapsLab, PrintsTheReportAndTheSameJsonOnAnyThreadCount) {
  // The plan sets no bankroll, so the 20000 in the expected heading is the program's own starting
  // figure, between this floor and goal.
  const std::string plan = planFile("good",
                                    "name Pass and Field\nrolls 300\ngoal 21000\nfloor 15000\n"
                                    "bet PassLine 25 comeout\nbet Field 10 every martingale 3\n");
  const auto text = run({CRAPS_LAB_BIN, plan, "--sessions", "2000", "--seed", "7"});
  ASSERT_EQ(text.status, 0) << text.output;
  for (const char* line :
       {"Pass and Field: 2000 sessions of at most 300 rolls from 20000", "Risk of ruin", "Chance of goal",
        "Simulated per roll", "Expected per roll  (flat plans without goal or floor)"})
    EXPECT_NE(text.output.find(line), std::string::npos) << line << "\n" << text.output;

  // Only the thread count differs between these two runs. run() merges standard error into the
  // output, so a stray warning in one of them would also break the equality.
  const auto one = run({CRAPS_LAB_BIN, plan, "--sessions", "2000", "--seed", "7", "--json", "--threads", "1"});
  const auto many = run({CRAPS_LAB_BIN, plan, "--sessions", "2000", "--seed", "7", "--json", "--threads", "8"});
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(one.output, many.output);
  EXPECT_EQ(one.output.rfind("{\"sessions\": 2000, \"rolls\": {\"mean\": ", 0), 0u) << one.output;
  EXPECT_EQ(one.output.back(), '\n');
  // A program that ignored --seed would pass the comparison above; a second seed has to change the
  // figures.
  const auto other = run({CRAPS_LAB_BIN, plan, "--sessions", "2000", "--seed", "8", "--json"});
  EXPECT_NE(other.output, one.output);
}

TEST(CrapsLab, ABadPlanExitsWithTwoAndItsLine) {
  std::string big = "bet Field 10 every\n";
  while (big.size() < 10 * 1024 * 1024) big += "# " + std::string(60, '.') + "\n";
  struct Case {
    std::string text;
    const char* said;
  } cases[] = {
      {"bet Field 10 every\nbet Nothing 5 every\n", ":2: unknown kind \"Nothing\""},
      {"bet Field 0 every\n", ":1: amount \"0\" is less than 1"},
      {"bet Field 10 every\n" + std::string(10000, 'x') + "\n", ":2: line longer than 1,000 characters"},
      {big, ":1042: the plan goes on past 65,536 characters"},  // 19 + 1040 x 63 characters before it
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string plan = planFile("bad" + std::to_string(i++), c.text);
    const auto r = run({CRAPS_LAB_BIN, plan, "--json"});
    EXPECT_EQ(r.status, 2) << r.output;
    // The path and the message must be adjacent, which is why each expected text starts with the
    // colon before its line number.
    EXPECT_NE(r.output.find(plan + c.said), std::string::npos) << r.output;
    // Keeps the 10,000 character line from being echoed back in the error.
    EXPECT_LT(r.output.size(), 300u);
  }
  // Status 2 means a refused plan; an unreadable file or a bad command line gives 1. The plan
  // below is valid, leaving zero sessions as the cause.
  EXPECT_EQ(run({CRAPS_LAB_BIN, "/nonexistent/plan.txt"}).status, 1);
  EXPECT_EQ(run({CRAPS_LAB_BIN, planFile("ok", "bet Field 1 every"), "--sessions", "0"}).status, 1);
  EXPECT_EQ(run({CRAPS_LAB_BIN}).status, 1);
}
