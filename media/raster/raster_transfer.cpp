// Moving pixels into a software image without blending: copies between images,
// conversion of decoded pictures (with the palette and the derived planes), and clears.
#include <cstring>

#include "media/graphics/pixel_helpers.h"
#include "media/raster/raster_image.h"

namespace {

// 1 when the rectangle x, y, width, height is non-empty and lies inside width x height.
bool RectInside(int64_t x, int64_t y, int64_t width, int64_t height, int64_t outerWidth, int64_t outerHeight) {
  // Computed in 64 bits so that x + width cannot overflow; a zero or negative size counts as
  // outside, so empty rectangles are refused.
  return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= outerWidth && y + height <= outerHeight;
}

int PitchOf(const RasterImgBlock* block) {
  // InitRasterImg keeps every pitch inside the int range.
  return static_cast<int>(block->Pitch);
}

// The decoded palette (entries B, G, R, 0) in the image's own format, all 256 entries,
// then copied into the second table.
void FillPaletteTables(RasterImgBlock* block, const PixelFormatDesc* sourceFormat) {
  if (block->Kind == 0) {
    auto* table = reinterpret_cast<uint16_t*>(block->Palette);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = sourceFormat->Palette[i];
      // Packs blue, green, red into R5G6B5 by keeping the top 5, 6 and 5 bits. For example B 0xFF,
      // G 0x80, R 0x10 gives 0x1000 | 0x400 | 0x1F = 0x141F.
      table[i] = static_cast<uint16_t>(((e[2] & 0xF8u) << 8) | ((e[1] & 0xFCu) << 3) | (e[0] >> 3));
    }
    std::memcpy(block->PaletteCopy, block->Palette, 256 * sizeof(uint16_t));
  } else {
    auto* table = reinterpret_cast<uint32_t*>(block->Palette);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = sourceFormat->Palette[i];
      // Kind 1 packs the entry into 0x00RRGGBB. Only kinds 0 and 1 reach here, because
      // single-channel blocks return before the palette is touched.
      table[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
    }
    std::memcpy(block->PaletteCopy, block->Palette, 256 * sizeof(uint32_t));
  }
}

// Walks the view's own rows at the block pitch, so it describes the whole block only when the view
// covers all of it. Every pixel is 4 bytes, because only alpha images reach here.
void BuildPremultipliedPlane(const RasterImgView* view) {
  const RasterImgBlock* block = view->Block;
  for (int row = 0; row < view->Height; ++row) {
    const uint8_t* src = view->Pixels + block->Pitch * row;
    uint8_t* dst = view->Premultiplied + block->Pitch * row;
    for (int col = 0; col < view->Width; ++col, src += 4, dst += 4) {
      const uint32_t pixel = pixel::Load32(src);
      uint32_t out;
      if (block->Kind == 0) {
        const uint32_t c = pixel & 0xFFFFu;
        const uint32_t a = (pixel >> 16) & 0xFFu;
        // Each R5G6B5 field is multiplied by alpha and masked to that field shifted up 8 bits,
        // which floors field * alpha / 256. For example red 31 with alpha 128 gives 0x7C0000,
        // masked to 0x780000, then shifted down 8 to 0x7800, so red becomes 15.
        const uint32_t colour =
            (((c & 0xF800u) * a) & 0xF80000u) | (((c & 0x07E0u) * a) & 0x7E000u) | (((c & 0x001Fu) * a) & 0x1F00u);
        out = (colour >> 8) | (a << 16);
      } else {
        const uint32_t a = pixel >> 24;
        // Each 8-bit channel becomes channel * alpha >> 8, for example 200 at alpha 128 gives 100;
        // alpha itself stays in the top byte.
        out = (((pixel & 0xFFu) * a) >> 8) | (((((pixel >> 8) & 0xFFu) * a) >> 8) << 8) |
              (((((pixel >> 16) & 0xFFu) * a) >> 8) << 16) | (a << 24);
      }
      pixel::Store32(dst, out);
    }
  }
}

// Writes the run bytes of one row: each run holds up to kSkipRunMax pixels of one class.
template <typename ClassOf>
uint8_t* WriteSkipRow(uint8_t* out, int width, ClassOf classOf) {
  int col = 0;
  while (col < width) {
    const int cls = classOf(col);
    int run = 1;
    while (run < kSkipRunMax && col + run < width && classOf(col + run) == cls) ++run;
    *out++ = static_cast<uint8_t>(cls * 64 + run - 1);
    col += run;
  }
  *out++ = kSkipRowEnd;
  return out;
}

// Classes: 0 transparent, 1 opaque, 2 translucent (alpha images only).
void BuildSkipPlane(const RasterImgView* view) {
  const RasterImgBlock* block = view->Block;
  const uint32_t key = block->TransparentKey;
  uint8_t* out = block->SkipPlane;
  for (int row = 0; row < view->Height; ++row) {
    const uint8_t* p = view->Pixels + block->Pitch * row;
    // Palette pixels compare their index byte with the key. Alpha images ignore the key and
    // classify by alpha alone.
    if (block->PaletteFlag) {
      out = WriteSkipRow(out, view->Width, [&](int col) { return p[col] == key ? 0 : 1; });
    } else if (block->AlphaFlag) {
      // The alpha byte is byte 2 of the 4-byte R5G6B5 pixel and byte 3 of A8R8G8B8.
      const int alphaByte = block->Kind == 0 ? 2 : 3;
      out = WriteSkipRow(out, view->Width, [&](int col) {
        const uint8_t a = p[col * 4 + alphaByte];
        return a == 0 ? 0 : (a == 255 ? 1 : 2);
      });
    } else if (block->Kind == 0) {
      out = WriteSkipRow(out, view->Width, [&](int col) { return pixel::Load16(p + col * 2) == key ? 0 : 1; });
    } else {
      out = WriteSkipRow(out, view->Width, [&](int col) { return pixel::Load32(p + col * 4) == key ? 0 : 1; });
    }
  }
}

template <typename T>
void FillRow(uint8_t* row, int count, T value) {
  // memcpy writes each value with no alignment requirement on the row address.
  for (int i = 0; i < count; ++i) std::memcpy(row + i * sizeof(T), &value, sizeof(T));
}

}  // namespace

int CopyRasterImgRect(RasterImgView* dst, const RasterImgView* src, const QzRect* srcRect, int dstX, int dstY) {
  if (!IsRasterImgValid(dst) || !IsRasterImgValid(src)) return -1;
  // Edges are exclusive: width is right minus left. The differences are taken in 64 bits so that
  // extreme edges cannot overflow int.
  const QzRect rect = srcRect != nullptr ? *srcRect : QzRect{0, 0, src->Width, src->Height};
  const int64_t width = int64_t{rect.right} - rect.left;
  const int64_t height = int64_t{rect.bottom} - rect.top;
  if (!RectInside(rect.left, rect.top, width, height, src->Width, src->Height) ||
      !RectInside(dstX, dstY, width, height, dst->Width, dst->Height)) {
    return -1;
  }
  RasterImgBlock* to = dst->Block;
  const RasterImgBlock* from = src->Block;
  // The destination's derived planes are marked stale before the conversion, whatever its result.
  InvalidateRasterImgPlanes(to);
  return ConvertPixelRect(dst->Pixels, PitchOf(to), to->Format, src->Pixels, PitchOf(from), from->Format, nullptr, 0,
                          nullptr, dstX, dstY, &rect, 0, 0, 0, 0, 0, 0, 0, 0);
}

int CopyBaseImageToRasterImg(const BaseImage* src, const BaseImage* alphaImage, RasterImgView* dst, int x, int y,
                             int width, int height, int dstX, int dstY, int keyAlpha) {
  if (src == nullptr || src->Pixels == nullptr || !IsRasterImgValid(dst)) return -1;
  if (!RectInside(x, y, width, height, src->Width, src->Height) ||
      !RectInside(dstX, dstY, width, height, dst->Width, dst->Height)) {
    return -1;
  }
  // The alpha image must cover the same source rectangle as the colour image.
  if (alphaImage != nullptr &&
      (alphaImage->Pixels == nullptr || !RectInside(x, y, width, height, alphaImage->Width, alphaImage->Height))) {
    return -1;
  }
  RasterImgBlock* block = dst->Block;
  const QzRect rect{x, y, x + width, y + height};
  const int pitch = PitchOf(block);

  // Single-channel blocks pass the conversion's result straight back and never touch the palette
  // or rebuild planes.
  if (block->Kind >= 2) {
    // Single channel: no key, no separate alpha.
    InvalidateRasterImgPlanes(block);
    return ConvertPixelRect(dst->Pixels, pitch, block->Format, src->Pixels, src->Pitch, &src->Format, nullptr, 0,
                            nullptr, dstX, dstY, &rect, 0, 0, 0, 0, 1, 1, 0, 0);
  }

  int result;
  if (alphaImage != nullptr) {
    result = ConvertPixelRect(dst->Pixels, pitch, block->Format, src->Pixels, src->Pitch, &src->Format,
                              alphaImage->Pixels, alphaImage->Pitch, &alphaImage->Format, dstX, dstY, &rect, 0,
                              keyAlpha, block->TransparentKey, 0, 0, 0, 0, 0);
    if (result < 0) return result;
  } else {
    result = ConvertPixelRect(dst->Pixels, pitch, block->Format, src->Pixels, src->Pitch, &src->Format, nullptr, 0,
                              nullptr, dstX, dstY, &rect, 0, keyAlpha, block->TransparentKey, 0, 0, 0, 0, 0);
    if (result < 0) return result;
    // A one-byte source answers the highest index it copied; any other source 0.
    if (block->PaletteFlag) block->PaletteCount = result + 1;
  }
  // The palette tables are rewritten from the decoded palette even when only part of the image was
  // converted.
  if (block->PaletteFlag) FillPaletteTables(block, &src->Format);
  InvalidateRasterImgPlanes(block);

  // The derived planes describe the whole block, so they are rebuilt only when the
  // conversion covered the whole block through a view of all of it.
  const bool wholeBlock = width == dst->Width && height == dst->Height && dst->Pixels == block->Pixels &&
                          dst->Width == block->Width && dst->Height == block->Height;
  // From here the call answers 0 whatever non-negative value the conversion gave. For example, a
  // 100x50 view of a 100x50 block converted in full is rebuilt, while a 99-wide conversion leaves
  // both planes stale.
  if (!wholeBlock || block->SkipPlane == nullptr) return 0;
  block->SkipPlaneFlag = 1;
  // Only alpha images with a premultiplied plane rebuild it; the skip plane is rebuilt for any
  // block that has one.
  if (block->AlphaFlag && block->Premultiplied != nullptr) {
    block->PremultipliedFlag = 1;
    BuildPremultipliedPlane(dst);
  }
  BuildSkipPlane(dst);
  return 0;
}

void ClearRasterImgRect(RasterImgView* view, const QzRect* rect, uint32_t value) {
  if (!IsRasterImgValid(view)) return;
  const QzRect whole{0, 0, view->Width, view->Height};
  QzRect area = whole;
  if (rect != nullptr) {
    area = *rect;
    ClipRect(&area, &whole);
  }
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // An empty or inverted rectangle, or one clipped away entirely, writes nothing.
  if (width <= 0 || height <= 0) return;

  RasterImgBlock* block = view->Block;
  const int pixelSize = RasterImgBytesPerPixel(block);
  // Other pixel sizes are left untouched.
  if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4) return;
  uint8_t* first = view->Pixels + block->Pitch * area.top + static_cast<ptrdiff_t>(pixelSize) * area.left;
  // Fill the first row, then copy it down.
  if (pixelSize == 1) {
    std::memset(first, static_cast<int>(value & 0xFFu), static_cast<size_t>(width));
  } else if (pixelSize == 2) {
    FillRow(first, width, static_cast<uint16_t>(value));
  } else {
    FillRow(first, width, value);
  }
  const size_t rowBytes = static_cast<size_t>(width) * pixelSize;
  // Every later row is copied from the finished first row; the rows cannot overlap because the
  // pitch holds a full row.
  for (int row = 1; row < height; ++row) std::memcpy(first + block->Pitch * row, first, rowBytes);
  InvalidateRasterImgPlanes(block);
}
