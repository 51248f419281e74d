// A whole game through the headless driver, as a player plays it: chips, drag, dice, flick; the
// scene dumps the run writes are compared with golden dumps kept in tests/game/golden, and the
// settings file it leaves behind is read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Process.h"
#include "TestScene.h"
#include "engine/PropertyList.h"

namespace {
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A line diff of two texts for a failure message: the lines both share at the start and the end
// are set aside; what is between is compared line by line (an LCS) when it is short, and shown
// as two blocks otherwise. Each run of changes comes with up to three lines of context.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string lineDiff(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> a = linesOf(expected), b = linesOf(actual);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  std::ostringstream out;
  const size_t context = 3, limit = 80;
  out << "--- golden  +++ this run; first difference at line " << head + 1 << "\n";
  for (size_t i = head > context ? head - context : 0; i < head; ++i) out << "  " << a[i] << "\n";
  // (op, golden line number, line): ' ' both, '-' golden only, '+' this run only.
  struct Op {
    char op;
    size_t line;
    std::string text;
  };
  std::vector<Op> ops;
  if (n * m <= 1000000) {
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        lcs[i][j] = a[head + i] == b[head + j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        ops.push_back({' ', head + i, a[head + i]});
        ++i, ++j;
      } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
        ops.push_back({'-', head + i, a[head + i]});
        ++i;
      } else {
        ops.push_back({'+', head + i, b[head + j]});
        ++j;
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) ops.push_back({'-', head + i, a[head + i]});
    for (size_t j = 0; j < m; ++j) ops.push_back({'+', head + n, b[head + j]});
  }
  // Shared lines far from any change are left out; a gap starts a new hunk.
  size_t shown = 0;
  bool gap = false;
  for (size_t k = 0; k < ops.size() && shown < limit; ++k) {
    bool near = ops[k].op != ' ';
    for (size_t d = 1; d <= context && !near; ++d)
      near = (k >= d && ops[k - d].op != ' ') || (k + d < ops.size() && ops[k + d].op != ' ');
    if (!near) {
      gap = true;
      continue;
    }
    if (gap) out << "@@ golden line " << ops[k].line + 1 << "\n";
    gap = false;
    out << ops[k].op << " " << ops[k].text << "\n";
    ++shown;
  }
  if (shown == limit) out << "... (more differences)\n";
  for (size_t i = a.size() - tail; i < a.size() && i < a.size() - tail + context; ++i) out << "  " << a[i] << "\n";
  return out.str();
}

// Compares a dump with its golden file in tests/game/golden. With CRAPS_UPDATE_GOLDEN=1 the
// golden file is written from this run instead (review the change before committing it).
void expectGolden(const std::string& dump, const std::string& name) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("CRAPS_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << dump;
    ASSERT_TRUE(out.flush()) << "cannot write " << path;
    std::printf("updated %s\n", path.c_str());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << "; run with CRAPS_UPDATE_GOLDEN=1 to write it";
  std::stringstream golden;
  golden << in.rdbuf();
  if (golden.str() == dump) return;
  ADD_FAILURE() << name << " differs from its golden file " << path
                << " (if the change is intended, run with CRAPS_UPDATE_GOLDEN=1 and review the diff)\n"
                << lineDiff(golden.str(), dump);
}

}  // namespace

TEST(WholeGame, ScriptedSessionPlacesABetThrowsAndSetsThePoint) {
  const std::string dir = testing_support::scratchPath("whole-game");
  ASSERT_EQ(host_tests::run({"mkdir", "-p", dir}).status, 0);
  const std::string settings = dir + "/settings.plist", dump = dir + "/end.json";
  std::remove(settings.c_str());
  const host_tests::RunResult r = host_tests::run(
      {CRAPS_HEADLESS_BIN, "--seed", "3", "--settings", settings, "--script", WHOLE_GAME_SCRIPT, "--dump-scene", dump},
      "cd " + host_tests::shellQuote(dir) + " &&");
  ASSERT_EQ(r.status, 0) << r.output;

  // The whole scene, mid-drag and at the end, against the golden dumps. At the end seed 3 has rolled
  // 3 and 6: a come-out 9 set the point and the 25 stays on the Pass Line (the dump's "table").
  expectGolden(readText(dir + "/pass-line-lit.json"), "whole_game_pass_line_lit.json");
  const std::string end = readText(dump);
  EXPECT_NE(end.find("\"point\": 9,"), std::string::npos) << "the table's view in the dump";
  expectGolden(end, "whole_game.json");
  // The balance, 20000 - 25, is stored.
  const engine::PlistValue stored = engine::readPlistFile(settings);
  ASSERT_TRUE(stored.isDict()) << readText(settings);
  EXPECT_EQ(stored.find("Vantrelloquix_Coins")->asInt(), 19975);
  EXPECT_TRUE(stored.find("Vantrelloquix8442")->asBool());
}

TEST(WholeGame, KillingTheGameAtAnyMomentLeavesASettingsFileThatLoads) {
  // The table stores the balance every frame; a chip pressed every other frame keeps it changing,
  // so the writer thread is busy when the process is killed.
  const std::string dir = testing_support::scratchPath("kill-game");
  ASSERT_EQ(host_tests::run({"mkdir", "-p", dir}).status, 0);
  const std::string script = dir + "/presses.txt", settings = dir + "/settings.plist";
  {
    std::ofstream out(script);
    out << "seconds 4.5\ntap 221 200\nseconds 1\n";
    for (int i = 0; i < 300000; ++i) out << "tap 672 30\n";  // within the 4 MiB script cap
  }
  const int start = 10000000;
  for (int delay : {0, 13, 37, 150, 400}) {
    {
      std::ofstream out(settings);
      out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Vantrelloquix8442</key><true/>"
             "<key>Vantrelloquix_Coins</key><real>"
          << start << "</real></dict></plist>";
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stderr)) ::_exit(126);
      ::execl(CRAPS_HEADLESS_BIN, CRAPS_HEADLESS_BIN, "--settings", settings.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait until the table is storing changed balances, then kill it a little later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const engine::PlistValue now = engine::readPlistFile(settings);
      const engine::PlistValue* c = now.find("Vantrelloquix_Coins");
      if (c && c->asInt() < start) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed (" << delay << " ms)";
    const engine::PlistValue stored = engine::readPlistFile(settings);
    ASSERT_TRUE(stored.isDict()) << "after a kill at " << delay << " ms: " << readText(settings);
    ASSERT_NE(stored.find("Vantrelloquix_Coins"), nullptr);
    const int coins = stored.find("Vantrelloquix_Coins")->asInt();
    EXPECT_LE(coins, start);
    EXPECT_GE(coins, start - 300000);
    EXPECT_LT(coins, start) << "the game never stored a changed balance before it was killed";
  }
}
