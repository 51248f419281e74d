// Text with real pixels: every glyph of a label lands where its exact pen position puts it (the
// advances and the font's kerning added up unrounded), read back from an offscreen GL frame and
// compared with the same glyphs rasterised here straight from the font file at those positions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC  // the engine has its own copy
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "GLFixture.h"
#include "engine/Label.h"

using namespace engine;
using host_tests::GLScene;
using host_tests::Image;

namespace {

struct TextCase {
  const char* text;
  const char* fontName;
  const char* systemFile;  // the font file the game's asset folder copies
  float size;
  const char* why;
};

// Horizontal centre of each glyph's ink, in scene pixels, for `text` laid out from x = originX
// by exact pen arithmetic.
std::vector<double> exactCentres(const std::vector<unsigned char>& file, const std::string& text, float size,
                                 int originX) {
  stbtt_fontinfo info;
  EXPECT_TRUE(stbtt_InitFont(&info, file.data(), 0));
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, size);
  std::vector<double> centres;
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i) pen += stbtt_GetCodepointKernAdvance(&info, text[i - 1], text[i]) * scale;
    const double whole = std::floor(pen);
    const float shift = static_cast<float>(pen - whole);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&info, text[i], scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    std::vector<unsigned char> alpha(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmapSubpixel(&info, alpha.data(), w, h, w, scale, scale, shift, 0, text[i]);
    double sum = 0, moment = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        sum += alpha[static_cast<size_t>(y) * w + x];
        moment += alpha[static_cast<size_t>(y) * w + x] * (x + 0.5);
      }
    centres.push_back(originX + whole + x0 + moment / sum);
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&info, text[i], &advance, &bearing);
    pen += advance * scale;
  }
  return centres;
}

// Horizontal centre of the ink of each run of lit columns (runs split by dark columns).
std::vector<double> drawnCentres(const Image& img) {
  std::vector<double> coverage(img.width, 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) coverage[x] += img.at(x, y).r;
  std::vector<double> centres;
  double sum = 0, moment = 0;
  for (int x = 0; x <= img.width; ++x) {
    const double c = x < img.width ? coverage[x] : 0;
    if (c > 0) {
      sum += c;
      moment += c * (x + 0.5);
    } else if (sum > 0) {
      centres.push_back(moment / sum);
      sum = moment = 0;
    }
  }
  return centres;
}

}  // namespace

TEST(Text, EveryGlyphSitsAtItsExactPenPosition) {
  const TextCase cases[] = {
      // The bankroll label's font and sizes (1024x768, 1280x800). Rounding each pen position to a
      // whole pixel moved these digits up to 0.45 px each way, so that neighbours' gaps differed
      // by up to 0.9 px ("1324 4"); quarter-pixel phases keep every glyph within 1/8 px.
      {"19854", "Arial Rounded MT Bold", "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", 20.f,
       "the bankroll label at 1024x768"},
      {"19854", "Arial Rounded MT Bold", "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", 20.75f,
       "the bankroll label at 1280x800"},
      // The sans kerns "11" by 3 px at this size: without kerning every later 1 drifts further.
      {"1111", "Arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 40.f, "a kerned pair"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": \"" + c.text + "\"");
    clearFontCache();
    GLScene s("text", 240, 80);
    ASSERT_TRUE(s.ok());
    std::filesystem::create_directories(s.file("fonts"));
    std::filesystem::copy_file(c.systemFile, s.file(fontFileFor(c.fontName)));
    std::ifstream in(c.systemFile, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const int originX = 20;
    Label* label = Label::create(c.text, c.fontName, c.size);
    label->setColor(Color3B(255, 255, 255));
    label->setAnchorPoint(Point(0, 0));
    label->setPosition(static_cast<float>(originX), 20);
    s.layer->addChild(label);

    const std::vector<double> want = exactCentres(bytes, c.text, c.size, originX);
    const std::vector<double> got = drawnCentres(s.frame());
    ASSERT_EQ(got.size(), want.size()) << "one run of lit columns per glyph";
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 0.25) << "glyph " << i << " '" << c.text[i] << "'";
    clearFontCache();
  }
}

TEST(Text, ALabelBetweenPixelsIsDrawnOnWholePixels) {
  // A centred label of odd width has its origin half a pixel off the grid: drawn there as it is,
  // the texture filter spreads every glyph over two columns at half strength.
  clearFontCache();
  GLScene s("text-snap", 240, 80);
  ASSERT_TRUE(s.ok());
  std::filesystem::create_directories(s.file("fonts"));
  std::filesystem::copy_file("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
                             s.file(fontFileFor("Arial Rounded MT Bold")));
  Label* label = Label::create("13244", "Arial Rounded MT Bold", 20);
  label->setAnchorPoint(Point(0, 0));
  label->setPosition(20, 20);
  s.layer->addChild(label);
  const Image whole = s.frame();
  for (const Point& at : {Point(19.5f, 20.f), Point(20.f, 20.4f), Point(20.3f, 19.75f)}) {
    label->setPosition(at);
    EXPECT_TRUE(s.frame() == whole) << "label at (" << at.x << ", " << at.y << ")";
  }
  // Centred, it is drawn as it is with its origin put on the nearest whole pixel.
  const Size size = label->getContentSize();
  ASSERT_EQ(static_cast<int>(size.width) % 2, 1) << "the case needs an odd width";
  label->setPosition(std::round(100 - size.width / 2), std::round(40 - size.height / 2));
  const Image placed = s.frame();
  label->setAnchorPoint(Point(0.5f, 0.5f));
  label->setPosition(100, 40);
  EXPECT_TRUE(s.frame() == placed) << "the centred label";
  clearFontCache();
}
