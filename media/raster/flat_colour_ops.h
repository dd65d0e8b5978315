// The pixel operations of one colour under a blend mode, shared by the flat triangle
// spans, the rectangle fill and the lines. Each kernel lights its colour its own way,
// then FlatColourOp picks the operation for the destination depth and the blend mode
// once per call and hands it to the kernel's loop, so no pixel loop tests the mode.
//
// 16-bit operations work on the 565 fields, interpolating through ParamScaleTable (a
// weight out of 255, truncated toward zero); 32-bit operations work on bytes 0 to 2,
// interpolating as floor((d * (256 - p) + c * p) / 256), and keep byte 3 unless stated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/raster/blend_tables.h"
#include "media/raster/packed_ops.h"
#include "media/raster/pixel_word.h"

namespace flat {

inline uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b) { return (r << 11) | (g << 5) | b; }

// Each field of d moved toward its target by trunc(p * (target - d) / 255), through the
// parameter's ParamScaleTable row.
inline uint32_t Toward565(int dr, int dg, int db, int tr, int tg, int tb, const int32_t* scale) {
  return Pack565(static_cast<uint32_t>(dr + scale[tr - dr]), static_cast<uint32_t>(dg + scale[tg - dg]),
                 static_cast<uint32_t>(db + scale[tb - db]));
}

// --- 16-bit 565 ---

struct Store565 {
  static constexpr int kBytes = 2;
  uint32_t c;
  uint32_t Apply(uint32_t) const { return c; }
};

// f = d + trunc(p * (c - d) / 255) per field; mode 1, and mode 10 with the inverted colour.
struct Mix565 {
  static constexpr int kBytes = 2;
  int cr, cg, cb;
  const int32_t* scale;  // ParamScaleRow(p)
  uint32_t Apply(uint32_t d) const {
    const int dr = static_cast<int>(d >> 11), dg = static_cast<int>((d >> 5) & 63), db = static_cast<int>(d & 31);
    return Toward565(dr, dg, db, cr, cg, cb, scale);
  }
};

struct Add565 {
  static constexpr int kBytes = 2;
  uint32_t x;  // the colour's fields scaled by p / 255
  uint32_t Apply(uint32_t d) const { return AddSaturate565(d, x); }
};

struct Sub565 {
  static constexpr int kBytes = 2;
  uint32_t x;
  uint32_t Apply(uint32_t d) const { return SubSaturate565(d, x); }
};

// Red floor(d * c / 32), green floor(d * c / 64), blue floor(d * c / 32), computed on the
// fields in place.
struct Mul565 {
  static constexpr int kBytes = 2;
  uint32_t c;
  uint32_t Apply(uint32_t d) const {
    const uint32_t g = (((d & 0x07E0u) * (c & 0x07E0u)) >> 11) & 0x07E0u;
    const uint32_t r = (((d & 0xF800u) * (c & 0xF800u)) >> 16) & 0xF800u;
    const uint32_t b = ((d & 0x1Fu) * (c & 0x1Fu)) >> 5;
    return r | g | b;
  }
};

// Blend toward the product of colour and pixel: m = the multiplied field, then
// d + trunc(p * (m - d) / 255).
struct MixProduct565 {
  static constexpr int kBytes = 2;
  int cr, cg, cb;
  const int32_t* scale;
  uint32_t Apply(uint32_t d) const {
    const int dr = static_cast<int>(d >> 11), dg = static_cast<int>((d >> 5) & 63), db = static_cast<int>(d & 31);
    return Toward565(dr, dg, db, (cr * dr) >> 5, (cg * dg) >> 6, (cb * db) >> 5, scale);
  }
};

// --- 32-bit ---

struct Store8888 {
  static constexpr int kBytes = 4;
  uint32_t c;
  uint32_t Apply(uint32_t) const { return c; }
};

// floor((d * (256 - p) + c * p) / 256) per byte (MixBytes32); mode 1, and mode 10 with
// the inverted colour.
struct Mix8888 {
  static constexpr int kBytes = 4;
  uint32_t keep;     // 256 - p
  uint32_t cpRB;     // (c & 0x00FF00FF) * p
  uint32_t cpG;      // (c & 0x0000FF00) * p
  uint32_t Apply(uint32_t d) const { return MixBytes32(d, keep, cpRB, cpG); }
};

struct Add8888 {
  static constexpr int kBytes = 4;
  uint32_t x;  // bytes 0-2: the colour scaled by p / 255; byte 3 zero
  uint32_t Apply(uint32_t d) const { return AddSaturate32(d, x); }
};

struct Sub8888 {
  static constexpr int kBytes = 4;
  uint32_t x;
  uint32_t Apply(uint32_t d) const { return SubSaturate32(d, x); }
};

// floor(d * c / 256) per byte.
struct Mul8888 {
  static constexpr int kBytes = 4;
  uint32_t cb, cg, cr;
  uint32_t Apply(uint32_t d) const {
    const uint32_t b = ((d & 0xFFu) * cb) >> 8;
    const uint32_t g = (((d >> 8) & 0xFFu) * cg) >> 8;
    const uint32_t r = (((d >> 16) & 0xFFu) * cr) >> 8;
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
  }
};

// m = floor(d * c / 256) per byte, then floor((d * (256 - p) + m * p) / 256).
struct MixProduct8888 {
  static constexpr int kBytes = 4;
  uint32_t cb, cg, cr;
  uint32_t keep, p;
  uint32_t Channel(uint32_t d, uint32_t c) const { return (d * keep + ((d * c) >> 8) * p) >> 8; }
  uint32_t Apply(uint32_t d) const {
    const uint32_t b = Channel(d & 0xFFu, cb);
    const uint32_t g = Channel((d >> 8) & 0xFFu, cg);
    const uint32_t r = Channel((d >> 16) & 0xFFu, cr);
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
  }
};

// --- loops ---

template <class Op>
inline void ApplyPixel(const Op& op, uint8_t* p) {
  using Word = PixelWord<Op::kBytes * 8>;
  Word::Store(p, op.Apply(Word::Load(p)));
}

// n >= 1 consecutive pixels from p.
template <class Op>
inline void ApplySpan(const Op& op, uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) ApplyPixel(op, p + static_cast<ptrdiff_t>(i) * Op::kBytes);
}

// Stores: a plain fill, no read of the destination.
template <>
inline void ApplySpan<Store565>(const Store565& op, uint8_t* p, int n) {
  const auto c = static_cast<uint16_t>(op.c);
  for (int i = 0; i < n; ++i) std::memcpy(p + static_cast<ptrdiff_t>(i) * 2, &c, 2);
}
template <>
inline void ApplySpan<Store8888>(const Store8888& op, uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) std::memcpy(p + static_cast<ptrdiff_t>(i) * 4, &op.c, 4);
}

// --- choice ---

// The colour with its fields scaled by p / 255 through MulTable, byte 3 zero.
inline uint32_t ScaledColour(int kind, uint32_t c, int p) {
  const uint32_t* row = MulTable[p];
  if (kind == 0) return Pack565(row[c >> 11], row[(c >> 5) & 63], row[c & 31]);
  return (row[(c >> 16) & 0xFF] << 16) | (row[(c >> 8) & 0xFF] << 8) | row[c & 0xFF];
}

// Calls fn(op) with the operation of the lit colour c (for kind 0 a 565 word in the low
// 16 bits, the rest zero) for the destination kind, blend mode and parameter p (0..255).
// Returns false, without calling fn, where nothing is drawn: a kind other than 0 and 1,
// a mode other than 0 to 4, 10 and 11, and p = 0 in modes 1 to 3.
template <class Fn>
bool WithFlatColourOp(int kind, int mode, int p, uint32_t c, Fn&& fn) {
  if (kind != 0 && kind != 1) return false;
  if (p < 0 || p > 255) return false;
  if ((mode == 1 || mode == 2 || mode == 3) && p == 0) return false;
  if (mode == 1 && p == 255) mode = 0;
  if (kind == 0) {
    const int cr = static_cast<int>(c >> 11), cg = static_cast<int>((c >> 5) & 63), cb = static_cast<int>(c & 31);
    switch (mode) {
      case 0: fn(Store565{c}); return true;
      case 1: fn(Mix565{cr, cg, cb, ParamScaleRow(p)}); return true;
      case 2: fn(Add565{ScaledColour(0, c, p)}); return true;
      case 3: fn(Sub565{ScaledColour(0, c, p)}); return true;
      case 4: fn(Mul565{c}); return true;
      case 10: fn(Mix565{31 - cr, 63 - cg, 31 - cb, ParamScaleRow(p)}); return true;
      case 11: fn(MixProduct565{cr, cg, cb, ParamScaleRow(p)}); return true;
      default: return false;
    }
  }
  const uint32_t cb = c & 0xFFu, cg = (c >> 8) & 0xFFu, cr = (c >> 16) & 0xFFu;
  const auto up = static_cast<uint32_t>(p);
  switch (mode) {
    case 0: fn(Store8888{c}); return true;
    case 1: fn(Mix8888{256 - up, (c & 0x00FF00FFu) * up, (c & 0x0000FF00u) * up}); return true;
    case 2: fn(Add8888{ScaledColour(1, c, p)}); return true;
    case 3: fn(Sub8888{ScaledColour(1, c, p)}); return true;
    case 4: fn(Mul8888{cb, cg, cr}); return true;
    case 10: {
      const uint32_t inverted = ~c & 0x00FFFFFFu;
      fn(Mix8888{256 - up, (inverted & 0x00FF00FFu) * up, (inverted & 0x0000FF00u) * up});
      return true;
    }
    case 11: fn(MixProduct8888{cb, cg, cr, 256 - up, up}); return true;
    default: return false;
  }
}

// The colour as the destination reads it: a 16-bit destination keeps only the low 16
// bits, so that no field indexes past a table row.
inline uint32_t DestinationColour(int kind, uint32_t colour) { return kind == 0 ? colour & 0xFFFFu : colour; }

// The kernels light their colour by the bright colour in two ways that differ on
// purpose, each pinned by its kernel's results: the flat triangle through the product
// table (LightByProduct), the rectangle fill and the lines by a shift (LightByShift).
// Byte 3 of a 32-bit colour is kept by both.

// The flat triangle: each channel becomes floor(channel * bright / 255), even when the
// bright colour is white.
inline uint32_t LightByProduct(int kind, uint32_t c, uint32_t bright) {
  const uint32_t* red = MulTable[(bright >> 16) & 0xFF];
  const uint32_t* green = MulTable[(bright >> 8) & 0xFF];
  const uint32_t* blue = MulTable[bright & 0xFF];
  if (kind == 0) return Pack565(red[c >> 11], green[(c >> 5) & 63], blue[c & 31]);
  return (c & 0xFF000000u) | (red[(c >> 16) & 0xFF] << 16) | (green[(c >> 8) & 0xFF] << 8) | blue[c & 0xFF];
}

// The rectangle fill and the lines: unless the bright colour is white, each channel
// becomes floor(channel * bright / 256).
inline uint32_t LightByShift(int kind, uint32_t c, uint32_t bright) {
  if ((bright & 0x00FFFFFFu) == 0x00FFFFFFu) return c;
  const uint32_t br = (bright >> 16) & 0xFF, bg = (bright >> 8) & 0xFF, bb = bright & 0xFF;
  if (kind == 0) return Pack565(((c >> 11) * br) >> 8, (((c >> 5) & 63) * bg) >> 8, ((c & 31) * bb) >> 8);
  return (c & 0xFF000000u) | (((((c >> 16) & 0xFF) * br) >> 8) << 16) | (((((c >> 8) & 0xFF) * bg) >> 8) << 8) |
         (((c & 0xFF) * bb) >> 8);
}

}  // namespace flat
