// Test helper: the screen of an Xvfb server started with -fbdir (scripts/run-in-xvfb.sh
// names its file in QZ_XVFB_SCREEN), read as what the display shows. The file is an XWD
// image: a header of 25 32-bit fields (big-endian as the format has them; read either
// way round), the window name, the colour map, then the pixel rows.
#pragma once

#include <algorithm>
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

// Where an XWD file keeps its pixels and how they are laid out.
struct XwdLayout {
  uint64_t width = 0, height = 0, byteOrder = 0, bytesPerPixel = 0, bytesPerLine = 0, pixelsAt = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;

  // A channel widened to eight bits from its mask.
  static uint32_t Channel(uint32_t pixel, uint32_t mask) {
    int shift = 0, width = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1u) != 0) ++width;
    const uint32_t v = (pixel & mask) >> shift;
    return width >= 8 ? v >> (width - 8) : v * 255u / ((1u << width) - 1u);
  }
  // The pixel at p as 0x00RRGGBB.
  uint32_t Rgb(const unsigned char* p) const {
    uint32_t pixel = 0;
    for (uint64_t i = 0; i < bytesPerPixel; ++i) {
      const uint64_t shift = byteOrder == 0 ? 8 * i : 8 * (bytesPerPixel - 1 - i);
      pixel |= uint32_t{p[i]} << shift;
    }
    return (Channel(pixel, redMask) << 16) | (Channel(pixel, greenMask) << 8) | Channel(pixel, blueMask);
  }
};

// Reads the layout from the file's first bytes (`size` bytes in the whole file); false
// (with a reason) for a file that is not a true-colour XWD image of 16, 24 or 32 bits per
// pixel, or that is cut short.
inline bool ReadXwdLayout(const std::string& head, uint64_t size, XwdLayout& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (head.size() < 100) return fail("no XWD header");
  auto field = [&](size_t index, bool bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(head.data()) + index * 4;
    return bigEndian ? (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]
                     : (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
  };
  const bool big = field(1, true) == 7;
  if (!big && field(1, false) != 7) return fail("not an XWD image of version 7");
  auto f = [&](size_t index) { return field(index, big); };
  const uint64_t headerSize = f(0), bitsPerPixel = f(11), colours = f(19);
  out.width = f(4);
  out.height = f(5);
  out.byteOrder = f(7);
  out.bytesPerLine = f(12);
  out.redMask = f(14);
  out.greenMask = f(15);
  out.blueMask = f(16);
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return fail("unexpected pixel size");
  if (out.redMask == 0 || out.greenMask == 0 || out.blueMask == 0) return fail("not a true-colour screen");
  out.pixelsAt = headerSize + colours * 12;
  out.bytesPerPixel = bitsPerPixel / 8;
  if (out.width == 0 || out.height == 0 || out.width > 16384 || out.height > 16384 ||
      out.bytesPerLine < out.width * out.bytesPerPixel || out.pixelsAt + out.bytesPerLine * out.height > size) {
    return fail("cut short");
  }
  return true;
}

// Reads the screen; false (with a reason) for a file that is not a true-colour XWD image
// of 16, 24 or 32 bits per pixel, or that is cut short.
inline bool ReadXwdScreen(const std::string& path, XwdScreen& out, std::string* error = nullptr) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XwdLayout layout;
  if (!ReadXwdLayout(data, data.size(), layout, error)) return false;
  out.width = static_cast<int>(layout.width);
  out.height = static_cast<int>(layout.height);
  out.rgb.assign(layout.width * layout.height, 0);
  const auto* base = reinterpret_cast<const unsigned char*>(data.data()) + layout.pixelsAt;
  for (uint64_t y = 0; y < layout.height; ++y) {
    for (uint64_t x = 0; x < layout.width; ++x) {
      out.rgb[y * layout.width + x] = layout.Rgb(base + y * layout.bytesPerLine + x * layout.bytesPerPixel);
    }
  }
  return true;
}

// Reads only a rectangle of the screen (width x height at x, y), much faster than the
// whole screen where a test polls a window's area; false for a rectangle that does not
// lie wholly on the screen, or a file ReadXwdScreen refuses.
inline bool ReadXwdArea(const std::string& path, int x, int y, int width, int height, std::vector<uint32_t>& rgb,
                        std::string* error = nullptr) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const auto size = static_cast<uint64_t>(in.tellg());
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, 4096)), '\0');
  in.seekg(0);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  XwdLayout layout;
  if (!ReadXwdLayout(head, size, layout, error)) return false;
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || static_cast<uint64_t>(x) + width > layout.width ||
      static_cast<uint64_t>(y) + height > layout.height) {
    return false;
  }
  rgb.assign(static_cast<size_t>(width) * height, 0);
  std::string row(static_cast<size_t>(width) * layout.bytesPerPixel, '\0');
  for (int r = 0; r < height; ++r) {
    in.seekg(static_cast<std::streamoff>(layout.pixelsAt + (static_cast<uint64_t>(y) + r) * layout.bytesPerLine +
                                         static_cast<uint64_t>(x) * layout.bytesPerPixel));
    if (!in.read(row.data(), static_cast<std::streamsize>(row.size()))) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(row.data());
    for (int c = 0; c < width; ++c) rgb[static_cast<size_t>(r) * width + c] = layout.Rgb(p + c * layout.bytesPerPixel);
  }
  return true;
}

}  // namespace qztest
