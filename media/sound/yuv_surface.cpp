/*
 * Keeps the installed surface maker and lays a region of a 4:2:0 picture out in the three surface
 * formats. MakeYuvSurface calls whichever maker SetYuvSurfaceMaker stored last. The packers write
 * into a surface the caller has already locked, one row per pitch.
 */
#include "media/sound/yuv_surface.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace {

// Stored and read atomically, so a maker can be installed or removed while another thread is
// making a surface.
std::atomic<YuvSurfaceMaker> g_maker{nullptr};

// The packed forms: each pair of pixels becomes four bytes, the byte order given by where
// the first luma, U, second luma and V land.
template <int Y0, int U, int Y1, int V>
void PackInterleaved(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width,
                     int height) {
  for (int row = 0; row < height; ++row) {
    const uint8_t* y = planes.y + ptrdiff_t(top + row) * planes.yStride + left;
    // The shift gives two luma rows one chroma row, the one under them.
    const uint8_t* u = planes.u + ptrdiff_t((top + row) >> 1) * planes.uvStride + (left >> 1);
    const uint8_t* v = planes.v + ptrdiff_t((top + row) >> 1) * planes.uvStride + (left >> 1);
    uint8_t* d = bits + ptrdiff_t(row) * pitch;
    // Pair p takes chroma column (left >> 1) + p. For example, with left 3, luma columns 3 and 4
    // take chroma column 1, the sample under column 3.
    for (int pair = 0; pair < width / 2; ++pair) {
      d[4 * pair + Y0] = y[2 * pair];
      d[4 * pair + U] = u[pair];
      d[4 * pair + Y1] = y[2 * pair + 1];
      d[4 * pair + V] = v[pair];
    }
  }
}

void CopyRows(const uint8_t* source, int32_t stride, uint8_t* destination, ptrdiff_t pitch, int width,
              int height) {
  for (int row = 0; row < height; ++row) {
    std::memcpy(destination + ptrdiff_t(row) * pitch, source + ptrdiff_t(row) * stride, size_t(width));
  }
}

}  // namespace

void SetYuvSurfaceMaker(YuvSurfaceMaker maker) { g_maker.store(maker); }

YuvSurface* MakeYuvSurface(int32_t width, int32_t height, uint32_t fourCc) {
  const YuvSurfaceMaker maker = g_maker.load();
  return maker != nullptr ? maker(width, height, fourCc) : nullptr;
}

void PackYv12(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width, int height) {
  const ptrdiff_t halfPitch = pitch / 2;
  // The V plane starts after the height Y rows, and U after height / 2 V rows at half the pitch.
  // For example, with pitch 640 and height 480, V starts at 307200 and U at 384000.
  uint8_t* vPlane = bits + ptrdiff_t(pitch) * height;
  uint8_t* uPlane = vPlane + halfPitch * (height / 2);
  const ptrdiff_t chroma = ptrdiff_t(top >> 1) * planes.uvStride + (left >> 1);
  CopyRows(planes.y + ptrdiff_t(top) * planes.yStride + left, planes.yStride, bits, pitch, width, height);
  CopyRows(planes.v + chroma, planes.uvStride, vPlane, halfPitch, width / 2, height / 2);
  CopyRows(planes.u + chroma, planes.uvStride, uPlane, halfPitch, width / 2, height / 2);
}

void PackYuy2(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width, int height) {
  PackInterleaved<0, 1, 2, 3>(planes, left, top, bits, pitch, width, height);
}

void PackUyvy(const YuvPlanes& planes, int left, int top, uint8_t* bits, int32_t pitch, int width, int height) {
  PackInterleaved<1, 0, 3, 2>(planes, left, top, bits, pitch, width, height);
}
