// The pixels of graph originals: each graph's drawing tail, sharing an original, putting
// decoded pixels and movie frames into a graph. The software halves are here; the device
// halves are the device's (device_seam.h).
#include <algorithm>
#include <cstring>

#include "media/core/memory.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/expanded_image.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/sound/sound_system.h"

namespace {

// The software image of a palette original keys the palette entry of the transparent
// colour: the first entry equal to it, or entry 0 when none is.
void KeyTransparentPaletteEntry(RasterImgBlock* block) {
  // The stored 0xRRGGBB colour is split back into channels and turned into the block's own pixel
  // value with alpha 255, so it compares directly against palette entries.
  const uint32_t colour = g_graphSettings.TransparentColor;
  const uint32_t value = ColorValueForFormat(RasterImgPixelFormat(block->Kind, 0, 0), (colour >> 16) & 0xFF,
                                             (colour >> 8) & 0xFF, colour & 0xFF, 255);
  uint32_t key = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    // For kind 1 only the low 24 bits of each entry take part, so entries that differ only in the
    // top byte still match. Other kinds compare 16-bit entries with the value truncated to 16
    // bits.
    const bool equal = block->Kind == 1 ? ((RasterImgPalette32(block)[i] ^ value) & 0xFFFFFFu) == 0
                                        : RasterImgPalette16(block)[i] == static_cast<uint16_t>(value);
    if (equal) {
      key = i;
      break;
    }
  }
  // When no entry matches, the key stays 0.
  block->TransparentKey = key;
}

// Clips the destination rectangle, then copies the matching part of the source into the original's
// shared raster block. With addressing other than 1, the graph's StoreX and StoreY shift the
// result into the original. Answers 0, or -1 when nothing lies inside the limits or the copy
// fails.
int UploadToSoftwareImage(GraphRecord* record, const QzRect& source, int destX, int destY, const BaseImage* image,
                          const BaseImage* alphaImage, int transFlag, int addressing) {
  GraphOriginal* original = record->Original;
  // The destination is cut at the original (addressing 1) or at the graph, whose
  // rectangle then moves into the original.
  const int64_t limitWidth = addressing == 1 ? original->Width : record->Width;
  const int64_t limitHeight = addressing == 1 ? original->Height : record->Height;
  const int64_t offsetX = addressing == 1 ? 0 : record->StoreX;
  const int64_t offsetY = addressing == 1 ? 0 : record->StoreY;
  const int64_t left = std::max<int64_t>(destX, 0);
  const int64_t top = std::max<int64_t>(destY, 0);
  // The sums use 64 bits so that a large destX plus the source width cannot overflow. Example:
  // destX -5, source width 20, limit width 10 gives left 0 and right 10. The copy then starts 5
  // pixels into the source and is 10 pixels wide.
  const int64_t right = std::min<int64_t>(int64_t{destX} + source.right - source.left, limitWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{destY} + source.bottom - source.top, limitHeight);
  if (right <= left || bottom <= top) return -1;

  const ExpandedImage expanded(image);
  const ExpandedImage expandedAlpha(alphaImage);
  // Both images must expand before anything is written; if either fails, the original is left
  // untouched.
  if (expanded.Failed() || expandedAlpha.Failed()) return -1;
  const int result = CopyBaseImageToRasterImg(
      expanded.Get(), expandedAlpha.Get(), &original->RasterView, static_cast<int>(source.left + (left - destX)),
      static_cast<int>(source.top + (top - destY)), static_cast<int>(right - left), static_cast<int>(bottom - top),
      static_cast<int>(left + offsetX), static_cast<int>(top + offsetY), transFlag);
  RasterImgBlock* block = original->RasterView.Block;
  // The palette key is set again after every copy, and only when both the request and the block
  // use a palette.
  if (original->Request.PaletteFlag && block != nullptr && block->PaletteFlag) KeyTransparentPaletteEntry(block);
  return result < 0 ? -1 : 0;
}

}  // namespace

// For the software path, derives the graph's view as a window of the original's view at StoreX and
// StoreY. It answers 0 only when that view is valid, shares the original's block and has exactly
// the graph's width and height.
int BuildGraphDrawInfo(int handle) {
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr || record->Original == nullptr) return -1;
  GraphOriginal* original = record->Original;
  if (original->Request.DeviceTextures) return BuildDeviceGraphDrawInfo(record);
  DeriveRasterImgView(&record->RasterView, &original->RasterView, record->StoreX, record->StoreY, record->Width,
                      record->Height);
  const RASTERIMG& view = record->RasterView;
  const bool built = IsRasterImgValid(&view) && view.Block == original->RasterView.Block &&
                     view.Width == record->Width && view.Height == record->Height;
  return built ? 0 : -1;
}

// Makes the new graph a sub-rectangle of the parent's original. The x and y offsets are added to
// the parent's own offsets, so a parent at StoreX 32 with x 8 gives 40. That keeps nested shares
// relative to the one original.
int ShareGraphOriginal(int newHandle, int parentHandle, int x, int y, int width, int height) {
  GraphRecord* record = LookupGraphRecord(newHandle);
  const GraphRecord* parent = LookupGraphRecord(parentHandle);
  if (record == nullptr || parent == nullptr || parent->Original == nullptr) return -1;
  record->Original = parent->Original;
  // Each sharing graph adds one reference to the original it now points at.
  ++record->Original->RefCount;
  SetGraphSourceName(newHandle, nullptr, parentHandle);
  record->SourceX = parent->SourceX + x;
  record->SourceY = parent->SourceY + y;
  record->StoreX = parent->StoreX + x;
  record->StoreY = parent->StoreY + y;
  record->LoadOption = parent->LoadOption;
  record->Width = width;
  record->Height = height;
  return BuildGraphDrawInfo(newHandle);
}

int UploadImageToTextures(int handle, const QzRect* sourceRect, int destX, int destY, const BaseImage* image,
                          const BaseImage* alphaImage, int blendImageFlag, int transFlag, int addressing) {
  if (!IsGraphicsInitialised()) return -1;
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr || record->Original == nullptr || image == nullptr) return -1;
  // When no source rectangle is given, the whole image is used.
  const QzRect source = sourceRect != nullptr ? *sourceRect : QzRect{0, 0, image->Width, image->Height};
  // An empty source rectangle is not an error: it answers 0 without touching the graph.
  if (source.right <= source.left || source.bottom <= source.top) return 0;
  if (record->Original->Request.DeviceTextures) {
    return UploadImageToDeviceTextures(record, &source, destX, destY, image, alphaImage, blendImageFlag, transFlag,
                                       addressing);
  }
  return UploadToSoftwareImage(record, source, destX, destY, image, alphaImage, transFlag, addressing);
}

// Graphs that are not render targets have no extras, and the call answers 0. On the software path
// the extra view is released and freed, and the pointer is cleared, so a second call finds nothing
// to free.
int ReleaseRenderTargetExtras(GraphOriginal* original) {
  if (original == nullptr || !original->Request.RenderTarget) return 0;
  if (original->Request.DeviceTextures) return ReleaseDeviceRenderTargetExtras(original);
  if (original->RenderTargetExtra != nullptr) {
    ReleaseRasterImgView(original->RenderTargetExtra);
    QZ_FREE(original->RenderTargetExtra);
    original->RenderTargetExtra = nullptr;
  }
  return 0;
}

void GraphLoadCallback(MovieRecord* movie, int handle) {
  GraphRecord* record = LookupGraphRecord(handle);
  if (movie == nullptr || record == nullptr || record->Original == nullptr) return;
  if (record->Original->Request.DeviceTextures) {
    DeviceGraphLoadCallback(movie, record);
    return;
  }
  // When the Theora update answers 0, this frame leaves the graph as it is.
  if (movie->TheoraFlag && UpdateTheoraFrameImage(movie->TheoraState, 1, 0) == 0) return;
  const BaseImage* frame = movie->FrameImage;
  RASTERIMG* view = &record->RasterView;
  if (frame == nullptr || frame->Pixels == nullptr || !IsRasterImgValid(view)) return;
  RasterImgBlock* block = view->Block;

  const int pixelBytes = RasterImgBytesPerPixel(block);
  // The direct row copy is used only when the frame and the block have the same bit and byte
  // depth. Playback mode 2 and frames with an alpha half take the general converting copy instead.
  if (movie->PlaybackMode != 2 && !movie->AlphaHalf && frame->Format.BitsPerPixel == block->Format->BitsPerPixel &&
      frame->Format.BytesPerPixel == pixelBytes) {
    // The frame's rows as they stand, no more of them than both the frame and the graph
    // hold.
    const int rows = std::min({movie->FrameHeight, view->Height, frame->Height});
    const int columns = std::min({movie->FrameWidth, view->Width, frame->Width});
    if (rows < 1 || columns < 1) return;
    const size_t rowBytes = static_cast<size_t>(columns) * pixelBytes;
    for (int row = 0; row < rows; ++row) {
      // Each side advances by its own pitch, so rows with different padding still line up. Only
      // columns times bytes per pixel are copied per row.
      std::memcpy(view->Pixels + block->Pitch * row, frame->Pixels + ptrdiff_t{frame->Pitch} * row, rowBytes);
    }
    // The pixels were written behind the raster code's back, so the block's planes are
    // invalidated.
    InvalidateRasterImgPlanes(block);
    return;
  }

  // A frame with an alpha half keeps its colour in the left half and its alpha in the
  // right half: two images over one pixel block.
  BaseImage colour = *frame;
  BaseImage alpha = *frame;
  // An odd width gives the extra column to the alpha half. For example, 641 becomes colour 320 and
  // alpha 321, and the alpha pixels start 320 pixels in.
  if (movie->AlphaHalf) {
    colour.Width = frame->Width / 2;
    alpha.Width = frame->Width - colour.Width;
    alpha.Pixels = frame->Pixels + ptrdiff_t{colour.Width} * frame->Format.BytesPerPixel;
  }
  // The copy always fills the graph from its top-left corner at the graph's own size, with
  // transparency handling off.
  CopyBaseImageToRasterImg(&colour, movie->AlphaHalf ? &alpha : nullptr, view, 0, 0, record->Width, record->Height, 0,
                           0, 0);
}
