// Internal to the image kernels: pixel operations that several blend modes share, in the
// shape documented in image_walkers.h.
//
// - TermOp: a source term packed like a pixel and combined with the destination whole
//   (the saturating add of mode 2, the clamped subtraction of mode 3).
// - WholePixelOp: the same combinations with the source pixel itself as the term, for
//   parameter 255 without blend image, bright colour or alpha; on the plain kernel's
//   general path 16-bit pixels go in pairs.
// - TowardOp: each channel moved from the destination toward a target by a weight made
//   of the parameter, the blend image's threshold and the source alpha (modes 1, 10 and
//   11), and TowardMode, the body of a mode made of it alone.
#pragma once

#include <cstdint>

#include "media/raster/image_packed_ops.h"
#include "media/raster/image_pixel.h"
#include "media/raster/image_walkers.h"
#include "media/raster/packed_ops.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

// ---- whole-pixel combinations: One<Bits>(d, x) for one pixel, Pair(d2, x2) for two
// 16-bit pixels in one word (the left one in the low half), VOne<Bits>(d, x) for a
// register of pixels ----

// Saturating add with the lowest bits merged.
struct MergingAdd {
  template <int Bits>
  static uint32_t One(uint32_t d, uint32_t x) {
    return Bits == 16 ? AddSaturate565(d, x) : AddSaturate32(d, x);
  }
#if defined(QZ_RASTER_VECTORS)
  template <int Bits, class V>
  [[gnu::always_inline]] static V VOne(V d, V x) {
    if constexpr (Bits == 16) {
      return vec::AddSaturate565(d, x);
    } else {
      return vec::AddSaturate32(d, x);
    }
  }
#endif
};

// Saturating add without merging.
struct FastAdd {
  template <int Bits>
  static uint32_t One(uint32_t d, uint32_t x) {
    return Bits == 16 ? AddFast565(d, x) : AddFast32(d, x);
  }
#if defined(QZ_RASTER_VECTORS)
  template <int Bits, class V>
  [[gnu::always_inline]] static V VOne(V d, V x) {
    if constexpr (Bits == 16) {
      return vec::AddFast565(d, x);
    } else {
      return vec::AddFast32(d, x);
    }
  }
#endif
  static uint32_t Pair(uint32_t d2, uint32_t x2) { return AddFastPair565(d2, x2); }
#if defined(QZ_RASTER_VECTORS)
  template <class V>
  [[gnu::always_inline]] static V VPair(V d2, V x2) {
    return vec::AddFastPair565(d2, x2);
  }
#endif
};

// Subtraction clamped at zero with guard bits; a 32-bit pixel's byte 3 becomes 0.
struct Subtract {
  template <int Bits>
  static uint32_t One(uint32_t d, uint32_t x) {
    return Bits == 16 ? SubSaturate565(d, x) : SubSaturate32(d, x);
  }
#if defined(QZ_RASTER_VECTORS)
  template <int Bits, class V>
  [[gnu::always_inline]] static V VOne(V d, V x) {
    if constexpr (Bits == 16) {
      return vec::SubSaturate565(d, x);
    } else {
      return vec::SubSaturate32(d, x);
    }
  }
#endif
  static uint32_t Pair(uint32_t d2, uint32_t x2) { return SubPair565(d2, x2); }
#if defined(QZ_RASTER_VECTORS)
  template <class V>
  [[gnu::always_inline]] static V VPair(V d2, V x2) {
    return vec::SubPair565(d2, x2);
  }
#endif
};

// The source term, per channel (X(a, b) = floor(a * b / 255), s' the brightened channel):
//   16-bit fields: opaque X(p, s' * t / 256) or X(p, s'); translucent
//     X(p, s' * a * t / 65536), or without a blend image X(p, s * a / 256) brightened
//     after the alpha (X(p, X(bright, s * a / 256)));
//   32-bit bytes: opaque s' * t * p / 65536 or X(p, s'); translucent
//     s' * a * t * p / 2^24 or s' * a * p / 65536.
// All quotients round down; each term lies within its channel's range.
template <int Bits, bool Blend, bool White, class Combine>
struct TermOp {
  Brightened<Bits, White> colour;
  uint32_t p;
  explicit TermOp(const Frame& f) : colour(f.bright), p(static_cast<uint32_t>(f.param)) {}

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
  O Translucent(uint32_t c, uint32_t a, uint32_t t) const {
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
  uint32_t PutOpaque(uint32_t d, const O& o) const { return Combine::template One<Bits>(d, o.e); }
  uint32_t PutTranslucent(uint32_t d, const O& o) const { return Combine::template One<Bits>(d, o.e); }

#if defined(QZ_RASTER_VECTORS)
  // The terms packed like pixels (byte 3 of a 32-bit term 0), combined whole.
  template <class V>
  [[gnu::always_inline]] V Combined(V d, const vec::Chans<Bits, V>& e) const {
    V x = vec::Join(e);
    if constexpr (Bits == 32) x = lanes::And(x, lanes::Reg<V>::Set32(0x00FFFFFFu));
    return Combine::template VOne<Bits>(d, x);
  }
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V t) const {
    const vec::Chans<Bits, V> s = vec::Colours(colour, c);
    const V pv = lanes::Reg<V>::Set16(p);
    if constexpr (!Blend) {
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE { return vec::Mul255(pv, s.c[k.k]); }));
    } else if constexpr (Bits == 16) {
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                        return vec::Mul255(pv, lanes::ShrL16<8>(lanes::MulLo16(s.c[k.k], t)));
                      }));
    } else {
      const vec::Chans<Bits, V> n = vec::Spread<Bits>(vec::MulSmall(t, lanes::Reg<V>::Set32(p)));
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                        return lanes::MulHi16(s.c[k.k], n.c[k.k]);
                      }));
    }
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V a, V t) const {
    const V pv = lanes::Reg<V>::Set16(p);
    if constexpr (Bits == 16 && !Blend) {
      // The alpha first, then the bright colour.
      const vec::Chans<Bits, V> s = vec::Split<Bits>(c);
      const vec::Chans<Bits, V> scaled = vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
        return lanes::ShrL16<8>(lanes::MulLo16(s.c[k.k], a));
      });
      const vec::Chans<Bits, V> v = vec::Brighten<Bits, White, V>(colour, scaled);
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE { return vec::Mul255(pv, v.c[k.k]); }));
    } else if constexpr (Bits == 16) {
      const vec::Chans<Bits, V> s = vec::Colours(colour, c);
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                        return vec::Mul255(pv, lanes::MulHi16(lanes::MulLo16(s.c[k.k], a), t));
                      }));
    } else if constexpr (Blend) {
      const vec::Chans<Bits, V> s = vec::Colours(colour, c), w = vec::Spread<Bits>(a);
      const vec::Chans<Bits, V> n = vec::Spread<Bits>(vec::MulSmall(t, lanes::Reg<V>::Set32(p)));
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                        return lanes::ShrL16<8>(lanes::MulHi16(lanes::MulLo16(s.c[k.k], w.c[k.k]), n.c[k.k]));
                      }));
    } else {
      const vec::Chans<Bits, V> s = vec::Colours(colour, c);
      const vec::Chans<Bits, V> n = vec::Spread<Bits>(vec::MulSmall(a, lanes::Reg<V>::Set32(p)));
      return Combined(d, vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                        return lanes::MulHi16(s.c[k.k], n.c[k.k]);
                      }));
    }
  }
#endif
};

// The source pixel (or palette entry) itself as the term. With Pairs, a span of 16-bit
// pixels goes in pairs from its first pixel, each pair combined in one word; a pair with
// one key pixel combines its other pixel alone, and an odd last pixel goes alone.
template <int Bits, class Combine, bool Pairs>
struct WholePixelOp {
  struct O {
    uint32_t c;
  };
  O Opaque(uint32_t c, uint32_t) const { return {c}; }
  uint32_t PutOpaque(uint32_t d, const O& o) const { return Combine::template One<Bits>(d, o.c); }
  // Never called: the sources of these loops have no alpha.
  O Translucent(uint32_t c, uint32_t, uint32_t) const { return {c}; }
  uint32_t PutTranslucent(uint32_t d, const O& o) const { return PutOpaque(d, o); }

#if defined(QZ_RASTER_VECTORS)
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V) const {
    return Combine::template VOne<Bits>(d, c);
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V, V t) const {
    return VOpaque(d, c, t);
  }
#endif

#if defined(QZ_RASTER_VECTORS)
  // The pairs of pixels i.. a register at a time (each 32-bit lane a pair) while a whole
  // register fits; returns the first pixel left.
  template <class V, Src S, bool Key>
  int PairRegisters(uint8_t* d, const uint8_t* s, const uint8_t* row, int i, int n, uint32_t key) const {
    using lanes::Reg;
    constexpr int kLanes = vec::kPixels<16, V>;
    const V keys = Reg<V>::Set16(key);
    for (; i + kLanes <= n; i += kLanes) {
      const V c2 = Reg<V>::Load(row + 2 * i);
      const V d2 = Reg<V>::Load(d + 2 * i);
      V r = Combine::VPair(d2, c2);
      if constexpr (Key) {
        // A key pixel keeps its destination, and the other pixel of its pair is combined
        // alone.
        const V raw = S == Src::Palette ? Reg<V>::Bytes16(s + i) : c2;
        const auto hidden = lanes::CmpEq16(raw, keys);
        const V alone = lanes::Select16(hidden, d2, Combine::template VOne<16>(d2, c2));
        r = lanes::Select16(lanes::EitherHalf16(hidden), alone, r);
      }
      Reg<V>::Store(d + 2 * i, r);
    }
    return i;
  }
#endif

  template <int B, Src S, bool Key>
    requires(Pairs && B == 16)
  void Span(uint8_t* d, const uint8_t* s, const uint8_t* palette, int n, uint32_t key) const {
    // A palette source's entries (of a span of at most kSpan pixels) are looked up first:
    // they make a row of 16-bit pixels, read in pairs like a direct row.
    uint16_t colours[S == Src::Palette ? kSpan : 1];
    if constexpr (S == Src::Palette) GatherEntries(colours, s, palette, n);
    const uint8_t* row = S == Src::Palette ? reinterpret_cast<const uint8_t*>(colours) : s;
    int i = 0;
#if defined(QZ_RASTER_VECTORS)
#if defined(QZ_RASTER_V512)
    i = PairRegisters<lanes::V512, S, Key>(d, s, row, i, n, key);
#endif
#if defined(QZ_RASTER_V256)
    i = PairRegisters<lanes::V256, S, Key>(d, s, row, i, n, key);
#endif
    i = PairRegisters<lanes::V128, S, Key>(d, s, row, i, n, key);
#endif
    for (; i + 1 < n; i += 2) {
      // Both source pixels as one word, the left one in the low half.
      const uint32_t c2 = PixelWord<32>::Load(row + 2 * i);
      const uint32_t d2 = PixelWord<32>::Load(d + 2 * i);
      uint32_t r = Combine::Pair(d2, c2);
      if constexpr (Key) {
        const bool key0 = (S == Src::Palette ? s[i] : (c2 & 0xFFFFu)) == key;
        const bool key1 = (S == Src::Palette ? s[i + 1] : (c2 >> 16)) == key;
        // With a key pixel in the pair, each other pixel is combined alone.
        const uint32_t hidden = (key0 ? 0xFFFFu : 0u) | (key1 ? 0xFFFF0000u : 0u);
        const uint32_t alone = Combine::template One<16>(d2 & 0xFFFFu, c2 & 0xFFFFu) |
                               (Combine::template One<16>(d2 >> 16, c2 >> 16) << 16);
        r = hidden == 0 ? r : ((alone & ~hidden) | (d2 & hidden));
      }
      PixelWord<32>::Store(d + 2 * i, r);
    }
    if (i < n) {
      const uint32_t c = PixelWord<16>::Load(row + 2 * i);
      if (!Key || (S == Src::Palette ? s[i] : c) != key) {
        PixelWord<16>::Store(d + 2 * i, Combine::template One<16>(PixelWord<16>::Load(d + 2 * i), c));
      }
    }
  }
};

// What a weighted blend moves each channel toward: the brightened source (mode 1), the
// brightened complement of the source (mode 10), or floor(s' * d / 2^n), the product of
// the brightened source and the destination in the channel's width n (mode 11).
enum class Toward { Source, Inverse, Product };

// Each channel moves from d toward its target m by
//   opaque: with a blend image floor(d + (m - d) * t * p / 65536); without, on 16-bit
//     fields d + trunc(p * (m - d) / 255), on 32-bit bytes floor(d + (m - d) * p / 256);
//   translucent: floor(d + (m - d) * a * t * p / 2^24), or floor(d + (m - d) * a * p / 65536)
//     without a blend image.
// The weights stay below 1, so every result lies between d and m. The product target
// without a blend image, with a white bright colour, weighs 16-bit green translucent
// pixels on a product kept to 1/32 of a green step: floor(s * d / 2) against 32 * d.
template <int Bits, bool Blend, bool White, Toward To>
struct TowardOp {
  Brightened<Bits, White> colour;
  U16 p;
  explicit TowardOp(const Frame& f) : colour(f.bright), p(static_cast<U16>(f.param)) {}

  [[gnu::always_inline]] Rgb Source(uint32_t c) const { return colour(To == Toward::Inverse ? ~c : c); }

  // The weighted forms whose intermediates fit 16 bits (image_pixel.h).
  enum class Form { Trunc, Of256, Of65536 };

  // One channel of width Width: its target, then the form.
  template <Form F, unsigned Width>
  [[gnu::always_inline]] static U16 Channel(U16 d, U16 s, U16 n) {
    // A product target never lies above d.
    constexpr bool kDown = To == Toward::Product;
    U16 m = s;
    if constexpr (kDown) m = static_cast<U16>(static_cast<U16>(s * d) >> Width);
    if constexpr (F == Form::Trunc) {
      return TowardTrunc<kDown>(d, m, n);
    } else if constexpr (F == Form::Of256) {
      return Toward256(d, m, n);
    } else {
      return Toward65536<kDown>(d, m, n);
    }
  }
  template <Form F>
  [[gnu::always_inline]] static uint32_t Move(uint32_t d, const Rgb& s, uint32_t n) {
    const Rgb dv = Split<Bits>(d);
    constexpr unsigned kRedBlue = Bits == 16 ? 5 : 8;
    constexpr unsigned kGreen = Bits == 16 ? 6 : 8;
    const U16 w = static_cast<U16>(n);
    const U16 r = Channel<F, kRedBlue>(static_cast<U16>(dv.r), static_cast<U16>(s.r), w);
    const U16 g = Channel<F, kGreen>(static_cast<U16>(dv.g), static_cast<U16>(s.g), w);
    const U16 b = Channel<F, kRedBlue>(static_cast<U16>(dv.b), static_cast<U16>(s.b), w);
    return KeepTop<Bits>(d, Join<Bits>({r, g, b}));
  }

  struct O {
    Rgb s;
    uint32_t n;  // the weight: t * p over 65536 with a blend image, else p
  };
  // t * p and a * p fit 16 bits; a * t * p does not.
  [[gnu::always_inline]] O Opaque(uint32_t c, uint32_t t) const {
    return {Source(c), Blend ? static_cast<U16>(static_cast<U16>(t) * p) : p};
  }
  [[gnu::always_inline]] uint32_t PutOpaque(uint32_t d, const O& o) const {
    if constexpr (Blend) {
      return Move<Form::Of65536>(d, o.s, o.n);
    } else if constexpr (Bits == 16) {
      return Move<Form::Trunc>(d, o.s, o.n);
    } else {
      return Move<Form::Of256>(d, o.s, o.n);
    }
  }

  [[gnu::always_inline]] O Translucent(uint32_t c, uint32_t a, uint32_t t) const {
    if constexpr (Blend) {
      return {Source(c), a * t * p};
    } else {
      return {Source(c), static_cast<U16>(static_cast<U16>(a) * p)};
    }
  }
  [[gnu::always_inline]] uint32_t PutTranslucent(uint32_t d, const O& o) const {
    if constexpr (Blend) {
      // a * t * p needs more than 16 bits.
      const Rgb dv = Split<Bits>(d);
      const Rgb m = To == Toward::Product ? Product<Bits>(o.s, dv) : o.s;
      return KeepTop<Bits>(d, Join<Bits>(Weigh<24>(dv, m, o.n)));
    } else if constexpr (To == Toward::Product && Bits == 16 && White) {
      // Green toward floor(s * d / 2) in 1/32 steps: floor((32 d * 65536 - (32 d - m') * n) / 2^21).
      const uint32_t rb = Move<Form::Of65536>(d, o.s, o.n) & 0xF81Fu;
      const U16 n = static_cast<U16>(o.n);
      const U16 dg = static_cast<U16>((d >> 5) & 63u);
      const U16 fine = static_cast<U16>(dg * 32);
      const U16 gap = static_cast<U16>(fine - static_cast<U16>(static_cast<U16>(o.s.g * dg) >> 1));
      const U16 hi = static_cast<U16>((static_cast<uint32_t>(gap) * n) >> 16);
      const U16 lo = static_cast<U16>(gap * n);
      const U16 g = static_cast<U16>(static_cast<U16>(fine - hi - (lo != 0)) >> 5);
      return rb | static_cast<uint32_t>(g) << 5;
    } else {
      return Move<Form::Of65536>(d, o.s, o.n);
    }
  }

#if defined(QZ_RASTER_VECTORS)
  // The targets of a register of pixels, channel by channel.
  template <class V>
  [[gnu::always_inline]] vec::Chans<Bits, V> VTargets(const vec::Chans<Bits, V>& d, V c) const {
    const vec::Chans<Bits, V> s =
        vec::Colours(colour, To == Toward::Inverse ? lanes::Xor(c, lanes::Reg<V>::Set32(0xFFFFFFFFu)) : c);
    if constexpr (To == Toward::Product) {
      return vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
        return lanes::ShrL16<vec::kChanBits<Bits, decltype(k)::k>>(lanes::MulLo16(s.c[k.k], d.c[k.k]));
      });
    } else {
      return s;
    }
  }
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V t) const {
    constexpr bool kDown = To == Toward::Product;
    const vec::Chans<Bits, V> dv = vec::Split<Bits>(d), m = VTargets(dv, c);
    if constexpr (Blend) {
      const vec::Chans<Bits, V> n = vec::Spread<Bits>(vec::MulSmall(t, vec::SetPixels<Bits, V>(p)));
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return vec::Toward65536<kDown>(dv.c[k.k], m.c[k.k], n.c[k.k]);
                                })));
    } else if constexpr (Bits == 16) {
      const V pv = lanes::Reg<V>::Set16(p);
      return vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
        return vec::TowardTrunc<kDown>(dv.c[k.k], m.c[k.k], pv);
      }));
    } else {
      const V pv = lanes::Reg<V>::Set16(p);
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return vec::Toward256(dv.c[k.k], m.c[k.k], pv);
                                })));
    }
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V a, V t) const {
    constexpr bool kDown = To == Toward::Product;
    const vec::Chans<Bits, V> dv = vec::Split<Bits>(d), m = VTargets(dv, c);
    if constexpr (Blend) {
      // a * t * p needs more than 16 bits: the gap is weighed by a, then by t * p.
      const vec::Chans<Bits, V> w = vec::Spread<Bits>(a);
      const vec::Chans<Bits, V> n = vec::Spread<Bits>(vec::MulSmall(t, vec::SetPixels<Bits, V>(p)));
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return vec::Toward2p24<kDown>(dv.c[k.k], m.c[k.k], w.c[k.k], n.c[k.k]);
                                })));
    } else {
      const vec::Chans<Bits, V> n = vec::Spread<Bits>(vec::MulSmall(a, vec::SetPixels<Bits, V>(p)));
      vec::Chans<Bits, V> r = vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
        return vec::Toward65536<kDown>(dv.c[k.k], m.c[k.k], n.c[k.k]);
      });
      if constexpr (To == Toward::Product && Bits == 16 && White) {
        // Green toward floor(s * d / 2) in 1/32 steps.
        using lanes::MulLo16, lanes::Shl16, lanes::ShrL16, lanes::Sub16;
        const V s = vec::Split<Bits>(c).c[1];
        const V fine = Shl16<5>(dv.c[1]);
        const V gap = Sub16(fine, ShrL16<1>(MulLo16(s, dv.c[1])));
        r.c[1] = ShrL16<5>(Sub16(Sub16(fine, lanes::MulHi16(gap, n.c[1])), vec::NonZero(MulLo16(gap, n.c[1]))));
      }
      return vec::KeepTop<Bits>(d, vec::Join(r));
    }
  }
#endif
};

// The body of a mode that moves each channel toward its target and nothing else (modes
// 10 and 11). At p = 0 every weight is 0 and each pixel would be written with its own
// value, so such a draw does nothing.
template <Toward To>
struct TowardMode {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    if (f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      Walk<P, Bits, S, Blend, Key>(f, TowardOp<Bits, Blend, White, To>(f));
    });
  }
};

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
