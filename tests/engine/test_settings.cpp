// The settings store: round trips through a real file, absent keys, and what it does with whatever
// it finds at its path (damaged, unreadable and non-regular files, links, leftovers of killed writes).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestScene.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using namespace engine;
using testing_support::scratchPath;

namespace {
std::string fileFor(const char* name) {
  const std::string path = scratchPath(name);
  ::unlink(path.c_str());
  ::unlink((path + ".tmp").c_str());
  return path;
}
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// Read past the file layer (and its fault hook), as another program would see the file.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace fs = std::filesystem;

// A fresh, empty folder under the scratch folder.
std::string freshDir(const std::string& name) {
  const std::string dir = scratchPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The names in a folder.
std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// What is at a path without following a link: kind, mode, link text or contents.
std::string snapshot(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "absent";
  std::string s = "mode " + std::to_string(st.st_mode) + " size " + std::to_string(st.st_size);
  if (S_ISLNK(st.st_mode)) s += " link " + fs::read_symlink(path).string();
  if (S_ISREG(st.st_mode)) s += " contents " + readText(path);
  return s;
}

// A settings file as the store writes it.
std::string storeText(const Settings::Values& values) { return Settings::serialize(values); }
Settings::Value real(float f) {
  Settings::Value v;
  v.f = f;
  return v;
}
Settings::Value boolean(bool b) {
  Settings::Value v;
  v.isBool = true;
  v.b = b;
  return v;
}

// The settings lines logged while it lives (the writer thread logs too).
struct SettingsLog {
  SettingsLog() {
    setLogQuiet(true);
    setLogSink([this](const std::string& l) {
      std::lock_guard<std::mutex> lock(mutex);
      if (l.rfind("settings:", 0) == 0) lines.push_back(l);
    });
  }
  ~SettingsLog() {
    setLogSink(nullptr);
    setLogQuiet(false);
  }
  std::vector<std::string> taken() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  std::string joined() {
    std::string all;
    for (const auto& l : taken()) all += l + "\n";
    return all;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};
}  // namespace

TEST(Settings, ValuesSurviveAReopenAndAbsentKeysReadFalseAndZero) {
  const std::string path = fileFor("settings-roundtrip.plist");
  Settings& s = Settings::shared();
  s.open(path);
  EXPECT_FALSE(s.getBool("missing"));
  EXPECT_EQ(s.getFloat("missing"), 0.f);
  s.setBool("on", true);
  s.setBool("off", false);
  s.setFloat("coins", 16777216.f);
  s.setFloat("fraction", 0.1f);
  s.setBool("a<b&c", true);  // keys are escaped in the file
  s.flush();
  s.close();

  s.open(path);
  EXPECT_TRUE(s.getBool("on"));
  EXPECT_FALSE(s.getBool("off"));
  EXPECT_TRUE(s.hasKey("off"));
  EXPECT_EQ(s.getFloat("coins"), 16777216.f);
  EXPECT_EQ(s.getFloat("fraction"), 0.1f);
  EXPECT_TRUE(s.getBool("a<b&c"));
  s.close();
}

TEST(Settings, FlushWritesOnlyWhenSomethingChangedAndSoon) {
  const std::string path = fileFor("settings-flush.plist");
  Settings& s = Settings::shared();
  s.open(path);
  s.setFloat("coins", 5.f);
  s.flushNow();
  const int written = s.writesCompleted();
  for (int i = 0; i < 100; ++i) {
    s.setFloat("coins", 5.f);  // unchanged
    s.flush();
  }
  s.flushNow();
  EXPECT_EQ(s.writesCompleted(), written + 1);  // only the explicit synchronous write

  s.setFloat("coins", 6.f);
  s.flush();
  // The writer thread makes it durable without further calls.
  const auto start = std::chrono::steady_clock::now();
  while (s.writesCompleted() < written + 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<char> bytes;
  ASSERT_TRUE(Files::readFile(path, bytes));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<real>6</real>"), std::string::npos);
  s.close();
}

// Whatever is at the path that the store cannot read as a regular settings file is left exactly as
// it is: one log line, no write, and the run keeps its values in memory.
TEST(Settings, WhatCannotBeReadIsLeftAsItIsAndTheRunKeepsItsValuesInMemory) {
  const std::string stored = storeText({{"coins", real(123456)}});
  struct Case {
    const char* name;
    std::function<std::string(const std::string& dir)> prepare;  // returns the store's path
    const char* logged;
  };
  std::vector<Case> cases = {
      {"read refused",
       [&](const std::string& dir) {
         writeText(dir + "/settings.plist", stored);
         Files::setReadFault(dir + "/settings.plist", EACCES);
         return dir + "/settings.plist";
       },
       "cannot read"},
      {"read error",
       [&](const std::string& dir) {
         writeText(dir + "/settings.plist", stored);
         Files::setReadFault(dir + "/settings.plist", EIO);
         return dir + "/settings.plist";
       },
       "cannot read"},
      {"path under a regular file",
       [&](const std::string& dir) {
         writeText(dir + "/config", stored);
         return dir + "/config/settings.plist";
       },
       "cannot read"},
      {"folder",
       [&](const std::string& dir) {
         fs::create_directory(dir + "/settings.plist");
         writeText(dir + "/settings.plist/inside", stored);
         return dir + "/settings.plist";
       },
       "not a regular file"},
      {"FIFO",
       [&](const std::string& dir) {
         EXPECT_EQ(::mkfifo((dir + "/settings.plist").c_str(), 0644), 0);
         return dir + "/settings.plist";
       },
       "not a regular file"},
      {"link to the null device",
       [&](const std::string& dir) {
         fs::create_symlink("/dev/null", dir + "/settings.plist");
         return dir + "/settings.plist";
       },
       "not a regular file"},
      {"link to the zero device",
       [&](const std::string& dir) {
         fs::create_symlink("/dev/zero", dir + "/settings.plist");
         return dir + "/settings.plist";
       },
       "not a regular file"},
      {"larger than the limit",
       [&](const std::string& dir) {
         // A valid file, padded past the limit inside the document.
         std::string big = stored;
         big.insert(big.find("<dict>"), std::string(Settings::kMaxFileBytes, ' '));
         writeText(dir + "/settings.plist", big);
         return dir + "/settings.plist";
       },
       "larger than"},
  };
  if (::geteuid() != 0) {  // root reads a write-only file
    cases.push_back({"write-only file",
                     [&](const std::string& dir) {
                       writeText(dir + "/settings.plist", stored);
                       ::chmod((dir + "/settings.plist").c_str(), 0200);
                       return dir + "/settings.plist";
                     },
                     "cannot read"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = freshDir("settings-left-alone");
    const std::string path = c.prepare(dir);
    const std::string before = snapshot(path);
    const std::set<std::string> names = listing(dir);
    Settings& s = Settings::shared();
    const int writes = s.writesCompleted();
    SettingsLog log;
    s.open(path);
    Files::setReadFault("", 0);
    const std::vector<std::string> lines = log.taken();
    EXPECT_EQ(lines.size(), 1u) << log.joined();
    const std::string line = lines.empty() ? std::string() : lines[0];
    EXPECT_NE(line.find(c.logged), std::string::npos) << line;
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_FALSE(s.hasKey("coins"));
    EXPECT_FALSE(s.writesToFile());
    // The run goes on in memory.
    s.setFloat("coins", 7.f);
    s.flush();
    s.flushNow();
    EXPECT_EQ(s.getFloat("coins"), 7.f);
    EXPECT_EQ(s.writesCompleted(), writes);
    s.close();
    EXPECT_EQ(snapshot(path), before);
    EXPECT_EQ(listing(dir), names);
  }
}

// A file that reads: its entries load, one of an unexpected type costs only itself, and a damaged
// file is moved aside (never lost) before the store starts as on a first start.
TEST(Settings, OpenLoadsWhatItReadsAndMovesADamagedFileAside) {
  const std::string valid = storeText({{"coins", real(5)}, {"on", boolean(true)}});
  struct Case {
    const char* name;
    const char* contents;     // null: no file
    Settings::Values loaded;  // exactly these keys
    const char* logged;       // a settings line containing this; null: no settings line
    const char* aside;        // where the damaged file goes; null: nowhere
    const char* earlierCopy;  // a damaged copy kept from an earlier run
  };
  const Case cases[] = {
      {"no file: a first start", nullptr, {}, nullptr, nullptr, nullptr},
      {"a settings file", valid.c_str(), {{"coins", real(5)}, {"on", boolean(true)}}, nullptr, nullptr, nullptr},
      {"one entry of another type",
       "<plist><dict><key>coins</key><string>lots</string><key>on</key><true/>"
       "<key>n</key><integer>3</integer></dict></plist>",
       {{"on", boolean(true)}, {"n", real(3)}},
       "\"coins\" is neither a bool nor a number",
       nullptr,
       nullptr},
      {"entries of every other type",
       "<plist><dict><key>a</key><array/><key>d</key><dict/><key>t</key><date>2020</date>"
       "<key>x</key><data>AA==</data><key>off</key><false/></dict></plist>",
       {{"off", boolean(false)}},
       "\"x\" is neither",
       nullptr,
       nullptr},
      {"garbage", "garbage \x01\x02", {}, "damaged", ".bad", nullptr},
      {"cut off mid-write",
       "<?xml version=\"1.0\"?><plist><dict><key>coins</key><real>20",
       {},
       "damaged",
       ".bad",
       nullptr},
      {"not a dictionary", "<plist><array><true/></array></plist>", {}, "damaged", ".bad", nullptr},
      {"empty", "", {}, "damaged", ".bad", nullptr},
      {"damaged again",
       "<plist><dict><key>coins</key><real>x</real></dict></plist>",
       {},
       "damaged",
       ".bad.2",
       "<plist>first damaged copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = freshDir("settings-loads");
    const std::string path = dir + "/settings.plist";
    if (c.contents) writeText(path, c.contents);
    if (c.earlierCopy) writeText(path + ".bad", c.earlierCopy);
    Settings& s = Settings::shared();
    {
      SettingsLog log;
      s.open(path);
      const std::string lines = log.joined();
      if (c.logged) {
        EXPECT_NE(lines.find(c.logged), std::string::npos) << lines;
      } else {
        EXPECT_EQ(lines, "");
      }
    }
    EXPECT_TRUE(s.writesToFile());
    for (const auto& [key, v] : c.loaded) {
      EXPECT_TRUE(s.hasKey(key)) << key;
      if (v.isBool) {
        EXPECT_EQ(s.getBool(key), v.b) << key;
      } else {
        EXPECT_EQ(s.getFloat(key), v.f) << key;
      }
    }
    for (const char* key : {"coins", "on", "off", "n", "a", "d", "t", "x"}) {
      if (!c.loaded.count(key)) {
        EXPECT_FALSE(s.hasKey(key)) << key;
      }
    }
    if (c.aside) {
      EXPECT_EQ(readText(path + c.aside), c.contents) << "the damaged file is kept";
      EXPECT_FALSE(fs::exists(path)) << "moved, not copied";
    }
    if (c.earlierCopy) {
      EXPECT_EQ(readText(path + ".bad"), c.earlierCopy);
    }
    // The store then writes its file as usual, and a restart reads it.
    s.setBool("written", true);
    s.flushNow();
    s.close();
    s.open(path);
    EXPECT_TRUE(s.getBool("written"));
    for (const auto& [key, v] : c.loaded) EXPECT_TRUE(s.hasKey(key)) << key;
    s.close();
    if (c.aside) {
      EXPECT_EQ(readText(path + c.aside), c.contents) << "the copy outlives the next write";
    }
    std::set<std::string> expected = {"settings.plist"};
    if (c.aside) expected.insert(std::string("settings.plist") + c.aside);
    if (c.earlierCopy) expected.insert("settings.plist.bad");
    EXPECT_EQ(listing(dir), expected);
  }
}

// A link at the path is followed: the file it names is read and replaced (its temporary file beside
// it), and the link itself stays.
TEST(Settings, ALinkAtThePathIsReadAndWrittenThroughAndStays) {
  struct Case {
    const char* name;
    const char* link;  // what the link at dir/link/settings.plist holds
    const char* via;   // a second link, dir/real/via -> the file; null: none
    bool targetExists;
    const char* contents;  // the target's contents when it exists
    float coins;           // what opening reads
  };
  const std::string valid = storeText({{"coins", real(42)}});
  const Case cases[] = {
      {"absolute link", "@/real/settings.plist", nullptr, true, valid.c_str(), 42},
      {"relative link", "../real/settings.plist", nullptr, true, valid.c_str(), 42},
      {"chain of two links", "../real/via", "settings.plist", true, valid.c_str(), 42},
      {"link to nothing yet: a first start", "../real/settings.plist", nullptr, false, nullptr, 0},
      {"link to a damaged file", "../real/settings.plist", nullptr, true, "<plist><dict><key>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = freshDir("settings-link");
    fs::create_directories(dir + "/link");
    fs::create_directories(dir + "/real");
    const std::string target = dir + "/real/settings.plist", path = dir + "/link/settings.plist";
    const std::string linkText = c.link[0] == '@' ? dir + (c.link + 1) : std::string(c.link);
    fs::create_symlink(linkText, path);
    if (c.via) fs::create_symlink(c.via, dir + "/real/via");
    if (c.targetExists) writeText(target, c.contents);
    Settings& s = Settings::shared();
    SettingsLog log;
    s.open(path);
    EXPECT_EQ(s.getFloat("coins"), c.coins);
    s.setFloat("coins", 99.f);
    s.flushNow();
    s.close();
    EXPECT_EQ(fs::read_symlink(path).string(), linkText) << "the link stays";
    EXPECT_EQ(readText(target), storeText({{"coins", real(99)}}));
    EXPECT_EQ(listing(dir + "/link"), std::set<std::string>{"settings.plist"});
    std::set<std::string> real = {"settings.plist"};
    if (c.via) real.insert("via");
    if (c.coins == 0 && c.targetExists) real.insert("settings.plist.bad");
    EXPECT_EQ(listing(dir + "/real"), real) << log.joined();
  }
}

// Writes that were killed leave temporary files; opening the store removes those of its own file
// and nothing else.
TEST(Settings, TemporaryFilesOfKilledWritesAreRemovedWhenTheStoreOpens) {
  const std::string dir = freshDir("settings-leftovers");
  const std::string path = dir + "/settings.plist";
  writeText(path, storeText({{"coins", real(8)}}));
  const char* leftovers[] = {"settings.plist.tmp", "settings.plist.tmp-Ab12Z9", "settings.plist.tmp-000000"};
  const char* others[] = {"settings.plist.tmp-abc", "settings.plist.tmp-abc12!", "settings.plist.tmpl",
                          "settings.plist.bad",     "other.plist.tmp-Ab12Z9",    "settings.plist.tmp-Ab12Z9x"};
  for (const char* name : leftovers) writeText(dir + "/" + name, "<?xml version=\"1.0\"?><pli");
  for (const char* name : others) writeText(dir + "/" + name, "keep");
  fs::create_directory(dir + "/settings.plist.tmp-Qq0000");  // not a file: left alone
  SettingsLog log;
  Settings::shared().open(path);
  EXPECT_EQ(Settings::shared().getFloat("coins"), 8.f);
  Settings::shared().close();
  std::set<std::string> expected = {"settings.plist", "settings.plist.tmp-Qq0000"};
  for (const char* name : others) expected.insert(name);
  EXPECT_EQ(listing(dir), expected);
  EXPECT_NE(log.joined().find("removed 3 temporary"), std::string::npos) << log.joined();
}

TEST(Settings, AHalfWrittenTemporaryFileDoesNotAffectTheStoredOne) {
  // A write killed before its rename leaves its temporary file: cut short, or complete with values
  // that never became the stored ones. Opening keeps the stored file as it is and removes them, and
  // the next write is exactly the new values (nothing carried over from the longer leftover).
  const std::string dir = freshDir("settings-crash");
  const std::string path = dir + "/settings.plist";
  Settings& s = Settings::shared();
  s.open(path);
  s.setFloat("coins", 1234.f);
  s.close();
  const std::string stored = readText(path);
  ASSERT_EQ(stored, storeText({{"coins", real(1234)}}));
  std::string cutShort = storeText({{"coins", real(1)}, {"more", real(2)}, {"padding", real(3)}});
  cutShort.resize(cutShort.size() - 20);
  writeText(path + ".tmp", cutShort);                                  // an older build's name
  writeText(path + ".tmp-k1LLed", storeText({{"coins", real(999)}}));  // complete, never renamed
  s.open(path);
  EXPECT_EQ(s.getFloat("coins"), 1234.f);
  EXPECT_EQ(readText(path), stored);
  EXPECT_EQ(listing(dir), std::set<std::string>{"settings.plist"});
  s.setFloat("coins", 1235.f);
  s.flushNow();
  s.close();
  EXPECT_EQ(readText(path), storeText({{"coins", real(1235)}}));
  EXPECT_EQ(listing(dir), std::set<std::string>{"settings.plist"});
}

// Killing a process at any moment while it writes leaves a file that loads, and the next open
// removes whatever temporary file the kill left.
TEST(Settings, KillingAWriterLeavesAFileThatLoadsAndNoTemporaryFiles) {
  const std::string dir = freshDir("settings-kill");
  const std::string path = dir + "/settings.plist";
  int leftoversSeen = 0;
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setLogQuiet(true);
      Settings& s = Settings::shared();
      s.open(path);
      for (int i = 1;; ++i) {
        s.setFloat("coins", static_cast<float>(i));
        s.setFloat("round", static_cast<float>(round));
        if (i % 2)
          s.flush();
        else
          s.flushNow();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + 1700 * round));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    leftoversSeen += static_cast<int>(listing(dir).size()) - 1;
    SettingsLog log;
    Settings& s = Settings::shared();
    s.open(path);
    if (s.hasKey("round")) {  // the child may be killed before its first rename
      EXPECT_EQ(s.getFloat("round"), static_cast<float>(round));
      EXPECT_GE(s.getFloat("coins"), 1.f);
    }
    EXPECT_TRUE(s.writesToFile()) << log.joined();
    EXPECT_EQ(log.joined().find("damaged"), std::string::npos) << log.joined();
    s.close();
    EXPECT_LE(listing(dir).size(), 1u);
    ::unlink(path.c_str());
  }
  RecordProperty("temporary_files_left_by_kills", leftoversSeen);
}

TEST(Settings, WithoutAPathValuesLiveInMemory) {
  Settings::shared().open("");
  Settings::shared().setBool("x", true);
  Settings::shared().flush();
  Settings::shared().flushNow();
  EXPECT_TRUE(Settings::shared().getBool("x"));
  Settings::shared().close();
  EXPECT_FALSE(Settings::shared().getBool("x"));
}
