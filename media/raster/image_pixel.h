// Internal to the image kernels: pixel access, channels and the exact integer forms of
// the blend arithmetic that the per-pixel operations of the blend modes are made of.
//
// The operations compute what the blend lookup tables hold (blend_tables.h) with a few
// integer operations instead of a table read, so that the compiler can run many pixels
// at once; every form below gives the table's entry exactly over the table's domain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/raster/image_kernel_frame.h"
#include "media/raster/level_namespace.h"
#include "media/raster/pixel_word.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

// floor(x / 255) for 0 <= x <= 65025: the quotient of two 8-bit factors' product.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// MulTable[a][b]: floor(a * b / 255).
inline uint32_t Mul255(uint32_t a, uint32_t b) { return Div255(a * b); }

// ParamScaleTable[p][e]: trunc(p * e / 255), e from -255 to 255, rounded toward zero.
inline int32_t ScaleTowardZero(uint32_t p, int32_t e) {
  const int32_t sign = e >> 31;  // 0 or -1
  const int32_t m = static_cast<int32_t>(Div255(p * static_cast<uint32_t>((e ^ sign) - sign)));
  return (m ^ sign) - sign;
}

// Mix64Table[k][r][c]: floor((r * k + c * (63 - k)) / 63), all three 0..63.
inline uint32_t Mix63(uint32_t k, uint32_t r, uint32_t c) { return ((r * k + c * (63 - k)) * 2081u) >> 17; }

template <int Bits, Src S>
struct Source {
  using Word = PixelWord<Bits>;
  static constexpr ptrdiff_t kBytes =
      S == Src::Palette ? 1 : (S == Src::Alpha ? Word::kAlphaPixelBytes : Word::kBytes);

  // The raw value compared with the key: the index, the 16-bit word or the 32-bit word.
  static uint32_t Raw(const uint8_t* p) {
    if constexpr (S == Src::Palette) {
      return p[0];
    } else {
      return Word::Load(p);
    }
  }
  // A direct pixel's colour: the R5G6B5 word, or the whole 32-bit word.
  static uint32_t Colour(const uint8_t* p) { return Word::Load(p); }
  static uint32_t Alpha(const uint8_t* p) { return p[Word::kAlphaByte]; }
  // A palette entry, its offset taken in 64 bits (PixelWord::Entry takes it in 32): the
  // spans' loops then scale the index in the address itself.
  static uint32_t Entry(const uint8_t* palette, uint32_t index) { return Word::Load(palette + Word::kBytes * index); }
};

template <int Bits>
using Dest = PixelWord<Bits>;

// Channel values in their own widths: 5, 6, 5 bits of an R5G6B5 word, or bytes 2, 1, 0
// of a 32-bit pixel.
struct Rgb {
  uint32_t r, g, b;
};

template <int Bits>
inline Rgb Split(uint32_t c) {
  if constexpr (Bits == 16) {
    return {(c >> 11) & 31u, (c >> 5) & 63u, c & 31u};
  } else {
    return {(c >> 16) & 255u, (c >> 8) & 255u, c & 255u};
  }
}

template <int Bits>
inline uint32_t Join(Rgb v) {
  if constexpr (Bits == 16) {
    return (v.r << 11) | (v.g << 5) | v.b;
  } else {
    return (v.r << 16) | (v.g << 8) | v.b;
  }
}

// New colour bits under a 32-bit destination's byte 3; a 16-bit pixel is the word.
template <int Bits>
inline uint32_t KeepTop(uint32_t dst, uint32_t rgb) {
  if constexpr (Bits == 16) {
    return rgb;
  } else {
    return (dst & 0xFF000000u) | rgb;
  }
}

// The bright colour: each channel c becomes floor(bright * c / 255) on the channel's own
// value, with the bright colour's red, green and blue bytes: the MulTable entry that the
// textured spans and the flat triangle look up, worked out here so that a loop can run
// many pixels at once.
struct Bright {
  uint32_t r, g, b;
  explicit Bright(uint32_t bright) : r((bright >> 16) & 0xFFu), g((bright >> 8) & 0xFFu), b(bright & 0xFFu) {}
  Rgb operator()(Rgb v) const { return {Mul255(r, v.r), Mul255(g, v.g), Mul255(b, v.b)}; }
};

// A source colour's channels after the bright colour: unchanged when it is white.
template <int Bits, bool White>
struct Brightened {
  Bright bright;
  explicit Brightened(uint32_t brightColor) : bright(brightColor) {}
  Rgb operator()(uint32_t c) const {
    if constexpr (White) {
      return Split<Bits>(c);
    } else {
      return bright(Split<Bits>(c));
    }
  }
};

// floor((d * (2^Shift - n) + s * n) / 2^Shift) in every channel, n below 2^Shift; the
// sum stays below 2^32 for channels up to 255 and Shift up to 24.
template <unsigned Shift>
inline uint32_t Weigh(uint32_t d, uint32_t s, uint32_t n) {
  return (d * ((1u << Shift) - n) + s * n) >> Shift;
}
template <unsigned Shift>
inline Rgb Weigh(Rgb d, Rgb s, uint32_t n) {
  return {Weigh<Shift>(d.r, s.r, n), Weigh<Shift>(d.g, s.g, n), Weigh<Shift>(d.b, s.b, n)};
}

// ---- channel arithmetic in 16 bits ----
// Where every intermediate of a form fits 16 bits, it is written on uint16_t values so
// that the compiler can run eight channels per vector operation instead of four.

using U16 = uint16_t;

// floor(x / 255) for 0 <= x <= 65025.
inline U16 Div255N(U16 x) { return static_cast<U16>(static_cast<U16>(x + 1 + (x >> 8)) >> 8); }

// d + trunc(p * (m - d) / 255): ParamScaleTable[p][m - d] added to d, for channel values
// and p up to 255. Down: m is known not to lie above d.
template <bool Down = false>
inline U16 TowardTrunc(U16 d, U16 m, U16 p) {
  const bool up = !Down && m >= d;
  const U16 q = Div255N(static_cast<U16>(p * static_cast<U16>(up ? m - d : d - m)));
  return static_cast<U16>(up ? d + q : d - q);
}

// floor(d + (m - d) * n / 256), n up to 255: (d * (256 - n) + m * n) / 256 for channel
// values up to 255, whose sum stays below 2^16.
inline U16 Toward256(U16 d, U16 m, U16 n) {
  return static_cast<U16>(static_cast<U16>(static_cast<U16>(d * static_cast<U16>(256 - n)) + static_cast<U16>(m * n)) >> 8);
}

// floor(d + (m - d) * n / 65536), n below 65536, channel values up to 255: the change
// (m - d) * n is taken as its high and low 16 bits, so a move down rounds away from d.
// Down: m is known not to lie above d.
template <bool Down = false>
inline U16 Toward65536(U16 d, U16 m, U16 n) {
  const bool up = !Down && m >= d;
  const U16 diff = static_cast<U16>(up ? m - d : d - m);
  const U16 hi = static_cast<U16>((static_cast<uint32_t>(diff) * n) >> 16);
  const U16 lo = static_cast<U16>(diff * n);
  return static_cast<U16>(up ? d + hi : d - hi - (lo != 0));
}

// floor(s * d * w / (2^n * 2^Shift)) in every channel, n the channel's width (5, 6, 5 or
// 8): the product of two channel values in the channel's own range, scaled by a weight
// w over 2^Shift. Every product stays below 2^32 for weights up to 255 * 255.
template <int Bits, unsigned Shift = 0>
inline Rgb Product(Rgb s, Rgb d, uint32_t w = 1) {
  if constexpr (Bits == 16) {
    return {(s.r * d.r * w) >> (5 + Shift), (s.g * d.g * w) >> (6 + Shift), (s.b * d.b * w) >> (5 + Shift)};
  } else {
    return {(s.r * d.r * w) >> (8 + Shift), (s.g * d.g * w) >> (8 + Shift), (s.b * d.b * w) >> (8 + Shift)};
  }
}

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
