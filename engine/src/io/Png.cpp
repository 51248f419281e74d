// Png.cpp - PNG files: the size from the header, decoding to premultiplied RGBA (stb_image),
// and writing (stb_image_write).
#include "engine/Png.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>

#include "engine/Files.h"

namespace engine {

bool readPngSize(const std::string& path, int& width, int& height) {
  unsigned char head[24];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  auto be32 = [&](int at) {
    return static_cast<int>((static_cast<uint32_t>(head[at]) << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) |
                            head[at + 3]);
  };
  width = be32(16);
  height = be32(20);
  return width > 0 && height > 0;
}

bool decodePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
  std::vector<char> bytes;
  if (!Files::readFile(path, bytes)) return false;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) return false;
  width = w;
  height = h;
  rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  // Premultiply so that filtering and blending at transparent edges stay clean.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 255) continue;
    rgba[i] = static_cast<uint8_t>((rgba[i] * a + 127) / 255);
    rgba[i + 1] = static_cast<uint8_t>((rgba[i + 1] * a + 127) / 255);
    rgba[i + 2] = static_cast<uint8_t>((rgba[i + 2] * a + 127) / 255);
  }
  return true;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
