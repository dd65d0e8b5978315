// Pixel layouts of the device formats and the one-pixel colour conversions.
#include "media/platform/device_pixels.h"

#include <bit>

#include "media/platform/graphics_device.h"

namespace plat::gfx {

namespace {

// Every RGB layout has one pixel of `bytes` bytes, no block size, is neither depth nor YUV, and
// has its channels given by the masks.
constexpr DevicePixelLayout Rgb(uint32_t format, uint8_t bytes, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return {format, bytes, 0, false, false, true, a, r, g, b};
}

// Searched in order by FindPixelLayout. Compressed formats carry only their bytes per 4 x 4 block;
// YUV and depth formats carry only their kind and pixel size.
constexpr DevicePixelLayout kLayouts[] = {
    Rgb(kFmtR8G8B8, 3, 0, 0xFF0000, 0xFF00, 0xFF),
    Rgb(kFmtA8R8G8B8, 4, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF),
    Rgb(kFmtX8R8G8B8, 4, 0, 0xFF0000, 0xFF00, 0xFF),
    Rgb(kFmtR5G6B5, 2, 0, 0xF800, 0x7E0, 0x1F),
    Rgb(kFmtX1R5G5B5, 2, 0, 0x7C00, 0x3E0, 0x1F),
    Rgb(kFmtA1R5G5B5, 2, 0x8000, 0x7C00, 0x3E0, 0x1F),
    Rgb(kFmtA4R4G4B4, 2, 0xF000, 0xF00, 0xF0, 0xF),
    Rgb(kFmtR3G3B2, 1, 0, 0xE0, 0x1C, 0x3),
    Rgb(kFmtA8, 1, 0xFF, 0, 0, 0),
    Rgb(kFmtA8R3G3B2, 2, 0xFF00, 0xE0, 0x1C, 0x3),
    Rgb(kFmtX4R4G4B4, 2, 0, 0xF00, 0xF0, 0xF),
    Rgb(kFmtA2B10G10R10, 4, 0xC0000000u, 0x3FF, 0xFFC00, 0x3FF00000),
    Rgb(kFmtA8B8G8R8, 4, 0xFF000000u, 0xFF, 0xFF00, 0xFF0000),
    Rgb(kFmtX8B8G8R8, 4, 0, 0xFF, 0xFF00, 0xFF0000),
    Rgb(kFmtG16R16, 4, 0, 0xFFFF, 0xFFFF0000u, 0),
    Rgb(kFmtA2R10G10B10, 4, 0xC0000000u, 0x3FF00000, 0xFFC00, 0x3FF),
    {kFmtDxt1, 0, 8, false, false, false, 0, 0, 0, 0},
    {kFmtDxt2, 0, 16, false, false, false, 0, 0, 0, 0},
    {kFmtDxt3, 0, 16, false, false, false, 0, 0, 0, 0},
    {kFmtDxt4, 0, 16, false, false, false, 0, 0, 0, 0},
    {kFmtDxt5, 0, 16, false, false, false, 0, 0, 0, 0},
    {kFmtYuy2, 2, 0, false, true, false, 0, 0, 0, 0},
    {kFmtUyvy, 2, 0, false, true, false, 0, 0, 0, 0},
    {kFmtYv12, 0, 0, false, true, false, 0, 0, 0, 0},
    {kFmtD16, 2, 0, true, false, false, 0, 0, 0, 0},
    {kFmtD24X8, 4, 0, true, false, false, 0, 0, 0, 0},
    {kFmtD32, 4, 0, true, false, false, 0, 0, 0, 0},
};

// Rounds up to a multiple of 4: 9 bytes (three R8G8B8 pixels) become 12.
int32_t AlignTo4(uint64_t bytes) { return static_cast<int32_t>((bytes + 3) & ~uint64_t{3}); }

// A channel of 8 bits cut or widened to the mask's width and moved to its place.
uint32_t PlaceChannel(uint32_t value8, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  uint32_t v = value8 & 0xFF;
  if (width <= 8) {
    // Narrow channels keep the top bits: 255 into 5 bits is 31.
    v >>= 8 - width;
  } else {
    // Repeat the high bits into the wider channel, so 255 becomes all ones.
    uint32_t wide = 0;
    for (int filled = 0; filled < width; filled += 8) wide = (wide << 8) | v;
    // Repeats the byte in whole bytes, then drops the surplus low bits: for 10 bits, 0x80 gives
    // 0x8080 >> 6 = 0x202 and 255 gives 0x3FF.
    v = wide >> (((width + 7) / 8) * 8 - width);
  }
  return (v << shift) & mask;
}

uint32_t ChannelOf(uint32_t pixel, uint32_t mask, uint32_t absent) {
  // A format without the channel reads as `absent`: 255 for alpha, 0 for colours.
  if (mask == 0) return absent;
  const int shift = std::countr_zero(mask);
  const uint64_t top = (uint64_t{1} << std::popcount(mask)) - 1;
  // Scales the channel to 0..255: a 5-bit 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
  return static_cast<uint32_t>(((pixel & mask) >> shift) * uint64_t{255} / top);
}

}  // namespace

const DevicePixelLayout* FindPixelLayout(uint32_t format) {
  for (const DevicePixelLayout& layout : kLayouts) {
    if (layout.format == format) return &layout;
  }
  return nullptr;
}

int32_t SurfacePitch(const DevicePixelLayout& layout, uint32_t width) {
  // Whole blocks per row, the width rounded up to 4: DXT1 at width 10 has 3 blocks of 8 bytes, a
  // pitch of 24.
  if (layout.blockBytes != 0) return static_cast<int32_t>((uint64_t{width} + 3) / 4 * layout.blockBytes);
  if (layout.bytesPerPixel == 0) return AlignTo4(width);  // planar: the luma rows
  return AlignTo4(uint64_t{width} * layout.bytesPerPixel);
}

size_t SurfaceBytes(const DevicePixelLayout& layout, uint32_t width, uint32_t height) {
  const uint64_t pitch = static_cast<uint64_t>(SurfacePitch(layout, width));
  if (layout.blockBytes != 0) return static_cast<size_t>(pitch * ((uint64_t{height} + 3) / 4));
  // YV12: the luma rows, then two chroma planes of half the rows at half the pitch.
  if (layout.format == kFmtYv12) return static_cast<size_t>(pitch * height + (pitch / 2) * ((height + 1) / 2) * 2);
  return static_cast<size_t>(pitch * height);
}

uint32_t ReadPixelArgb(const DevicePixelLayout& layout, const uint8_t* pixel) {
  uint32_t v = 0;
  // Bytes are read little-endian into one value before the masks apply.
  for (int i = 0; i < layout.bytesPerPixel; ++i) v |= uint32_t{pixel[i]} << (8 * i);
  return ChannelOf(v, layout.alphaMask, 255) << 24 | ChannelOf(v, layout.redMask, 0) << 16 |
         ChannelOf(v, layout.greenMask, 0) << 8 | ChannelOf(v, layout.blueMask, 0);
}

void WritePixelArgb(const DevicePixelLayout& layout, uint8_t* pixel, uint32_t argb) {
  const uint32_t channels = layout.alphaMask | layout.redMask | layout.greenMask | layout.blueMask;
  // The 4-byte case avoids a shift by 32; a 3-byte pixel gets 0xFFFFFF, and a layout with no pixel
  // bytes gets 0 and writes nothing.
  const uint32_t all = layout.bytesPerPixel >= 4 ? 0xFFFFFFFFu : (uint32_t{1} << (8 * layout.bytesPerPixel)) - 1;
  const uint32_t v = PlaceChannel(argb >> 24, layout.alphaMask) | PlaceChannel(argb >> 16, layout.redMask) |
                     PlaceChannel(argb >> 8, layout.greenMask) | PlaceChannel(argb, layout.blueMask) |
                     (all & ~channels);
  for (int i = 0; i < layout.bytesPerPixel; ++i) pixel[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace plat::gfx
