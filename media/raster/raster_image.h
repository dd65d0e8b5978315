// The software image: a small view (RasterImgView) over a shared, reference-counted
// pixel block (RasterImgBlock) that holds the size, the pixel format and the pixel
// memory. Several views can look at one block; a derived view shows a sub-rectangle of
// another view's image. Every software draw reads from and writes into these images.
//
// Kinds and their pixels:
//   0  16-bit R5G6B5; with the alpha flag 4 bytes: the R5G6B5 word, alpha in byte 2
//   1  32-bit X8R8G8B8; with the alpha flag A8R8G8B8
//   2  one 8-bit channel (never palette or alpha)
//   3  one 16-bit channel (never palette or alpha)
// With the palette flag (kinds 0 and 1) each pixel is a one-byte index into the block's
// palette table, whose 256 entries are in the image's own format: 16-bit R5G6B5 words
// for kind 0, 32-bit 0x00RRGGBB words for kind 1.
//
// All operations run on the main thread; the reference count is not locked. They answer
// -1 on failure and never log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/math3d.h"
#include "media/graphics/base_image.h"

constexpr uint32_t kRasterImgTag = 0x12345678u;

struct RasterImgBlock {
  int32_t RefCount;      // one per valid view; the block is freed when it reaches 0
  int32_t Width;         // whole image, pixels
  int32_t Height;
  ptrdiff_t Pitch;       // bytes from one row to the next, in the pixel and premultiplied planes
  int32_t Log2Pitch;     // n when the pitch is the power of two 2^n that the row needed, else -1
  const PixelFormatDesc* Format;  // shared, from RasterImgPixelFormat; never freed
  uint32_t TransparentKey;  // raw pixel value (palette index, 16-bit or 32-bit value) of transparency
  int32_t Kind;          // 0..3, above
  int32_t PaletteFlag;   // 0 or 1
  int32_t PaletteCount;  // highest palette index written by the last transfer, plus 1 (0 when new)
  int32_t AlphaFlag;     // 0 or 1; never together with the palette flag
  int32_t PremultipliedFlag;  // 1: the premultiplied plane describes the current pixels
  int32_t SkipPlaneFlag;      // 1: the skip plane describes the current pixels
  int32_t CallerOwnedFlag;    // 1: the pixel plane is the caller's and is never freed here
  uint8_t* Palette;      // 256 entries in the image's format (1024 bytes), or null without palette
  uint8_t* PaletteCopy;  // Palette + 1024, a copy of the first table; null without palette
  uint8_t* Pixels;       // Pitch x Height bytes
  uint8_t* Premultiplied;  // Pitch x Height bytes, or null
  uint8_t* SkipPlane;      // (Width + 5) x Height bytes, or null
};

struct RasterImgView {
  uint32_t Tag;            // kRasterImgTag while valid, 0 after release
  int32_t Width;           // of the view, pixels
  int32_t Height;
  uint8_t* Pixels;         // the view's top-left pixel in the block's pixel plane
  uint8_t* Premultiplied;  // the same pixel in the premultiplied plane, or null
  RasterImgBlock* Block;   // null when the view holds none
};

using RASTERIMG = RasterImgView;

// Sets up a new block for a view that is not valid yet (a valid view is refused and left
// as it is). pitch
// -1 picks the row size rounded up to 16 bytes; a given pitch must hold a row. The planes
// flag asks for the premultiplied plane (alpha images) and the skip plane (kinds 0, 1, 3).
// callerPixels, when given, is used as the pixel plane and stays the caller's. On failure
// the view is left zeroed and nothing stays allocated.
int InitRasterImg(RasterImgView* view, int width, int height, int pitch, uint32_t transparentKey, int kind,
                  int paletteFlag, int alphaFlag, int planesFlag, void* callerPixels);
// A plain image of a new block; kind -1 picks 0 on a 16-bit screen and 1 otherwise.
// The view is overwritten as it stands (it must hold no reference of its own).
int CreateRasterImgView(RasterImgView* view, int width, int height, int kind);
// Makes dst a view of the rectangle x, y, width, height of src, sharing its block. A
// rectangle outside src or an invalid src leaves dst untouched. A valid dst drops its
// old reference (after the new one is taken, so dst may be src itself).
void DeriveRasterImgView(RasterImgView* dst, const RasterImgView* src, int x, int y, int width, int height);
int IsRasterImgValid(const RasterImgView* view);
// Drops the view's reference and frees the block with the last one; the view keeps its
// size words but loses its tag and block. An invalid view is left alone.
void ReleaseRasterImgView(RasterImgView* view);
// The shared pixel format of a kind with its flags, built on first request; null for a
// kind outside 0..3.
const PixelFormatDesc* RasterImgPixelFormat(int kind, int alphaFlag, int paletteFlag);

// Copies the rectangle (source view coordinates; null for the whole source) to x, y of
// the destination, converting formats. Answers ConvertPixelRect's result; -1 for an
// invalid view or a rectangle that is empty or reaches outside either image.
int CopyRasterImgRect(RasterImgView* dst, const RasterImgView* src, const QzRect* srcRect, int dstX, int dstY);
// Converts the rectangle x, y, width, height of a decoded image (with an optional
// separate alpha image of the same size) to dstX, dstY of the view. Palette images take
// the decoded palette; a conversion of the whole view also rebuilds the block's skip
// plane and premultiplied plane where the block has them. Negative on failure (nothing
// changed), otherwise 0 or the conversion's non-negative result.
int CopyBaseImageToRasterImg(const BaseImage* src, const BaseImage* alphaImage, RasterImgView* dst, int x, int y,
                             int width, int height, int dstX, int dstY, int keyAlpha);
// Writes the raw value (its low byte, low 16 bits or all 32 bits by the pixel size) into
// the rectangle clipped to the view (null: the whole view).
void ClearRasterImgRect(RasterImgView* view, const QzRect* rect, uint32_t value);

// --- for the code that draws into or reads from a block ---

// Bytes per pixel of the block's pixel plane.
inline int RasterImgBytesPerPixel(const RasterImgBlock* block) { return block->Format->BytesPerPixel; }

// Any write into the pixel plane makes the derived planes stale.
inline void InvalidateRasterImgPlanes(RasterImgBlock* block) {
  block->PremultipliedFlag = 0;
  block->SkipPlaneFlag = 0;
}

// The palette table read in place: all 256 entries always hold the image's colours,
// whatever the palette entry count says.
inline const uint16_t* RasterImgPalette16(const RasterImgBlock* block) {
  return reinterpret_cast<const uint16_t*>(block->Palette);
}
inline const uint32_t* RasterImgPalette32(const RasterImgBlock* block) {
  return reinterpret_cast<const uint32_t*>(block->Palette);
}

// Skip plane run bytes: class in the top two bits, run length - 1 in the low six.
constexpr uint8_t kSkipRunTransparent = 0x00;
constexpr uint8_t kSkipRunOpaque = 0x40;
constexpr uint8_t kSkipRunTranslucent = 0x80;
constexpr uint8_t kSkipRowEnd = 0xC0;
constexpr int kSkipRunMax = 64;
