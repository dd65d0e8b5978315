// The draw state's setters: blend and colour, the blend image, the draw area, sampling,
// fog and the four matrices. Each compares first; on the device path it then either
// leaves its value for the next draw (the blend settings become device states when a draw
// applies them) or pushes it through the device state cache.
#include "media/graphics/draw_state.h"

#include <utility>

#include "media/core/window.h"
#include "media/graphics/camera3d.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/graph_handles.h"
#include "media/raster/blend_tables.h"

// Graphics start resets the state to its defaults; until then nothing draws, and the
// bright colour already holds its default white.
DrawState g_drawState = {.BlendMode = 0, .BlendParam = 0, .BrightColor = 0x00FFFFFFu, .BlendImage = -1, .DrawTarget = -2};

ScreenSettings g_screenSettings = {.DeviceRenderingAllowed = 1};

namespace {

constexpr int kWorldTransformState = 256;

bool DevicePath() { return g_screenSettings.RenderingPathInUse == 1; }

int ClampToByte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The vertices carry the blend parameter and the bright colour: any change of the three
// remakes the colour they are given.
void RefreshPackedDiffuse() {
  if (DevicePath()) g_drawState.PackedDiffuse = PackDiffuseColor();
}

void PushDeviceProjection() {
  QzMatrix composed;
  ComposeDeviceProjection(g_drawState.Projection, g_drawState.Viewport, g_drawState.DrawAreaViewportInverse,
                          &composed);
  ApplyProjectionTransform(&composed);
  g_drawState.DeviceHoldsProjection = 1;
}

// Matrix and fog changes act on vertices already queued: those are drawn first.
void FlushBeforeChange() {
  if (DevicePath()) FlushVertexBatch();
}

// A matrix setter's common part: the matrix stored and the combined transform refreshed.
void StoreMatrix(QzMatrix* slot, const QzMatrix* matrix) {
  FlushBeforeChange();
  *slot = *matrix;
  g_camera.CombinedValid = 0;
  UpdateCombinedTransform();
}

}  // namespace

// --- blend and colour ---

int SelectBlendMode(int mode, int param) {
  if (mode == g_drawState.BlendMode && param == g_drawState.BlendParam) return 0;
  WaitWhileInactive();
  g_drawState.BlendMode = mode;
  g_drawState.BlendParam = ClampToByte(param);
  RefreshPackedDiffuse();
  return 0;
}

int SetBrightRgb(int red, int green, int blue) {
  const uint32_t stored = g_drawState.BrightColor;
  if (red == static_cast<int>((stored >> 16) & 0xFF) && green == static_cast<int>((stored >> 8) & 0xFF) &&
      blue == static_cast<int>(stored & 0xFF)) {
    return 0;
  }
  g_drawState.BrightColor = (static_cast<uint32_t>(ClampToByte(red)) << 16) |
                            (static_cast<uint32_t>(ClampToByte(green)) << 8) | static_cast<uint32_t>(ClampToByte(blue));
  RefreshPackedDiffuse();
  return 0;
}

int SetBrightPacked(uint32_t rgb) {
  rgb &= 0x00FFFFFFu;
  if (rgb == g_drawState.BrightColor) return 0;
  g_drawState.BrightColor = rgb;
  RefreshPackedDiffuse();
  return 0;
}

int SetBlendImage(int handle, int borderPosition, int borderRange) {
  if (handle == g_drawState.BlendImage && borderPosition == g_drawState.BlendBorderPosition &&
      borderRange == g_drawState.BlendBorderRange) {
    return 0;
  }
  // Every refusal comes before anything is stored: a refused blend image leaves the last
  // one in force.
  GraphRecord* record = nullptr;
  if (handle != -1) {
    record = LookupGraphRecord(handle);
    if (record == nullptr || record->Original == nullptr) return -1;
  }
  void* texture = nullptr;
  const TexturePiece* piece = nullptr;
  if (DevicePath()) {
    if (!HasGraphicsDevice()) return -1;
    if (record != nullptr) {
      const GraphOriginal* original = record->Original;
      if (!original->Request.DeviceTextures || original->Pieces.empty() || original->Pieces[0].Texture == nullptr) {
        return -1;
      }
      piece = &original->Pieces[0];
      texture = piece->Texture;
    }
  }

  WaitWhileInactive();
  const int position = ClampToByte(borderPosition);
  const int range = ClampToByte(borderRange);
  g_drawState.BlendImage = handle;
  g_drawState.BlendBorderPosition = position;
  g_drawState.BlendBorderRange = range;
  if (!DevicePath()) {
    g_drawState.BlendImageView = record != nullptr ? &record->Original->RasterView : nullptr;
    BuildBlendImageTable(position, range);
    return 0;
  }
  SelectBlendImageTexture(texture, position, range);
  g_drawState.BlendImageTexture = texture;
  if (piece != nullptr) {
    g_drawState.BlendImageWidth = static_cast<float>(piece->TextureWidth);
    g_drawState.BlendImageHeight = static_cast<float>(piece->TextureHeight);
    g_drawState.BlendImageInvWidth = 1.0f / g_drawState.BlendImageWidth;
    g_drawState.BlendImageInvHeight = 1.0f / g_drawState.BlendImageHeight;
  }
  return 0;
}

int BlendImageFitsGraph(const GraphRecord* record) {
  const GraphRecord* blend = LookupGraphRecord(g_drawState.BlendImage);
  if (blend == nullptr || record == nullptr) return -1;
  return blend->Width < record->Width || blend->Height < record->Height ? -1 : 0;
}

// --- draw area ---

int QueryDrawTargetSize(int target, int* width, int* height) {
  int w, h;
  if (target >= -5 && target <= -2) {
    w = g_screenSettings.Width;
    h = g_screenSettings.Height;
  } else {
    const GraphRecord* record = LookupGraphRecord(target);
    if (record == nullptr) return -1;
    w = record->Width;
    h = record->Height;
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return 0;
}

void BuildDrawAreaViewportMatrix(const QzRect& area, QzMatrix* out) {
  const float width = static_cast<float>(area.right - area.left);
  const float height = static_cast<float>(area.bottom - area.top);
  CreateViewportMatrix(out, static_cast<float>(area.left) + width * 0.5f, static_cast<float>(area.top) + height * 0.5f,
                       width, height);
}

void ComposeDeviceProjection(const QzMatrix& projection, const QzMatrix& viewport, const QzMatrix& drawAreaInverse,
                             QzMatrix* out) {
  QzMatrix toScreen;
  MatrixMultiply(&toScreen, &projection, &viewport);
  MatrixMultiply(out, &toScreen, &drawAreaInverse);
}

int SetDrawClipRect(int x1, int y1, int x2, int y2) {
  g_drawState.RequestedClipRect = QzRect{x1, y1, x2, y2};
  // Every special screen (-2 to -5) has the screen's size; a graph target its own.
  int width = 0, height = 0;
  if (QueryDrawTargetSize(g_drawState.DrawTarget, &width, &height) != 0) return -1;

  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  auto clamp = [](int v, int limit) { return v < 0 ? 0 : (v > limit ? limit : v); };
  QzRect& clip = g_drawState.ClipRect;
  clip = QzRect{clamp(x1, width), clamp(y1, height), clamp(x2, width), clamp(y2, height)};
  g_drawState.ClipRectF[0] = static_cast<float>(clip.left);
  g_drawState.ClipRectF[1] = static_cast<float>(clip.top);
  g_drawState.ClipRectF[2] = static_cast<float>(clip.right);
  g_drawState.ClipRectF[3] = static_cast<float>(clip.bottom);
  if (clip.left == clip.right || clip.top == clip.bottom) {
    g_drawState.DrawAreaEmpty = 1;
    return 0;
  }
  g_drawState.DrawAreaEmpty = 0;
  if (!DevicePath()) return 0;

  if (!HasGraphicsDevice()) return -1;
  const DeviceViewport viewport{static_cast<uint32_t>(clip.left), static_cast<uint32_t>(clip.top),
                                static_cast<uint32_t>(clip.right - clip.left),
                                static_cast<uint32_t>(clip.bottom - clip.top), 0.0f, 1.0f};
  SetDeviceViewport(&viewport);
  SetDeviceScissorRect(&clip);
  // The device viewport now maps onto the clip rectangle only; the projection maps back
  // through it, so the scene keeps its place on the screen.
  BuildDrawAreaViewportMatrix(clip, &g_drawState.DrawAreaViewport);
  MatrixInverse(&g_drawState.DrawAreaViewportInverse, &g_drawState.DrawAreaViewport);
  PushDeviceProjection();
  return 0;
}

// --- sampling and fog ---

int SetDrawFilterMode(int mode) {
  if (mode == g_drawState.FilterMode) return 0;
  g_drawState.FilterMode = mode;
  if (DevicePath()) SetSamplerFilterStates(mode);
  return 0;
}

int GetDrawFilterMode() { return g_drawState.FilterMode; }

// The fog setters also compare with what the device holds, so that a value the device
// lost (or never had) is sent again.
int SelectFogMode(int mode) {
  int32_t deviceMode = 0;
  GetCachedFogStates(&deviceMode, nullptr, nullptr, nullptr);
  if (mode == g_drawState.FogMode && (!DevicePath() || mode == deviceMode)) return 0;
  FlushBeforeChange();
  g_drawState.FogMode = mode;
  if (DevicePath()) SetFogModeState(mode);
  return 0;
}

int SetFogColorRgb(int red, int green, int blue) {
  const uint32_t value = 0xFF000000u | (static_cast<uint32_t>(red & 0xFF) << 16) |
                         (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
  uint32_t deviceColour = 0;
  GetCachedFogStates(nullptr, &deviceColour, nullptr, nullptr);
  if (value == g_drawState.FogColor && (!DevicePath() || value == deviceColour)) return 0;
  FlushBeforeChange();
  g_drawState.FogColor = value;
  if (DevicePath()) SetFogColorState(value);
  return 0;
}

int SetFogDistanceRange(float start, float end) {
  float deviceStart = 0.0f, deviceEnd = 0.0f;
  GetCachedFogStates(nullptr, nullptr, &deviceStart, &deviceEnd);
  if (start == g_drawState.FogStart && end == g_drawState.FogEnd &&
      (!DevicePath() || (start == deviceStart && end == deviceEnd))) {
    return 0;
  }
  FlushBeforeChange();
  g_drawState.FogStart = start;
  g_drawState.FogEnd = end;
  if (DevicePath()) SetFogRangeState(start, end);
  return 0;
}

// --- matrices ---

int SetWorldMatrix(const QzMatrix* matrix) {
  if (matrix == nullptr) return -1;
  StoreMatrix(&g_drawState.World, matrix);
  if (DevicePath()) {
    SetDeviceTransform(kWorldTransformState, matrix);
    g_drawState.DeviceHoldsWorld = 1;
  }
  return 0;
}

int StoreViewMatrix(const QzMatrix* matrix) {
  if (matrix == nullptr) return -1;
  StoreMatrix(&g_drawState.View, matrix);
  if (DevicePath()) {
    ApplyViewTransform(matrix);
    g_drawState.DeviceHoldsView = 1;
  }
  return 0;
}

int StoreProjectionMatrix(const QzMatrix* matrix) {
  if (matrix == nullptr) return -1;
  StoreMatrix(&g_drawState.Projection, matrix);
  if (DevicePath()) PushDeviceProjection();
  return 0;
}

int StoreViewportMatrix(const QzMatrix* matrix) {
  if (matrix == nullptr) return -1;
  StoreMatrix(&g_drawState.Viewport, matrix);
  if (DevicePath()) {
    PushDeviceProjection();
    g_drawState.DeviceHoldsViewport = 1;
  }
  return 0;
}
