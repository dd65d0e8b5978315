// Triangle kernel: entry checks, set-up (fixed-point vertices, texture gradients, the
// left and right edges) and the choice of the span family.

#include <cstdint>

#include "media/core/utils.h"
#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/flat_colour_ops.h"
#include "media/raster/primitives.h"
#include "media/raster/textured_spans.h"
#include "media/raster/triangle_walk.h"

namespace {

struct FixedVertex {
  int32_t x, y, u, v;
};

// x and y get the half-pixel bias; u and v none. The products wrap in 32 bits.
FixedVertex ToFixed(const TriangleVertex& in) {
  return {WrapAdd(WrapMul(in.x, kFixedOne), kFixedOne / 2), WrapAdd(WrapMul(in.y, kFixedOne), kFixedOne / 2),
          WrapMul(in.u, kFixedOne), WrapMul(in.v, kFixedOne)};
}

// Rows from a's row down to b's row.
int32_t RowsBetween(const FixedVertex& a, const FixedVertex& b) { return FixedFloor(b.y) - FixedFloor(a.y); }

// One segment of an edge from a start x and start vertex row to its end vertex. False
// for a segment of no rows.
bool MakeSegment(int32_t startX, const FixedVertex& start, const FixedVertex& end, int32_t* x, int32_t* step,
                 int32_t* rows) {
  const int32_t r = RowsBetween(start, end);
  if (r <= 0) return false;
  *x = startX;
  *rows = r;
  *step = WrapSub(end.x, startX) / r;  // toward zero; r >= 1, so no overflow
  return true;
}

bool SingleEdge(const FixedVertex& start, const FixedVertex& end, TriangleEdge* edge) {
  edge->single = true;
  edge->nextX = edge->nextStep = edge->nextRows = edge->nextY = 0;
  return MakeSegment(start.x, start, end, &edge->x, &edge->step, &edge->rows);
}

// Two segments, a to b then secondStartX (at b's row) to c.
bool DoubleEdge(const FixedVertex& a, const FixedVertex& b, int32_t secondStartX, const FixedVertex& c,
                TriangleEdge* edge) {
  edge->single = false;
  edge->nextY = b.y;
  return MakeSegment(a.x, a, b, &edge->x, &edge->step, &edge->rows) &&
         MakeSegment(secondStartX, b, c, &edge->nextX, &edge->nextStep, &edge->nextRows);
}

// Index order of the three vertices by one key, by exchange sort: equal keys keep their
// order, so the lowest-numbered of equal vertices comes first.
template <class Key>
void ExchangeSort(int order[3], const FixedVertex* v, Key key) {
  for (int i = 0; i < 2; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      if (key(v[order[i]]) > key(v[order[j]])) {
        const int t = order[i];
        order[i] = order[j];
        order[j] = t;
      }
    }
  }
}

int32_t Gradient(int32_t numerator, int32_t determinant) {
  return DoubleToIntTrunc(static_cast<double>(numerator) * 262144.0 / static_cast<double>(determinant));
}

// Wrapping 32-bit a * b - c * d.
int32_t CrossDifference(int32_t a, int32_t b, int32_t c, int32_t d) { return WrapSub(WrapMul(a, b), WrapMul(c, d)); }

}  // namespace

bool SetUpTriangle(const TriangleVertex* vertices, TriangleSetup* setup) {
  FixedVertex v[3];
  for (int i = 0; i < 3; ++i) v[i] = ToFixed(vertices[i]);

  int byX[3] = {0, 1, 2};
  int byY[3] = {0, 1, 2};
  ExchangeSort(byX, v, [](const FixedVertex& p) { return p.x; });
  ExchangeSort(byY, v, [](const FixedVertex& p) { return p.y; });

  // Texture gradients from the anchor P0 (smallest x) to P1 and P2, in whole pixels.
  const FixedVertex& p0 = v[byX[0]];
  const FixedVertex& p1 = v[byX[1]];
  const FixedVertex& p2 = v[byX[2]];
  const int32_t dx1 = FixedFloor(WrapSub(p1.x, p0.x)), dy1 = FixedFloor(WrapSub(p1.y, p0.y));
  const int32_t du1 = FixedFloor(WrapSub(p1.u, p0.u)), dv1 = FixedFloor(WrapSub(p1.v, p0.v));
  const int32_t dx2 = FixedFloor(WrapSub(p2.x, p0.x)), dy2 = FixedFloor(WrapSub(p2.y, p0.y));
  const int32_t du2 = FixedFloor(WrapSub(p2.u, p0.u)), dv2 = FixedFloor(WrapSub(p2.v, p0.v));
  const int32_t det = CrossDifference(dy1, dx2, dy2, dx1);
  if (det == 0) return false;  // collinear
  TextureGradients& g = setup->gradients;
  g.dudx = Gradient(CrossDifference(dy1, du2, dy2, du1), det);
  g.dudy = Gradient(CrossDifference(du1, dx2, du2, dx1), det);
  g.dvdx = Gradient(CrossDifference(dy1, dv2, dy2, dv1), det);
  g.dvdy = Gradient(CrossDifference(dv1, dx2, dv2, dx1), det);
  g.anchorX = FixedFloor(p0.x);
  g.anchorY = FixedFloor(p0.y);
  g.anchorU = p0.u;
  g.anchorV = p0.v;

  const FixedVertex& top = v[byY[0]];
  const FixedVertex& mid = v[byY[1]];
  const FixedVertex& bottom = v[byY[2]];
  bool ok;
  if (top.y == mid.y) {
    // Flat top: two single sides down to the bottom vertex.
    const bool topLeft = top.x <= mid.x;
    ok = SingleEdge(topLeft ? top : mid, bottom, &setup->left) && SingleEdge(topLeft ? mid : top, bottom, &setup->right);
  } else if (mid.y == bottom.y) {
    // Flat bottom: two single sides from the top vertex.
    const bool midLeft = mid.x <= bottom.x;
    ok = SingleEdge(top, midLeft ? mid : bottom, &setup->left) && SingleEdge(top, midLeft ? bottom : mid, &setup->right);
  } else {
    // The middle vertex's side, by comparing the slopes of top-middle and top-bottom.
    const double hMid = static_cast<double>(WrapSub(mid.y, top.y)) * (1.0 / 262144.0);
    const double hBottom = static_cast<double>(WrapSub(bottom.y, top.y)) * (1.0 / 262144.0);
    const double sMid = static_cast<double>(WrapSub(mid.x, top.x)) / hMid;
    const double sBottom = static_cast<double>(WrapSub(bottom.x, top.x)) / hBottom;
    if (sMid < sBottom) {
      ok = DoubleEdge(top, mid, mid.x, bottom, &setup->left) && SingleEdge(top, bottom, &setup->right);
    } else {
      // The right side's second segment starts one fixed unit right of the middle vertex.
      ok = SingleEdge(top, bottom, &setup->left) &&
           DoubleEdge(top, mid, WrapAdd(mid.x, 1), bottom, &setup->right);
    }
  }
  setup->y = FixedFloor(top.y);
  return ok;
}

QzRect KernelClip(const RasterImgView* dest) {
  QzRect clip = g_drawState.ClipRect;
  const QzRect view{0, 0, dest->Width, dest->Height};
  ClipRect(&clip, &view);
  return clip;
}

bool VerticesFitFixedPoint(const TriangleVertex* vertices, bool textured) {
  // Each coordinate's range, and the span of the three values.
  auto fits = [&](int32_t TriangleVertex::*field, int32_t high) {
    int32_t low = vertices[0].*field, top = low;
    for (int i = 0; i < 3; ++i) {
      const int32_t value = vertices[i].*field;
      if (value < kVertexMin || value > high) return false;
      low = value < low ? value : low;
      top = value > top ? value : top;
    }
    return top - low <= kVertexSpan;
  };
  return fits(&TriangleVertex::x, kVertexMax) && fits(&TriangleVertex::y, kVertexMax) &&
         (!textured || (fits(&TriangleVertex::u, kTexelCoordMax) && fits(&TriangleVertex::v, kTexelCoordMax)));
}

void DrawRasterImgTriangle(RasterImgView* dest, const RasterImgView* src, const TriangleVertex* vertices,
                           int transFlag, const RasterImgView* blendImage, uint32_t colour) {
  const int kind = PrimitiveDestinationKind(dest);
  if (kind < 0 || vertices == nullptr) return;
  RasterImgBlock* block = dest->Block;
  if (src != nullptr && (!IsRasterImgValid(src) || src->Block->Kind != kind)) return;
  if (!VerticesFitFixedPoint(vertices, src != nullptr)) return;

  TriangleSetup setup;
  if (!SetUpTriangle(vertices, &setup)) return;
  const QzRect clip = KernelClip(dest);
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;

  if (src == nullptr) {
    SpanContext ctx{};
    ctx.clip = clip;
    ctx.destBlock = block;
    ctx.destPixels = dest->Pixels;
    ctx.destPitch = block->Pitch;
    ctx.bright = g_drawState.BrightColor;
    ctx.blendMode = g_drawState.BlendMode;
    ctx.blendParam = ClampBlendParam(g_drawState.BlendParam);
    ctx.flatColour = flat::DestinationColour(kind, colour);
    DrawFlatTriangleSpans(setup, ctx, kind);
    return;
  }

  // Textured: the span loop of the source's form, blend mode and options, fed with the
  // texture coordinates at each span's first (clipped) column.
  TexturedDraw draw;
  if (!PrepareTexturedDraw(dest, src, transFlag, blendImage, &draw)) return;
  InvalidateRasterImgPlanes(block);
  uint8_t* const pixels = dest->Pixels;
  const ptrdiff_t pitch = block->Pitch;
  const TextureGradients& g = setup.gradients;
  WalkTriangle(setup, clip, [&](int32_t y, int32_t x, int32_t count) {
    int32_t u, v;
    TextureCoordsAt(g, x, y, &u, &v);
    draw.span(draw.in, pixels + pitch * y + static_cast<ptrdiff_t>(x) * draw.destBytes, count,
              static_cast<uint32_t>(u), static_cast<uint32_t>(v), static_cast<uint32_t>(g.dudx),
              static_cast<uint32_t>(g.dvdx));
  });
}
