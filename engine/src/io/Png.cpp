// Png.cpp - PNG files: the size from the header, decoding to premultiplied RGBA (stb_image),
// and writing (our own fast encoder, below).
#include "engine/Png.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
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

// Writing: rows unfiltered, compressed by a fast deflate of our own (greedy LZ77 with one probe of a
// hash table, deflate's fixed Huffman codes, one block). A 1024x768 screenshot takes about 20 ms
// instead of stb_image_write's 150-200, for a file about as large.
namespace {

class BitWriter {
 public:
  // `out` must have room for everything put (the caller sizes it for the worst case).
  explicit BitWriter(uint8_t* out) : m_out(out) {}
  // Appends the `count` low bits of `value`, least significant first (count <= 32).
  void put(uint32_t value, int count) {
    m_bits |= static_cast<uint64_t>(value) << m_count;
    m_count += count;
    if (m_count >= 32) {
      const uint32_t word = static_cast<uint32_t>(m_bits);
      for (int i = 0; i < 4; ++i) *m_out++ = static_cast<uint8_t>(word >> (8 * i));
      m_bits >>= 32;
      m_count -= 32;
    }
  }
  // Writes the last partial byte; returns the end of what was written.
  uint8_t* finish() {
    for (; m_count > 0; m_count -= 8, m_bits >>= 8) *m_out++ = static_cast<uint8_t>(m_bits);
    m_count = 0;
    return m_out;
  }

 private:
  uint8_t* m_out;
  uint64_t m_bits = 0;
  int m_count = 0;
};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

uint32_t reversed(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

// Deflate's fixed codes, bit-reversed for BitWriter, with each match length's and distance's
// code and extra bits joined into one value to put.
struct FixedCodes {
  uint32_t literal[257];  // code, and its length in the top byte
  uint32_t length[259];   // 3..258: code and extra bits together, total bit count in the top byte
  uint32_t distance[32769];
  FixedCodes() {
    auto symbol = [](int s) {
      int len, base, first;
      if (s < 144)
        len = 8, base = 0x30, first = 0;
      else if (s < 256)
        len = 9, base = 0x190, first = 144;
      else if (s < 280)
        len = 7, base = 0, first = 256;
      else
        len = 8, base = 0xc0, first = 280;
      return reversed(static_cast<uint32_t>(base + s - first), len) | static_cast<uint32_t>(len) << 24;
    };
    for (int s = 0; s <= 256; ++s) literal[s] = symbol(s);
    for (int l = 3, s = 0; l <= 258; ++l) {
      while (s + 1 < 29 && kLengthBase[s + 1] <= l) ++s;
      const uint32_t code = symbol(257 + s), bits = code >> 24;
      length[l] =
          (code & 0xffffff) | static_cast<uint32_t>(l - kLengthBase[s]) << bits | (bits + kLengthExtra[s]) << 24;
    }
    for (int d = 1, s = 0; d <= 32768; ++d) {
      while (s + 1 < 30 && kDistanceBase[s + 1] <= d) ++s;
      distance[d] = reversed(static_cast<uint32_t>(s), 5) | static_cast<uint32_t>(d - kDistanceBase[s]) << 5 |
                    static_cast<uint32_t>(5 + kDistanceExtra[s]) << 24;
    }
  }
};

void putCode(BitWriter& bits, uint32_t code) { bits.put(code & 0xffffff, static_cast<int>(code >> 24)); }

std::vector<uint8_t> zlibStream(const uint8_t* data, size_t size) {
  static const FixedCodes codes;
  // At most 9 bits a byte (every byte a literal), the header, the end code and the checksum.
  std::vector<uint8_t> out(size + size / 8 + 64);
  out[0] = 0x78;  // deflate with a 32 KiB window
  out[1] = 0x01;  // fastest level, no dictionary (0x7801 is a multiple of 31)
  BitWriter bits(out.data() + 2);
  bits.put(1 | 1 << 1, 3);  // the final block, fixed codes
  constexpr int kHashBits = 15;
  constexpr size_t kWindow = 32768, kMaxMatch = 258;
  std::vector<uint32_t> table(size_t(1) << kHashBits, 0);  // position + 1 of the last 4 bytes hashed there
  auto load32 = [data](size_t i) {
    uint32_t v;
    std::memcpy(&v, data + i, 4);
    return v;
  };
  auto hash = [](uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); };
  size_t i = 0;
  while (i + 4 <= size) {
    const uint32_t here = load32(i);
    uint32_t& slot = table[hash(here)];
    const size_t candidate = slot;  // position + 1, 0 for none
    slot = static_cast<uint32_t>(i + 1);
    if (candidate == 0 || i + 1 - candidate > kWindow || load32(candidate - 1) != here) {
      putCode(bits, codes.literal[data[i++]]);
      continue;
    }
    const uint8_t* from = data + candidate - 1;
    const size_t most = std::min(kMaxMatch, size - i);
    size_t length = 4;
    while (length + 8 <= most) {
      uint64_t a, b;
      std::memcpy(&a, from + length, 8);
      std::memcpy(&b, data + i + length, 8);
      if (a != b) {
        length += static_cast<size_t>(__builtin_ctzll(a ^ b)) / 8;
        goto matched;
      }
      length += 8;
    }
    while (length < most && from[length] == data[i + length]) ++length;
  matched:
    putCode(bits, codes.length[length]);
    putCode(bits, codes.distance[i + 1 - candidate]);
    // Positions inside the match are hashed too (the first few of a long one), so that the next
    // matches find them.
    const size_t end = std::min({i + length, i + 16, size - 3});
    for (size_t j = i + 1; j < end; ++j) table[hash(load32(j))] = static_cast<uint32_t>(j + 1);
    i += length;
  }
  while (i < size) putCode(bits, codes.literal[data[i++]]);
  putCode(bits, codes.literal[256]);
  out.resize(static_cast<size_t>(bits.finish() - out.data()));
  uint32_t a = 1, b = 0;
  for (size_t k = 0; k < size;) {
    const size_t chunk = std::min<size_t>(size - k, 5552);
    for (size_t n = 0; n < chunk; ++n, ++k) {
      a += data[k];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  for (uint32_t v = b << 16 | a, shift = 32; shift > 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> (shift - 8)));
  return out;
}

uint32_t crc32(uint32_t crc, const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

void putChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& body) {
  auto be32 = [&file](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(v >> shift));
  };
  be32(static_cast<uint32_t>(body.size()));
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), body.begin(), body.end());
  be32(crc32(0, file.data() + start, file.size() - start));
}

}  // namespace

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* line = &raw[(row + 1) * static_cast<size_t>(y)];
    line[0] = 0;  // no filter
    std::memcpy(line + 1, &rgba[row * static_cast<size_t>(y)], row);
  }
  std::vector<uint8_t> header(13);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits a channel
  header[9] = 6;  // RGBA
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> file(kSignature, kSignature + 8);
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", zlibStream(raw.data(), raw.size()));
  putChunk(file, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace engine
