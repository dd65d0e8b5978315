// A pixel of a 16-bit (R5G6B5) or 32-bit software image as one word, read and written in
// place (unaligned, little-endian), and an entry of such an image's palette table: the
// pixel access that the image kernels and the primitive kernels share. Its code sits in
// the level namespace (level_namespace.h), as the image kernels build it once per level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "media/raster/level_namespace.h"

inline namespace QZ_RASTER_LEVEL_NS {

template <int Bits>
struct PixelWord {
  static_assert(Bits == 16 || Bits == 32, "16-bit and 32-bit pixels only");
  static constexpr ptrdiff_t kBytes = Bits / 8;
  // With alpha a pixel takes 4 bytes: the colour word first, alpha in byte 2 of a 16-bit
  // pixel and in byte 3 (the colour word's own top byte) of a 32-bit one.
  static constexpr ptrdiff_t kAlphaPixelBytes = 4;
  static constexpr int kAlphaByte = Bits == 16 ? 2 : 3;
  using Word = std::conditional_t<Bits == 16, uint16_t, uint32_t>;

  static uint32_t Load(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(uint8_t* p, uint32_t v) {
    const Word w = static_cast<Word>(v);
    std::memcpy(p, &w, sizeof w);
  }
  // Entry index of a palette table of 256 entries in the image's own format, its offset
  // worked out in 32 bits. The image kernels' loops take the offset in 64 bits instead
  // (image_pixel.h): the two forms differ on purpose, each the quicker in the loops that
  // use it.
  static uint32_t Entry(const uint8_t* palette, uint32_t index) { return Load(palette + (Bits / 8) * index); }
};

}  // namespace QZ_RASTER_LEVEL_NS
