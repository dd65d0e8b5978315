// Flat-colour triangle spans: the colour is lit by the bright colour once per call
// (each channel * bright / 255, truncated, even when the bright colour is white), then
// every span of the walk is combined with it under the blend mode.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "media/raster/flat_colour_ops.h"
#include "media/raster/triangle_walk.h"

void DrawFlatTriangleSpans(const TriangleSetup& setup, const SpanContext& ctx, int kind) {
  const uint32_t lit = flat::LightByProduct(kind, ctx.flatColour, ctx.bright);
  flat::WithFlatColourOp(kind, ctx.blendMode, ctx.blendParam, lit, [&](const auto& op) {
    using Op = std::decay_t<decltype(op)>;
    InvalidateRasterImgPlanes(ctx.destBlock);
    uint8_t* const pixels = ctx.destPixels;
    const ptrdiff_t pitch = ctx.destPitch;
    WalkTriangle(setup, ctx.clip, [&](int32_t y, int32_t x, int32_t count) {
      flat::ApplySpan(op, pixels + pitch * y + static_cast<ptrdiff_t>(x) * Op::kBytes, count);
    });
  });
}
