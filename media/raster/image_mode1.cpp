// Blend mode 1: each channel moves from the destination toward the (brightened) source
// by a weight that grows with the blend parameter p (1 to 254; 0 draws nothing, 255 is
// drawn as mode 0), scaled further by the blend image's threshold and the source alpha.
#include "media/raster/image_packed_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
namespace {

// The forms of an opaque pixel. Table: the weighted forms, or on 16-bit pixels without a
// blend image d + trunc(p * (s - d) / 255). Mix and Half serve only the general path
// without blend image, with a white bright colour and a source without alpha: Mix is
// the 64-level mix floor((s * k + d * (63 - k)) / 63), k = p / 4, on 16-bit pixels; Half
// the halving at p = 128.
enum class Form { Table, Mix, Half };

template <int Bits, bool Blend, bool White, Form F>
struct Mode1Op {
  Brightened<Bits, White> colour;
  uint32_t p;
  explicit Mode1Op(const Frame& f) : colour(f.bright), p(static_cast<uint32_t>(f.param)) {}

  struct O {
    uint32_t colour;  // Half: the source pixel
    Rgb s;
    uint32_t n;  // weight: t * p over 65536 with a blend image, else p over 256 (32-bit)
  };
  O Opaque(uint32_t c, uint32_t t) const {
    if constexpr (F == Form::Half) {
      return {c, {}, 0};
    } else if constexpr (Blend) {
      return {0, colour(c), t * p};
    } else {
      return {0, colour(c), p};
    }
  }
  uint32_t PutOpaque(uint32_t d, const O& o) const {
    if constexpr (F == Form::Half) {
      return Bits == 16 ? (Halve565(o.colour, d) & 0xFFFFu) : Halve32(o.colour, d);
    } else if constexpr (F == Form::Mix) {
      const Rgb dv = Split<Bits>(d);
      const uint32_t k = p >> 2;
      return Join<Bits>({Mix63(k, o.s.r, dv.r), Mix63(k, o.s.g, dv.g), Mix63(k, o.s.b, dv.b)});
    } else if constexpr (Blend) {
      return KeepTop<Bits>(d, Join<Bits>(Weigh<16>(Split<Bits>(d), o.s, o.n)));
    } else if constexpr (Bits == 16) {
      const Rgb dv = Split<Bits>(d);
      auto step = [&](uint32_t dc, uint32_t sc) {
        return static_cast<uint32_t>(static_cast<int32_t>(dc) +
                                     ScaleTowardZero(p, static_cast<int32_t>(sc) - static_cast<int32_t>(dc)));
      };
      return Join<Bits>({step(dv.r, o.s.r), step(dv.g, o.s.g), step(dv.b, o.s.b)});
    } else {
      return KeepTop<Bits>(d, Join<Bits>(Weigh<8>(Split<Bits>(d), o.s, o.n)));
    }
  }

  // Translucent: a * t * p over 2^24 with a blend image, a * p over 65536 without.
  struct T {
    Rgb s;
    uint32_t n;
  };
  T Translucent(uint32_t c, uint32_t a, uint32_t t) const { return {colour(c), Blend ? a * t * p : a * p}; }
  uint32_t PutTranslucent(uint32_t d, const T& o) const {
    return KeepTop<Bits>(d, Join<Bits>(Weigh<Blend ? 24 : 16>(Split<Bits>(d), o.s, o.n)));
  }
};

struct Mode1 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    if (f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      if constexpr (P == Path::General && S != Src::Alpha && !Blend && White) {
        if (f.param == 128) return Walk<P, Bits, S, Blend, Key>(f, Mode1Op<Bits, Blend, White, Form::Half>(f));
        if constexpr (Bits == 16) return Walk<P, Bits, S, Blend, Key>(f, Mode1Op<Bits, Blend, White, Form::Mix>(f));
      }
      Walk<P, Bits, S, Blend, Key>(f, Mode1Op<Bits, Blend, White, Form::Table>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode1Bodies = MakeBodies<Mode1>();

}  // namespace imgk
