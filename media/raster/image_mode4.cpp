// Blend mode 4: multiply. Each channel of the destination becomes its product with the
// (brightened) source channel over the channel's range, floor(d * s / 2^n) with n its
// width (5, 6, 5 or 8 bits), so a white source still darkens by one step; the product
// is scaled further by the weight of the plain draw: the source alpha a over 256, the
// blend image's threshold t over 256, or both over 65536. The blend parameter plays no
// part. A 32-bit destination keeps its byte 3.
#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace {

template <int Bits, bool Blend, bool White>
struct Mode4Op {
  Brightened<Bits, White> colour;
  explicit Mode4Op(const Frame& f) : colour(f.bright) {}

  struct O {
    Rgb s;
    uint32_t w;
  };
  O Opaque(uint32_t c, uint32_t t) const { return {colour(c), t}; }
  uint32_t PutOpaque(uint32_t d, const O& o) const {
    const Rgb dv = Split<Bits>(d);
    if constexpr (Blend) {
      return KeepTop<Bits>(d, Join<Bits>(Product<Bits, 8>(o.s, dv, o.w)));
    } else {
      return KeepTop<Bits>(d, Join<Bits>(Product<Bits>(o.s, dv)));
    }
  }

  O Translucent(uint32_t c, uint32_t a, uint32_t t) const { return {colour(c), Blend ? a * t : a}; }
  uint32_t PutTranslucent(uint32_t d, const O& o) const {
    return KeepTop<Bits>(d, Join<Bits>(Product<Bits, Blend ? 16 : 8>(o.s, Split<Bits>(d), o.w)));
  }

#if defined(QZ_RASTER_VECTORS)
  // floor(s * d * w / 2^(n + Shift)) in each channel of width n, for weights w below
  // 65536 and Shift 8 or 16: s * d scaled up to 8 bits is below 65536, and its product
  // with w is taken as its high 16 bits.
  template <unsigned Shift, class V>
  [[gnu::always_inline]] V Weighed(V d, V c, V w) const {
    const vec::Chans<Bits, V> dv = vec::Split<Bits>(d), s = vec::Colours(colour, c), wv = vec::Spread<Bits>(w);
    return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                constexpr int kUp = 8 - vec::kChanBits<Bits, decltype(k)::k>;
                                const V product = lanes::MulLo16(s.c[k.k], dv.c[k.k]);
                                const V hi = lanes::MulHi16(lanes::Shl16<kUp>(product), wv.c[k.k]);
                                return Shift == 8 ? hi : lanes::ShrL16<8>(hi);
                              })));
  }
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V t) const {
    if constexpr (Blend) {
      return Weighed<8>(d, c, t);
    } else {
      const vec::Chans<Bits, V> dv = vec::Split<Bits>(d), s = vec::Colours(colour, c);
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return lanes::ShrL16<vec::kChanBits<Bits, decltype(k)::k>>(
                                      lanes::MulLo16(s.c[k.k], dv.c[k.k]));
                                })));
    }
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V a, V t) const {
    if constexpr (Blend) {
      return Weighed<16>(d, c, vec::MulSmall(a, t));
    } else {
      return Weighed<8>(d, c, a);
    }
  }
#endif
};

struct Mode4 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      Walk<P, Bits, S, Blend, Key>(f, Mode4Op<Bits, Blend, White>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode4Bodies = MakeBodies<Mode4>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
