// Whole-pixel saturating arithmetic shared by the image and primitive kernels.
// Each expression works on a packed pixel in unsigned 32-bit arithmetic with
// wrap-around; the low-bit effects (lowest bits merged by OR, the guard bits that make
// subtracting 0 from black give red 1, byte 3 taking red's carry) are the renderer's
// results and are kept exactly. The code sits in the level namespace
// (level_namespace.h), as the image kernels build it once per level.
#pragma once

#include <cstdint>

#include "media/raster/level_namespace.h"

inline namespace QZ_RASTER_LEVEL_NS {

// 565 add: blue saturates at 31; green's upper five bits add and stop at all ones, its
// lowest bit the OR of both lowest bits and of blue's overflow; red becomes 31 when its
// upper four bits overflow, else their sum with the lowest bit the OR of both lowest
// bits and of green's overflow.
inline uint32_t AddSaturate565(uint32_t d, uint32_t x) {
  const uint32_t s = (d & 0xF7DFu) + (x & 0xF7DFu);
  const uint32_t k = s & 0x08210820u;
  return (s | (k - (k >> 5)) | ((d | x) & 0x0820u)) & 0xFFFFu;
}

// 565 subtract: blue = max(0, d - x); green is twice the difference of the upper five
// bits (0 when negative) with its lowest bit 0; red is 0 when the difference of its
// upper four bits is negative, else twice that difference plus 1 unless green went
// negative.
inline uint32_t SubSaturate565(uint32_t d, uint32_t x) {
  const uint32_t t = (d | 0x08210820u) - (x & 0xF7DFu);
  const uint32_t k = t & 0x08210820u;
  return t & (k - (k >> 5)) & 0xFFFFu;
}

// 32-bit add on bytes blue, green, red: blue saturates at 255; green and red become 255
// when the sum of their upper seven bits overflows, else that sum doubled with the
// lowest bit the OR of both lowest bits and of the overflow below; byte 3 becomes 1
// when red overflowed, else 0.
inline uint32_t AddSaturate32(uint32_t d, uint32_t x) {
  const uint32_t s = (x & 0x00FEFEFFu) + (d & 0x00FEFEFFu);
  const uint32_t k = s & 0x01010100u;
  return (k - (k >> 8)) | ((x | d) & 0x00010100u) | s;
}

// 32-bit subtract: blue = max(0, d - x); green and red are 0 when the difference of
// their upper seven bits is negative, else that difference doubled plus 1 unless the
// channel below went negative; byte 3 becomes 0.
inline uint32_t SubSaturate32(uint32_t d, uint32_t x) {
  const uint32_t t = (d | 0x01010100u) - (x & 0xFEFEFEFFu);
  const uint32_t k = t & 0x01010100u;
  return t & (k - (k >> 8));
}

// floor((d * (256 - w) + z * w) / 256) on bytes 0 to 2, byte 3 of d kept, for w up to
// 256: blue and red side by side in one word, each lane stays below 65536, so no carry
// crosses into the next. The terms of z are given as keep = 256 - w,
// zwRB = (z & 0x00FF00FF) * w and zwG = (z & 0x0000FF00) * w, which a loop of one colour
// works out once.
inline uint32_t MixBytes32(uint32_t d, uint32_t keep, uint32_t zwRB, uint32_t zwG) {
  const uint32_t rb = (((d & 0x00FF00FFu) * keep + zwRB) >> 8) & 0x00FF00FFu;
  const uint32_t g = (((d & 0x0000FF00u) * keep + zwG) >> 8) & 0x0000FF00u;
  return (d & 0xFF000000u) | rb | g;
}
inline uint32_t MixBytes32(uint32_t d, uint32_t z, uint32_t w) {
  return MixBytes32(d, 256 - w, (z & 0x00FF00FFu) * w, (z & 0x0000FF00u) * w);
}

}  // namespace QZ_RASTER_LEVEL_NS
