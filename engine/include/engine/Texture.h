// Texture.h - decoded pictures and the cache that decodes each file once.
//
// A texture holds premultiplied RGBA pixels (so transparent edges blend without dark fringes)
// until a renderer has uploaded them; the renderer may then drop the pixels and ask for them
// again (`reloadPixels`) after a lost context. Textures made in memory (the glyph atlases) keep
// their pixels and bump `generation()` whenever they change.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Texture : public Ref {
 public:
  /// Decodes a PNG from the asset folder; null (and one log line) when it is missing or bad.
  static Texture* createFromFile(const std::string& file);
  /// A texture of `width` x `height` pixels made in memory, initially transparent.
  static Texture* createBlank(int width, int height);
  ~Texture() override;

  const std::string& file() const { return m_file; }
  int pixelsWide() const { return m_width; }
  int pixelsHigh() const { return m_height; }
  /// Size in points (pixels divided by the content scale factor).
  Size contentSize() const;

  bool hasPixels() const { return !m_pixels.empty(); }
  const std::vector<uint8_t>& pixels() const { return m_pixels; }
  std::vector<uint8_t>& mutablePixels() { return m_pixels; }
  /// Frees the CPU copy of a file texture once it is uploaded (memory textures keep theirs).
  void dropPixels();
  /// Decodes the file again if the pixels were dropped; true when pixels are present.
  bool reloadPixels();
  /// Marks in-memory pixels as changed.
  void touch() { ++m_generation; }
  uint64_t generation() const { return m_generation; }

  /// Backend-owned data (for example a GL texture or an atlas slot); null until uploaded.
  void* backendData = nullptr;

 private:
  Texture() = default;
  bool decode();

  std::string m_file;
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
  uint64_t m_generation = 1;
};

/// Loads each picture file once and hands out the same texture afterwards.
class TextureCache {
 public:
  static TextureCache& shared();
  /// The texture of `file`, decoding it on first use; null if it cannot be loaded.
  Texture* addImage(const std::string& file);
  /// Every texture currently cached (renderers walk it to re-create a lost context).
  const std::map<std::string, Texture*>& textures() const { return m_textures; }
  /// Drops every cached texture (used between test cases and at exit).
  void removeAll();
  /// Number of files decoded so far (a file is decoded once however often it is asked for).
  int decodeCount() const { return m_decodes; }

 private:
  friend class Texture;
  std::map<std::string, Texture*> m_textures;
  std::map<std::string, bool> m_missing;
  int m_decodes = 0;
};

}  // namespace engine
