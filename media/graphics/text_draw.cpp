// The string calls: checks, the mask bracket, and the choice between the texture cache
// and the software cache, which draws either straight into the target or through a
// scratch image.
#include "media/graphics/text_draw.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>

#include "media/core/log.h"
#include "media/core/window.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/font_handles.h"
#include "media/graphics/glyph_cache.h"
#include "media/graphics/mask_screen.h"
#include "media/raster/image_kernels.h"
#include "media/raster/soft_draw.h"

namespace {

constexpr int kFontTypeAntialiased = 2;
// The formatted text of DrawFormattedString, terminator included.
constexpr int kFormatBufferSize = 2048;

// The clip rectangle as the kernels read it, in both of its forms.
struct SavedClip {
  QzRect rect;
  float f[4];
};

SavedClip SaveClip() {
  SavedClip s{g_drawState.ClipRect, {}};
  for (int i = 0; i < 4; ++i) s.f[i] = g_drawState.ClipRectF[i];
  return s;
}

void SetClip(const QzRect& rect) {
  g_drawState.ClipRect = rect;
  g_drawState.ClipRectF[0] = static_cast<float>(rect.left);
  g_drawState.ClipRectF[1] = static_cast<float>(rect.top);
  g_drawState.ClipRectF[2] = static_cast<float>(rect.right);
  g_drawState.ClipRectF[3] = static_cast<float>(rect.bottom);
}

void RestoreClip(const SavedClip& s) {
  g_drawState.ClipRect = s.rect;
  for (int i = 0; i < 4; ++i) g_drawState.ClipRectF[i] = s.f[i];
}

// The scratch image's transparent value for a font that is not anti-aliased: its key,
// raised by one while it equals a colour the string is written in.
uint32_t ScratchKey(const RASTERIMG& scratch, uint32_t colour, uint32_t edgeColour) {
  const uint32_t mask = RasterImgBytesPerPixel(scratch.Block) == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  const uint32_t text = BrightenedTextColour(colour) & mask;
  const uint32_t edge = BrightenedTextColour(edgeColour) & mask;
  uint32_t key = scratch.Block->TransparentKey & mask;
  while (key == text || key == edge) key = (key + 1) & mask;
  return key;
}

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

int DrawCachedStringDevice(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour, int fontHandle) {
  CreateFontCacheGraph(fontHandle);
  LayoutCachedString(1, x, y, colour, nullptr, &g_drawState.ClipRect, 1, fontHandle, edgeColour, string, -1, nullptr,
                     nullptr);
  return 0;
}

int DrawCachedStringSoft(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour, int fontHandle) {
  const FontRecord* r = FontRecordFromHandle(fontHandle);
  RASTERIMG* target = g_drawState.SoftDrawTargetImage;
  if (r == nullptr || !IsRasterImgValid(target)) return 0;
  const bool antialiased = (r->FontType & kFontTypeAntialiased) != 0;
  const int mode = g_drawState.BlendMode;
  if ((mode == 0 || (mode == 1 && g_drawState.BlendParam == 255)) && !antialiased) {
    LayoutCachedString(1, x, y, colour, target, &g_drawState.ClipRect, 1, fontHandle, edgeColour, string, -1,
                       nullptr, nullptr);
    return 0;
  }

  // Any other way the string is laid out in a scratch image first and drawn as one
  // image: the blend mode then meets every pixel once, edge and body alike. Only the
  // part its glyphs cover is cleared, laid out and drawn: the rest would stay
  // transparent.
  RASTERIMG* scratch = antialiased ? &g_alphaWorkRasterImg : &g_workRasterImg;
  if (!IsRasterImgValid(scratch)) return 0;
  int width = 0, height = 0;
  QzRect area{};
  if (MeasureCachedStringInk(fontHandle, string, &width, &height, &area) < 0) return 0;
  const QzRect measured{0, 0, width, height};
  const QzRect screen{0, 0, scratch->Width, scratch->Height};
  ClipRect(&area, &measured);
  ClipRect(&area, &screen);
  if (area.right <= area.left || area.bottom <= area.top) return 0;
  // The drawn rectangle is clipped in 64 bits: a string placed near the ends of an int
  // reaches past them. Nothing of it shows unless it meets the clip rectangle, and then
  // its place lies within a screen of the clip.
  QzRect drawn{ClampToInt(int64_t{x} + area.left), ClampToInt(int64_t{y} + area.top),
               ClampToInt(int64_t{x} + area.right), ClampToInt(int64_t{y} + area.bottom)};
  ClipRect(&drawn, &g_drawState.ClipRect);
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return 0;
  const SavedClip savedClip = SaveClip();
  const uint32_t savedBright = g_drawState.BrightColor;

  const uint32_t key = antialiased ? 0 : ScratchKey(*scratch, colour, edgeColour);
  scratch->Block->TransparentKey = key;
  ClearRasterImgRect(scratch, &area, key);
  LayoutCachedString(1, 0, 0, colour, scratch, &area, 1, fontHandle, edgeColour, string, -1, nullptr, nullptr);

  SetBrightPacked(0xFFFFFF);
  SetClip(drawn);
  DrawRasterImg(target, scratch, x, y, 1, g_drawState.BlendImageView);
  RestoreClip(savedClip);
  SetBrightPacked(savedBright);
  return 0;
}

int DrawStringWithFont(int x, int y, const char* string, uint32_t colour, int fontHandle, uint32_t edgeColour,
                       int) {
  if (string == nullptr || string[0] == 0 || g_drawState.DrawAreaEmpty) return 0;
  const FontRecord* r = FontRecordFromHandle(fontHandle);
  if (r == nullptr) return WriteLog("フォントハンドル値が異常です\n");
  if (!IsWindowActive()) WaitWhileInactive();

  const bool mask = g_maskScreen.On != 0;
  QzRect rect{};
  if (mask || (g_drawState.BlendMode == 3 && r->TextureCache) || g_drawState.DrawTarget == -4) {
    rect = {x, y, g_drawState.ClipRect.right, ClampToInt(int64_t{y} + r->Size + 3)};
    if (rect.left >= g_drawState.ClipRect.right) return 0;
  }
  if (mask) MaskDrawPrepare(&rect);
  if (r->TextureCache) {
    // A device that cannot subtract in one pass draws blend mode 3 in two, around the
    // whole string.
    const bool bracket = g_drawState.BlendMode == 3 && GetRenderingPathInUse() == 1 && GetDeviceBlendOpCap() == 0;
    if (bracket) BlendModeThreeBracket(&rect);
    DrawCachedStringDevice(x, y, string, colour, edgeColour, fontHandle);
    if (bracket) BlendModeThreeAfterPass(&rect);
  } else {
    DrawCachedStringSoft(x, y, string, colour, edgeColour, fontHandle);
  }
  if (mask) MaskDrawApply(&rect);
  return 0;
}

int DrawStringDefaultFont(int x, int y, const char* string, uint32_t colour, uint32_t edgeColour) {
  RefreshDefaultFont();
  return DrawStringWithFont(x, y, string, colour, QueryDefaultFontHandle(), edgeColour, 0);
}

int DrawFormattedString(int x, int y, uint32_t colour, const char* format, ...) {
  RefreshDefaultFont();
  if (format == nullptr) return 0;
  char text[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  FormatStringV(text, sizeof text, format, args);
  va_end(args);
  return DrawStringWithFont(x, y, text, colour, QueryDefaultFontHandle(), 0, 0);
}
