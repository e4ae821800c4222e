// A minimal PNG writer for test pictures: 8-bit RGB, no filtering, zlib stored (uncompressed)
// blocks. Enough for any viewer, and no compression library needed.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/test_hooks.h"

namespace {

// The CRC-32 table for PNG's reflected polynomial 0xEDB88320, built on the first call and shared
// after that.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// The inversions on entry and exit let a previous result be passed as crc to carry a running CRC
// on. The default 0 starts a new one.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = CrcTable()[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// A chunk is its data length in big-endian, then the 4 type bytes, the data and a CRC. The CRC
// covers the type and the data but not the length, so it starts at typeAt and spans data.size() +
// 4 bytes.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBE32(out, Crc32(&out[typeAt], data.size() + 4));
}

// The zlib stream of raw bytes in stored blocks of at most 65535 bytes.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // The do-while gives empty input one final empty block. Each block has a final flag, LEN in
  // little-endian and NLEN as its complement. 200000 bytes become blocks of 65535, 65535, 65535
  // and 3395, and only the last one is flagged.
  do {
    const size_t len = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + len == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(len));
    z.push_back(static_cast<uint8_t>(len >> 8));
    z.push_back(static_cast<uint8_t>(~len));
    z.push_back(static_cast<uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + len);
    at += len;
  } while (at < raw.size());
  // The zlib trailer is the Adler-32 of the uncompressed bytes, written in big-endian after the
  // blocks.
  uint32_t a = 1, b = 0;  // Adler-32
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(z, (b << 16) | a);
  return z;
}

}  // namespace

namespace testhooks {

bool SaveImagePng(const RgbImage& image, const std::string& path) {
  // The pixels must be exactly width x height x 3 bytes; otherwise nothing is written and the
  // result is false.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return false;
  }
  const size_t row = static_cast<size_t>(image.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    // Each row is led by its filter byte, so raw holds (row + 1) x height bytes: 14 for a 2x2
    // image.
    raw.push_back(0);  // filter type: none
    raw.insert(raw.end(), image.rgb.begin() + y * row, image.rgb.begin() + (y + 1) * row);
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, static_cast<uint32_t>(image.width));
  PutBE32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", {});
  // A failed write still closes the file, and the result is true only when every byte was written
  // and the close succeeded.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace testhooks
