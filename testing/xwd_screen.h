// Test helper: the screen of an Xvfb server started with -fbdir (scripts/run-in-xvfb.sh
// names its file in QZ_XVFB_SCREEN), read as what the display shows. The file is an XWD
// image: a header of 25 32-bit fields (big-endian as the format has them; read either
// way round), the window name, the colour map, then the pixel rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qztest {

struct XwdScreen {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, row by row
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The path of the screen file of the server the test runs under, or "" without one.
inline std::string XvfbScreenFile() {
  const char* path = std::getenv("QZ_XVFB_SCREEN");
  return path != nullptr ? path : "";
}

// Reads the screen; false (with a reason) for a file that is not a true-colour XWD image
// of 16, 24 or 32 bits per pixel, or that is cut short.
inline bool ReadXwdScreen(const std::string& path, XwdScreen& out, std::string* error = nullptr) {
  auto fail = [&](const char* why) {
    if (error != nullptr) *error = why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 100) return fail("no XWD header");
  auto field = [&](size_t index, bool bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + index * 4;
    return bigEndian ? (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]
                     : (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
  };
  const bool big = field(1, true) == 7;
  if (!big && field(1, false) != 7) return fail("not an XWD image of version 7");
  auto f = [&](size_t index) { return field(index, big); };
  const uint64_t headerSize = f(0), width = f(4), height = f(5), byteOrder = f(7), bitsPerPixel = f(11);
  const uint64_t bytesPerLine = f(12), redMask = f(14), greenMask = f(15), blueMask = f(16), colours = f(19);
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return fail("unexpected pixel size");
  if (redMask == 0 || greenMask == 0 || blueMask == 0) return fail("not a true-colour screen");
  const uint64_t pixelsAt = headerSize + colours * 12;
  const uint64_t bytes = bitsPerPixel / 8;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerLine < width * bytes ||
      pixelsAt + bytesPerLine * height > data.size()) {
    return fail("cut short");
  }
  // A channel widened to eight bits from its mask.
  auto channel = [](uint32_t pixel, uint32_t mask) {
    int shift = 0, width = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1u) != 0) ++width;
    const uint32_t v = (pixel & mask) >> shift;
    return width >= 8 ? v >> (width - 8) : v * 255u / ((1u << width) - 1u);
  };
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgb.assign(width * height, 0);
  const auto* base = reinterpret_cast<const unsigned char*>(data.data()) + pixelsAt;
  for (uint64_t y = 0; y < height; ++y) {
    for (uint64_t x = 0; x < width; ++x) {
      const unsigned char* p = base + y * bytesPerLine + x * bytes;
      uint32_t pixel = 0;
      for (uint64_t i = 0; i < bytes; ++i) {
        const uint64_t shift = byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i);
        pixel |= uint32_t{p[i]} << shift;
      }
      out.rgb[y * width + x] = (channel(pixel, static_cast<uint32_t>(redMask)) << 16) |
                               (channel(pixel, static_cast<uint32_t>(greenMask)) << 8) |
                               channel(pixel, static_cast<uint32_t>(blueMask));
    }
  }
  return true;
}

}  // namespace qztest
