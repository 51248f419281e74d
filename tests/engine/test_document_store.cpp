// The document store under the settings, scores and statistics files: what `open` makes of what it
// finds, write-behind on the writer thread (only the latest snapshot matters), and a reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestScene.h"
#include "engine/DocumentStore.h"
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

// A reader that accepts files starting with "doc:" and keeps the rest.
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

}  // namespace

TEST(DocumentStore, OpenTellsWhatItFoundAndSetsADamagedFileAside) {
  struct Case {
    const char* name;
    const char* contents;  // null: no file; "DIR": a folder at the path
    DocumentStore::Opened opened;
    const char* logged;  // part of the one "scores:" line; null: none
    bool writes;
  };
  const Case cases[] = {
      {"no file", nullptr, DocumentStore::Opened::Fresh, nullptr, true},
      {"a document", "doc:kept", DocumentStore::Opened::Loaded, nullptr, true},
      {"damaged", "garbage", DocumentStore::Opened::SetAside, "is damaged; kept as", true},
      {"a folder", "DIR", DocumentStore::Opened::InMemory, "not a regular file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = freshDir("docstore-open");
    const std::string path = dir + "/scores.plist";
    if (c.contents && std::string(c.contents) == "DIR")
      fs::create_directory(path);
    else if (c.contents)
      writeText(path, c.contents);
    DocumentStore store("scores");
    Doc doc;
    {
      LogLines log;
      EXPECT_EQ(store.open(path, doc.reader()), c.opened);
      if (c.logged) {
        EXPECT_NE(log.text().find(std::string("scores: ") + path), std::string::npos) << log.text();
      }
      if (c.logged) {
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
      }
      if (!c.logged) {
        EXPECT_EQ(log.text(), "");
      }
    }
    EXPECT_EQ(store.writesToFile(), c.writes);
    if (c.opened == DocumentStore::Opened::Loaded) {
      EXPECT_EQ(doc.text, "kept");
    }
    if (c.opened == DocumentStore::Opened::SetAside) {
      EXPECT_EQ(store.setAsidePath(), path + ".bad");
      EXPECT_EQ(readText(path + ".bad"), "garbage") << "the damaged file is kept whole";
    }
    store.save([] { return std::string("doc:new"); });
    store.close();
    if (c.writes) {
      EXPECT_EQ(readText(path), "doc:new");
    }
    if (!c.writes) {
      EXPECT_TRUE(fs::is_directory(path)) << "left as it was";
    }
  }
}

// Snapshots are made and written on the writer thread; a burst of them ends with the last one on
// disk, and a store reopened on the file reads it back.
TEST(DocumentStore, SnapshotsAreWrittenBehindAndTheLastOneIsReadBack) {
  const std::string path = freshDir("docstore-behind") + "/stats.plist";
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::thread::id> writers;
  std::mutex mutex;
  {
    DocumentStore store("statistics");
    Doc doc;
    ASSERT_EQ(store.open(path, doc.reader()), DocumentStore::Opened::Fresh);
    const int before = DocumentStore::writesOfAllStores();
    for (int i = 1; i <= 50; ++i)
      store.save([i, &writers, &mutex] {
        std::lock_guard<std::mutex> lock(mutex);
        writers.push_back(std::this_thread::get_id());
        return "doc:" + std::to_string(i);
      });
    store.waitUntilWritten();
    EXPECT_EQ(readText(path), "doc:50");
    EXPECT_GE(store.writesCompleted(), 1);
    EXPECT_LE(store.writesCompleted(), 50) << "older snapshots waiting are replaced, not queued";
    EXPECT_EQ(DocumentStore::writesOfAllStores() - before, store.writesCompleted());
    EXPECT_FALSE(store.lastWriteFailed());
  }
  for (const std::thread::id& id : writers) EXPECT_NE(id, caller) << "a snapshot was written on the caller's thread";
  DocumentStore again("statistics");
  Doc doc;
  EXPECT_EQ(again.open(path, doc.reader()), DocumentStore::Opened::Loaded);
  EXPECT_EQ(doc.text, "50");
}
