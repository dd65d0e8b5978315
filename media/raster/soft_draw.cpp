// The software draw entry points: the screen images and the packing of the graphics
// draw calls into kernel calls.

#include "media/raster/soft_draw.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/utils.h"
#include "media/graphics/base_image.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/raster/image_kernels.h"
#include "media/raster/primitives.h"
#include "media/raster/rotated_image.h"

RASTERIMG g_screenRasterImg = {};
RASTERIMG g_workRasterImg = {};
RASTERIMG g_alphaWorkRasterImg = {};

namespace {

// The target is read anew on every draw, so a target that changes between draws, or is cleared on
// release, is picked up at once.
RasterImgView* DrawTarget() { return g_drawState.SoftDrawTargetImage; }

// Each line takes the blend parameter in force when the record is built.
LineRecord Line(int x1, int y1, int x2, int y2, uint32_t colour) {
  return {x1, y1, x2, y2, colour, g_drawState.BlendParam};
}

// The last column or row of a box edge given exclusive; the lowest int stays as it is.
int LastOf(int exclusive) { return static_cast<int>(std::max<int64_t>(int64_t{exclusive} - 1, INT_MIN)); }

}  // namespace

void ReleasePrimaryRasterImages() {
  // The draw target is cleared before the release, so it never points at a released view.
  for (RasterImgView* view : {&g_screenRasterImg, &g_workRasterImg, &g_alphaWorkRasterImg}) {
    if (g_drawState.SoftDrawTargetImage == view) g_drawState.SoftDrawTargetImage = nullptr;
    ReleaseRasterImgView(view);
  }
}

int CreatePrimaryRasterImage() {
  // Because the release also clears the draw target, the target stays null until the end of this
  // function sets it again.
  ReleasePrimaryRasterImages();
  int width, height;
  QueryScreenSizeDefaulted(&width, &height);
  // Kind 0 goes with a 16-bit depth and kind 1 with any other. The companions use the same kind,
  // so the glyph cache draws in the screen's own form.
  const int kind = QueryColorDepth() == 16 ? 0 : 1;
  if (CreateRasterImgView(&g_screenRasterImg, width, height, kind) != 0) {
    TerminateAndExit("プライマリサーフェス用の RASTERIMG の作成に失敗しました\n");
  }

  // The companions serve the glyph cache only: without them text is not drawn, but the
  // game can go on.
  g_workRasterImg = RASTERIMG{};
  g_alphaWorkRasterImg = RASTERIMG{};
  // The two companion inits differ only in their eighth argument, which is 0 here and 1 for the
  // alpha companion.
  if (InitRasterImg(&g_workRasterImg, width, height, -1, 0, kind, 0, 0, 0, nullptr) != 0) {
    WriteLog("作業用 RASTERIMG の作成に失敗しました\n");
  }
  if (InitRasterImg(&g_alphaWorkRasterImg, width, height, -1, 0, kind, 0, 1, 0, nullptr) != 0) {
    WriteLog("アルファチャンネル付き作業用 RASTERIMG の作成に失敗しました\n");
  }

  // The background colour is packed into a value of the screen image's own format before the
  // clear.
  ClearRasterImgRect(&g_screenRasterImg, nullptr,
                     ColorValueForFormat(g_screenRasterImg.Block->Format, g_screenSettings.BackgroundRed,
                                         g_screenSettings.BackgroundGreen, g_screenSettings.BackgroundBlue, 0));
  // The target is set only after the screen image exists, because the failure path above never
  // returns.
  g_drawState.SoftDrawTargetImage = &g_screenRasterImg;
  return 0;
}

int SoftDrawGraph(int x, int y, const GraphRecord* graph, int transFlag) {
  // A null graph draws nothing; like every entry point, this one still answers 0.
  if (graph == nullptr) return 0;
  DrawRasterImg(DrawTarget(), &graph->RasterView, x, y, transFlag, g_drawState.BlendImageView);
  return 0;
}

int SoftDrawGraphStretched(int x1, int y1, int x2, int y2, const GraphRecord* graph, int transFlag) {
  if (graph == nullptr) return 0;
  // The corners go through as given, not reordered, so reversed corners reach the kernel and
  // mirror the image.
  const QzRect corners{x1, y1, x2, y2};
  DrawRasterImgStretched(DrawTarget(), &graph->RasterView, &corners, transFlag, g_drawState.BlendImageView);
  return 0;
}

int SoftDrawGraphRotated(float x, float y, double scale, double angle, const GraphRecord* graph, int transFlag,
                         int turnFlag) {
  if (graph == nullptr) return 0;
  // Only the position is truncated; angle and scale are narrowed to float, and the kernel refuses
  // a zero scale or non-finite values.
  DrawRasterImgRotated(DrawTarget(), &graph->RasterView, FloatToIntTrunc(x), FloatToIntTrunc(y),
                       static_cast<float>(angle), static_cast<float>(scale), transFlag, turnFlag,
                       g_drawState.BlendImageView);
  return 0;
}

int SoftDrawGraphQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const GraphRecord* graph,
                      int transFlag) {
  if (graph == nullptr) return 0;
  const int32_t w = graph->Width;
  const int32_t h = graph->Height;
  // Each corner carries its texel: (0,0), (w,0), (0,h) and (w,h). Passing &v[0] draws corners 1 to
  // 3 and &v[1] draws corners 2 to 4, which is how the two halves share the edge from corner 2 to
  // corner 3.
  const TriangleVertex v[4] = {{x1, y1, 0, 0}, {x2, y2, w, 0}, {x3, y3, 0, h}, {x4, y4, w, h}};
  DrawRasterImgTriangle(DrawTarget(), &graph->RasterView, &v[0], transFlag, g_drawState.BlendImageView, 0);
  DrawRasterImgTriangle(DrawTarget(), &graph->RasterView, &v[1], transFlag, g_drawState.BlendImageView, 0);
  return 0;
}

int SoftDrawGraphQuadFloat(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                           const GraphRecord* graph, int transFlag) {
  return SoftDrawGraphQuad(FloatToIntTrunc(x1), FloatToIntTrunc(y1), FloatToIntTrunc(x2), FloatToIntTrunc(y2),
                           FloatToIntTrunc(x3), FloatToIntTrunc(y3), FloatToIntTrunc(x4), FloatToIntTrunc(y4), graph,
                           transFlag);
}

int SoftFillBox(int x1, int y1, int x2, int y2, uint32_t colour) {
  const QzRect box{x1, y1, x2, y2};
  FillRasterImgRect(DrawTarget(), &box, colour);
  return 0;
}

int SoftDrawShape(int x1, int y1, int x2, int y2, uint32_t colour) {
  // For example, the box (10, 20, 30, 40) gives edges on columns 10 and 29 and rows 20 and 39.
  // Consecutive lines share their end corners.
  const int right = LastOf(x2), bottom = LastOf(y2);
  const LineRecord lines[4] = {Line(x1, y1, right, y1, colour), Line(right, y1, right, bottom, colour),
                               Line(right, bottom, x1, bottom, colour), Line(x1, bottom, x1, y1, colour)};
  DrawRasterImgLineList(DrawTarget(), lines, 4);
  return 0;
}

int SoftDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fillFlag) {
  // Only a flag of exactly 1 fills. For a fill there is no source image and the texel coordinates
  // are zero, so the colour alone is drawn, under the blend image.
  if (fillFlag == 1) {
    const TriangleVertex v[3] = {{x1, y1, 0, 0}, {x2, y2, 0, 0}, {x3, y3, 0, 0}};
    DrawRasterImgTriangle(DrawTarget(), nullptr, v, 0, g_drawState.BlendImageView, colour);
  } else {
    const LineRecord lines[3] = {Line(x1, y1, x2, y2, colour), Line(x2, y2, x3, y3, colour),
                                 Line(x3, y3, x1, y1, colour)};
    DrawRasterImgLineList(DrawTarget(), lines, 3);
  }
  return 0;
}
