#include "media/raster/raster_image.h"

#include <climits>
#include <cstring>

#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/graphics/draw_state.h"

namespace {

constexpr size_t kPaletteTableBytes = 1024;

// Bytes per pixel of a kind with its (normalised) flags.
int64_t PixelSize(int kind, int paletteFlag, int alphaFlag) {
  if (paletteFlag) return 1;
  switch (kind) {
    case 0: return alphaFlag ? 4 : 2;
    case 1: return 4;
    case 2: return 1;
    default: return 2;
  }
}

// The smallest power of two not below size (1 for sizes of 1 or less) and its exponent.
int PowerOfTwoExponent(int64_t size, int64_t* power) {
  int n = 0;
  int64_t p = 1;
  while (p < size) {
    p <<= 1;
    ++n;
  }
  *power = p;
  return n;
}

void* AllocPlane(int64_t size) {
  // An empty image still gets a pixel address of its own.
  return QZ_ALLOC(static_cast<size_t>(size > 0 ? size : 1));
}

// Frees every plane and table the block allocated, then the block.
void FreeBlock(RasterImgBlock* block) {
  if (block->CallerOwnedFlag == 0 && block->Pixels != nullptr) QZ_FREE(block->Pixels);
  if (block->Premultiplied != nullptr) QZ_FREE(block->Premultiplied);
  if (block->SkipPlane != nullptr) QZ_FREE(block->SkipPlane);
  if (block->Palette != nullptr) QZ_FREE(block->Palette);
  block->Pixels = block->Premultiplied = block->SkipPlane = nullptr;
  block->Palette = block->PaletteCopy = nullptr;
  QZ_FREE(block);
}

int FailInit(RasterImgView* view, RasterImgBlock* block) {
  if (block != nullptr) FreeBlock(block);
  std::memset(view, 0, sizeof *view);
  return -1;
}

}  // namespace

const PixelFormatDesc* RasterImgPixelFormat(int kind, int alphaFlag, int paletteFlag) {
  // Kinds 0 and 1 in their four flag combinations, then the two single-channel kinds.
  static PixelFormatDesc formats[10];
  static bool built[10];
  if (kind < 0 || kind > 3) return nullptr;
  const int alpha = alphaFlag != 0;
  const int palette = paletteFlag != 0;
  const int slot = kind <= 1 ? kind * 4 + alpha * 2 + palette : 8 + (kind - 2);
  if (built[slot]) return &formats[slot];

  PixelFormatDesc* f = &formats[slot];
  std::memset(f, 0, sizeof *f);
  if (kind <= 1) {
    const int bits = palette ? 8 : (kind == 0 && !alpha ? 16 : 32);
    int result;
    if (kind == 0) {
      result = BuildPixelFormat(f, bits, 0xF800u, 0x07E0u, 0x001Fu, alpha ? 0x00FF0000u : 0u);
    } else {
      result = BuildPixelFormat(f, bits, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, alpha ? 0xFF000000u : 0u);
    }
    if (result < 0) return nullptr;
  } else {
    const int width = kind == 2 ? 8 : 16;
    const uint32_t mask = kind == 2 ? 0xFFu : 0xFFFFu;
    f->BitsPerPixel = static_cast<uint16_t>(width);
    f->BytesPerPixel = static_cast<uint16_t>(width / 8);
    f->RedWidth = f->GreenWidth = f->BlueWidth = f->AlphaWidth = static_cast<uint8_t>(width);
    f->RedMask = f->GreenMask = f->BlueMask = f->AlphaMask = mask;
  }
  built[slot] = true;
  return f;
}

int InitRasterImg(RasterImgView* view, int width, int height, int pitch, uint32_t transparentKey, int kind,
                  int paletteFlag, int alphaFlag, int planesFlag, void* callerPixels) {
  if (view == nullptr || view->Tag == kRasterImgTag) return -1;
  if (width < 0 || height < 0 || kind < 0 || kind > 3 || pitch < -1) return FailInit(view, nullptr);

  // Flags: the palette wins over alpha; the single-channel kinds carry neither.
  int palette = paletteFlag != 0;
  int alpha = alphaFlag != 0 && !palette;
  if (kind >= 2) palette = alpha = 0;

  // Pitch rule: the caller's pitch, or the row rounded up to 16 bytes. The log2 pitch
  // is recorded only when the stored pitch is the power of two the row itself needed.
  const int64_t rowBytes = PixelSize(kind, palette, alpha) * width;
  int64_t stored;
  int64_t wanted;
  if (pitch == -1) {
    stored = (rowBytes + 15) & ~int64_t{15};
    wanted = rowBytes;
  } else {
    if (pitch < rowBytes) return FailInit(view, nullptr);  // rows would overlap
    stored = pitch;
    wanted = pitch;
  }
  if (stored > INT_MAX) return FailInit(view, nullptr);
  int64_t power;
  const int exponent = PowerOfTwoExponent(wanted, &power);

  const PixelFormatDesc* format = RasterImgPixelFormat(kind, alpha, palette);
  if (format == nullptr) return FailInit(view, nullptr);

  // Any stale words of the invalid view are ignored: it gets a new block.
  auto* block = static_cast<RasterImgBlock*>(QZ_ALLOC_ZEROED(sizeof(RasterImgBlock)));
  if (block == nullptr) return FailInit(view, nullptr);
  block->RefCount = 1;
  block->Width = width;
  block->Height = height;
  block->TransparentKey = transparentKey;
  block->Kind = kind;
  block->PaletteFlag = palette;
  block->AlphaFlag = alpha;
  block->Pitch = static_cast<ptrdiff_t>(stored);
  block->Log2Pitch = stored == power ? exponent : -1;
  block->Format = format;

  if (palette) {
    block->Palette = static_cast<uint8_t*>(QZ_ALLOC_ZEROED(2 * kPaletteTableBytes));
    if (block->Palette == nullptr) return FailInit(view, block);
    block->PaletteCopy = block->Palette + kPaletteTableBytes;
  }

  const int64_t planeBytes = stored * height;
  if (callerPixels != nullptr) {
    block->Pixels = static_cast<uint8_t*>(callerPixels);
    block->CallerOwnedFlag = 1;
  } else {
    block->Pixels = static_cast<uint8_t*>(AllocPlane(planeBytes));
    if (block->Pixels == nullptr) return FailInit(view, block);
  }
  if (alpha && planesFlag) {
    block->Premultiplied = static_cast<uint8_t*>(AllocPlane(planeBytes));
    if (block->Premultiplied == nullptr) return FailInit(view, block);
  }
  if (kind != 2 && planesFlag) {
    block->SkipPlane = static_cast<uint8_t*>(AllocPlane((int64_t{width} + 5) * height));
    if (block->SkipPlane == nullptr) return FailInit(view, block);
  }

  view->Tag = kRasterImgTag;
  view->Width = width;
  view->Height = height;
  view->Pixels = block->Pixels;
  view->Premultiplied = block->Premultiplied;
  view->Block = block;
  return 0;
}

int CreateRasterImgView(RasterImgView* view, int width, int height, int kind) {
  if (view == nullptr) return -1;
  FillBytes(view, 0, sizeof *view);
  if (kind == -1) kind = QueryColorDepth() == 16 ? 0 : 1;
  return InitRasterImg(view, width, height, -1, 0, kind, 0, 0, 0, nullptr);
}

void DeriveRasterImgView(RasterImgView* dst, const RasterImgView* src, int x, int y, int width, int height) {
  if (dst == nullptr || !IsRasterImgValid(src)) return;
  if (x < 0 || y < 0 || width < 0 || height < 0) return;
  if (int64_t{x} + width > src->Width || int64_t{y} + height > src->Height) return;

  RasterImgBlock* block = src->Block;
  const ptrdiff_t offset = block->Pitch * y + static_cast<ptrdiff_t>(RasterImgBytesPerPixel(block)) * x;
  RasterImgView derived;
  derived.Tag = kRasterImgTag;
  derived.Width = width;
  derived.Height = height;
  derived.Pixels = src->Pixels + offset;
  derived.Premultiplied = block->Premultiplied != nullptr ? src->Premultiplied + offset : nullptr;
  derived.Block = block;

  // The new reference first: dst may be src, or the last other view of the block.
  ++block->RefCount;
  ReleaseRasterImgView(dst);
  *dst = derived;
}

int IsRasterImgValid(const RasterImgView* view) {
  return view != nullptr && view->Tag == kRasterImgTag && view->Block != nullptr ? 1 : 0;
}

void ReleaseRasterImgView(RasterImgView* view) {
  if (view == nullptr || view->Tag != kRasterImgTag) return;
  RasterImgBlock* block = view->Block;
  if (block != nullptr && --block->RefCount == 0) FreeBlock(block);
  view->Block = nullptr;
  view->Tag = 0;
}
