// Damaged font files: refused with one line naming them, and the game's text goes on without
// them; a font is read only where its tables say there is something.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Font.h"
#include "TestScene.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NullRenderer.h"

using namespace engine;

namespace {

class PixelNullRenderer : public NullRenderer {
 public:
  bool drawsPixels() const override { return true; }
};

std::vector<char> readAsset(const std::string& name) {
  std::vector<char> bytes;
  EXPECT_TRUE(Files::readFile(std::string(CRAPS_ASSET_DIR) + "/" + name, bytes)) << name;
  return bytes;
}

uint32_t be32(const std::vector<char>& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}
void put32(std::vector<char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void put16(std::vector<char>& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
// Where the directory entry of `tag` is, or 0.
size_t entryOf(const std::vector<char>& b, const char* tag) {
  const size_t count = be32(b, 4) >> 16;
  for (size_t i = 0; i < count; ++i)
    if (std::string(&b[12 + 16 * i], 4) == tag) return 12 + 16 * i;
  return 0;
}

// Where the outline of the first composite glyph whose first component is placed by 16-bit
// offsets starts (its header), or 0.
size_t firstComposite(const std::vector<char>& b) {
  const size_t head = be32(b, entryOf(b, "head") + 8), maxp = be32(b, entryOf(b, "maxp") + 8);
  const size_t loca = be32(b, entryOf(b, "loca") + 8), glyf = be32(b, entryOf(b, "glyf") + 8);
  const bool longOffsets = (be32(b, head + 50) >> 16) == 1;
  const size_t glyphs = be32(b, maxp + 4) >> 16;
  for (size_t g = 0; g < glyphs; ++g) {
    const size_t from = longOffsets ? be32(b, loca + 4 * g) : 2 * (be32(b, loca + 2 * g) >> 16);
    const size_t to = longOffsets ? be32(b, loca + 4 * g + 4) : 2 * (be32(b, loca + 2 * g + 2) >> 16);
    const size_t at = glyf + from;
    if (to > from && static_cast<int16_t>(be32(b, at) >> 16) < 0 && ((be32(b, at + 10) >> 16) & 3) == 3) return at;
  }
  return 0;
}

// Lays text out at a size and draws its glyphs: everything a label does with a font.
void use(Font& font) {
  std::vector<Font::PlacedQuad> quads;
  font.layout("Bankroll 20,000 AVWTo\nPass Line \xc3\xa9\xe2\x82\xac", &quads);
  font.preload("0123456789");
}

}  // namespace

// Each damage falls on something the font code reads; each font is refused, and none is read
// outside its bytes (the sanitizer builds see any such read).
TEST(Fonts, DamagedTablesAreRefused) {
  testing_support::SceneFixture f;
  f.host.setRenderer(std::make_unique<PixelNullRenderer>());
  const std::vector<char> good = readAsset("fonts/Quicksand-Bold.ttf");
  ASSERT_GT(good.size(), 1000u);
  std::string why;
  {
    std::unique_ptr<Font> font = Font::fromBytes(std::make_shared<const std::vector<char>>(good), 24, why);
    ASSERT_NE(font, nullptr) << why;
    use(*font);
  }
  struct Damage {
    std::string name;
    std::function<void(std::vector<char>&)> apply;
  };
  std::vector<Damage> damages = {
      {"empty", [](std::vector<char>& b) { b.clear(); }},
      {"header only", [](std::vector<char>& b) { b.resize(12); }},
      {"half", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
      {"collection", [](std::vector<char>& b) { put32(b, 0, 0x74746366); }},
      {"table count past the end", [](std::vector<char>& b) { put16(b, 4, 0xffff); }},
      {"unknown character map format",
       [](std::vector<char>& b) {
         // Every subtable the map records point at becomes format 2.
         const size_t cmap = be32(b, entryOf(b, "cmap") + 8);
         const size_t records = be32(b, cmap) & 0xffff;
         for (size_t i = 0; i < records; ++i) put16(b, cmap + be32(b, cmap + 4 + 8 * i + 4), 2);
       }},
      {"a component placed past the coordinates",
       [](std::vector<char>& b) {
         // Moved far out: 16-bit outline coordinates cannot hold it.
         const size_t at = firstComposite(b);
         ASSERT_NE(at, 0u);
         put16(b, at + 14, 32767);
       }},
      {"glyph locations past glyf",
       [](std::vector<char>& b) {
         const size_t loca = be32(b, entryOf(b, "loca") + 8), length = be32(b, entryOf(b, "loca") + 12);
         for (size_t i = 0; i + 4 <= length; i += 4) put32(b, loca + i, 0x00ffff00);
       }},
  };
  for (const char* tag : {"cmap", "loca", "head", "glyf", "hhea", "hmtx", "maxp", "GPOS"}) {
    damages.push_back({std::string(tag) + " past the end", [tag](std::vector<char>& b) {
                         const size_t e = entryOf(b, tag);
                         if (e) put32(b, e + 8, static_cast<uint32_t>(b.size() - 2));
                       }});
    damages.push_back({std::string(tag) + " too long", [tag](std::vector<char>& b) {
                         const size_t e = entryOf(b, tag);
                         if (e) put32(b, e + 12, 0xfffffff0u);
                       }});
  }
  ASSERT_NE(entryOf(good, "GPOS"), 0u) << "the kerning damages need the font's GPOS table";
  for (const Damage& d : damages) {
    std::vector<char> bytes = good;
    d.apply(bytes);
    std::unique_ptr<Font> font = Font::fromBytes(std::make_shared<const std::vector<char>>(bytes), 24, why);
    EXPECT_EQ(font, nullptr) << d.name;
    if (font) use(*font);
  }
}

// An empty font file (a disk that filled up) crashed the first label. It is named once, and
// labels in it still measure and lay out; the other font draws.
TEST(Fonts, AFontThatDoesNotLoadIsNamedOnceAndTextGoesOn) {
  const std::string dir = testing_support::scratchPath("fonts-damaged");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/fonts");
  std::ofstream(dir + "/fonts/Quicksand-Bold.ttf", std::ios::binary);
  std::filesystem::copy_file(std::string(CRAPS_ASSET_DIR) + "/fonts/LiberationSans-Regular.ttf",
                             dir + "/fonts/LiberationSans-Regular.ttf");
  testing_support::SceneFixture f;
  f.host.setRenderer(std::make_unique<PixelNullRenderer>());
  const std::string before = Files::assetRoot();
  Files::setAssetRoot(dir);
  Font::clearAll();
  std::vector<std::string> lines;
  setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  Label* damaged = Label::create("20000", "Arial Rounded MT Bold", 20);
  Label* larger = Label::create("20000", "Arial Rounded MT Bold", 40);
  Label* other = Label::create("20000", "Arial", 20);
  setLogSink({});
  Files::setAssetRoot(before);
  Font::clearAll();
  int named = 0;
  for (const std::string& line : lines) named += line.find("fonts/Quicksand-Bold.ttf") != std::string::npos;
  EXPECT_EQ(named, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("font refused: fonts/Quicksand-Bold.ttf"), std::string::npos) << lines.front();
  EXPECT_GT(damaged->getContentSize().width, 0);
  EXPECT_GT(larger->getContentSize().width, damaged->getContentSize().width);
  EXPECT_GT(other->getContentSize().width, 0);
  std::filesystem::remove_all(dir);
}

// Labels follow the raster scale (the drawable's pixels a point, 1 to 3): re-rastered as they are
// drawn, a share a frame, at the same size in points; the font's pixel size is the label's size
// times the scale.
TEST(Fonts, LabelsAreRasteredAgainAtTheDrawablesScaleAFewAFrame) {
  testing_support::SceneFixture f;
  f.host.setRenderer(std::make_unique<PixelNullRenderer>());
  const std::string before = Files::assetRoot();
  Files::setAssetRoot(CRAPS_ASSET_DIR);
  setLabelRasterScale(1);
  std::vector<Label*> labels;
  for (int i = 0; i < 400; ++i) {
    Label* l = Label::create("Expected: -" + std::to_string(1000 + i), i % 2 ? "Arial" : "Arial Rounded MT Bold",
                             12.f + static_cast<float>(i % 30));
    f.scene->getChildren().front()->addChild(l);
    labels.push_back(l);
  }
  std::vector<Size> sizes;
  for (Label* l : labels) sizes.push_back(l->getContentSize());
  const struct { float asked, scale; } cases[] = {{2, 2}, {3, 3}, {4.5f, 3}, {0.5f, 1}, {1.5f, 1.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    setLabelRasterScale(c.asked);
    EXPECT_EQ(labelRasterScale(), c.scale);
    f.host.frame();
    int done = 0;
    for (Label* l : labels) done += l->rasterScale() == c.scale;
    EXPECT_GE(done, 1) << "some every frame";
    for (int i = 0; i < 400 && done < static_cast<int>(labels.size()); ++i) {
      f.host.frame();
      done = 0;
      for (Label* l : labels) done += l->rasterScale() == c.scale;
    }
    EXPECT_EQ(done, static_cast<int>(labels.size())) << "every label in the end";
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_NEAR(labels[i]->getContentSize().width, sizes[i].width, 1.5f) << labels[i]->getString();
      EXPECT_NEAR(labels[i]->getContentSize().height, sizes[i].height, 1.5f);
    }
  }
  setLabelRasterScale(1);
  Files::setAssetRoot(before);
  Font::clearAll();
}
