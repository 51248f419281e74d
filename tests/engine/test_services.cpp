// Director timing, fades and the small platform services.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/Audio.h"
#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "engine/NullRenderer.h"
#include "engine/Png.h"
#include "engine/Random.h"
#include "engine/String.h"
#include "engine/Texture.h"

using namespace engine;

// The first frame begins the fade, and 59 more leave it one short. The 60th after the beginning
// completes the 1.0 second, at 60 frames a second.
TEST(Director, FadeReplacesTheSceneAfterItsDuration) {
  testing_support::SceneFixture f;
  Scene* next = Scene::create();
  Director::shared().replaceScene(next, 1.0f, Color3B(0, 0, 0));
  f.host.frame();
  EXPECT_TRUE(Director::shared().isInTransition());
  // The new scene is already reported as the running one while the old scene still has its own
  // running flag set.
  EXPECT_EQ(Director::shared().getRunningScene(), next);
  EXPECT_TRUE(f.scene->isRunning());  // the old scene shows during the first half
  f.host.frames(59);
  EXPECT_TRUE(Director::shared().isInTransition());
  f.host.frame();  // 60 frames after the frame the fade began in
  EXPECT_FALSE(Director::shared().isInTransition());
  EXPECT_TRUE(next->isRunning());
}

TEST(Director, StoppedFrameLoopRunsNothing) {
  testing_support::SceneFixture f;
  f.host.frames(3);
  Director::shared().stopAnimation();
  f.host.frames(10);
  // The ten frames asked for while stopped are not counted, and after the restart the count goes
  // on from 3 instead of starting over.
  EXPECT_EQ(Director::shared().frameCount(), 3u);
  Director::shared().startAnimation();
  f.host.frame();
  EXPECT_EQ(Director::shared().frameCount(), 4u);
}

TEST(Services, NullAudioRecordsMusicAndEffects) {
  testing_support::SceneFixture f;
  Audio& audio = Audio::shared();
  audio.playBackgroundMusic("music_main.mp3", true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.pauseBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.resumeBackgroundMusic();
  audio.playEffect("click.wav");
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  // The effects list leaves the music calls out, while events() holds both kinds, with the first
  // music call at its front.
  EXPECT_EQ(f.host.audio().effects(), std::vector<std::string>{"click.wav"});
  EXPECT_EQ(f.host.audio().events().front().file, "music_main.mp3");
  EXPECT_TRUE(f.host.audio().events().front().loop);
}

TEST(Services, NullAudioKeepsTheLatestCallsAndCountsThemAll) {
  // Ten thousand rounds of a headless session must not grow the record without bound.
  NullAudio audio;
  audio.playMusic("/assets/music_main.mp3", true);
  const int effects = 10000;
  // Even rounds play the mp3 and odd ones the wav, so the last round, 9999, plays click.wav.
  for (int i = 0; i < effects; ++i) audio.playEffect(i % 2 ? "/assets/click.wav" : "/assets/snd_keep.mp3");
  audio.stopMusic();
  EXPECT_EQ(audio.events().size(), NullAudio::kKeptEvents);
  // The two extra events are the playMusic before the loop and the stopMusic after it. The totals
  // go on counting past the events that are kept.
  EXPECT_EQ(audio.eventCount(), effects + 2u);
  EXPECT_EQ(audio.effectCount(), static_cast<uint64_t>(effects));
  EXPECT_EQ(audio.events().back().op, "stopMusic");
  EXPECT_EQ(audio.effects().back(), "click.wav");  // the last one played
  // The newest kept event is the stopMusic, so one of the kept places is not an effect. The
  // playMusic was dropped long before.
  EXPECT_EQ(audio.effects().size(), NullAudio::kKeptEvents - 1);
  EXPECT_EQ(audio.currentMusic(), "");
  audio.clear();
  EXPECT_TRUE(audio.events().empty());
  EXPECT_EQ(audio.eventCount(), 0u);
  EXPECT_EQ(audio.effectCount(), 0u);
}

TEST(Services, RandomIsSeededOrScripted) {
  Random::seed(7);
  const uint32_t a = Random::next(), b = Random::next();
  Random::seed(7);
  EXPECT_EQ(Random::next(), a);
  EXPECT_EQ(Random::next(), b);
  // Scripted values are handed out in order, one for each draw, ahead of the generator.
  Random::script({5, 0xFFFFFFFFu});
  EXPECT_EQ(Random::next(), 5u);
  // nextInt() gives no negative number: a draw with all 32 bits set comes out as the largest int.
  EXPECT_EQ(Random::nextInt(), 0x7FFFFFFF);
  EXPECT_NE(Random::next(), 0xFFFFFFFFu + 0u * a);  // back to the generator
}

// Answers for one purpose replace only that purpose's values: the generator advances as if it had
// drawn, so the other draws are those an unanswered run makes; the last answer holds.
TEST(Services, RandomAnswersTheDrawsOfOnePurpose) {
  Random::seed(11);
  // The six plain draws are the reference. Each call after the second seeding uses up one
  // position, answered or not, so the expectations below index this list by call number.
  std::vector<uint32_t> plain;
  for (int i = 0; i < 6; ++i) plain.push_back(Random::next());
  Random::seed(11);
  Random::answer(1, {4, 9});
  EXPECT_EQ(Random::below(6, 1), 4u);
  EXPECT_EQ(Random::below(6, 2), plain[1] % 6) << "another purpose draws as it would";
  // The second answer is 9, and 9 % 6 is 3.
  EXPECT_EQ(Random::below(6, 1), 3u) << "an answer is taken modulo the bound";
  EXPECT_EQ(Random::next(), plain[3]);
  EXPECT_EQ(Random::below(6, 1), 3u) << "the last answer holds";
  Random::clearAnswers();
  // Clearing the answers does not rewind the generator: five draws came before this one, so it
  // takes plain[5].
  EXPECT_EQ(Random::below(6, 1), plain[5] % 6);
}

TEST(Services, LogsMessageBoxAndFormat) {
  std::vector<std::string> lines;
  setLogQuiet(true);
  // The sink holds a reference to the local vector, so it is taken out again before the test ends.
  // An assertion that holds sends it nothing, which leaves two lines from three calls.
  setLogSink([&](const std::string& l) { lines.push_back(l); });
  logAssert(true, "not shown");
  logAssert(false, "Format not supported");
  logPlatform(3, "game", "Android : sendScore() start");
  setLogSink(nullptr);
  setLogQuiet(false);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Assert failed: Format not supported", "D/game: Android : sendScore() start"}));

  // The fixture comes before messageBox() because the box is recorded by the fixture's host.
  testing_support::SceneFixture f;
  messageBox("Notice", "You have not enough coin.");
  ASSERT_EQ(f.host.messages().messages().size(), 1u);
  EXPECT_EQ(f.host.messages().messages()[0].text, "You have not enough coin.");
  EXPECT_EQ(format("%d-%s", 42, "x"), "42-x");
  EXPECT_EQ(format("Pays - $%d (%d to 1)", 90, 9), "Pays - $90 (9 to 1)");
}

// Java strings are UTF-16; paths and URLs are UTF-8 on this side.
TEST(Services, Utf16AndUtf8Conversions) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  };
  // The "b" after the four-byte sequence is a separate literal, since a hex escape would otherwise
  // take it in as another digit.
  const Case both[] = {
      {"ASCII", u"/data/settings.plist", "/data/settings.plist"},
      {"two and three bytes", u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
      {"outside the BMP: one four-byte sequence", u"a\U0001F3B2b",
       "a\xf0\x9f\x8e\xb2"
       "b"},
      {"highest character", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      {"empty", u"", ""},
  };
  for (const Case& c : both) {
    EXPECT_EQ(utf16ToUtf8(c.utf16.data(), c.utf16.size()), c.utf8) << c.what;
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
  }

  // Surrogates without a partner. Each becomes one U+FFFD, the bytes EF BF BD, and a low one
  // followed by a high one is no pair, so it gives two.
  const std::u16string lone[] = {u"\xd83c", std::u16string(u"x\xdfb2", 2), std::u16string(u"\xdfb2\xd83c", 2)};
  EXPECT_EQ(utf16ToUtf8(lone[0].data(), lone[0].size()), "\xef\xbf\xbd");
  EXPECT_EQ(utf16ToUtf8(lone[1].data(), lone[1].size()), "x\xef\xbf\xbd");
  EXPECT_EQ(utf16ToUtf8(lone[2].data(), lone[2].size()), "\xef\xbf\xbd\xef\xbf\xbd") << "pair in the wrong order";

  // Decoding puts one U+FFFD for each byte that belongs to no valid sequence, not one for the
  // whole broken sequence: the six surrogate bytes give six, and E2 82 before a plain x gives two
  // and keeps the x.
  const struct {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } illFormed[] = {
      {"a surrogate pair as the JVM's modified UTF-8 writes it", "\xed\xa0\xbc\xed\xbe\xb2",
       u"\xfffd\xfffd\xfffd\xfffd\xfffd\xfffd"},
      {"overlong slash", "\xc0\xaf/", u"\xfffd\xfffd/"},
      {"overlong three bytes", "\xe0\x80\xaf", u"\xfffd\xfffd\xfffd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"},
      {"cut short at the end", "ab\xf0\x9f\x8e", u"ab\xfffd\xfffd\xfffd"},
      {"cut short by a plain byte", "\xe2\x82x", u"\xfffd\xfffdx"},
      {"stray continuation byte", "\x80z", u"\xfffdz"},
  };
  for (const auto& c : illFormed) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(Services, NotificationsReachTheirObserversInOrder) {
  Notifications& center = Notifications::shared();
  std::vector<std::string> seen;
  // Only the addresses of these ints matter: they identify the observers for removal, and their
  // values are not read.
  int first = 0, second = 0, late = 0;
  center.addObserver(kComeToForeground, &first, [&] {
    seen.push_back("first");
    center.removeObserver(&second);  // not called in this post any more
    // An observer added during a post waits for the next one, so "late" is missing from the first
    // result.
    center.addObserver(kComeToForeground, &late, [&] { seen.push_back("late"); });
  });
  center.addObserver(kComeToForeground, &second, [&] { seen.push_back("second"); });
  center.addObserver("another", &first, [&] { seen.push_back("another"); });
  center.post(kComeToForeground);
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  // Removes this observer under both names, so the later post of "another" reaches nobody.
  center.removeObserver(&first);
  seen.clear();
  center.post(kComeToForeground);
  center.post("another");
  EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
  // The center is shared and outlives the test, so the last callback must go before the locals it
  // refers to do.
  center.removeObserver(&late);
  center.post(kComeToForeground);
  EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
}

namespace {
// The null renderer, except that it says it draws pixels (as the GL renderer does).
class PixelNullRenderer : public NullRenderer {
 public:
  bool drawsPixels() const override { return true; }
};

// Glyph pages (the cache's in-memory textures) that have pixels, and whether any pixel is set.
std::pair<int, bool> glyphPagesWithPixels() {
  int pages = 0;
  bool inked = false;
  for (const auto& [key, t] : TextureCache::shared().textures()) {
    // Textures with a file name are loaded pictures and are skipped, as are pages that were laid
    // out but have no pixels yet.
    if (!t->file().empty() || !t->hasPixels()) continue;
    ++pages;
    for (uint8_t b : t->pixels()) inked |= b != 0;
  }
  return {pages, inked};
}
}  // namespace

// Headless runs without pictures rasterise no glyph; a renderer that draws pixels, installed
// later, gets every glyph laid out before it, and those laid out after.
TEST(Services, GlyphsAreRasterisedOnlyForARendererThatDrawsPixels) {
  testing_support::SceneFixture f;
  Label* before = Label::create("Bankroll 1234", "Arial", 17);
  EXPECT_GT(before->getContentSize().width, 0) << "laid out and measured all the same";
  EXPECT_EQ(glyphPagesWithPixels().first, 0);
  f.host.setRenderer(std::make_unique<PixelNullRenderer>());
  // Installing the renderer is enough to fill the page of the earlier label; no frame has to run.
  EXPECT_EQ(glyphPagesWithPixels(), std::make_pair(1, true));
  const Size size = before->getContentSize();
  Label* after = Label::create("Bankroll 1234", "Arial", 17);
  // Measuring gives the same width whether or not the glyphs have pixels, so a layout does not
  // depend on the renderer.
  EXPECT_EQ(after->getContentSize().width, size.width);
  // Another font and size gets a page of its own, while the second "Bankroll 1234" shared the
  // first page; that makes two.
  Label::create("xyz", "Arial Rounded MT Bold", 30);
  EXPECT_EQ(glyphPagesWithPixels(), std::make_pair(2, true));
}

TEST(Services, LabelSizeFollowsItsText) {
  testing_support::SceneFixture f;
  Label* label = Label::create("20000", "Arial Rounded MT Bold", 20);
  const Size five = label->getContentSize();
  EXPECT_GT(five.width, 0);
  EXPECT_GT(five.height, 0);
  // One more digit widens the label but leaves the line height alone; the line break below adds a
  // second line, so the height grows by more than half.
  label->setString("200000");
  EXPECT_GT(label->getContentSize().width, five.width);
  EXPECT_EQ(label->getContentSize().height, five.height);
  label->setString("1\n2");
  EXPECT_GT(label->getContentSize().height, five.height * 1.5f);
}

// Pictures written as PNG read back the same, whatever their content gives the compressor: no
// repeats at all, long runs, repeats from far back, sizes that are not a multiple of anything.
TEST(Services, PngFilesReadBackTheSamePixels) {
  // A fixed seed gives the same noise in every run. The arithmetic wraps at 32 bits, and the noise
  // case takes the top byte because the low bits of such a generator repeat after short periods.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  // The 32008 bytes in the last case are 8 rows of 4000 bytes of pixels plus the filter byte PNG
  // puts before each row, just inside deflate's window of 32768.
  const struct {
    const char* name;
    int width, height;
    std::function<uint8_t(int x, int y, int channel)> pixel;
  } cases[] = {
      {"one pixel", 1, 1, [](int, int, int c) { return static_cast<uint8_t>(40 * c + 7); }},
      {"noise", 97, 61, [&](int, int, int) { return static_cast<uint8_t>(next() >> 24); }},
      {"one colour (runs longer than a match)", 300, 40, [](int, int, int c) { return c == 3 ? 255 : 90; }},
      {"gradient with alpha", 255, 3, [](int x, int y, int c) { return static_cast<uint8_t>(c == 3 ? x : x + y * c); }},
      // Rows of noise repeated 8 rows (32008 bytes) later: matches from near the end of the window.
      {"repeats from far back", 1000, 40,
       [&](int x, int y, int c) { return static_cast<uint8_t>((x * 31 + (y % 8) * 7 + c * 13) * 2654435761u >> 24); }},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "craps-png-test.png").string();
  for (const auto& c : cases) {
    // The pixels are stored and compared later instead of being computed again, because the noise
    // function gives a new value on each call.
    std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 4; ++k) rgba[(static_cast<size_t>(y) * c.width + x) * 4 + k] = c.pixel(x, y, k);
    ASSERT_TRUE(writePng(path, rgba, c.width, c.height)) << c.name;
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, so the buffer has the same layout as rgba; n
    // receives the file's own channel count.
    unsigned char* back = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(back) << c.name << ": " << stbi_failure_reason();
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), back)) << c.name << ": other pixels read back";
    stbi_image_free(back);
    int hw = 0, hh = 0;
    // The size is also read by the engine's own reader, which must agree with stb_image.
    EXPECT_TRUE(readPngSize(path, hw, hh) && hw == c.width && hh == c.height) << c.name;
  }
  // A 2 by 2 picture needs 16 bytes and gets 8. The next call has the 4 bytes it needs, so there
  // it is the folder that makes it fail.
  EXPECT_FALSE(writePng(path, std::vector<uint8_t>(8), 2, 2)) << "fewer pixels than the size says";
  EXPECT_FALSE(writePng("/nonexistent-folder/x.png", std::vector<uint8_t>(4), 1, 1));
  std::remove(path.c_str());
}

// The 2x pictures are for a drawable at 1.5 times the design size the host names, both ways; a
// host that names none gets the 1x pictures whatever its size.
TEST(Services, TheHighDensitySetFollowsTheDesignSizeTheHostNames) {
  const struct {
    Size drawable, design;
    bool high;
  } cases[] = {
      {{1536, 1152}, {1024, 768}, true}, {{1535, 1152}, {1024, 768}, false}, {{2048, 1151}, {1024, 768}, false},
      {{2048, 1536}, {1024, 768}, true}, {{1200, 900}, {800, 600}, true},    {{1200, 900}, {1024, 768}, false},
      {{4096, 3072}, {0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextureCache::wantsHighDensity(c.drawable, c.design), c.high)
        << c.drawable.width << "x" << c.drawable.height << " for " << c.design.width << "x" << c.design.height;
}
