// Off-screen YUV surfaces that a movie's pictures can be copied into for the device to
// scale and convert, and the packers that lay a 4:2:0 picture out in each surface format.
//
// The graphics device layer makes the surfaces: it installs a maker while the device path
// runs. With no maker installed (the software path, or a device that takes no YUV
// format) no surface exists and movies show their converted frame image instead.
#pragma once

#include <cstdint>

#include "media/sound/yuv_convert.h"

constexpr uint32_t MakeFourCc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

inline constexpr uint32_t kFourCcYv12 = MakeFourCc('Y', 'V', '1', '2');
inline constexpr uint32_t kFourCcYuy2 = MakeFourCc('Y', 'U', 'Y', '2');
inline constexpr uint32_t kFourCcUyvy = MakeFourCc('U', 'Y', 'V', 'Y');

// One off-screen surface of the device.
class YuvSurface {
 public:
  // Maps the whole surface for writing: its first byte and the bytes from one row to the
  // next. False when the surface cannot be locked (it is lost and must be made anew).
  virtual bool Lock(uint8_t** bits, int32_t* pitch) = 0;
  virtual void Unlock() = 0;
  // Gives the surface back to the device; the pointer is dead afterwards.
  virtual void Release() = 0;

 protected:
  ~YuvSurface() = default;
};

// Makes a surface of width x height pixels in the format of the four-character code, or
// answers null when the device does not take that format.
using YuvSurfaceMaker = YuvSurface* (*)(int32_t width, int32_t height, uint32_t fourCc);

// Installs the device's maker (null removes it).
void SetYuvSurfaceMaker(YuvSurfaceMaker maker);
// A new surface from the installed maker, or null (no maker, or the format refused).
YuvSurface* MakeYuvSurface(int32_t width, int32_t height, uint32_t fourCc);

// The packers write the width x height pixels (both even, inside the luma plane) whose
// top-left pixel is (left, top) of a 4:2:0 picture into a locked surface of that size.
// The pixels that share chroma in the surface take the sample under the first of them;
// at odd coordinates that is the picture's nearest sample, half a sample off at most.
// YV12: the Y rows, then the V rows, then the U rows, chroma rows at half the pitch.
void PackYv12(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width, int height);
// YUY2: Y0 U Y1 V for each pair of pixels, U and V from the chroma row under the pair.
void PackYuy2(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width, int height);
// UYVY: U Y0 V Y1, shared likewise.
void PackUyvy(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width, int height);
