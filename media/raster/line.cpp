// Line kernels: one straight line of one colour under the blend mode, clipped to the
// draw state's clip rectangle, covering its first end point and stopping one pixel
// short of its second; and a list of such lines.
//
// The clip works on the line's equations in double precision, each clipped coordinate
// truncated toward zero: the first end point is moved onto the clip, the second one
// pixel outside it, so that the stepping loop below never needs a bounds test.

#include <cstddef>
#include <cstdint>

#include "media/core/utils.h"
#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/flat_colour_ops.h"
#include "media/raster/primitives.h"
#include "media/raster/triangle_walk.h"

namespace {

int ClampInt(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void DrawRasterImgLine(RasterImgView* dest, int x1, int y1, int x2, int y2, uint32_t colour) {
  const int kind = PrimitiveDestinationKind(dest);
  if (kind < 0) return;
  RasterImgBlock* block = dest->Block;
  const int pixelBytes = kind == 0 ? 2 : 4;

  const QzRect clip = KernelClip(dest);
  const int left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
  if (right <= left || bottom <= top) return;

  // A line whose bounding box misses the clip.
  if ((y1 > y2 ? y1 : y2) < top || (y1 < y2 ? y1 : y2) >= bottom || (x1 < x2 ? x1 : x2) >= right ||
      (x1 > x2 ? x1 : x2) < left) {
    return;
  }

  // x = bx + kx * y and y = by + ky * x; a slope of an axis-parallel line is 0.
  const double kx = y2 == y1 ? 0.0 : (static_cast<double>(x2) - x1) / (static_cast<double>(y2) - y1);
  const double ky = x2 == x1 ? 0.0 : (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
  const double bx = x1 - kx * y1;
  const double by = y1 - ky * x1;
  auto yAt = [&](int x) { return DoubleToIntTrunc(by + ky * x); };
  auto xAt = [&](int y) { return DoubleToIntTrunc(bx + kx * y); };

  // First end point onto the clip, in x then in y.
  if (x1 < left) {
    x1 = left;
    y1 = yAt(left);
  } else if (x1 >= right) {
    x1 = right - 1;
    y1 = yAt(right - 1);
  }
  // Second end point one pixel outside the clip, in x.
  if (x2 < left) {
    x2 = left - 1;
    y2 = yAt(left - 1);
  } else if (x2 >= right) {
    x2 = right;
    y2 = yAt(right);
  }
  if (y1 < top) {
    y1 = top;
    x1 = xAt(top);
  } else if (y1 >= bottom) {
    y1 = bottom - 1;
    x1 = xAt(bottom - 1);
  }
  // A first end point still outside means the line passes by a corner of the clip
  // without entering it.
  if (x1 < left || x1 >= right || y1 < top || y1 >= bottom) return;
  if (y2 < top) {
    y2 = top - 1;
    x2 = xAt(top - 1);
  } else if (y2 >= bottom) {
    y2 = bottom;
    x2 = xAt(bottom);
  }
  x2 = ClampInt(x2, left - 1, right);
  y2 = ClampInt(y2, top - 1, bottom);

  const int dx = x2 - x1;
  const int dy = y2 - y1;
  if (dx == 0 && dy == 0) return;
  const int lengthX = dx < 0 ? -dx : dx;
  const int lengthY = dy < 0 ? -dy : dy;
  const ptrdiff_t stepX = (dx < 0 ? -1 : 1) * static_cast<ptrdiff_t>(pixelBytes);
  const ptrdiff_t stepY = (dy < 0 ? -1 : 1) * block->Pitch;
  // Major axis first: the pixel count, its step, and the minor step taken whenever the
  // error reaches the major length.
  const bool xMajor = lengthX >= lengthY;
  const int major = xMajor ? lengthX : lengthY;
  const int minor = xMajor ? lengthY : lengthX;
  const ptrdiff_t majorStep = xMajor ? stepX : stepY;
  const ptrdiff_t minorStep = xMajor ? stepY : stepX;

  const int param = ClampBlendParam(g_drawState.BlendParam);
  const uint32_t lit = flat::LightByShift(kind, flat::DestinationColour(kind, colour), g_drawState.BrightColor);
  uint8_t* const pixels = dest->Pixels;
  const ptrdiff_t start = block->Pitch * y1 + static_cast<ptrdiff_t>(x1) * pixelBytes;

  flat::WithFlatColourOp(kind, g_drawState.BlendMode, param, lit, [&](const auto& op) {
    InvalidateRasterImgPlanes(block);
    ptrdiff_t offset = start;
    int error = 0;
    for (int i = 0; i < major; ++i) {
      flat::ApplyPixel(op, pixels + offset);
      offset += majorStep;
      error += minor;
      if (error >= major) {
        offset += minorStep;
        error -= major;
      }
    }
  });
}

void DrawRasterImgLineList(RasterImgView* dest, const LineRecord* records, int count) {
  if (records == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const LineRecord& r = records[i];
    DrawRasterImgLine(dest, r.x1, r.y1, r.x2, r.y2, r.colour);
  }
}
