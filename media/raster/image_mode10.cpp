// Blend mode 10: inverted-source blend. Each source colour is inverted channel by
// channel (31 - r, 63 - g, 31 - b, or 255 - x), then brightened, and each channel of the
// destination moves toward it by the weights of mode 1's table forms (TowardOp): the
// parameter p, the blend image's threshold and the source alpha. There is no form of
// its own at p = 128 or 255. A 32-bit destination keeps its byte 3.
#include "media/raster/image_mode_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
namespace {

struct Mode10 {
  template <Path P, int Bits, Src S>
  static void Body(const Frame& f) {
    // At p = 0 every weight is 0 and every pixel would be written with its own value.
    if (f.param == 0) return;
    ChooseLoop<P>(f, [&]<bool Blend, bool White, bool Key>() {
      Walk<P, Bits, S, Blend, Key>(f, TowardOp<Bits, Blend, White, Toward::Inverse>(f));
    });
  }
};

}  // namespace

constinit const ModeBodies kImageMode10Bodies = MakeBodies<Mode10>();

}  // namespace imgk
