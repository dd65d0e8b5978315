// The blend-mode table of the instruction-set level this source is built for: the
// bodies of the modes by their number, null for the modes that draw nothing.
#include "media/raster/image_kernel_frame.h"

namespace imgk {
inline namespace QZ_RASTER_LEVEL_NS {

constinit ModeTable kLevelModeTable = {
    &kImageMode0Bodies, &kImageMode1Bodies, &kImageMode2Bodies, &kImageMode3Bodies,
    &kImageMode4Bodies, nullptr,            nullptr,            nullptr,
    nullptr,            nullptr,            &kImageMode10Bodies, &kImageMode11Bodies,
};

}  // namespace QZ_RASTER_LEVEL_NS
}  // namespace imgk
