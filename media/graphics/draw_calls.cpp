// The draw calls and their common frame. A graph draw hands the frame the rectangle it
// covers (worked out only when the mask, the blend-mode-3 bracket or the front screen
// needs it) and its two routines; the part draws narrow the clip rectangle and draw the
// whole graph through the direct calls.
#include "media/graphics/draw_calls.h"

#include <algorithm>
#include <cmath>

#include "media/core/library_state.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/mask_screen.h"
#include "media/raster/soft_draw.h"
#include "media/sound/sound_system.h"

namespace {

// Puts the corners in order so that the box has left ≤ right and top ≤ bottom: (10, 20, 4, 8)
// gives {4, 8, 10, 20}. Mirrored stretches still hand the mask and the bracket a proper box this
// way.
QzRect Ordered(int x1, int y1, int x2, int y2) {
  return QzRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The bounding box of the points, as the rectangle of a mask or a bracket: the maxima
// start from 0 and the minima from 0xFFFFFF.
template <size_t N>
QzRect BoundingBox(const int (&x)[N], const int (&y)[N]) {
  // Example: the triangle (10, 20), (30, 5), (15, 40) gives {10, 5, 30, 40}.
  QzRect box{0xFFFFFF, 0xFFFFFF, 0, 0};
  for (size_t i = 0; i < N; ++i) {
    box.left = std::min(box.left, x[i]);
    box.top = std::min(box.top, y[i]);
    box.right = std::max(box.right, x[i]);
    box.bottom = std::max(box.bottom, y[i]);
  }
  return box;
}

// Steps 6 to 12 of every draw, once the checks of its kind have passed. The rectangle is
// made only when something reads it; the routine gets the path.
template <typename RectOf, typename Draw>
int RunFrame(bool onDevice, const GraphRecord* graph, RectOf rectOf, Draw draw) {
  const bool maskOn = g_maskScreen.On != 0;
  // The bracket is needed only on the device path, with blend mode 3, and when the blend-op
  // capability query answers 0. The software path never takes it.
  const bool bracket = onDevice && g_drawState.BlendMode == 3 && GetDeviceBlendOpCap() == 0;
  QzRect rect{};
  // The rectangle stays all zero when nothing reads it, so a costly rectOf is skipped. The rotated
  // draw's trigonometry is one such case.
  if (maskOn || bracket || g_drawState.DrawTarget == -4) rect = rectOf();
  // A graph with a movie has its frame brought up to date before the mask and the draw see it.
  // Shapes pass a null graph and skip this step.
  if (graph != nullptr && graph->Movie != -1) UpdateMovieFrame(graph->Movie, 0);
  // The brackets nest: the mask is prepared outside the blend-mode-3 passes and applied after
  // them. The mask therefore acts on the finished two-pass result.
  if (maskOn) MaskDrawPrepare(&rect);
  if (bracket) BlendModeThreeBracket(&rect);
  const int result = draw(onDevice);
  if (bracket) BlendModeThreeAfterPass(&rect);
  if (maskOn) MaskDrawApply(&rect);
  return result;
}

// The frame of a graph draw: the checks, the wait, then the path from the graph's
// original.
template <typename RectOf, typename Draw>
int DrawGraphFrame(int handle, RectOf rectOf, Draw draw) {
  if (!g_libInitialised) return -1;
  // The empty-area test comes before the handle lookup. While the clip rectangle is empty, even a
  // bad handle answers 0.
  if (g_drawState.DrawAreaEmpty) return 0;
  GraphRecord* graph = LookupGraphRecord(handle);
  if (graph == nullptr || graph->Original == nullptr) return -1;
  // A blend image that does not fit the graph refuses the whole draw. Nothing is waited for or
  // drawn.
  if (g_drawState.BlendImage != -1 && BlendImageFitsGraph(graph) != 0) return -1;
  if (!IsWindowActive()) WaitWhileInactive();
  // The path is chosen per graph from how its original was requested, not from the library's path
  // as shapes do.
  const bool onDevice = graph->Original->Request.DeviceTextures != 0;
  return RunFrame(
      onDevice, graph, [&] { return rectOf(*graph); }, [&](bool device) { return draw(graph, device); });
}

// The frame of a shape: no handle; the path is the library's.
template <typename RectOf, typename Draw>
int DrawShapeFrame(RectOf rectOf, Draw draw) {
  if (!g_libInitialised) return -1;
  if (g_drawState.DrawAreaEmpty) return 0;
  if (!IsWindowActive()) WaitWhileInactive();
  return RunFrame(GetRenderingPathInUse() == 1, nullptr, rectOf, draw);
}

// The clip rectangle (both forms) narrowed for a part draw and put back when the draw is
// done, whatever it answered. The draw-area-empty flag stays as it was.
class NarrowedClip {
 public:
  // Both forms of the clip are saved before anything changes. The area goes to ClipRect with the
  // saved rectangle, and the result becomes both the integer and the float clip.
  explicit NarrowedClip(const QzRect& area) : savedRect_(g_drawState.ClipRect) {
    std::copy(std::begin(g_drawState.ClipRectF), std::end(g_drawState.ClipRectF), savedF_);
    QzRect narrowed = area;
    ClipRect(&narrowed, &savedRect_);
    g_drawState.ClipRect = narrowed;
    g_drawState.ClipRectF[0] = static_cast<float>(narrowed.left);
    g_drawState.ClipRectF[1] = static_cast<float>(narrowed.top);
    g_drawState.ClipRectF[2] = static_cast<float>(narrowed.right);
    g_drawState.ClipRectF[3] = static_cast<float>(narrowed.bottom);
  }
  // Runs on every return of the part draw, including -1 from the inner call, so the caller's clip
  // always comes back.
  ~NarrowedClip() {
    g_drawState.ClipRect = savedRect_;
    std::copy(std::begin(savedF_), std::end(savedF_), g_drawState.ClipRectF);
  }
  NarrowedClip(const NarrowedClip&) = delete;
  NarrowedClip& operator=(const NarrowedClip&) = delete;

 private:
  QzRect savedRect_;
  float savedF_[4];
};

}  // namespace

// --- graphs ---

int DrawGraphAt(int x, int y, int handle, int trans) {
  return DrawGraphFrame(
      handle, [&](const GraphRecord& g) { return QzRect{x, y, x + g.Width, y + g.Height}; },
      [&](GraphRecord* g, bool device) {
        return device ? DeviceDrawGraph(g, x, y, static_cast<float>(x), static_cast<float>(y), trans, 1)
                      : SoftDrawGraph(x, y, g, trans);
      });
}

int DrawGraphStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  return DrawGraphFrame(
      handle, [&](const GraphRecord&) { return Ordered(x1, y1, x2, y2); },
      [&](GraphRecord* g, bool device) {
        // The corners go to the routine unordered, so swapped corners mirror the graph. Only the
        // frame's rectangle is ordered.
        return device ? DeviceDrawGraphStretched(x1, y1, x2, y2, static_cast<float>(x1), static_cast<float>(y1),
                                                 static_cast<float>(x2), static_cast<float>(y2), g, trans, 1)
                      : SoftDrawGraphStretched(x1, y1, x2, y2, g, trans);
      });
}

int DrawGraphStretchedFloat(float x1, float y1, float x2, float y2, int handle, int trans) {
  // The integer corners feed the frame's rectangle and the software path, while the device routine
  // also gets the original floats.
  const int ix1 = FloatToIntTrunc(x1), iy1 = FloatToIntTrunc(y1);
  const int ix2 = FloatToIntTrunc(x2), iy2 = FloatToIntTrunc(y2);
  return DrawGraphFrame(
      handle, [&](const GraphRecord&) { return Ordered(ix1, iy1, ix2, iy2); },
      [&](GraphRecord* g, bool device) {
        return device ? DeviceDrawGraphStretched(ix1, iy1, ix2, iy2, x1, y1, x2, y2, g, trans, 1)
                      : SoftDrawGraphStretched(ix1, iy1, ix2, iy2, g, trans);
      });
}

int DrawGraphRotated(float x, float y, double scale, double angle, int handle, int trans, int turn) {
  // The box of the four corners turned and scaled about the centre, grown by 5 on every
  // side.
  auto rectOf = [&](const GraphRecord& g) {
    // Width / 2 is integer division before it becomes double, so a width of 5 gives a half-width
    // of 2.0.
    const double hw = g.Width / 2, hh = g.Height / 2;
    // Example: a 100×50 graph at (200, 100) with angle 0 and scale 1 has corners spanning 150..250
    // and 75..125. Grown by 5, that is {145, 70, 255, 130}.
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    // The starting values lie beyond any corner, so the first corner replaces all four.
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (const double cx : {-hw, hw}) {
      for (const double cy : {-hh, hh}) {
        const double px = x + cx * c - cy * s, py = y + cx * s + cy * c;
        box[0] = std::min(box[0], px);
        box[1] = std::min(box[1], py);
        box[2] = std::max(box[2], px);
        box[3] = std::max(box[3], py);
      }
    }
    const double grown[4] = {box[0] - 5.0, box[1] - 5.0, box[2] + 5.0, box[3] + 5.0};
    int out[4];
    RectDoubleToInt(grown, out);
    return QzRect{out[0], out[1], out[2], out[3]};
  };
  return DrawGraphFrame(handle, rectOf, [&](GraphRecord* g, bool device) {
    return device ? DeviceDrawGraphRotated(g, x, y, scale, angle, trans, turn)
                  : SoftDrawGraphRotated(x, y, scale, angle, g, trans, turn);
  });
}

int DrawGraphRotatedInt(int x, int y, double scale, double angle, int handle, int trans, int turn) {
  return DrawGraphRotated(static_cast<float>(x), static_cast<float>(y), scale, angle, handle, trans, turn);
}

int DrawGraphMirrored(int x, int y, int handle, int trans) {
  // The graph is looked up only for its size. The stretched draw makes every other check.
  const GraphRecord* graph = LookupGraphRecord(handle);
  if (graph == nullptr) return -1;
  // The x corners are swapped to mirror the graph: x = 10 with width 64 stretches from 74 back to
  // 10.
  return DrawGraphStretched(x + graph->Width, y, x, y + graph->Height, handle, trans);
}

int DrawGraphPart(int x, int y, int srcX, int srcY, int w, int h, int handle, int trans, int turn) {
  const GraphRecord* graph = LookupGraphRecord(handle);
  if (graph == nullptr) return -1;
  const int width = graph->Width;
  // The whole graph is drawn shifted so that source (srcX, srcY) lands on (x, y), and the narrowed
  // clip hides the rest. With x = 100 and srcX = 32, the graph starts at 68.
  NarrowedClip clip(QzRect{x, y, x + w, y + h});
  // When mirrored, the graph's left edge goes to x - width + srcX + w. With width 64, x = 100,
  // srcX = 16 and w = 20, that is 72..136. Source column 16 falls at 120 (x + w) and column 36 at
  // 100, so the area shows the part reversed.
  return turn ? DrawGraphMirrored(x - width + srcX + w, y - srcY, handle, trans)
              : DrawGraphAt(x - srcX, y - srcY, handle, trans);
}

int DrawGraphPartStretched(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcW, int srcH, int handle,
                           int trans) {
  const GraphRecord* graph = LookupGraphRecord(handle);
  if (graph == nullptr) return -1;
  // An empty source has no scale: nothing is drawn.
  if (srcW < 1 || srcH < 1) return -1;
  // The corner order only sets the mirror flags. Everything after works on the ordered area.
  const bool mirrorX = x1 > x2, mirrorY = y1 > y2;
  const QzRect area = Ordered(x1, y1, x2, y2);
  NarrowedClip clip(area);
  // Destination pixels per source pixel: an area 200 wide over srcW 50 gives 4.
  const double sx = static_cast<double>(area.right - area.left) / srcW;
  const double sy = static_cast<double>(area.bottom - area.top) / srcH;
  // This works out where the whole graph's edges land. "before" is the scaled span to the left of
  // the source start, and "after" is the span from there to the far edge. Example: low 100, src
  // 10, size 64, scale 4 gives 60..316. Mirrored with high 300, it gives 340..84, so source column
  // 10 still lands on the area's edge.
  auto span = [](int low, int high, bool mirror, int src, int size, double scale, int* a, int* b) {
    const int before = DoubleToIntTrunc(src * scale), after = DoubleToIntTrunc((size - src) * scale);
    *a = mirror ? high + before : low - before;
    *b = mirror ? high - after : low + after;
  };
  int X1, X2, Y1, Y2;
  span(area.left, area.right, mirrorX, srcX, graph->Width, sx, &X1, &X2);
  span(area.top, area.bottom, mirrorY, srcY, graph->Height, sy, &Y1, &Y2);
  return DrawGraphStretched(X1, Y1, X2, Y2, handle, trans);
}

int DrawGraphPartRotated(int x, int y, int srcX, int srcY, int w, int h, double scale, double angle, int handle,
                         int trans, int turn) {
  // The part becomes its own temporary handle, so rotation and the float stretch work on it as a
  // whole graph.
  const int sub = MakeSubGraph(srcX, srcY, w, h, handle);
  if (sub == -1) return -1;
  const int result = DrawGraphRotatedInt(x, y, scale, angle, sub, trans, turn);
  // The temporary handle is deleted whatever the draw answered.
  DeleteGraphHandle(sub);
  return result;
}

int DrawGraphPartStretchedFloat(float x1, float y1, float x2, float y2, int srcX, int srcY, int w, int h, int handle,
                                int trans) {
  const int sub = MakeSubGraph(srcX, srcY, w, h, handle);
  if (sub == -1) return -1;
  const int result = DrawGraphStretchedFloat(x1, y1, x2, y2, sub, trans);
  DeleteGraphHandle(sub);
  return result;
}

int DrawGraphFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int handle,
                        int trans) {
  auto rectOf = [&](const GraphRecord&) {
    // The box is taken over the truncated corners, whatever shape they make.
    const int xs[4] = {FloatToIntTrunc(x1), FloatToIntTrunc(x2), FloatToIntTrunc(x3), FloatToIntTrunc(x4)};
    const int ys[4] = {FloatToIntTrunc(y1), FloatToIntTrunc(y2), FloatToIntTrunc(y3), FloatToIntTrunc(y4)};
    return BoundingBox(xs, ys);
  };
  return DrawGraphFrame(handle, rectOf, [&](GraphRecord* g, bool device) {
    return device ? DeviceDrawGraphFourCorner(x1, y1, x2, y2, x3, y3, x4, y4, g, trans)
                  : SoftDrawGraphQuadFloat(x1, y1, x2, y2, x3, y3, x4, y4, g, trans);
  });
}

// --- shapes ---

int DrawFilledBox(int x1, int y1, int x2, int y2, uint32_t colour) {
  return DrawShapeFrame([&] { return Ordered(x1, y1, x2, y2); },
                        [&](bool device) {
                          return device ? DeviceDrawFilledBox(x1, y1, x2, y2, colour)
                                        : SoftFillBox(x1, y1, x2, y2, colour);
                        });
}

int DrawBoxOutline(int x1, int y1, int x2, int y2, uint32_t colour) {
  return DrawShapeFrame([&] { return Ordered(x1, y1, x2, y2); },
                        [&](bool device) {
                          return device ? DeviceDrawBoxOutline(x1, y1, x2, y2, colour)
                                        : SoftDrawShape(x1, y1, x2, y2, colour);
                        });
}

int DrawBoxShape(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  // Any nonzero fill picks the filled box.
  return fill != 0 ? DrawFilledBox(x1, y1, x2, y2, colour) : DrawBoxOutline(x1, y1, x2, y2, colour);
}

int DrawTriangleShape(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill) {
  // The initialisation check comes before the unconditional wait. The frame then repeats both
  // checks and the conditional wait.
  if (!g_libInitialised) return -1;
  // This one waits whatever the window's state; the wait returns at once while it is
  // active.
  WaitWhileInactive();
  // Fill is normalised to 0 or 1 for both routines.
  const int fillFlag = fill != 0 ? 1 : 0;
  const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
  return DrawShapeFrame([&] { return BoundingBox(xs, ys); },
                        [&](bool device) {
                          return device ? DeviceDrawTriangle(x1, y1, x2, y2, x3, y3, colour, fillFlag)
                                        : SoftDrawTriangle(x1, y1, x2, y2, x3, y3, colour, fillFlag);
                        });
}

// --- graph formats ---

const PixelFormatDesc* PixelFormatForGraphFlags(int alphaChannel, int alphaTest, int is32Bit, int renderTarget) {
  // The request starts zeroed, and each flag is normalised to 0 or 1. Any nonzero is32Bit asks for
  // 32 bits, and 0 asks for 16.
  GraphFormatRequest request{};
  request.AlphaChannel = static_cast<uint8_t>(alphaChannel != 0);
  request.AlphaTest = static_cast<uint8_t>(alphaTest != 0);
  request.RenderTarget = static_cast<uint8_t>(renderTarget != 0);
  request.BitDepth = static_cast<uint8_t>(is32Bit ? 32 : 16);
  return PixelFormatForRequest(request);
}
