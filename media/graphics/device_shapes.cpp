// The device bodies of the flat shapes (the filled box, the box outline, the triangle)
// and the two passes that stand in for blend mode 3 on a device that cannot subtract.
//
// Shapes sit on whole coordinates (no half-pixel shift: they sample no texture). Their
// colour is the shape's own scaled by the bright colour, with the blend parameter as
// alpha. The outline and the triangle rely on the device's viewport and scissor, which
// the clip-rectangle setter keeps equal to the clip rectangle; the filled box is cut to
// the clip rectangle here.
#include <algorithm>

#include "media/core/math3d.h"
#include "media/core/window.h"
#include "media/graphics/blend_state.h"
#include "media/graphics/device_draws.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/vertex_batch.h"

namespace gfx = plat::gfx;

namespace {

// The steps every shape opens with: the scene, no texture (also re-sent while the state
// is forced, for the box and the triangle), the untextured draw settings. Answers the
// shape's diffuse colour.
uint32_t OpenShape(uint32_t colour, bool reselectWhenForced) {
  BeginDeviceScene();
  ForgetHeldDraw();
  DeviceStateCache& c = g_deviceStateCache;
  if (c.DrawTexture != nullptr || (reselectWhenForced && c.Force)) SelectDrawTexture(nullptr);
  ApplyDrawSettings(nullptr, nullptr, kDrawColorModulation);
  int r = 0, g = 0, b = 0;
  SplitColorValue(colour, &r, &g, &b);
  const uint32_t packed = g_drawState.PackedDiffuse;
  const uint32_t br = (packed >> 16) & 0xFF, bg = (packed >> 8) & 0xFF, bb = packed & 0xFF;
  return (packed & 0xFF000000u) | (br * static_cast<uint32_t>(r) / 255) << 16 |
         (bg * static_cast<uint32_t>(g) / 255) << 8 | (bb * static_cast<uint32_t>(b) / 255);
}

void Put(ColorVertex& v, int x, int y) {
  v.X = static_cast<float>(x);
  v.Y = static_cast<float>(y);
  v.Z = kDeviceDrawDepth;
}

// Six vertices of the rectangle (x1, y1)-(x2, y2) in the image order.
void PutQuad(ColorVertex* v, int x1, int y1, int x2, int y2) {
  Put(v[0], x1, y1);
  Put(v[1], x2, y1);
  Put(v[2], x1, y2);
  Put(v[3], x2, y2);
  Put(v[4], x1, y2);
  Put(v[5], x2, y1);
}

}  // namespace

int DeviceDrawFilledBox(int x1, int y1, int x2, int y2, uint32_t colour) {
  if (g_deviceObjects.Device == nullptr) return -1;
  const uint32_t diffuse = OpenShape(colour, true);
  QzRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  ClipRect(&box, &g_drawState.ClipRect);
  if (box.right <= box.left || box.bottom <= box.top) return 0;
  auto* v = static_cast<ColorVertex*>(AppendBatchVertices(gfx::kPrimTriangleList, 6));
  if (v == nullptr) return 0;
  PutQuad(v, box.left, box.top, box.right, box.bottom);
  v[0].Diffuse = v[3].Diffuse = diffuse;
  return 0;
}

int DeviceDrawBoxOutline(int x1, int y1, int x2, int y2, uint32_t colour) {
  if (g_deviceObjects.Device == nullptr) return -1;
  const uint32_t diffuse = OpenShape(colour, false);
  // Each axis is put in order on its own, as the filled box does: corners exchanged as
  // wholes would leave one axis reversed and draw outside the box.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  auto* v = static_cast<ColorVertex*>(AppendBatchVertices(gfx::kPrimTriangleList, 24, BatchAppendRule::kFlushOnExceed));
  if (v == nullptr) return 0;
  // Top row, right column, left column, bottom row: no pixel covered twice.
  PutQuad(v, left, top, right, top + 1);
  PutQuad(v + 6, right - 1, top + 1, right, bottom);
  PutQuad(v + 12, left, top + 1, left + 1, bottom);
  PutQuad(v + 18, left + 1, bottom - 1, right - 1, bottom);
  for (int i = 0; i < 24; ++i) v[i].Diffuse = diffuse;
  return 0;
}

int DeviceDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fillFlag) {
  if (g_deviceObjects.Device == nullptr) return -1;
  const uint32_t diffuse = OpenShape(colour, true);
  if (fillFlag) {
    auto* v = static_cast<ColorVertex*>(AppendBatchVertices(gfx::kPrimTriangleList, 3));
    if (v == nullptr) return 0;
    Put(v[0], x1, y1);
    Put(v[1], x2, y2);
    Put(v[2], x3, y3);
    v[0].Diffuse = diffuse;
    return 0;
  }
  auto* v = static_cast<ColorVertex*>(AppendBatchVertices(gfx::kPrimLineList, 6, BatchAppendRule::kFlushOnExceed));
  if (v == nullptr) return 0;
  Put(v[0], x1, y1);
  Put(v[1], x2, y2);
  Put(v[2], x2, y2);
  Put(v[3], x3, y3);
  Put(v[4], x3, y3);
  Put(v[5], x1, y1);
  for (int i = 0; i < 6; ++i) v[i].Diffuse = diffuse;
  return 0;
}

// --- blend mode 3 on a device that cannot subtract ---

namespace {

// Inverts the destination over the rectangle: a white box in mode 3 at full strength,
// which such a device draws as the destination's complement. The bright colour comes
// back as it was; the blend mode stays 3 at 255 until the caller selects its own.
void InvertDestination(const QzRect* rect) {
  DrawState& d = g_drawState;
  const uint32_t white = ComposeColorValue(255, 255, 255);
  const uint32_t bright = d.BrightColor;
  if (bright != 0xFFFFFFu) {
    d.BrightColor = 0xFFFFFFu;
    d.PackedDiffuse = PackDiffuseColor();
  }
  if (d.BlendMode != 3 || d.BlendParam != 255) {
    WaitWhileInactive();
    d.BlendMode = 3;
    d.BlendParam = 255;
    d.PackedDiffuse = PackDiffuseColor();
  }
  DeviceDrawFilledBox(rect->left, rect->top, rect->right, rect->bottom, white);
  if (d.BrightColor != bright) {
    d.BrightColor = bright;
    d.PackedDiffuse = PackDiffuseColor();
  }
}

}  // namespace

// The destination is inverted, the image added onto it in mode 5, and the result inverted
// again: the destination less the image.
int BlendModeThreeBracket(const QzRect* rect) {
  const int param = g_drawState.BlendParam;
  InvertDestination(rect);
  return SelectBlendMode(5, param);
}

int BlendModeThreeAfterPass(const QzRect* rect) {
  const int param = g_drawState.BlendParam;
  InvertDestination(rect);
  return SelectBlendMode(3, param);
}
