// Quad kernel: a whole source image onto four free corners, as two textured triangles.

#include <algorithm>
#include <cstdint>

#include "media/graphics/draw_state.h"
#include "media/raster/primitives.h"
#include "media/raster/triangle_walk.h"

void DrawRasterImgQuad(RasterImgView* dest, const RasterImgView* src, const int32_t* corners, int transFlag,
                       const RasterImgView* blendImage) {
  if (corners == nullptr || !IsRasterImgValid(src)) return;
  int32_t c[8];
  std::copy(corners, corners + 8, c);
  for (int32_t value : c) {
    if (value < kVertexMin || value > kVertexMax) return;
  }

  // Quick rejection: the corners' bounding box, grown, clipped to the draw state's clip.
  QzRect box{std::min({c[0], c[2], c[4], c[6]}) - 2, std::min({c[1], c[3], c[5], c[7]}) - 2,
             std::max({c[0], c[2], c[4], c[6]}) + 4, std::max({c[1], c[3], c[5], c[7]}) + 4};
  ClipRect(&box, &g_drawState.ClipRect);
  if (box.left == box.right || box.top == box.bottom) return;

  const int32_t w = src->Width;
  const int32_t h = src->Height;
  const TriangleVertex v[4] = {{c[0], c[1], 0, 0}, {c[2], c[3], w, 0}, {c[4], c[5], 0, h}, {c[6], c[7], w, h}};
  DrawRasterImgTriangle(dest, src, &v[0], transFlag, blendImage, 0);
  DrawRasterImgTriangle(dest, src, &v[1], transFlag, blendImage, 0);
}
