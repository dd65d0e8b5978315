// Rotated image kernel: entry checks, the rotated corners, the mirrored path through the
// quad kernel, the clipped box, the inverse mapping and the row walk over the textured
// spans.
//
// The angle and scale terms are 32-bit float, each conversion to an integer truncating
// toward zero. Positions are computed in 64-bit integers before they are narrowed to the
// 32-bit fixed point, so a centre or a scale far outside the destination is taken at its
// true place; a draw whose box positions do not fit the fixed point draws nothing.

#include "media/raster/rotated_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "media/core/utils.h"
#include "media/graphics/draw_state.h"
#include "media/raster/primitives.h"
#include "media/raster/textured_spans.h"
#include "media/raster/triangle_walk.h"

namespace {

constexpr float kFixedOneFloat = 262144.0f;
constexpr int64_t kFixed = 262144;

// A float truncated toward zero; false when it is not finite or too large to work with.
bool Trunc(float value, int64_t* out) {
  if (!(std::fabs(value) < 4.0e18f)) return false;
  *out = static_cast<int64_t>(value);
  return true;
}

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

struct Corner {
  int64_t x, y;
};

}  // namespace

RotatedPlan PlanRotatedDraw(int32_t srcWidth, int32_t srcHeight, int32_t centreX, int32_t centreY, float angle,
                            float scale, bool mirrored, const QzRect& clip, RotatedSetup* setup,
                            int32_t corners[8]) {
  if (!std::isfinite(angle) || !std::isfinite(scale) || scale == 0.0f) return RotatedPlan::Nothing;

  // Angle terms: sine and cosine of -angle and of angle, in fixed point.
  float sine, cosine;
  SinCosFloat(-angle, &sine, &cosine);
  const int32_t sm = FloatToIntTrunc(sine * kFixedOneFloat);
  const int32_t km = FloatToIntTrunc(cosine * kFixedOneFloat);
  SinCosFloat(angle, &sine, &cosine);
  const int32_t sp = FloatToIntTrunc(sine * kFixedOneFloat);
  const int32_t kp = FloatToIntTrunc(cosine * kFixedOneFloat);
  const auto width = static_cast<uint32_t>(srcWidth);
  const auto height = static_cast<uint32_t>(srcHeight);
  const float hw = static_cast<float>(width) * scale * 0.5f;
  const float hh = static_cast<float>(height) * scale * 0.5f;
  const float a = static_cast<float>(kp) * hw;
  const float b = static_cast<float>(sp) * hw;
  const float e = static_cast<float>(kp) * hh;
  const float f = static_cast<float>(sp) * hh;

  // The source's corners in the destination, fixed point: top-left, bottom-left,
  // bottom-right, top-right.
  const int64_t x0 = int64_t{centreX} * kFixed;
  const int64_t y0 = int64_t{centreY} * kFixed;
  const float offsets[4][2] = {{-a + f, -e - b}, {-a - f, e - b}, {a - f, e + b}, {a + f, -e + b}};
  Corner p[4];
  for (int i = 0; i < 4; ++i) {
    int64_t dx, dy;
    if (!Trunc(offsets[i][0], &dx) || !Trunc(offsets[i][1], &dy)) return RotatedPlan::Nothing;
    p[i] = {dx + x0, dy + y0};
  }

  if (mirrored) {
    // Whole pixels, toward zero, in the order that mirrors the source left to right.
    const Corner* order[4] = {&p[3], &p[0], &p[2], &p[1]};
    for (int i = 0; i < 4; ++i) {
      const int64_t x = order[i]->x / kFixed;
      const int64_t y = order[i]->y / kFixed;
      if (!FitsInt32(x) || !FitsInt32(y)) return RotatedPlan::Nothing;
      corners[2 * i] = static_cast<int32_t>(x);
      corners[2 * i + 1] = static_cast<int32_t>(y);
    }
    return RotatedPlan::Mirrored;
  }

  // The bounding box, grown by 2 pixels left and up and 4 right and down, clipped.
  int64_t minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Corner& c : p) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  const int64_t left = std::max(minX / kFixed - 2, int64_t{clip.left});
  const int64_t top = std::max(minY / kFixed - 2, int64_t{clip.top});
  const int64_t right = std::min(maxX / kFixed + 4, int64_t{clip.right});
  const int64_t bottom = std::min(maxY / kFixed + 4, int64_t{clip.bottom});
  if (right <= left || bottom <= top) return RotatedPlan::Nothing;
  const int64_t cols = right - left;
  const int64_t rows = bottom - top;

  // The inverse mapping: per column, and at the box's top-left and bottom-left.
  int64_t stepUX, stepVX;
  if (!Trunc(static_cast<float>(kp) / scale, &stepUX) || !Trunc(static_cast<float>(sm) / scale, &stepVX)) {
    return RotatedPlan::Nothing;
  }
  const int64_t halfU = int64_t{width >> 1} * kFixed;
  const int64_t halfV = int64_t{height >> 1} * kFixed;
  auto sourceAt = [&](int64_t x, int64_t y, int64_t* u, int64_t* v) {
    const int64_t dx = x - centreX;
    const int64_t dy = y - centreY;
    int64_t su, sv;
    if (!Trunc(static_cast<float>(dx * km - dy * sm) / scale, &su) ||
        !Trunc(static_cast<float>(dy * km + dx * sm) / scale, &sv)) {
      return false;
    }
    *u = su + halfU;
    *v = sv + halfV;
    return true;
  };
  int64_t uTop, vTop, uBottom, vBottom;
  if (!sourceAt(left, top, &uTop, &vTop) || !sourceAt(left, bottom, &uBottom, &vBottom)) return RotatedPlan::Nothing;
  const int64_t stepUY = (uBottom - uTop) / rows;
  const int64_t stepVY = (vBottom - vTop) / rows;

  // Every position the walk reaches must fit the fixed point; the extremes lie at the
  // box's corners.
  for (int64_t k : {int64_t{0}, rows - 1}) {
    for (int64_t j : {int64_t{0}, cols - 1}) {
      if (!FitsInt32(uTop + k * stepUY + j * stepUX) || !FitsInt32(vTop + k * stepVY + j * stepVX)) {
        return RotatedPlan::Nothing;
      }
    }
  }
  if (!FitsInt32(stepUX) || !FitsInt32(stepVX) || !FitsInt32(stepUY) || !FitsInt32(stepVY)) {
    return RotatedPlan::Nothing;
  }

  setup->box = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                static_cast<int32_t>(bottom)};
  setup->u = static_cast<int32_t>(uTop);
  setup->v = static_cast<int32_t>(vTop);
  setup->stepUX = static_cast<int32_t>(stepUX);
  setup->stepVX = static_cast<int32_t>(stepVX);
  setup->stepUY = static_cast<int32_t>(stepUY);
  setup->stepVY = static_cast<int32_t>(stepVY);
  return RotatedPlan::Box;
}

void DrawRasterImgRotated(RasterImgView* dest, const RasterImgView* src, int32_t centreX, int32_t centreY,
                          float angle, float scale, int transFlag, int turnFlag, const RasterImgView* blendImage) {
  const int kind = PrimitiveDestinationKind(dest);
  if (kind < 0 || !IsRasterImgValid(src) || src->Block->Kind != kind) return;
  RasterImgBlock* block = dest->Block;

  RotatedSetup setup;
  int32_t corners[8];
  const RotatedPlan plan = PlanRotatedDraw(src->Width, src->Height, centreX, centreY, angle, scale, turnFlag != 0,
                                           KernelClip(dest), &setup, corners);
  if (plan == RotatedPlan::Mirrored) {
    DrawRasterImgQuad(dest, src, corners, transFlag, blendImage);
    return;
  }
  if (plan != RotatedPlan::Box) return;

  TexturedDraw draw;
  if (!PrepareTexturedDraw(dest, src, transFlag, blendImage, &draw)) return;
  InvalidateRasterImgPlanes(block);
  // Each box row is one span; the next row starts one row step on from this one's start.
  const int32_t cols = setup.box.right - setup.box.left;
  const ptrdiff_t pitch = block->Pitch;
  uint8_t* row = dest->Pixels + pitch * setup.box.top + static_cast<ptrdiff_t>(setup.box.left) * draw.destBytes;
  auto u = static_cast<uint32_t>(setup.u);
  auto v = static_cast<uint32_t>(setup.v);
  for (int32_t y = setup.box.top; y < setup.box.bottom; ++y, row += pitch) {
    draw.span(draw.in, row, cols, u, v, static_cast<uint32_t>(setup.stepUX), static_cast<uint32_t>(setup.stepVX));
    u += static_cast<uint32_t>(setup.stepUY);
    v += static_cast<uint32_t>(setup.stepVY);
  }
}
