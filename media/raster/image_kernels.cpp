// The frames of the two image kernels: argument checks, clipping, the per-call draw
// frame and the dispatch to the mode bodies (image_mode*.cpp).
#include "media/raster/image_kernels.h"

#include <algorithm>
#include <cstdint>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernel_frame.h"
#include "media/raster/raster_level.h"

namespace imgk {

namespace {

// The table of the level chosen once, at the first draw.
const ModeBodies* const* LevelTable() {
  switch (ActiveRasterLevel()) {
#if defined(QZ_RASTER_HAS_LEVELS)
    case RasterLevel::Avx512: return avx512::kLevelModeTable;
    case RasterLevel::Avx2: return avx2::kLevelModeTable;
#endif
    default: return baseline::kLevelModeTable;
  }
}

}  // namespace

const ModeBodies* ImageModeBodies(uint32_t mode, int param) {
  static const ModeBodies* const* const table = LevelTable();
  if (mode == 1 && param == 255) mode = 0;
  return mode < 12 ? table[mode] : nullptr;
}

}  // namespace imgk

namespace {

using imgk::Frame;
using imgk::Path;
using imgk::Src;

struct Area {
  int64_t left, top, right, bottom;
};

// The draw state's clip rectangle taken inside the destination, intersected with the
// rectangle; false when nothing is left.
bool ClipToDestination(const RasterImgView* dst, Area* area) {
  const QzRect& clip = g_drawState.ClipRect;
  area->left = std::max({area->left, int64_t{clip.left}, int64_t{0}});
  area->top = std::max({area->top, int64_t{clip.top}, int64_t{0}});
  area->right = std::min({area->right, int64_t{clip.right}, int64_t{dst->Width}});
  area->bottom = std::min({area->bottom, int64_t{clip.bottom}, int64_t{dst->Height}});
  return area->right > area->left && area->bottom > area->top;
}

// The destination takes only a 16-bit or 32-bit direct image of the source's own kind.
bool KindsMatch(const RasterImgView* dst, const RasterImgView* src) {
  if (!IsRasterImgValid(dst) || !IsRasterImgValid(src)) return false;
  const RasterImgBlock* d = dst->Block;
  const RasterImgBlock* s = src->Block;
  return s->Kind == d->Kind && d->PaletteFlag == 0 && d->AlphaFlag == 0 && (s->Kind == 0 || s->Kind == 1);
}

Src SourceKind(const RasterImgBlock* block) {
  if (block->PaletteFlag) return Src::Palette;
  return block->AlphaFlag ? Src::Alpha : Src::Direct;
}

// The draw state and the source's transparency, common to both frames.
void FillCommon(Frame* f, const RasterImgBlock* source, int transparencyFlag, int param) {
  f->param = param;
  f->bright = g_drawState.BrightColor;
  f->white = (f->bright & 0xFFFFFFu) == 0xFFFFFFu;
  f->key = source->TransparentKey;
  f->keyed = transparencyFlag != 0;
  // A key that no raw pixel value can equal hides nothing.
  if (source->PaletteFlag && f->key > 0xFFu) f->keyed = false;
  if (!source->PaletteFlag && !source->AlphaFlag && source->Kind == 0 && f->key > 0xFFFFu) f->keyed = false;
  f->palette = source->PaletteFlag ? source->Palette : nullptr;
}

void Run(const imgk::ModeBodies* bodies, Path path, RasterImgView* dst, const RasterImgBlock* source,
         const Frame& f) {
  // Drawing changes the destination's pixels, so its derived planes no longer hold.
  InvalidateRasterImgPlanes(dst->Block);
  bodies->fn[int(path)][source->Kind][int(SourceKind(source))](f);
}

// 1 when a blend image is usable for a read of columns 0..cols-1 and rows 0..rows-1.
bool BlendCovers(const RasterImgView* blend, int64_t cols, int64_t rows) {
  return IsRasterImgValid(blend) && blend->Width >= cols && blend->Height >= rows;
}

}  // namespace

void DrawRasterImg(RasterImgView* dst, const RasterImgView* src, int x, int y, int transparencyFlag,
                   const RasterImgView* blendImage) {
  if (!KindsMatch(dst, src)) return;
  const int param = ClampBlendParam(g_drawState.BlendParam);
  const imgk::ModeBodies* bodies = imgk::ImageModeBodies(static_cast<uint32_t>(g_drawState.BlendMode), param);
  if (bodies == nullptr) return;

  Area area{x, y, int64_t{x} + src->Width, int64_t{y} + src->Height};
  if (!ClipToDestination(dst, &area)) return;
  const int width = static_cast<int>(area.right - area.left);
  const int height = static_cast<int>(area.bottom - area.top);
  const int64_t ox = area.left - x;
  const int64_t oy = area.top - y;
  if (blendImage != nullptr && !BlendCovers(blendImage, ox + width, oy + height)) return;

  const RasterImgBlock* source = src->Block;
  const RasterImgBlock* target = dst->Block;
  Frame f{};
  f.width = width;
  f.height = height;
  f.dst = dst->Pixels + target->Pitch * area.top + RasterImgBytesPerPixel(target) * area.left;
  f.dstPitch = target->Pitch;
  f.src = src->Pixels + source->Pitch * oy + RasterImgBytesPerPixel(source) * ox;
  f.srcPitch = source->Pitch;
  if (blendImage != nullptr) {
    // One byte per pixel, whatever the blend image's own format.
    f.blendPitch = blendImage->Block->Pitch;
    f.blend = blendImage->Pixels + f.blendPitch * oy + ox;
  }
  FillCommon(&f, source, transparencyFlag, param);

  // The skip plane describes the whole block from its first pixel: it serves only a
  // draw of all of it with the transparency flag exactly 1.
  const bool wholeBlock = src->Pixels == source->Pixels && src->Width == source->Width &&
                          src->Height == source->Height && width == src->Width && height == src->Height;
  Path path = Path::General;
  if (transparencyFlag == 1 && source->SkipPlaneFlag == 1 && source->SkipPlane != nullptr && wholeBlock) {
    path = Path::Skip;
    f.skip = source->SkipPlane;
  }
  Run(bodies, path, dst, source, f);
}

void DrawRasterImgStretched(RasterImgView* dst, const RasterImgView* src, const QzRect* corners,
                            int transparencyFlag, const RasterImgView* blendImage) {
  if (corners == nullptr || !KindsMatch(dst, src)) return;
  const int64_t left = std::min(corners->left, corners->right);
  const int64_t right = std::max(corners->left, corners->right);
  const int64_t top = std::min(corners->top, corners->bottom);
  const int64_t bottom = std::max(corners->top, corners->bottom);
  const bool mirrorX = corners->left > corners->right;
  const bool mirrorY = corners->top > corners->bottom;
  const int64_t w = right - left;
  const int64_t h = bottom - top;
  if (w == 0 || h == 0) return;

  const int64_t sw = src->Width;
  const int64_t sh = src->Height;
  if (w == sw && h == sh && !mirrorX && !mirrorY) {
    DrawRasterImg(dst, src, static_cast<int>(left), static_cast<int>(top), transparencyFlag, blendImage);
    return;
  }
  if (sw <= 0 || sh <= 0) return;

  const int param = ClampBlendParam(g_drawState.BlendParam);
  const imgk::ModeBodies* bodies = imgk::ImageModeBodies(static_cast<uint32_t>(g_drawState.BlendMode), param);
  if (bodies == nullptr) return;

  // Destination pixels per source pixel in 16.16 fixed point; a rectangle so much
  // smaller than the source that the step rounds to 0 cannot be stepped.
  const int64_t stepX = w * 65536 / sw;
  const int64_t stepY = h * 65536 / sh;
  if (stepX == 0 || stepY == 0) return;

  Area area{left, top, right, bottom};
  if (!ClipToDestination(dst, &area)) return;
  const int width = static_cast<int>(area.right - area.left);
  const int height = static_cast<int>(area.bottom - area.top);

  // Destination column k (from the unclipped left edge) shows source column
  // floor(k * 65536 / step); the clipped rectangle reads columns col0..colLast.
  const int64_t dx = area.left - left;
  const int64_t dy = area.top - top;
  const int64_t col0 = dx * 65536 / stepX;
  const int64_t row0 = dy * 65536 / stepY;
  const int64_t colLast = (dx + width - 1) * 65536 / stepX;
  const int64_t rowLast = (dy + height - 1) * 65536 / stepY;
  if (colLast >= sw || rowLast >= sh) return;  // only sources wider than 65536 get here
  const int64_t firstCol = mirrorX ? sw - 1 - col0 : col0;
  const int64_t firstRow = mirrorY ? sh - 1 - row0 : row0;
  if (blendImage != nullptr) {
    const int64_t cols = mirrorX ? sw - col0 : colLast + 1;
    const int64_t rows = mirrorY ? sh - row0 : rowLast + 1;
    if (!BlendCovers(blendImage, cols, rows)) return;
  }

  const RasterImgBlock* source = src->Block;
  const RasterImgBlock* target = dst->Block;
  const ptrdiff_t srcBytes = RasterImgBytesPerPixel(source);
  Frame f{};
  f.width = width;
  f.height = height;
  f.dst = dst->Pixels + target->Pitch * area.top + RasterImgBytesPerPixel(target) * area.left;
  f.dstPitch = target->Pitch;
  f.src = src->Pixels + source->Pitch * firstRow + srcBytes * firstCol;
  f.srcPitch = source->Pitch;
  f.srcColStep = mirrorX ? -srcBytes : srcBytes;
  f.srcRowStep = mirrorY ? -source->Pitch : source->Pitch;
  if (blendImage != nullptr) {
    f.blendPitch = blendImage->Block->Pitch;
    f.blend = blendImage->Pixels + f.blendPitch * firstRow + firstCol;
    f.blendColStep = mirrorX ? -1 : 1;
    f.blendRowStep = mirrorY ? -f.blendPitch : f.blendPitch;
  }
  f.stepX = stepX;
  f.stepY = stepY;
  f.colCounter = stepX - (dx * 65536 - col0 * stepX);
  f.rowCounter = stepY - (dy * 65536 - row0 * stepY);
  FillCommon(&f, source, transparencyFlag, param);
  Run(bodies, Path::Stretched, dst, source, f);
}
