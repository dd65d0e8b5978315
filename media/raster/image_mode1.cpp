// Blend mode 1: each channel moves from the destination toward the (brightened) source
// by a weight that grows with the blend parameter p (1 to 254; 0 draws nothing, 255 is
// drawn as mode 0), scaled further by the blend image's threshold and the source alpha.
#include "media/raster/image_mode_ops.h"
#include "media/raster/image_packed_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace {

// Two forms of the general path without blend image, with a white bright colour and a
// source without alpha (so every pixel is opaque): the halving at p = 128, and on 16-bit
// pixels at any other p the 64-level mix floor((s * k + d * (63 - k)) / 63), k = p / 4.
template <int Bits>
struct HalfOp {
  struct O {
    uint32_t c;
  };
  O Opaque(uint32_t c, uint32_t) const { return {c}; }
  uint32_t PutOpaque(uint32_t d, const O& o) const {
    return Bits == 16 ? (Halve565(o.c, d) & 0xFFFFu) : Halve32(o.c, d);
  }
  // Never called: the sources of this loop have no alpha.
  O Translucent(uint32_t c, uint32_t, uint32_t) const { return {c}; }
  uint32_t PutTranslucent(uint32_t d, const O& o) const { return PutOpaque(d, o); }
#if defined(QZ_RASTER_VECTORS)
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V) const {
    if constexpr (Bits == 16) {
      return vec::Halve565(c, d);
    } else {
      return vec::Halve32(c, d);
    }
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V, V t) const {
    return VOpaque(d, c, t);
  }
#endif
};

struct MixOp {
  uint32_t k;
  explicit MixOp(const Frame& f) : k(static_cast<uint32_t>(f.param) >> 2) {}
  struct O {
    Rgb s;
  };
  O Opaque(uint32_t c, uint32_t) const { return {Split<16>(c)}; }
  uint32_t PutOpaque(uint32_t d, const O& o) const {
    const Rgb dv = Split<16>(d);
    return Join<16>({Mix63(k, o.s.r, dv.r), Mix63(k, o.s.g, dv.g), Mix63(k, o.s.b, dv.b)});
  }
  // Never called: the sources of this loop have no alpha.
  O Translucent(uint32_t c, uint32_t, uint32_t) const { return {Split<16>(c)}; }
  uint32_t PutTranslucent(uint32_t d, const O& o) const { return PutOpaque(d, o); }
#if defined(QZ_RASTER_VECTORS)
  template <class V>
  [[gnu::always_inline]] V VOpaque(V d, V c, V) const {
    const vec::Chans<16, V> dv = vec::Split<16>(d), s = vec::Split<16>(c);
    const V kv = lanes::Reg<V>::Set16(k);
    return vec::Join(vec::Map<16, V>([&](auto i) QZ_RASTER_INLINE { return vec::Mix63(kv, s.c[i.k], dv.c[i.k]); }));
  }
  template <class V>
  [[gnu::always_inline]] V VTranslucent(V d, V c, V, V t) const {
    return VOpaque(d, c, t);
  }
#endif
};

struct Mode1 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    if (f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      if constexpr (P == Path::General && S != Src::Alpha && !Blend && White) {
        if (f.param == 128) return Walk<P, Bits, S, Blend, Key>(f, HalfOp<Bits>{});
        if constexpr (Bits == 16) return Walk<P, Bits, S, Blend, Key>(f, MixOp(f));
      }
      Walk<P, Bits, S, Blend, Key>(f, TowardOp<Bits, Blend, White, Toward::Source>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode1Bodies = MakeBodies<Mode1>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
