// Textured spans onto 16-bit 565 pixels, from 565 sources (with or without alpha) and
// from palette sources of 565 colours.
//
// Each channel is computed at its own width (red and blue 0..31, green 0..63) and put
// back at its field. A division by 255 is a MulTable or ParamScaleTable lookup and
// truncates toward zero; every other weighting is the exact floor of
// d + (c - d) * w / 2^k, computed as ((c - d) * w + d * 2^k) >> k on a value that is
// never negative and stays below 2^31.

#include <cstdint>
#include <type_traits>

#include "media/raster/blend_tables.h"
#include "media/raster/packed_ops.h"
#include "media/raster/textured_span_loop.h"

namespace textured {
namespace {

// Channel c (0 red, 1 green, 2 blue) of a 565 word, its largest value and its width in
// bits.
template <int C>
constexpr int Field(uint32_t w) {
  return static_cast<int>(C == 0 ? w >> 11 : (C == 1 ? (w >> 5) & 63 : w & 31));
}
template <int C>
constexpr int kFieldMax = C == 1 ? 63 : 31;
template <int C>
constexpr int kFieldBits = C == 1 ? 6 : 5;

// d + floor((target - d) * weight / 2^shift).
constexpr int Toward(int d, int target, int weight, int shift) {
  return ((target - d) * weight + (d << shift)) >> shift;
}

// Calls f(integral_constant<c>, d_c, s_c) for the three channels and packs the results.
template <class F>
uint32_t EachChannel(uint32_t d, uint32_t s, F&& f) {
  const int r = f(std::integral_constant<int, 0>{}, Field<0>(d), Field<0>(s));
  const int g = f(std::integral_constant<int, 1>{}, Field<1>(d), Field<1>(s));
  const int b = f(std::integral_constant<int, 2>{}, Field<2>(d), Field<2>(s));
  return (static_cast<uint32_t>(r) << 11) | (static_cast<uint32_t>(g) << 5) | static_cast<uint32_t>(b);
}

template <int Mode, bool BlendImage, bool Bright>
struct Ops565 {
  // With transparency on, alpha-0 texels are skipped in every mode but the two whose
  // alpha form already gives the right pixel: multiply (black) and multiply-blend (the
  // destination unchanged).
  static constexpr bool kSkipsAlphaZero = Mode != 4 && Mode != 11;

  // A channel lit by the bright colour.
  template <int C>
  static int Lit(const TexturedSpanInputs& in, int value) {
    if constexpr (!Bright) {
      return value;
    } else {
      const uint32_t* row = C == 0 ? in.brightRed : (C == 1 ? in.brightGreen : in.brightBlue);
      return static_cast<int>(row[value]);
    }
  }

  // The target a channel moves toward: the lit texel, its inversion lit (mode 10) or
  // its product with the destination (mode 11).
  template <int C>
  static int Target(const TexturedSpanInputs& in, int d, int s) {
    if constexpr (Mode == 10) {
      return Lit<C>(in, kFieldMax<C> - s);
    } else if constexpr (Mode == 11) {
      return (Lit<C>(in, s) * d) >> kFieldBits<C>;
    } else {
      return Lit<C>(in, s);
    }
  }

  // Modes 2 and 3: the source's contribution, packed, and the saturating combination.
  static uint32_t Saturate(uint32_t d, uint32_t x) {
    return Mode == 2 ? AddSaturate565(d, x) : SubSaturate565(d, x);
  }

  static uint32_t Plain(const TexturedSpanInputs& in, uint32_t d, uint32_t s, uint32_t t) {
    const int w = static_cast<int>(t);
    const int p = static_cast<int>(in.param);
    if constexpr (Mode == 0 && !BlendImage && !Bright) {
      return s;
    } else if constexpr (Mode == 2 || Mode == 3) {
      const uint32_t x = EachChannel(0, s, [&](auto c, int, int sc) {
        const int lit = Lit<decltype(c)::value>(in, sc);
        return static_cast<int>(in.paramProduct[BlendImage ? (lit * w) >> 8 : lit]);
      });
      return Saturate(d, x);
    } else {
      return EachChannel(d, s, [&](auto c, int dc, int sc) {
        constexpr int C = decltype(c)::value;
        const int target = Target<C>(in, dc, sc);
        if constexpr (Mode == 0) {
          return BlendImage ? Toward(dc, target, w, 8) : target;
        } else if constexpr (Mode == 4) {
          return BlendImage ? (dc * target * w) >> (kFieldBits<C> + 8) : (dc * target) >> kFieldBits<C>;
        } else {  // 1, 10, 11
          return BlendImage ? Toward(dc, target, w * p, 16) : dc + in.paramScale[target - dc];
        }
      });
    }
  }

  static uint32_t Alpha(const TexturedSpanInputs& in, uint32_t d, uint32_t s, uint32_t a, uint32_t t) {
    const int alpha = static_cast<int>(a);
    const int w = static_cast<int>(t);
    const int p = static_cast<int>(in.param);
    if constexpr (Mode == 2 || Mode == 3) {
      // Without a blend image the alpha scales the raw channel before the bright colour;
      // with one, the bright colour comes first.
      const uint32_t x = EachChannel(0, s, [&](auto c, int, int sc) {
        constexpr int C = decltype(c)::value;
        const int x = BlendImage ? (Lit<C>(in, sc) * w * alpha) >> 16 : Lit<C>(in, (sc * alpha) >> 8);
        return static_cast<int>(in.paramProduct[x]);
      });
      return Saturate(d, x);
    } else {
      return EachChannel(d, s, [&](auto c, int dc, int sc) {
        constexpr int C = decltype(c)::value;
        const int target = Target<C>(in, dc, sc);
        if constexpr (Mode == 11 && !BlendImage && !Bright && C == 1) {
          // Green keeps five more bits of its product target.
          return ((dc << 21) + (((sc * dc) >> 1) - 32 * dc) * alpha * p) >> 21;
        } else if constexpr (Mode == 0) {
          return BlendImage ? Toward(dc, target, w * alpha, 16) : Toward(dc, target, alpha, 8);
        } else if constexpr (Mode == 4) {
          return BlendImage ? (dc * target * w * alpha) >> (kFieldBits<C> + 16)
                            : (dc * target * alpha) >> (kFieldBits<C> + 8);
        } else {  // 1, 10, 11
          return BlendImage ? Toward(dc, target, w * alpha * p, 24) : Toward(dc, target, alpha * p, 16);
        }
      });
    }
  }
};

constexpr std::array<TexturedSpanFn, kSpanTableSize> kSpans565 = MakeSpanTable<16, Ops565>();

}  // namespace
}  // namespace textured

TexturedSpanFn TexturedSpan565(TexelForm form, int modeIndex, bool blendImage, bool bright, bool transparency) {
  return textured::kSpans565[textured::SpanTableIndex(form, modeIndex, blendImage, bright, transparency)];
}
