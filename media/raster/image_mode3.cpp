// Blend mode 3: subtractive blend. Each channel of the destination loses a source term,
// the (brightened) source channel scaled by the blend parameter p, the blend image's
// threshold and the source alpha (the terms of mode 2, TermOp), and stops at zero. The
// subtraction works on the whole packed pixel with guard bits (packed_ops.h), so the
// lowest bits of green and red follow rules of their own: on 16-bit pixels green's
// lowest bit becomes 0 and red's tells whether green stayed above zero; on 32-bit
// pixels green's and red's lowest bits tell whether the channel below did, and byte 3
// becomes 0. Those bits are part of the result.
#include "media/raster/image_mode_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {
namespace {

struct Mode3 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    // A direct source draws nothing at p = 0. A palette source has no such test: its
    // pixels go through the subtraction of a zero term, which rewrites the low bits.
    if (S != Src::Palette && f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      // p = 255 without blend image, white, on a source without alpha: the source pixel
      // itself is subtracted (X(255, s) = s); on the plain kernel's general path 16-bit
      // pixels go in pairs, the right pixel's blue then taking the left red's guard.
      if constexpr (S != Src::Alpha && !Blend && White) {
        if (f.param == 255) return Walk<P, Bits, S, Blend, Key>(f, WholePixelOp<Bits, Subtract, P == Path::General>{});
      }
      Walk<P, Bits, S, Blend, Key>(f, TermOp<Bits, Blend, White, Subtract>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode3Bodies = MakeBodies<Mode3>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
