// Rectangle fill: one colour over a rectangle under the blend mode. The bright colour,
// unless white, scales each channel by bright / 256 (floored) once per call.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/flat_colour_ops.h"
#include "media/raster/primitives.h"
#include "media/raster/triangle_walk.h"

namespace {

void FillRect(RasterImgView* dest, const QzRect* rect, uint32_t colour, bool drawStateClip) {
  const int kind = PrimitiveDestinationKind(dest);
  if (kind < 0) return;
  RasterImgBlock* block = dest->Block;

  QzRect area{0, 0, dest->Width, dest->Height};
  if (rect != nullptr) {
    // Corners given in either order are normalised. For example left 10, right 2 fills columns 2
    // up to 10.
    area.left = rect->left < rect->right ? rect->left : rect->right;
    area.right = rect->left < rect->right ? rect->right : rect->left;
    area.top = rect->top < rect->bottom ? rect->top : rect->bottom;
    area.bottom = rect->top < rect->bottom ? rect->bottom : rect->top;
  }
  // The draw state's clip applies only through FillRasterImgRect; the in-view variant clips to the
  // view alone.
  const QzRect clip = drawStateClip ? KernelClip(dest) : QzRect{0, 0, dest->Width, dest->Height};
  ClipRect(&area, &clip);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;

  const int param = ClampBlendParam(g_drawState.BlendParam);
  const uint32_t lit = flat::LightByShift(kind, flat::DestinationColour(kind, colour), g_drawState.BrightColor);

  // The callback is compiled once per operation type, so Op::kBytes gives that destination kind's
  // pixel size at compile time.
  flat::WithFlatColourOp(kind, g_drawState.BlendMode, param, lit, [&](const auto& op) {
    using Op = std::decay_t<decltype(op)>;
    InvalidateRasterImgPlanes(block);
    uint8_t* row = dest->Pixels + block->Pitch * area.top + static_cast<ptrdiff_t>(area.left) * Op::kBytes;
    // Each row is one span of width pixels, stepping down by the block pitch.
    for (int y = 0; y < height; ++y, row += block->Pitch) flat::ApplySpan(op, row, width);
  });
}

}  // namespace

// This variant honours the draw state's clip rectangle.
void FillRasterImgRect(RasterImgView* dest, const QzRect* rect, uint32_t colour) { FillRect(dest, rect, colour, true); }

// This variant ignores the draw state's clip and limits the fill only to the view's own bounds.
void FillRasterImgRectInView(RasterImgView* dest, const QzRect* rect, uint32_t colour) {
  FillRect(dest, rect, colour, false);
}
