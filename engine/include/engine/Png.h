// Png.h - PNG files: header size, decoding and writing. Pixels are RGBA rows, top-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Width and height from a PNG file's header, without decoding it; false when it is not a PNG.
bool readPngSize(const std::string& path, int& width, int& height);
/// Decodes a PNG file into premultiplied RGBA rows; false when it cannot be read.
bool decodePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
/// Writes RGBA rows as a PNG file; false when the file cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
