// Blend mode 0, the plain draw: the source colour (brightened unless the bright colour
// is white) replaces the destination colour, weighted only by the blend image and the
// source alpha.
#include <cstring>

#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace {

// Opaque pixels: without a blend image copied whole when the bright colour is white (a
// 32-bit pixel or palette entry with its byte 3), else stored brightened (32-bit: bytes
// 0 to 2, byte 3 kept); with a blend image weighted by t over 256.
// Translucent pixels: weighted by a over 256, or by a * t over 65536 with a blend image.
template <int Bits, bool Blend, bool White>
struct Mode0Op {
  Brightened<Bits, White> colour;
  explicit Mode0Op(const Frame& f) : colour(f.bright) {}

  struct O {
    uint32_t colour;  // without a blend image: the pixel to store
    Rgb s;            // with a blend image: the colour and its weight over 256
    uint32_t w;
  };
  O Opaque(uint32_t c, uint32_t t) const {
    if constexpr (Blend) {
      return {0, colour(c), t};
    } else if constexpr (White) {
      return {c, {}, 0};
    } else {
      return {Join<Bits>(colour(c)), {}, 0};
    }
  }
  uint32_t PutOpaque(uint32_t d, const O& o) const {
    if constexpr (Blend) {
      return KeepTop<Bits>(d, Join<Bits>(Weigh<8>(Split<Bits>(d), o.s, o.w)));
    } else if constexpr (White) {
      return o.colour;
    } else {
      return KeepTop<Bits>(d, o.colour);
    }
  }

  struct T {
    Rgb s;
    uint32_t w;
  };
  T Translucent(uint32_t c, uint32_t a, uint32_t t) const { return {colour(c), Blend ? a * t : a}; }
  uint32_t PutTranslucent(uint32_t d, const T& o) const {
    return KeepTop<Bits>(d, Join<Bits>(Weigh<Blend ? 16 : 8>(Split<Bits>(d), o.s, o.w)));
  }

#if defined(QZ_RASTER_VECTORS)
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V t) const {
    if constexpr (Blend) {
      const vec::Chans<Bits, V> dv = vec::Split<Bits>(d), s = vec::Colours(colour, c), w = vec::Spread<Bits>(t);
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return vec::Toward256(dv.c[k.k], s.c[k.k], w.c[k.k]);
                                })));
    } else if constexpr (White) {
      return c;
    } else {
      return vec::KeepTop<Bits>(d, vec::Join(vec::Colours(colour, c)));
    }
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V a, V t) const {
    const vec::Chans<Bits, V> dv = vec::Split<Bits>(d), s = vec::Colours(colour, c);
    if constexpr (Blend) {
      const vec::Chans<Bits, V> w = vec::Spread<Bits>(vec::MulSmall(a, t));
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return vec::Toward65536<false>(dv.c[k.k], s.c[k.k], w.c[k.k]);
                                })));
    } else {
      const vec::Chans<Bits, V> w = vec::Spread<Bits>(a);
      return vec::KeepTop<Bits>(d, vec::Join(vec::Map<Bits, V>([&](auto k) QZ_RASTER_INLINE {
                                  return vec::Toward256(dv.c[k.k], s.c[k.k], w.c[k.k]);
                                })));
    }
  }
#endif

};

// A direct source without alpha and without key, white, no blend image: copied. Below
// 512-bit registers the C library's copy, which takes the processor's widest, is as
// quick as any; with them the spans' own loop is, and makes no call per row.
#if !defined(QZ_RASTER_V512)
template <int Bits, bool Blend, bool White>
struct Mode0CopyOp : Mode0Op<Bits, Blend, White> {
  using Mode0Op<Bits, Blend, White>::Mode0Op;
  template <int B, Src S, bool Key>
    requires(White && !Blend && S == Src::Direct && !Key)
  void Span(uint8_t* d, const uint8_t* s, const uint8_t*, int n, uint32_t) const {
    std::memmove(d, s, static_cast<size_t>(n) * (B / 8));
  }
};
#else
template <int Bits, bool Blend, bool White>
using Mode0CopyOp = Mode0Op<Bits, Blend, White>;
#endif

struct Mode0 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      Walk<P, Bits, S, Blend, Key>(f, Mode0CopyOp<Bits, Blend, White>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode0Bodies = MakeBodies<Mode0>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
