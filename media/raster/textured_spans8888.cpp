// Textured spans onto 32-bit pixels (blue, green, red in bytes 0 to 2, byte 3 no
// colour), from 32-bit sources (with or without alpha in byte 3) and from palette
// sources of 4-byte entries. A texel is read as its whole word, byte 3 included, so the
// transparent key compares all 32 bits.
//
// Each channel is a byte. A division by 255 is a MulTable lookup and truncates toward
// zero (the bright colour, and the parameter's weighting of the add and subtract
// contributions without blend image or alpha); every other weighting is the exact floor
// of d + (target - d) * w / 2^k for k = 8, 16 or 24, or of a product of up to four
// bytes over 2^k. Those values lie in 0 .. 2^32 - 1 but the products on the way do not
// fit a signed 32-bit integer, so they are computed in unsigned 32-bit arithmetic with
// wrap-around, which gives the exact result. Byte 3 of the destination is kept except
// by the plain copy (the texel's or palette entry's byte 3) and by the add and subtract
// (red's carry, or 0).

#include <cstdint>
#include <type_traits>

#include "media/raster/blend_tables.h"
#include "media/raster/packed_ops.h"
#include "media/raster/textured_span_loop.h"

namespace textured {
namespace {

// Byte c (0 blue, 1 green, 2 red) of a pixel.
template <int C>
constexpr uint32_t Channel(uint32_t w) {
  return (w >> (8 * C)) & 0xFFu;
}

// floor((d * 2^shift + (target - d) * weight) / 2^shift); the sum lies in 0 .. 2^32 - 1,
// so the wrapping products give it exactly.
constexpr uint32_t Toward(uint32_t d, uint32_t target, uint32_t weight, int shift) {
  return ((d << shift) + (target - d) * weight) >> shift;
}

// Calls f(integral_constant<c>, d_c, s_c) for blue, green and red and packs the results
// over byte 3 of d.
template <class F>
uint32_t EachChannel(uint32_t d, uint32_t s, F&& f) {
  const uint32_t b = f(std::integral_constant<int, 0>{}, Channel<0>(d), Channel<0>(s));
  const uint32_t g = f(std::integral_constant<int, 1>{}, Channel<1>(d), Channel<1>(s));
  const uint32_t r = f(std::integral_constant<int, 2>{}, Channel<2>(d), Channel<2>(s));
  return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

template <int Mode, bool BlendImage, bool Bright>
struct Ops8888 {
  // With transparency on, alpha-0 texels are skipped in the modes that draw the source
  // itself or add or subtract it; multiply, invert and multiply-blend weigh them in.
  static constexpr bool kSkipsAlphaZero = Mode <= 3;

  // A channel lit by the bright colour.
  template <int C>
  static uint32_t Lit(const TexturedSpanInputs& in, uint32_t value) {
    if constexpr (!Bright) {
      return value;
    } else {
      const uint32_t* row = C == 0 ? in.brightBlue : (C == 1 ? in.brightGreen : in.brightRed);
      return row[value];
    }
  }

  // The target a channel moves toward: the lit texel, its inversion lit (mode 10) or
  // its product with the destination (mode 11).
  template <int C>
  static uint32_t Target(const TexturedSpanInputs& in, uint32_t d, uint32_t s) {
    if constexpr (Mode == 10) {
      return Lit<C>(in, 255 - s);
    } else if constexpr (Mode == 11) {
      return (Lit<C>(in, s) * d) >> 8;
    } else {
      return Lit<C>(in, s);
    }
  }

  // The targets of blue, green and red packed in one word (byte 3 not meaningful).
  static uint32_t TargetWord(const TexturedSpanInputs& in, uint32_t d, uint32_t s) {
    if constexpr (Mode == 10 && !Bright) {
      return ~s;
    } else if constexpr (Mode != 10 && Mode != 11 && !Bright) {
      return s;
    } else {
      return EachChannel(d, s, [&](auto c, uint32_t dc, uint32_t sc) { return Target<decltype(c)::value>(in, dc, sc); });
    }
  }

  // Modes 2 and 3: the whole-word saturating combination with the contribution x.
  static uint32_t Saturate(uint32_t d, uint32_t x) { return Mode == 2 ? AddSaturate32(d, x) : SubSaturate32(d, x); }

  static uint32_t Plain(const TexturedSpanInputs& in, uint32_t d, uint32_t s, uint32_t t) {
    const uint32_t p = in.param;
    if constexpr (Mode == 0 && !BlendImage && !Bright) {
      return s;  // the whole texel, byte 3 included
    } else if constexpr (Mode == 2 || Mode == 3) {
      const uint32_t x = EachChannel(0, s, [&](auto c, uint32_t, uint32_t sc) {
        const uint32_t lit = Lit<decltype(c)::value>(in, sc);
        return BlendImage ? (lit * t * p) >> 16 : in.paramProduct[lit];
      });
      return Saturate(d, x);
    } else if constexpr (Mode == 0 && BlendImage) {
      return MixBytes32(d, TargetWord(in, d, s), t);
    } else if constexpr ((Mode == 1 || Mode == 10 || Mode == 11) && !BlendImage) {
      return MixBytes32(d, TargetWord(in, d, s), p);
    } else {
      return EachChannel(d, s, [&](auto c, uint32_t dc, uint32_t sc) {
        const uint32_t target = Target<decltype(c)::value>(in, dc, sc);
        if constexpr (Mode == 0) {
          return target;  // lit by the bright colour
        } else if constexpr (Mode == 4) {
          return BlendImage ? (t * target * dc) >> 16 : (target * dc) >> 8;
        } else {  // 1, 10, 11 with a blend image
          return Toward(dc, target, t * p, 16);
        }
      });
    }
  }

  static uint32_t Alpha(const TexturedSpanInputs& in, uint32_t d, uint32_t s, uint32_t a, uint32_t t) {
    const uint32_t p = in.param;
    if constexpr (Mode == 2 || Mode == 3) {
      // The bright colour first, then the weights.
      const uint32_t x = EachChannel(0, s, [&](auto c, uint32_t, uint32_t sc) {
        const uint32_t lit = Lit<decltype(c)::value>(in, sc);
        return BlendImage ? (lit * t * a * p) >> 24 : (lit * a * p) >> 16;
      });
      return Saturate(d, x);
    } else if constexpr (Mode == 0 && !BlendImage) {
      return MixBytes32(d, TargetWord(in, d, s), a);
    } else {
      return EachChannel(d, s, [&](auto c, uint32_t dc, uint32_t sc) {
        const uint32_t target = Target<decltype(c)::value>(in, dc, sc);
        if constexpr (Mode == 0) {
          return Toward(dc, target, t * a, 16);
        } else if constexpr (Mode == 4) {
          return BlendImage ? (t * target * a * dc) >> 24 : (target * a * dc) >> 16;
        } else {  // 1, 10, 11
          return BlendImage ? Toward(dc, target, t * a * p, 24) : Toward(dc, target, a * p, 16);
        }
      });
    }
  }
};

constexpr std::array<TexturedSpanFn, kSpanTableSize> kSpans8888 = MakeSpanTable<32, Ops8888>();

}  // namespace
}  // namespace textured

TexturedSpanFn TexturedSpan8888(TexelForm form, int modeIndex, bool blendImage, bool bright, bool transparency) {
  return textured::kSpans8888[textured::SpanTableIndex(form, modeIndex, blendImage, bright, transparency)];
}
