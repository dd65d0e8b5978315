// The triangle kernel's set-up and row walk, shared by every span family (flat colour
// here, the textured families beside it). DrawRasterImgTriangle checks its arguments,
// sets the triangle up once, fills a SpanContext and hands both to the family of the
// source format; the family picks its loop for the blend mode and options once and runs
// WalkTriangle with it, which calls the loop once per visible row.
//
// Fixed point: positions, texture coordinates, edge steps and gradients are signed
// 32-bit values with 18 fractional bits (one pixel = 262144), computed in wrapping
// 32-bit arithmetic. A fixed position converts to a column or row by floor, so a shape
// reaching above or left of the clip keeps its pixels where its vertices put them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/math3d.h"
#include "media/raster/primitives.h"

constexpr int kFixedShift = 18;
constexpr int32_t kFixedOne = 1 << kFixedShift;

// Wrapping 32-bit arithmetic: computed unsigned, read back as signed.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// The whole pixel at or left of (above) a fixed position.
inline int32_t FixedFloor(int32_t fixed) { return fixed >> kFixedShift; }

// One side of the triangle: its current segment and, unless single, the next one.
struct TriangleEdge {
  int32_t x;      // current position, fixed, with the half-pixel bias
  int32_t step;   // change of x per row
  int32_t rows;   // rows left in the current segment
  bool single;    // the current segment is the side's last
  int32_t nextX, nextStep, nextRows;
  int32_t nextY;  // left side: fixed y where the second segment begins
};

// The affine texture mapping, anchored at the lowest-numbered vertex of smallest x.
struct TextureGradients {
  int32_t anchorX, anchorY;  // the anchor's column and row
  int32_t anchorU, anchorV;  // its fixed texture coordinates
  int32_t dudx, dvdx;        // per pixel to the right
  int32_t dudy, dvdy;        // per row downward
};

struct TriangleSetup {
  TriangleEdge left, right;
  int32_t y;  // first row of the walk
  TextureGradients gradients;
};

// What stays fixed for the whole call of a flat triangle; its span loop reads from it.
// (The textured families read TexturedSpanInputs, media/raster/textured_spans.h.)
struct SpanContext {
  RasterImgBlock* destBlock;  // its derived planes are marked stale once a loop draws
  uint8_t* destPixels;
  ptrdiff_t destPitch;
  uint32_t bright;  // the draw state's bright colour
  QzRect clip;  // draw state clip within the destination; right, bottom exclusive
  int blendMode;
  int blendParam;
  uint32_t flatColour;  // the colour argument, masked to 16 bits for a 16-bit destination
};

// Converts the vertices, sorts them, computes the texture gradients and builds the two
// edges. False when the triangle draws nothing: collinear points or a segment of no rows.
bool SetUpTriangle(const TriangleVertex* vertices, TriangleSetup* setup);

// The texture coordinates of column x in row y, in wrapping 32-bit arithmetic.
inline void TextureCoordsAt(const TextureGradients& g, int32_t x, int32_t y, int32_t* u, int32_t* v) {
  *u = WrapAdd(WrapAdd(g.anchorU, WrapMul(WrapSub(x, g.anchorX), g.dudx)), WrapMul(WrapSub(y, g.anchorY), g.dudy));
  *v = WrapAdd(WrapAdd(g.anchorV, WrapMul(WrapSub(x, g.anchorX), g.dvdx)), WrapMul(WrapSub(y, g.anchorY), g.dvdy));
}

// Walks the rows of a set-up triangle and calls span(y, xStart, count) for each row
// that is visible in clip, with xStart the first visible column and count >= 1 pixels,
// all inside the clip. Each row covers floor(left x) to floor(right x), both included;
// the bottom vertex's row is not walked. Rows only go down, so the walk ends at the
// clip's bottom.
template <class SpanFn>
inline void WalkTriangle(const TriangleSetup& setup, const QzRect& clip, SpanFn&& span) {
  TriangleEdge left = setup.left;
  TriangleEdge right = setup.right;
  int32_t y = setup.y;
  for (;;) {
    if (y >= clip.bottom) return;
    // Edge columns lie within -8192..8191, so these differences cannot overflow.
    int32_t xStart = FixedFloor(left.x);
    int32_t count = FixedFloor(right.x) - xStart;
    if (xStart < clip.left) {
      count -= clip.left - xStart;
      xStart = clip.left;
    }
    count += 1;
    if (y >= clip.top && xStart < clip.right && count > 0) {
      span(y, xStart, count < clip.right - xStart ? count : clip.right - xStart);
    }

    left.x = WrapAdd(left.x, left.step);
    right.x = WrapAdd(right.x, right.step);
    --right.rows;
    --left.rows;
    ++y;
    if (left.rows == 0) {
      if (left.single) return;
      left.x = left.nextX;
      left.step = left.nextStep;
      left.rows = left.nextRows;
      left.single = true;
      y = FixedFloor(left.nextY);
    }
    if (right.rows == 0) {
      if (right.single) return;
      right.x = right.nextX;
      right.step = right.nextStep;
      right.rows = right.nextRows;
      right.single = true;
    }
  }
}

// What the 32-bit fixed point holds: -8192..8191 in each coordinate (8191 with the
// half-pixel bias of x and y is 8191.5 x 2^18, below 2^31). The difference of two
// coordinates must fit too, so the three vertices may span at most kVertexSpan in each
// of x, y, u and v. A triangle outside these bounds would wrap into a meaningless shape
// or mapping and is refused.
constexpr int32_t kVertexMin = -8192;
constexpr int32_t kVertexMax = 8191;
constexpr int32_t kTexelCoordMax = 8191;
constexpr int32_t kVertexSpan = 8191;

// Whether the three vertices lie within those bounds (u and v only when textured).
bool VerticesFitFixedPoint(const TriangleVertex* vertices, bool textured);

// The flat-colour spans: lights ctx.flatColour by the bright colour and fills every
// span under the blend mode.
void DrawFlatTriangleSpans(const TriangleSetup& setup, const SpanContext& ctx, int kind);

// The draw state's clip rectangle within the view (0, 0, width, height).
QzRect KernelClip(const RasterImgView* dest);

// The kind of a destination that the primitive kernels draw into: 0 for a 16-bit 565
// view, 1 for a 32-bit one; -1 for an invalid view, a palette or alpha view, or another
// kind.
inline int PrimitiveDestinationKind(const RasterImgView* dest) {
  if (!IsRasterImgValid(dest)) return -1;
  const RasterImgBlock* block = dest->Block;
  if (block->PaletteFlag == 1 || block->AlphaFlag == 1) return -1;
  const int kind = block->Kind;
  if (kind != 0 && kind != 1) return -1;
  return RasterImgBytesPerPixel(block) == (kind == 0 ? 2 : 4) ? kind : -1;
}
