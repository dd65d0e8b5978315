// Whole-pixel forms used only by the image kernels' fast loops (the forms that the
// primitive kernels share are in packed_ops.h). The low-bit effects are the renderer's
// results and are kept exactly.
#pragma once

#include <cstdint>

#include "media/raster/level_namespace.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

// Saturating add without merging the lowest bits: as AddSaturate565, except that the
// lowest bit of green and of red is only the carry from the channel below.
inline uint32_t AddFast565(uint32_t d, uint32_t e) {
  const uint32_t s = (d & 0xF7DFu) + (e & 0xF7DFu);
  const uint32_t k = s & 0x08210820u;
  return (s | (k - (k >> 5))) & 0xFFFFu;
}

// The same on a 32-bit pixel: byte 3 becomes red's carry (1 or 0).
inline uint32_t AddFast32(uint32_t d, uint32_t e) {
  const uint32_t s = (d & 0x00FEFEFFu) + (e & 0x00FEFEFFu);
  const uint32_t k = s & 0x01010100u;
  return s | (k - (k >> 8));
}

// Two adjacent 565 pixels (the left one in the low half) added in one word without
// merging. The right pixel's blue loses its lowest bit to the mask and takes the left
// pixel's red carry there instead; its red carry leaves the word (q) and saturates red.
inline uint32_t AddFastPair565(uint32_t d2, uint32_t c2) {
  const uint32_t a = d2 & 0xF7DEF7DFu;
  const uint32_t b = c2 & 0xF7DEF7DFu;
  const uint32_t s = a + b;
  const uint32_t q = ((a & b) | ((a | b) & ~s)) >> 31;  // carry out of bit 31
  const uint32_t k = s & 0x08210820u;
  return s | (k - ((k >> 5) | (q << 27)));
}

// Two adjacent 565 pixels (the left one in the low half) subtracted in one word, clamped
// at zero with guard bits. The left pixel comes out as by SubSaturate565, and so do the
// right pixel's green and red (its red kept when the word does not borrow); the right
// pixel's blue loses its lowest bit to the mask and takes the left red's guard there.
inline uint32_t SubPair565(uint32_t d2, uint32_t s2) {
  const uint32_t x = d2 | 0x08210820u;
  const uint32_t y = s2 & 0xF7DEF7DFu;
  const uint32_t t = x - y;
  const uint32_t k = t & 0x08210820u;
  return t & ((k - (k >> 5)) | (x < y ? 0u : 0xF8000000u));
}

// Halving on 565 pixels (one or two per word): each channel floor(s / 2) + floor(d / 2).
inline uint32_t Halve565(uint32_t s, uint32_t d) { return ((s >> 1) & 0x7BEF7BEFu) + ((d >> 1) & 0x7BEF7BEFu); }

// Halving on a 32-bit pixel: bytes 0 to 2 as above, byte 3 cleared.
inline uint32_t Halve32(uint32_t s, uint32_t d) { return ((s >> 1) & 0x7F7F7Fu) + ((d >> 1) & 0x7F7F7Fu); }

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
