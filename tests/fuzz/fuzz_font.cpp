// fuzz_font - libFuzzer target over the font loader and the text it lays out and rasterises.
//
// Each input is read as the bytes of a font file. A font it refuses is fine; a font it accepts
// must lay out and rasterise text without reading outside the input. A crash, a sanitizer report
// or a leak fails the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Font.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const std::vector<char>>(reinterpret_cast<const char*>(data),
                                                         reinterpret_cast<const char*>(data) + size);
  std::string why;
  if (std::unique_ptr<engine::Font> font = engine::Font::fromBytes(bytes, 14, why)) {
    // Letters, digits, kerning pairs, a line break, Latin-1 and a few characters far up the map.
    std::vector<engine::Font::PlacedQuad> quads;
    font->layout("AVAWToYa Bankroll 20,000\n$1.5 \xc3\xa9\xc3\xbf \xe2\x82\xac\xef\xbf\xbd\xf0\x9f\x8e\xb2", &quads);
  }
  // The glyph pages: the cache's references, and the frame's pending releases (no frame runs here).
  engine::TextureCache::shared().removeAll();
  engine::AutoreleasePool::shared().drain();
  return 0;
}
