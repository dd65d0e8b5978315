// Blend mode 10: inverted-source blend. Each source colour is inverted channel by
// channel (31 - r, 63 - g, 31 - b, or 255 - x), then brightened, and each channel of the
// destination moves toward it by the weights of mode 1's table forms (TowardOp): the
// parameter p, the blend image's threshold and the source alpha. There is no form of
// its own at p = 128 or 255. A 32-bit destination keeps its byte 3.
#include "media/raster/image_mode_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

constinit const ModeBodies kImageMode10Bodies = MakeBodies<TowardMode<Toward::Inverse>>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
