// Label.h - a line of TrueType text.
//
// Font names map to bundled fonts in the asset folder: "Arial" to an Arial-metric sans and
// "Arial Rounded MT Bold" to a rounded bold sans; other names fall back to the sans. Glyphs are
// rasterised once per font, size and quarter-pixel offset into a glyph atlas texture; the label
// draws one quad per glyph, each at its exact pen position (advances and the font's kerning, not
// rounded per glyph). Its content size is the rendered text's advance width (kerning included) by
// the font's line height.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Font;
class Texture;

class Label : public Node {
 public:
  static Label* create(const std::string& text, const std::string& fontName, float fontSize);
  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }
  void setColor(const Color3B& color);
  const Color3B& getColor() const { return m_color; }
  const std::string& getFontName() const { return m_fontName; }
  float getFontSize() const { return m_fontSize; }

  void draw(Renderer& renderer) override;
  const char* typeName() const override { return "Label"; }
  /// Texture pixels per point of its glyphs (labelRasterScale when it was last laid out).
  float rasterScale() const { return m_rasterScale; }

 private:
  Label() = default;
  void layout();
  void raster();

  std::string m_text;
  std::string m_fontName;
  float m_fontSize = 12.f;
  Color3B m_color;
  Font* m_font = nullptr;
  float m_rasterScale = 1.f;
  std::vector<Quad> m_quads;
  std::vector<Texture*> m_pages;  // owned by the font
};

/// Texture pixels per point that labels raster their glyphs at: the drawable's pixels per point of
/// the layout box, from 1 up to 3 (hosts set it through engine::setDrawableSize), so that text is
/// as sharp as the pictures. A change re-rasters every label as it is next drawn, a few a frame
/// (about 3 ms of work, one label at least), so that no frame does them all; until its turn a
/// label draws its glyphs of the scale before.
void setLabelRasterScale(float scale);
float labelRasterScale();

/// Drops every loaded font and glyph atlas.
void clearFontCache();
/// Rasterises the glyphs that were laid out while the renderer drew no pixels (called when a
/// renderer that draws them is installed).
void drawPendingGlyphs();

/// Rasterises `characters` (UTF-8; default: printable ASCII) of a font at the size a label of
/// `fontSize` points uses, so that labels made later add no glyphs (the loading screen calls it).
void preloadFont(const std::string& fontName, float fontSize, const std::string& characters = std::string());

/// The file (relative to the asset folder) that a font name is drawn with.
std::string fontFileFor(const std::string& fontName);

}  // namespace engine
