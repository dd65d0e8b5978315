// Blend mode 11: translucent multiply. Each channel of the destination moves toward the
// product m = floor(s' * d / 2^n) of the brightened source and itself (n the channel's
// width), by the weights of mode 1's table forms (TowardOp): the parameter p, the blend
// image's threshold and the source alpha. As m never exceeds d, the mode never
// brightens. 16-bit translucent pixels without blend image and with a white bright
// colour weigh green on a finer product. A 32-bit destination keeps its byte 3.
#include "media/raster/image_mode_ops.h"
#include "media/raster/image_walkers.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

constinit const ModeBodies kImageMode11Bodies = MakeBodies<TowardMode<Toward::Product>>();

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
