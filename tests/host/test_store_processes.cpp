// Two processes on one folder of saved files, and a last write that fails, through the real
// headless driver: the second game writes nothing and leaves the first one's temporary file, and
// a run whose final save failed exits with status 3.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "GLFixture.h"
#include "NoticeScript.h"
#include "Process.h"

extern char** environ;

namespace {
using host_tests::readFile;
using host_tests::writeFile;
bool folderLocked(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return !free;
}

const char kSettings[] =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Vantrelloquix8442</key><true/>"
    "<key>Vantrelloquix_Coins</key><real>20000</real></dict></plist>";
const char kBet[] =
    "seconds 4.5\n"
    "dump menu.json\n"
    "key enter         # OK on a notice (none when saving works)\n"
    "wait 5\n"
    "tap 221 200       # Play\n"
    "wait 5\n"
    "key 9             # the 5000 chip\n"
    "seconds 1\n"
    "dump end.json\n";
}  // namespace

TEST(StoreProcesses, ASecondGameOnTheFolderWritesNothingAndLeavesTheFirstOnesTemporaryFile) {
  const std::string dir = host_tests::scratchFolder("store-two");
  const std::string settings = dir + "/settings.plist";
  writeFile(settings, kSettings);
  writeFile(dir + "/bet.txt", kBet);

  // The first game: running (for longer than this test) and holding the folder.
  std::string seconds = "100000";
  const char* first[] = {CRAPS_HEADLESS_BIN, "--settings", settings.c_str(), "--seconds", seconds.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, CRAPS_HEADLESS_BIN, nullptr, nullptr, const_cast<char**>(first), environ), 0);
  for (int i = 0; i < 500 && !folderLocked(dir); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(folderLocked(dir)) << "the first game did not lock its folder";
  // A write of the first game under way.
  const std::string inFlight = dir + "/settings.plist.tmp-Ab12Z9";
  writeFile(inFlight, "<?xml version=\"1.0\"?><pli");
  const std::string stored = readFile(settings);

  const host_tests::RunResult second =
      host_tests::run({CRAPS_HEADLESS_BIN, "--settings", settings, "--script", dir + "/bet.txt"},
                      "cd " + host_tests::shellQuote(dir) + " &&");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("settings: another running game writes the folder"), std::string::npos) << second.output;
  const std::string end = readFile(dir + "/end.json");
  EXPECT_EQ(host_tests::bankrollInDump(end), "15000") << "the second game plays on";
  EXPECT_NE(readFile(dir + "/menu.json").find("Open in another window"), std::string::npos)
      << "it says why it does not save";
  EXPECT_EQ(readFile(settings), stored) << "the first game's bankroll stays";
  EXPECT_TRUE(std::filesystem::exists(inFlight)) << "the first game's temporary file stays";
  EXPECT_FALSE(std::filesystem::exists(dir + "/scores.plist"));
  std::filesystem::remove_all(dir);
}

// A file size limit of 0 makes every write of the run fail as a full disk does (EFBIG, the signal
// ignored): the player is told, and the exit status says the last save failed.
TEST(StoreProcesses, ARunWhoseLastSaveFailedExitsWithStatusThree) {
  const std::string dir = host_tests::scratchFolder("store-full");
  const std::string settings = dir + "/settings.plist";
  writeFile(settings, kSettings);
  // No file can be written: the bet without its dumps.
  std::string bet;
  std::istringstream lines(kBet);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("dump", 0) != 0) bet += line + "\n";
  writeFile(dir + "/bet.txt", bet);
  const host_tests::RunResult r =
      host_tests::run({CRAPS_HEADLESS_BIN, "--settings", settings, "--script", dir + "/bet.txt"},
                      "cd " + host_tests::shellQuote(dir) + " && trap '' XFSZ && ulimit -f 0 &&");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("settings: cannot write " + settings + " (File too large)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("the last save failed"), std::string::npos) << r.output;
  EXPECT_EQ(readFile(settings), kSettings);

  // The same run with room to write: status 0.
  EXPECT_EQ(host_tests::run({CRAPS_HEADLESS_BIN, "--settings", settings, "--script", dir + "/bet.txt"}).status, 0);
  std::filesystem::remove_all(dir);
}
