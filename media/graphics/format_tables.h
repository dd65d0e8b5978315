// The colour-format tables of the device path. A pixel format has three names here: a
// device format code, a texture-format kind (the fourteen kinds a graph's pixels can be
// kept in, and two screen-depth kinds of the mask screen), and a PixelFormatDesc, the
// form in which the library converts, reads and writes pixels. Three tables join them:
// the device format table (kind to device format, chosen once per device), the device
// format descriptors and the kind descriptors.
#pragma once

#include <cstdint>

#include "media/graphics/base_image.h"
#include "media/graphics/graph_record.h"

namespace plat::gfx {
class Adapter;
}

enum TextureFormatKind : int {
  kTextureKind16 = 0,
  kTextureKind32 = 1,
  kTextureKind16Alpha = 2,
  kTextureKind32Alpha = 3,
  kTextureKind16AlphaTest = 4,
  kTextureKind32AlphaTest = 5,
  kTextureKindDxt1 = 6,  // to kTextureKindDxt1 + 4: DXT1 to DXT5
  kTextureKind16Target = 11,
  kTextureKind32Target = 12,
  kTextureKind32AlphaTarget = 13,
  kTextureKindScreenTarget = 14,     // the render target of the screen depth
  kTextureKindScreenAlphaTest = 15,  // the alpha-test kind of the screen depth
  kTextureKindCount = 16,
};

// One device format per kind; 0 = no usable format. Rewritten by every device creation,
// kept after the device is shut down.
extern uint32_t g_deviceFormatTable[kTextureKindCount];

// Fills the device format table: the candidates of each kind 0 to 13, in order, checked
// with the adapter against the screen format; each kind logged before the next. Kinds
// 14 and 15 follow the colour depth. -1 (after the kind's log line) when a kind that
// cannot do without a format finds none.
int FillDeviceFormatTable(plat::gfx::Adapter* adapter, uint32_t screenFormat, int colorDepth);

// The pixel format of a device format code (20 to 35 but 28 and 34), or null.
// (Declared with the device seam: FormatDescriptorForD3dFormat.)

// The pixel format of a texture-format kind below 14, or null.
const PixelFormatDesc* PixelFormatForTextureKind(int kind);
// The pixel format of the kind a graph format request maps to; null for a compression
// kind above 5.
const PixelFormatDesc* PixelFormatForRequest(const GraphFormatRequest& request);
