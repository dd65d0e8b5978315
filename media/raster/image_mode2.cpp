// Blend mode 2: saturating additive blend. Each channel of the destination gains a
// source term, the (brightened) source channel scaled by the blend parameter p, the
// blend image's threshold and the source alpha, and stays at its maximum when the sum
// exceeds it. The sum is made on the whole packed pixel (packed_ops.h), whose merged low
// bits are part of the result.
#include "media/raster/image_packed_ops.h"
#include "media/raster/image_walkers.h"
#include "media/raster/packed_ops.h"

namespace imgk {
namespace {

// The source terms, per channel (X(a, b) = floor(a * b / 255), s' the brightened
// channel):
//   16-bit fields: opaque X(p, s' * t / 256) or X(p, s'); translucent
//     X(p, s' * a * t / 65536), or without a blend image X(p, s * a / 256) brightened
//     after the alpha (X(p, X(bright, s * a / 256)));
//   32-bit bytes: opaque s' * t * p / 65536 or X(p, s'); translucent
//     s' * a * t * p / 2^24 or s' * a * p / 65536.
// All quotients round down. The term is added by the merging form.
template <int Bits, bool Blend, bool White>
struct Mode2Op {
  Brightened<Bits, White> colour;
  uint32_t p;
  explicit Mode2Op(const Frame& f) : colour(f.bright), p(static_cast<uint32_t>(f.param)) {}

  struct O {
    uint32_t e;
  };
  O Opaque(uint32_t c, uint32_t t) const {
    const Rgb s = colour(c);
    if constexpr (!Blend) {
      return {Join<Bits>({Mul255(p, s.r), Mul255(p, s.g), Mul255(p, s.b)})};
    } else if constexpr (Bits == 16) {
      return {Join<Bits>({Mul255(p, (s.r * t) >> 8), Mul255(p, (s.g * t) >> 8), Mul255(p, (s.b * t) >> 8)})};
    } else {
      const uint32_t n = t * p;
      return {Join<Bits>({(s.r * n) >> 16, (s.g * n) >> 16, (s.b * n) >> 16})};
    }
  }

  struct T {
    uint32_t e;
  };
  T Translucent(uint32_t c, uint32_t a, uint32_t t) const {
    if constexpr (Bits == 16 && !Blend) {
      // The alpha first, then the bright colour.
      const Rgb s = Split<Bits>(c);
      Rgb v{(s.r * a) >> 8, (s.g * a) >> 8, (s.b * a) >> 8};
      if constexpr (!White) v = colour.bright(v);
      return {Join<Bits>({Mul255(p, v.r), Mul255(p, v.g), Mul255(p, v.b)})};
    } else if constexpr (Bits == 16) {
      const Rgb s = colour(c);
      const uint32_t n = a * t;
      return {Join<Bits>({Mul255(p, (s.r * n) >> 16), Mul255(p, (s.g * n) >> 16), Mul255(p, (s.b * n) >> 16)})};
    } else if constexpr (Blend) {
      const Rgb s = colour(c);
      const uint32_t n = a * t * p;  // up to 255^3; times a channel stays below 2^32
      return {Join<Bits>({(s.r * n) >> 24, (s.g * n) >> 24, (s.b * n) >> 24})};
    } else {
      const Rgb s = colour(c);
      const uint32_t n = a * p;
      return {Join<Bits>({(s.r * n) >> 16, (s.g * n) >> 16, (s.b * n) >> 16})};
    }
  }

  static uint32_t Add(uint32_t d, uint32_t e) {
    if constexpr (Bits == 16) {
      return AddSaturate565(d, e);
    } else {
      return AddSaturate32(d, e);
    }
  }
  uint32_t PutOpaque(uint32_t d, const O& o) const { return Add(d, o.e); }
  uint32_t PutTranslucent(uint32_t d, const T& o) const { return Add(d, o.e); }
};

// p = 255 on the general path of a source without alpha, no blend image, white: the
// source pixel itself is the term, added without merging. 32-bit pixels one by one;
// 16-bit pixels in pairs from the first pixel of each clipped row, each pair added in
// one word; a pair with one key pixel adds its other pixel alone, and an odd last pixel
// is added alone.
struct FastAdd {
  struct O {
    uint32_t c;
  };
  O Opaque(uint32_t c, uint32_t) const { return {c}; }
  uint32_t PutOpaque(uint32_t d, const O& o) const { return AddFast32(d, o.c); }
  // Never called: the sources of this loop have no alpha.
  O Translucent(uint32_t c, uint32_t, uint32_t) const { return {c}; }
  uint32_t PutTranslucent(uint32_t d, const O& o) const { return AddFast32(d, o.c); }

  template <int B, Src S, bool Key>
    requires(B == 16)
  void Span(uint8_t* d, const uint8_t* s, const uint32_t* colours, int n, uint32_t key) const {
    int i = 0;
    for (; i + 1 < n; i += 2) {
      // Both source pixels as one word, the left one in the low half.
      const uint32_t c2 = S == Src::Palette ? (colours[i] | (colours[i + 1] << 16)) : pixel::Load32(s + 2 * i);
      const uint32_t d2 = pixel::Load32(d + 2 * i);
      uint32_t r = AddFastPair565(d2, c2);
      if constexpr (Key) {
        const bool key0 = (S == Src::Palette ? s[i] : (c2 & 0xFFFFu)) == key;
        const bool key1 = (S == Src::Palette ? s[i + 1] : (c2 >> 16)) == key;
        // With a key pixel in the pair, each other pixel is added alone.
        const uint32_t hidden = (key0 ? 0xFFFFu : 0u) | (key1 ? 0xFFFF0000u : 0u);
        const uint32_t alone = AddFast565(d2 & 0xFFFFu, c2 & 0xFFFFu) | (AddFast565(d2 >> 16, c2 >> 16) << 16);
        r = hidden == 0 ? r : ((alone & ~hidden) | (d2 & hidden));
      }
      pixel::Store32(d + 2 * i, r);
    }
    if (i < n) {
      const uint32_t c = S == Src::Palette ? colours[i] : pixel::Load16(s + 2 * i);
      if (!Key || (S == Src::Palette ? s[i] : c) != key) pixel::Store16(d + 2 * i, AddFast565(pixel::Load16(d + 2 * i), c));
    }
  }
};

struct Mode2 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    if (f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      if constexpr (P == Path::General && S != Src::Alpha && !Blend && White) {
        if (f.param == 255) return Walk<P, Bits, S, Blend, Key>(f, FastAdd{});
      }
      Walk<P, Bits, S, Blend, Key>(f, Mode2Op<Bits, Blend, White>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode2Bodies = MakeBodies<Mode2>();

}  // namespace imgk
