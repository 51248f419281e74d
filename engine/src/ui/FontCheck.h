// FontCheck.h - structural checks of a TrueType file before the rasteriser reads it
// (engine-private).
//
// The rasteriser follows the file's offsets and counts without checking them against the file's
// size, so a damaged or crafted font would make it read outside the file, recurse without end or
// assert. `checkTrueType` checks every table, record and offset the font code reads, the way
// the rasteriser reads them: the table directory; head, hhea, maxp and hmtx; the Unicode
// character map it picks; loca and every glyph's outline data (composite glyphs: their
// components, without cycles and with a bounded number of points); the kern table and the pair
// adjustments of GPOS. A font that passes can be read for any glyph index below its glyph count.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

struct FontFacts {
  int numGlyphs = 0;
};

/// True when `data` is a single TrueType font (outlines in glyf, not CFF, not a collection) whose
/// tables hold everything they point at; otherwise false with the first fault in `why`.
bool checkTrueType(const unsigned char* data, size_t size, FontFacts& facts, std::string& why);

}  // namespace engine
