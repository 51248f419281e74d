// Property lists: well-formed documents, strings read as numbers and points, malformed input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

using namespace engine;

namespace {
PlistValue parse(const std::string& text) { return parsePlist(text.data(), text.size()); }
}  // namespace

TEST(PropertyList, ReadsEveryValueTypeInFileOrder) {
  const PlistValue v = parse(R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
  <key>zeta</key><string>{64,-32}</string>
  <key>alpha</key><integer>-7</integer>
  <key>real</key><real>32.5</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>list</key><array><string>12</string><dict/><array/></array>
</dict></plist>)");
  ASSERT_TRUE(v.isDict());
  ASSERT_EQ(v.count(), 6u);
  EXPECT_EQ(v.entries()[0].first, "zeta");  // file order, not sorted
  EXPECT_EQ(v.find("zeta")->asPoint(), Point(64, -32));
  EXPECT_EQ(v.find("alpha")->asInt(), -7);
  EXPECT_FLOAT_EQ(v.find("real")->asFloat(), 32.5f);
  EXPECT_EQ(v.find("real")->asInt(), 32);
  EXPECT_TRUE(v.find("yes")->asBool());
  EXPECT_FALSE(v.find("no")->asBool());
  const PlistValue* list = v.find("list");
  ASSERT_EQ(list->count(), 3u);
  EXPECT_EQ(list->at(0)->asInt(), 12);
  EXPECT_TRUE(list->at(1)->isDict());
  EXPECT_EQ(list->at(1)->count(), 0u);
  EXPECT_EQ(list->at(5), nullptr);
  EXPECT_EQ(v.find("absent"), nullptr);
}

TEST(PropertyList, ARepeatedKeyIsKeptInOrderAndLookUpsFindTheLaterOne) {
  const PlistValue v = parse(
      "<plist><dict><key>a</key><integer>1</integer><key>b</key><true/>"
      "<key>a</key><integer>2</integer></dict></plist>");
  ASSERT_EQ(v.count(), 3u);
  EXPECT_EQ(v.entries()[0].first, "a");
  EXPECT_EQ(v.entries()[2].first, "a");
  EXPECT_EQ(v.find("a")->asInt(), 2);
}

// Every byte a key or a string may hold reads back as written: a raw CR would read as LF (and
// "a\r" and "a\n" would become one key), other control characters are not XML text.
TEST(PropertyList, ControlCharactersSurviveAWriteAndARead) {
  PlistValue root = PlistValue::makeDict();
  std::string all;
  for (int c = 1; c < 0x80; ++c) {
    const std::string key = std::string("a") + static_cast<char>(c);
    root.set(key, PlistValue::makeString(key + "\r\n"));
    all += static_cast<char>(c);
  }
  root.set("all", PlistValue::makeString(all));
  const PlistValue back = parse(writePlist(root));
  ASSERT_EQ(back.count(), root.count());
  for (size_t i = 0; i < root.count(); ++i) {
    EXPECT_EQ(back.entries()[i].first, root.entries()[i].first) << i;
    EXPECT_EQ(back.entries()[i].second.asString(), root.entries()[i].second.asString()) << i;
  }
}

TEST(PropertyList, StringsAsNumbersAndPoints) {
  struct Case {
    const char* text;
    int asInt;
    float asFloat;
    bool isPoint;
    Point point;
  } cases[] = {
      {"42", 42, 42.f, false, {}},          {"-3.75", -3, -3.75f, false, {}},
      {"65535", 65535, 65535.f, false, {}}, {"{1.5,-2}", 0, 0.f, true, {1.5f, -2.f}},
      {"{ 3 , 4 }", 0, 0.f, true, {3, 4}},  {"{3}", 0, 0.f, false, {}},
      {"abc", 0, 0.f, false, {}},           {"", 0, 0.f, false, {}},
  };
  for (const Case& c : cases) {
    const PlistValue s = PlistValue::makeString(c.text);
    EXPECT_EQ(s.asInt(), c.asInt) << c.text;
    EXPECT_FLOAT_EQ(s.asFloat(), c.asFloat) << c.text;
    Point p;
    EXPECT_EQ(parsePointText(c.text, p), c.isPoint) << c.text;
    if (c.isPoint) {
      EXPECT_EQ(p, c.point) << c.text;
    }
  }
}

TEST(PropertyList, MalformedInputIsEmptyWithOneLogLine) {
  const char* bad[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key></dict></plist>",        // key without value
      "<plist><dict><string>x</string></dict></plist>",  // value without key
      "<plist><dict><key>a</key><integer>x</integer></dict></plist>",
      "<plist><dict><key>a</key><real>.</real></dict></plist>",
      "<plist><dict><key>a</key><blob/></dict></plist>",
      "<plist><dict><key>a</key><string>unterminated</dict></plist>",
      "<plist></plist>",
  };
  setLogQuiet(true);
  for (const char* text : bad) {
    int lines = 0;
    setLogSink([&](const std::string&) { ++lines; });
    const PlistValue v = parse(text);
    setLogSink(nullptr);
    EXPECT_TRUE(v.isNull()) << text;
    EXPECT_EQ(lines, 1) << text;
  }
  // Deep nesting is refused rather than recursed into.
  std::string deep = "<plist>";
  for (int i = 0; i < 5000; ++i) deep += "<array>";
  for (int i = 0; i < 5000; ++i) deep += "</array>";
  deep += "</plist>";
  EXPECT_TRUE(parse(deep).isNull());
  EXPECT_TRUE(readPlistFile("/nonexistent/file.plist").isNull());
  setLogQuiet(false);
}

// A relative asset folder is joined to a file's name once: an asset list read through the parsed
// cache was looked for under the folder twice.
TEST(PropertyList, AssetListsAreFoundUnderARelativeAssetFolder) {
  // Under the working folder, so that the path holds no ".." (which may climb past "/" and
  // hide a doubled folder).
  const std::filesystem::path dir = "plist-relative-" + std::to_string(::getpid()) + "/assets";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "shapes.plist") << "<plist><dict><key>a</key><true/></dict></plist>";
  const std::string before = Files::assetRoot();
  Files::setAssetRoot(dir.string());
  ASSERT_NE(Files::assetRoot()[0], '/');
  EXPECT_TRUE(readAssetPlist("shapes.plist").isDict());
  EXPECT_TRUE(readPlistFile("shapes.plist").isDict());
  Files::setAssetRoot(before);
  std::filesystem::remove_all(dir.parent_path());
}
