// Stores under faults: another running game holding the folder, writes that fail (full disk,
// I/O error) and are written again, and a file damaged more often than copies are kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "TestScene.h"
#include "engine/DocumentStore.h"
#include "engine/Files.h"
#include "engine/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
using testing_support::LogLines;
std::string freshDir(const std::string& name) {
  const std::string dir = testing_support::scratchPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Accepts "doc:..." and keeps the rest.
struct Doc {
  std::string text;
  DocumentStore::Reader reader() {
    return [this](const char* data, size_t size) {
      const std::string s(data, size);
      if (s.rfind("doc:", 0) != 0) return false;
      text = s.substr(4);
      return true;
    };
  }
};
DocumentStore::Snapshot doc(const std::string& text) {
  return [text] { return "doc:" + text; };
}

// Another running game: a lock on the folder through an open file description of its own, which
// is what another process holds (flock locks belong to the open file, not the process).
struct OtherGame {
  int fd = -1;
  explicit OtherGame(const std::string& dir) {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherGame() { ::close(fd); }
  bool canLock(const std::string& dir) const {
    const int probe = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = ::flock(probe, LOCK_EX | LOCK_NB) == 0;
    ::close(probe);
    return ok;
  }
};

struct FaultCleared {
  std::string path;
  ~FaultCleared() { Files::setWriteFault(path, 0); }
};
}  // namespace

// While another game holds the folder, a store reads what is there and changes nothing: no write,
// no damaged file moved, no temporary file removed (the other game may be writing it).
TEST(StoreLock, AFolderHeldByAnotherGameIsReadAndNeverWritten) {
  struct Case {
    const char* name;
    const char* contents;  // null: no file
    DocumentStore::Opened opened;
  };
  const Case cases[] = {
      {"a document", "doc:theirs", DocumentStore::Opened::Loaded},
      {"no file", nullptr, DocumentStore::Opened::Fresh},
      {"damaged", "garbage", DocumentStore::Opened::InMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = freshDir("lock-elsewhere");
    const std::string path = dir + "/scores.plist";
    if (c.contents) writeText(path, c.contents);
    writeText(path + ".tmp-Ab12Z9", "doc:being written");
    const std::set<std::string> before = listing(dir);
    OtherGame other(dir);
    DocumentStore store("scores");
    Doc d;
    LogLines log;
    EXPECT_EQ(store.open(path, d.reader()), c.opened);
    EXPECT_TRUE(store.lockedElsewhere());
    EXPECT_FALSE(store.writesToFile());
    EXPECT_NE(log.text().find("another running game"), std::string::npos) << log.text();
    if (c.opened == DocumentStore::Opened::Loaded) {
      EXPECT_EQ(d.text, "theirs");
    }
    store.save(doc("mine"));
    store.close();
    EXPECT_EQ(listing(dir), before);
    if (c.contents) {
      EXPECT_EQ(readText(path), c.contents);
    }
  }
}

// Stores of one process share the folder's lock: the second store of the folder writes too, the
// lock lasts until the last one closes, and a store opened after the other game ends writes.
TEST(StoreLock, StoresOfOneGameShareTheLockUntilTheLastCloses) {
  const std::string dir = freshDir("lock-shared");
  DocumentStore settings("settings"), scores("scores");
  Doc a, b;
  settings.open(dir + "/settings.plist", a.reader());
  // Another spelling of the same folder is the same lock.
  scores.open(dir + "/./scores.plist", b.reader());
  EXPECT_FALSE(settings.lockedElsewhere());
  EXPECT_FALSE(scores.lockedElsewhere());
  EXPECT_TRUE(scores.writesToFile());
  OtherGame probe(freshDir("lock-probe"));
  EXPECT_FALSE(probe.canLock(dir)) << "held while the stores are open";
  settings.close();
  EXPECT_FALSE(probe.canLock(dir)) << "still held by the scores";
  scores.save(doc("1"));
  scores.close();
  EXPECT_EQ(readText(dir + "/scores.plist"), "doc:1");
  EXPECT_TRUE(probe.canLock(dir)) << "dropped with the last store";

  {
    OtherGame other(dir);
    EXPECT_TRUE(scores.open(dir + "/scores.plist", b.reader()) == DocumentStore::Opened::Loaded);
    EXPECT_TRUE(scores.lockedElsewhere());
    scores.close();
  }
  scores.open(dir + "/scores.plist", b.reader());
  EXPECT_FALSE(scores.lockedElsewhere());
  scores.save(doc("2"));
  scores.close();
  EXPECT_EQ(readText(dir + "/scores.plist"), "doc:2");
}

// A failed write keeps its snapshot: it is told once per cause, counted as unsaved, and written
// again with the next snapshot of any store, or when the store closes.
TEST(StoreFaults, AFailedWriteIsWrittenAgainAtTheNextWriteOrAtTheClose) {
  const std::string dir = freshDir("faults-retry");
  const std::string scoresPath = dir + "/scores.plist", settingsPath = dir + "/settings.plist";
  FaultCleared cleared{scoresPath};
  const int unsavedBefore = DocumentStore::unsavedStores();
  {
    DocumentStore scores("scores"), settings("settings");
    Doc a, b;
    scores.open(scoresPath, a.reader());
    settings.open(settingsPath, b.reader());
    LogLines log;
    for (int error : {ENOSPC, ENOSPC, EIO}) {
      Files::setWriteFault(scoresPath, error);
      scores.save(doc("best"));
      scores.waitUntilWritten();
      EXPECT_TRUE(scores.lastWriteFailed());
      EXPECT_EQ(scores.lastWriteError(), error);
    }
    EXPECT_EQ(DocumentStore::unsavedStores(), unsavedBefore + 1);
    const std::string lines = log.text();
    EXPECT_NE(lines.find("No space left on device"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("No space left on device"), lines.rfind("No space left on device")) << "once per cause";
    EXPECT_NE(lines.find("Input/output error"), std::string::npos) << lines;
    EXPECT_FALSE(fs::exists(scoresPath));
    EXPECT_EQ(listing(dir), std::set<std::string>{}) << "no temporary file left";

    // The disk has room again: the settings' next write brings the scores along.
    Files::setWriteFault(scoresPath, 0);
    settings.save(doc("coins"));
    settings.waitUntilWritten();
    scores.waitUntilWritten();
    EXPECT_EQ(readText(scoresPath), "doc:best");
    EXPECT_FALSE(scores.lastWriteFailed());
    EXPECT_EQ(scores.lastWriteError(), 0);
    EXPECT_EQ(DocumentStore::unsavedStores(), unsavedBefore);

    // Failing again, then mended before the exit: the close writes it.
    Files::setWriteFault(scoresPath, EIO);
    scores.save(doc("better"));
    scores.waitUntilWritten();
    EXPECT_EQ(readText(scoresPath), "doc:best");
    Files::setWriteFault(scoresPath, 0);
    scores.close();
    EXPECT_EQ(readText(scoresPath), "doc:better");
    EXPECT_EQ(DocumentStore::unsavedStores(), unsavedBefore);

    // Still failing at the close: counted as unsaved after it (a host's exit status).
    scores.open(scoresPath, a.reader());
    Files::setWriteFault(scoresPath, ENOSPC);
    scores.save(doc("lost"));
    scores.close();
    EXPECT_EQ(DocumentStore::unsavedStores(), unsavedBefore + 1);
    EXPECT_EQ(readText(scoresPath), "doc:better");
    Files::setWriteFault(scoresPath, 0);
    scores.open(scoresPath, a.reader());  // a new run of the store starts clean
    EXPECT_EQ(DocumentStore::unsavedStores(), unsavedBefore);
  }
}

// A real refusal of the system: a folder removed under the running game.
TEST(StoreFaults, AFolderGoneDuringPlayFailsTheWriteWithItsCause) {
  const std::string dir = freshDir("faults-gone");
  DocumentStore store("settings");
  Doc d;
  store.open(dir + "/settings.plist", d.reader());
  fs::remove_all(dir);
  LogLines log;
  store.save(doc("1"));
  store.waitUntilWritten();
  EXPECT_EQ(store.lastWriteError(), ENOENT);
  fs::create_directories(dir);
  store.close();
  EXPECT_EQ(readText(dir + "/settings.plist"), "doc:1") << "written again at the close";
}

// With every name of the damaged copies taken, the oldest copy gives way: the store still starts
// and writes, and the newest copies stay.
TEST(StoreFaults, AFileDamagedAgainAndAgainReplacesTheOldestCopyAndSavingGoesOn) {
  const std::string dir = freshDir("faults-damaged");
  const std::string path = dir + "/settings.plist";
  auto copy = [&path](int i) { return path + ".bad" + (i == 1 ? std::string() : "." + std::to_string(i)); };
  // Copies set aside in the order 3, 1, 2, 4 ... 9: copy 3 is the oldest.
  for (int i : {3, 1, 2, 4, 5, 6, 7, 8, 9}) {
    writeText(copy(i), "old " + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // distinct change times, coarse clocks too
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    writeText(path, "garbage " + std::to_string(round));
    DocumentStore store("settings");
    Doc d;
    LogLines log;
    EXPECT_EQ(store.open(path, d.reader()), DocumentStore::Opened::SetAside);
    EXPECT_TRUE(store.writesToFile());
    EXPECT_NE(log.text().find("in place of the oldest"), std::string::npos) << log.text();
    // Round 0 replaces copy 3 (the oldest), round 1 copy 1 (then the oldest).
    const int replaced = round == 0 ? 3 : 1;
    EXPECT_EQ(store.setAsidePath(), copy(replaced));
    EXPECT_EQ(readText(copy(replaced)), "garbage " + std::to_string(round));
    store.save(doc("saved"));
    store.close();
    EXPECT_EQ(readText(path), "doc:saved");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(readText(copy(2)), "old 2");
  EXPECT_EQ(listing(dir).size(), 10u);
}
