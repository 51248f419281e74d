// The settings store: round trips through a real file, absent keys, damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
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

TEST(Settings, DamagedFilesReadAsEmptyWithALogLine) {
  const char* damaged[] = {
      "garbage \x01\x02",
      "<?xml version=\"1.0\"?><plist><dict><key>coins</key><real>20",  // cut off mid-write
      "<plist><array><true/></array></plist>",                          // not a dictionary
      "<plist><dict><key>coins</key><string>lots</string></dict></plist>",
  };
  setLogQuiet(true);
  for (const char* text : damaged) {
    const std::string path = fileFor("settings-damaged.plist");
    writeText(path, text);
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    Settings::shared().open(path);
    setLogSink(nullptr);
    EXPECT_FALSE(Settings::shared().hasKey("coins")) << text;
    bool reported = false;
    for (const auto& l : lines) reported |= l.find("damaged") != std::string::npos;
    EXPECT_TRUE(reported) << text;
    // The store still works and replaces the damaged file.
    Settings::shared().setBool("ok", true);
    Settings::shared().flush();
    Settings::shared().close();
    Settings::shared().open(path);
    EXPECT_TRUE(Settings::shared().getBool("ok")) << text;
    Settings::shared().close();
  }
  setLogQuiet(false);
}

TEST(Settings, AHalfWrittenTemporaryFileDoesNotAffectTheStoredOne) {
  // A crash during a write leaves the temporary file behind; the real file is intact.
  const std::string path = fileFor("settings-crash.plist");
  Settings::shared().open(path);
  Settings::shared().setFloat("coins", 1234.f);
  Settings::shared().close();
  writeText(path + ".tmp", "<?xml version=\"1.0\"?><plist><dict><key>coins</key><re");
  Settings::shared().open(path);
  EXPECT_EQ(Settings::shared().getFloat("coins"), 1234.f);
  Settings::shared().close();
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
