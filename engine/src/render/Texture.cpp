// Texture.cpp - PNG decoding (stb_image), premultiplied alpha, and the texture cache.
#include "engine/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

Texture* Texture::createFromFile(const std::string& file) {
  Texture* t = new Texture();
  t->m_file = file;
  if (!t->decode()) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

Texture* Texture::createBlank(int width, int height) {
  Texture* t = new Texture();
  t->m_width = width;
  t->m_height = height;
  t->m_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  t->autorelease();
  return t;
}

Texture::~Texture() {
  if (Renderer* r = Renderer::active()) r->forgetTexture(this);
}

Size Texture::contentSize() const {
  const float s = Director::shared().getContentScaleFactor();
  return Size(m_width / s, m_height / s);
}

bool Texture::decode() {
  std::vector<char> bytes;
  if (!Files::readFile(Files::fullPath(m_file), bytes)) return false;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) return false;
  m_width = w;
  m_height = h;
  m_pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  // Premultiply so that filtering and blending at transparent edges stay clean.
  for (size_t i = 0; i < m_pixels.size(); i += 4) {
    const unsigned a = m_pixels[i + 3];
    if (a == 255) continue;
    m_pixels[i] = static_cast<uint8_t>((m_pixels[i] * a + 127) / 255);
    m_pixels[i + 1] = static_cast<uint8_t>((m_pixels[i + 1] * a + 127) / 255);
    m_pixels[i + 2] = static_cast<uint8_t>((m_pixels[i + 2] * a + 127) / 255);
  }
  ++TextureCache::shared().m_decodes;
  ++m_generation;
  return true;
}

void Texture::dropPixels() {
  if (!m_file.empty()) std::vector<uint8_t>().swap(m_pixels);
}

bool Texture::reloadPixels() {
  if (hasPixels()) return true;
  if (m_file.empty()) return false;
  return decode();
}

TextureCache& TextureCache::shared() {
  static TextureCache cache;
  return cache;
}

Texture* TextureCache::addImage(const std::string& file) {
  auto it = m_textures.find(file);
  if (it != m_textures.end()) return it->second;
  if (m_missing.count(file)) return nullptr;
  Texture* t = Texture::createFromFile(file);
  if (!t) {
    logDebug("missing image: %s", file.c_str());
    m_missing[file] = true;
    return nullptr;
  }
  t->retain();
  m_textures[file] = t;
  return t;
}

void TextureCache::removeAll() {
  for (auto& [name, t] : m_textures) t->release();
  m_textures.clear();
  m_missing.clear();
}

}  // namespace engine
