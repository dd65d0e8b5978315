// Small pixel helpers shared by the decoded-image operations and the rectangle
// converter: unaligned little-endian pixel reads and writes, palette entries, channel
// extraction, the bit runs of channel masks and the exact widening and narrowing of
// channel widths.
#pragma once

#include <cstdint>
#include <cstring>

#include "media/graphics/base_image.h"

namespace pixel {

inline uint32_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline uint32_t Load24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store16(uint8_t* p, uint32_t v) {
  const uint16_t s = static_cast<uint16_t>(v);
  std::memcpy(p, &s, 2);
}
inline void Store24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The raw value of a pixel of 1 to 4 bytes (1: the index itself).
inline uint32_t LoadRaw(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return Load16(p);
    case 3: return Load24(p);
    case 4: return Load32(p);
    default: return 0;
  }
}
inline void StoreRaw(uint8_t* p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2: Store16(p, v); break;
    case 3: Store24(p, v); break;
    case 4: Store32(p, v); break;
    default: break;
  }
}

// A palette entry as 0x00RRGGBB (the reserved byte left out).
inline uint32_t PaletteEntry(const PixelFormatDesc& f, uint32_t index) {
  const uint8_t* e = f.Palette[index & 0xFF];
  return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
}

// The value a pixel stands for: its palette entry for a 1-byte format, else its raw value.
inline uint32_t LoadValue(const PixelFormatDesc& f, const uint8_t* p) {
  return f.BytesPerPixel == 1 ? PaletteEntry(f, p[0]) : LoadRaw(p, f.BytesPerPixel);
}

// (value & mask) >> shift, safe for any shift.
inline uint32_t Channel(uint32_t value, uint32_t mask, unsigned shift) {
  return shift >= 32 ? 0 : (value & mask) >> shift;
}
inline uint32_t ShiftLeft(uint32_t value, unsigned shift) { return shift >= 32 ? 0 : value << shift; }

// All-ones value of `width` bits (width up to 32).
inline uint64_t WidthMax(unsigned width) { return width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1; }

// Rescales a `from`-bit channel value to `to` bits: narrowing drops the low bits, widening
// by k bits gives v * 2^k + trunc(v * (2^k - 1) / (2^from - 1)), so that the full range
// maps onto the full range (31 in 5 bits gives 255 in 8).
inline uint32_t Rescale(uint32_t v, unsigned from, unsigned to) {
  if (from == to) return v;
  if (to < from) return (from - to) >= 32 ? 0 : v >> (from - to);
  if (from == 0) return 0;
  const unsigned k = to - from;
  const uint64_t wide = (uint64_t(v) << k) + uint64_t(v) * WidthMax(k) / WidthMax(from);
  return static_cast<uint32_t>(wide);
}

// The lowest set bit of a mask and the number of consecutive set bits from it; both 0
// for an empty mask.
struct BitRun {
  unsigned shift, width;
};
inline BitRun MaskRun(uint32_t mask) {
  if (mask == 0) return {0, 0};
  const unsigned shift = static_cast<unsigned>(__builtin_ctz(mask));
  const uint64_t rest = mask >> shift;
  return {shift, static_cast<unsigned>(__builtin_ctzll(~rest))};
}

// The bits of a pixel `bits` wide (all ones for 32 and above).
inline uint32_t PixelWidthMask(unsigned bits) {
  return bits >= 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((uint64_t(1) << bits) - 1);
}

}  // namespace pixel
