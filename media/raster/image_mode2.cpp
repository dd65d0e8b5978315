// Blend mode 2: saturating additive blend. Each channel of the destination gains a
// source term, the (brightened) source channel scaled by the blend parameter p, the
// blend image's threshold and the source alpha (TermOp), and stays at its maximum when
// the sum exceeds it. The sum is made on the whole packed pixel (packed_ops.h), whose
// merged low bits are part of the result.
#include "media/raster/image_mode_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace {

struct Mode2 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    if (f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      // p = 255 on the general path of a source without alpha, no blend image, white: the
      // source pixel itself is the term, added without merging; 16-bit pixels in pairs.
      if constexpr (P == Path::General && S != Src::Alpha && !Blend && White) {
        if (f.param == 255) return Walk<P, Bits, S, Blend, Key>(f, WholePixelOp<Bits, FastAdd, true>{});
      }
      Walk<P, Bits, S, Blend, Key>(f, TermOp<Bits, Blend, White, MergingAdd>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode2Bodies = MakeBodies<Mode2>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
