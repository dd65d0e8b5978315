// Pixel formats of the graphics device layer as the processor sees them: how a block of a
// format is laid out, and the colour of one pixel read or written as 0xAARRGGBB. The
// recording device fills, clears and converts with these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gfx {

struct DevicePixelLayout {
  uint32_t format;
  uint8_t bytesPerPixel;  // 0 for block-compressed and planar formats
  uint8_t blockBytes;     // bytes per 4 x 4 block of a compressed format, else 0
  bool depth;             // a depth format: no bytes the processor may see
  bool yuv;               // a YUV format: kept, copied, never converted
  bool rgb;               // channels described by the masks below
  uint32_t alphaMask, redMask, greenMask, blueMask;
};

// The layout of a format, or null for a format the layer does not know.
const DevicePixelLayout* FindPixelLayout(uint32_t format);

// Bytes from one row of a surface to the next, and the bytes of the whole surface.
int32_t SurfacePitch(const DevicePixelLayout& layout, uint32_t width);
size_t SurfaceBytes(const DevicePixelLayout& layout, uint32_t width, uint32_t height);

// One pixel of an RGB format as 0xAARRGGBB (alpha 255 when the format has none), and
// back: each channel cut to its width; bits outside the channels are set.
uint32_t ReadPixelArgb(const DevicePixelLayout& layout, const uint8_t* pixel);
void WritePixelArgb(const DevicePixelLayout& layout, uint8_t* pixel, uint32_t argb);

}  // namespace plat::gfx
