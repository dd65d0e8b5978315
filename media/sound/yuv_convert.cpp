#include "media/sound/yuv_convert.h"

#include <cstring>

#include "media/sound/yuv_tables.h"

namespace {

// The chroma terms that a 2 x 2 block shares, already scaled.
struct ChromaTerms {
  int32_t red, green, blue;
};

// One pixel by the tables. The sums are divided by 16384 with a shift: for a negative sum
// the shift rounds down where a division would truncate toward zero, but both land below
// 0 or on 0, which the clamp table maps to 0 alike.
inline uint32_t TablePixel(const uint8_t* clamp, int32_t luma, const ChromaTerms& c) {
  const uint32_t b = clamp[(luma + c.blue) >> kYuvFixedShift];
  const uint32_t g = clamp[(luma + c.green) >> kYuvFixedShift];
  const uint32_t r = clamp[(luma + c.red) >> kYuvFixedShift];
  return b | (g << 8) | (r << 16) | 0xFF000000u;
}

inline void Put(uint8_t* at, uint32_t pixel) { std::memcpy(at, &pixel, 4); }

inline int ClampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// One column alone, of one row or of two (d1 null for one): the first of a region that
// starts at an odd column, or the last that has no partner. Everything comes by value, so
// that the stores through the byte pointers need not reload the caller's row pointers.
inline void LoneColumn(const YuvTables& t, const uint8_t* clamp, int cu, int cv, int y0, int y1, uint8_t* d0,
                       uint8_t* d1) {
  const ChromaTerms c{t.rv[cv], t.gu[cu] + t.gv[cv], t.bu[cu]};
  Put(d0, TablePixel(clamp, t.yy[y0], c));
  if (d1 != nullptr) Put(d1, TablePixel(clamp, t.yy[y1], c));
}

}  // namespace

bool IsYuv420Shape(const YuvPlanes& planes) {
  return planes.yWidth == 2 * planes.uvWidth && planes.yHeight == 2 * planes.uvHeight;
}

// Two output rows at a time, so that each U and V pair is looked up once for four pixels.
// A block starts at an even luma row and column; a region at an odd row or column begins
// with a lone row or column whose block lies partly outside it, and so may end with one.
void ConvertYuv420ToBgra(const YuvPlanes& planes, int left, int top, uint8_t* destination, ptrdiff_t pitch,
                         int width, int height) {
  const YuvTables& t = g_yuvTables;
  const uint8_t* clamp = YuvClampTable();
  const int phase = left & 1;
  for (int row = 0; row < height;) {
    const int lumaRow = top + row;
    const bool pair = (lumaRow & 1) == 0 && row + 1 < height;
    const uint8_t* y0 = planes.y + ptrdiff_t(lumaRow) * planes.yStride + left;
    const uint8_t* y1 = pair ? y0 + planes.yStride : y0;
    const uint8_t* u = planes.u + ptrdiff_t(lumaRow >> 1) * planes.uvStride + (left >> 1);
    const uint8_t* v = planes.v + ptrdiff_t(lumaRow >> 1) * planes.uvStride + (left >> 1);
    uint8_t* d0 = destination + ptrdiff_t(row) * pitch;
    uint8_t* d1 = pair ? d0 + pitch : nullptr;
    int blockWidth = width;
    if (phase != 0 && width > 0) {
      LoneColumn(t, clamp, u[0], v[0], y0[0], y1[0], d0, d1);
      // The blocks after it start one luma and one chroma sample on.
      ++y0, ++y1, ++u, ++v, d0 += 4;
      if (pair) d1 += 4;
      --blockWidth;
    }
    int column = 0;
    for (; column + 1 < blockWidth; column += 2) {
      const int cu = u[column >> 1];
      const int cv = v[column >> 1];
      const ChromaTerms c{t.rv[cv], t.gu[cu] + t.gv[cv], t.bu[cu]};
      Put(d0 + 4 * column, TablePixel(clamp, t.yy[y0[column]], c));
      Put(d0 + 4 * column + 4, TablePixel(clamp, t.yy[y0[column + 1]], c));
      if (pair) {
        Put(d1 + 4 * column, TablePixel(clamp, t.yy[y1[column]], c));
        Put(d1 + 4 * column + 4, TablePixel(clamp, t.yy[y1[column + 1]], c));
      }
    }
    if (column < blockWidth) {
      LoneColumn(t, clamp, u[column >> 1], v[column >> 1], y0[column], y1[column], d0 + 4 * column,
                 pair ? d1 + 4 * column : nullptr);
    }
    row += pair ? 2 : 1;
  }
}

void ConvertYuvToBgraPerPixel(const YuvPlanes& planes, int left, int top, uint8_t* destination, ptrdiff_t pitch,
                              int width, int height) {
  for (int row = 0; row < height; ++row) {
    const int lumaRow = top + row;
    const int uvRow = static_cast<int>(int64_t(lumaRow) * planes.uvHeight / planes.yHeight);
    const uint8_t* y = planes.y + ptrdiff_t(lumaRow) * planes.yStride + left;
    const uint8_t* u = planes.u + ptrdiff_t(uvRow) * planes.uvStride;
    const uint8_t* v = planes.v + ptrdiff_t(uvRow) * planes.uvStride;
    uint8_t* d = destination + ptrdiff_t(row) * pitch;
    for (int column = 0; column < width; ++column) {
      const int uvColumn = static_cast<int>(int64_t(left + column) * planes.uvWidth / planes.yWidth);
      const float luma = static_cast<float>(y[column] - 16) * 1.164f;
      const float cu = static_cast<float>(u[uvColumn] - 128);
      const float cv = static_cast<float>(v[uvColumn] - 128);
      const int r = static_cast<int>(luma + cv * 1.596f);
      const int g = static_cast<int>(luma - cu * 0.391f - cv * 0.813f);
      const int b = static_cast<int>(luma + cu * 2.018f);
      Put(d + 4 * column, uint32_t(ClampByte(b)) | uint32_t(ClampByte(g)) << 8 | uint32_t(ClampByte(r)) << 16 |
                              0xFF000000u);
    }
  }
}
