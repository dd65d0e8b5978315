// A pixel of a 16-bit (R5G6B5) or 32-bit software image as one word, read and written in
// place (pixel_helpers.h), and an entry of such an image's palette table: the pixel
// access that the image kernels and the primitive kernels share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/graphics/pixel_helpers.h"

template <int Bits>
struct PixelWord {
  static_assert(Bits == 16 || Bits == 32, "16-bit and 32-bit pixels only");
  static constexpr ptrdiff_t kBytes = Bits / 8;
  // With alpha a pixel takes 4 bytes: the colour word first, alpha in byte 2 of a 16-bit
  // pixel and in byte 3 (the colour word's own top byte) of a 32-bit one.
  static constexpr ptrdiff_t kAlphaPixelBytes = 4;
  static constexpr int kAlphaByte = Bits == 16 ? 2 : 3;

  static uint32_t Load(const uint8_t* p) {
    if constexpr (Bits == 16) {
      return pixel::Load16(p);
    } else {
      return pixel::Load32(p);
    }
  }
  static void Store(uint8_t* p, uint32_t v) {
    if constexpr (Bits == 16) {
      pixel::Store16(p, v);
    } else {
      pixel::Store32(p, v);
    }
  }
  // Entry index of a palette table of 256 entries in the image's own format, its offset
  // worked out in 32 bits. The image kernels' gather loops take the offset in 64 bits
  // instead (image_pixel.h): the two forms differ on purpose, each the quicker in the
  // loops that use it.
  static uint32_t Entry(const uint8_t* palette, uint32_t index) { return Load(palette + (Bits / 8) * index); }
};
