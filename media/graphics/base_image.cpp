// Pixel formats and the decoded image: presets, creation, single pixels, colour values,
// DXT expansion, mip shrinking, rectangle copies and the alpha-image file name.
#include "media/graphics/base_image.h"

#include <cstring>

#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/graphics/pixel_helpers.h"

using pixel::Channel;
using pixel::ShiftLeft;

// ---------------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------------

namespace {

// Fills the 8-8-8 RGB layout at shifts 16, 8 and 0 with no alpha; BlockKind 0 marks plain pixels,
// and the caller chooses which top bits count as unused.
void SetRgbChannels(PixelFormatDesc* f, int bits, uint32_t unused) {
  f->BitsPerPixel = static_cast<uint16_t>(bits);
  f->BytesPerPixel = static_cast<uint16_t>(bits / 8);
  f->RedWidth = f->GreenWidth = f->BlueWidth = 8;
  f->AlphaWidth = 0;
  f->RedShift = 16;
  f->GreenShift = 8;
  f->BlueShift = 0;
  f->AlphaShift = 0;
  f->RedMask = 0xFF0000;
  f->GreenMask = 0xFF00;
  f->BlueMask = 0xFF;
  f->AlphaMask = 0;
  f->UnusedMask = unused;
  f->BlockKind = 0;
}

}  // namespace

// Shares the RGB layout but has one byte per pixel, so colour values go through the palette, which
// is left as it is.
void SetPixelFormatPaletted8(PixelFormatDesc* format) { SetRgbChannels(format, 8, 0xFF000000u); }

// Each palette entry i becomes grey i, i, i with its fourth byte 0; the entry order is blue,
// green, red, then the fourth byte.
void SetPixelFormatGrey8(PixelFormatDesc* format) {
  SetRgbChannels(format, 8, 0xFF000000u);
  for (int i = 0; i < 256; ++i) {
    format->Palette[i][0] = format->Palette[i][1] = format->Palette[i][2] = static_cast<uint8_t>(i);
    format->Palette[i][3] = 0;
  }
}

// Three bytes per pixel with no unused bits.
void SetPixelFormatRgb24(PixelFormatDesc* format) { SetRgbChannels(format, 24, 0); }

// The top byte is unused and ColorValueForFormat sets it, e.g. red 1, green 2, blue 3 becomes
// 0xFF010203.
void SetPixelFormatXrgb32(PixelFormatDesc* format) {
  SetRgbChannels(format, 32, 0xFF000000u);
  format->UnusedShift = 24;
  format->UnusedWidth = 8;
}

// The top byte is alpha, so alpha 0x80 with red 0x10 gives 0x80100000.
void SetPixelFormatArgb32(PixelFormatDesc* format) {
  SetRgbChannels(format, 32, 0);
  format->AlphaWidth = 8;
  format->AlphaShift = 24;
  format->AlphaMask = 0xFF000000u;
}

// ---------------------------------------------------------------------------
// Creation and release
// ---------------------------------------------------------------------------

int CreateBaseImageWithFormat(int width, int height, const PixelFormatDesc* format, BaseImage* image) {
  // Null arguments fail at once; every other failure sets Pixels to null before returning -1.
  if (image == nullptr || format == nullptr) return -1;
  if (width < 0 || height < 0) {
    image->Pixels = nullptr;
    return -1;
  }
  // Rows are padded to a multiple of 4 bytes, e.g. width 5 at 3 bytes per pixel gives 15, rounded
  // to 16.
  const int64_t pitch = (int64_t(format->BytesPerPixel) * width + 3) & ~int64_t(3);
  const int64_t size = pitch * height;
  // Pitch and total size are computed in 64 bits and rejected above INT32_MAX, since Pitch is
  // stored as a 32-bit value.
  if (pitch > INT32_MAX || size > INT32_MAX) {
    image->Pixels = nullptr;
    return -1;
  }
  auto* pixels = static_cast<uint8_t*>(QZ_ALLOC(static_cast<size_t>(size)));
  if (pixels == nullptr) {
    image->Pixels = nullptr;
    return -1;
  }
  // The whole format, BlockKind and palette included, is copied into the image.
  image->Format = *format;
  image->Width = width;
  image->Height = height;
  image->Pitch = static_cast<int32_t>(pitch);
  image->Pixels = pixels;
  image->MipCount = 0;
  return 0;
}

int CreateBaseImage32(int width, int height, BaseImage* image) {
  PixelFormatDesc format{};
  SetPixelFormatXrgb32(&format);
  return CreateBaseImageWithFormat(width, height, &format, image);
}

int CreateBaseImageArgb32(int width, int height, BaseImage* image) {
  PixelFormatDesc format{};
  SetPixelFormatArgb32(&format);
  return CreateBaseImageWithFormat(width, height, &format, image);
}

// Zeroing the whole struct leaves Pixels null, so a second release only zeroes again.
int ReleaseBaseImage(BaseImage* image) {
  if (image == nullptr) return 0;
  if (image->Pixels != nullptr) QZ_FREE(image->Pixels);
  std::memset(image, 0, sizeof(*image));
  return 0;
}

namespace {

// Rejects block-compressed images and pixel sizes outside 1 to 4 bytes, which the byte-wise loads
// and stores cannot handle.
bool HasPlainPixels(const BaseImage* image) {
  return image != nullptr && image->Pixels != nullptr && image->Format.BlockKind == 0 &&
         image->Format.BytesPerPixel >= 1 && image->Format.BytesPerPixel <= 4;
}

// Does no bounds check; each caller clips or tests coordinates first.
uint8_t* PixelAddress(const BaseImage* image, int x, int y) {
  return image->Pixels + ptrdiff_t(y) * image->Pitch + ptrdiff_t(x) * image->Format.BytesPerPixel;
}

}  // namespace

int ClearBaseImageRect(BaseImage* image, int x, int y, int w, int h) {
  if (image == nullptr) return -1;
  // An image without pixels is nothing to clear and counts as success.
  if (image->Pixels == nullptr) return 0;
  // Block-compressed pixels have no rows to clear.
  if (!HasPlainPixels(image)) return -1;
  // Clip to the image, so that no byte outside it is touched.
  int64_t x1 = x, y1 = y, x2 = int64_t(x) + w, y2 = int64_t(y) + h;
  // E.g. x = -2, w = 5 on a 10-wide image clears columns 0 to 2; the 64-bit ends keep x + w from
  // overflowing.
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > image->Width) x2 = image->Width;
  if (y2 > image->Height) y2 = image->Height;
  if (x2 <= x1 || y2 <= y1) return 0;
  const size_t rowBytes = static_cast<size_t>(x2 - x1) * image->Format.BytesPerPixel;
  for (int64_t row = y1; row < y2; ++row) {
    std::memset(PixelAddress(image, static_cast<int>(x1), static_cast<int>(row)), 0, rowBytes);
  }
  return 0;
}

int MirrorBaseImage(BaseImage* image) {
  // Reverses each row in place; the middle column of an odd width stays where it is.
  if (image == nullptr || image->Width == 0 || image->Height == 0) return -1;
  // Block-compressed pixels are not expanded here and are left unmirrored with 0 returned.
  if (!HasPlainPixels(image)) return image->Pixels == nullptr ? -1 : 0;
  const int bpp = image->Format.BytesPerPixel;
  for (int y = 0; y < image->Height; ++y) {
    uint8_t* row = PixelAddress(image, 0, y);
    for (int i = 0; i < image->Width / 2; ++i) {
      uint8_t* a = row + ptrdiff_t(i) * bpp;
      uint8_t* b = row + ptrdiff_t(image->Width - 1 - i) * bpp;
      uint8_t t[4];
      std::memcpy(t, a, bpp);
      std::memcpy(a, b, bpp);
      std::memcpy(b, t, bpp);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Colour values
// ---------------------------------------------------------------------------

namespace {

// The top bits of an 8-bit channel in a channel `width` bits wide (wider channels get the
// value in their top bits).
uint32_t TopBits(int value, unsigned width) {
  // E.g. 200 into a 5-bit channel gives 200 >> 3 = 25.
  const uint32_t v = static_cast<uint32_t>(value) & 0xFF;
  return width <= 8 ? v >> (8 - width) : ShiftLeft(v, width - 8);
}

// Nearest palette entry by the sum of squared differences; the first index wins a tie.
uint32_t NearestPaletteIndex(const PixelFormatDesc* f, int r, int g, int b) {
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  uint32_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < 256; ++i) {
    // Palette bytes are blue, green, red in that order; an exact match ends the search.
    const int dr = int(f->Palette[i][2]) - r;
    const int dg = int(f->Palette[i][1]) - g;
    const int db = int(f->Palette[i][0]) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<uint32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// ((value & mask) >> shift) * 255 / (2^width - 1), truncated; width 0 gives 0.
int ScaleTo8(uint32_t value, uint32_t mask, unsigned shift, unsigned width) {
  if (width == 0) return 0;
  // E.g. a 5-bit value of 16 gives 16 * 255 / 31 = 131.
  return static_cast<int>(uint64_t(Channel(value, mask, shift)) * 255 / pixel::WidthMax(width));
}

}  // namespace

uint32_t ColorValueForFormat(const PixelFormatDesc* format, int r, int g, int b, int a) {
  // One-byte formats store a palette index, the nearest entry to the colour; alpha is then
  // ignored.
  if (format->BytesPerPixel == 1) return NearestPaletteIndex(format, r, g, b);
  uint32_t value = ShiftLeft(TopBits(b, format->BlueWidth), format->BlueShift) +
                   ShiftLeft(TopBits(g, format->GreenWidth), format->GreenShift) +
                   ShiftLeft(TopBits(r, format->RedWidth), format->RedShift) + format->UnusedMask;
  if (format->AlphaWidth != 0) value += ShiftLeft(TopBits(a, format->AlphaWidth), format->AlphaShift);
  return value;
}

void SplitPixelToRgba(const PixelFormatDesc* format, uint32_t value, int* r, int* g, int* b, int* a) {
  const PixelFormatDesc& f = *format;
  // Channels exactly 8 bits wide are taken as they are; other widths are scaled to 0..255 and
  // width 0 reads as 0.
  if (f.RedWidth == 8 && f.GreenWidth == 8 && f.BlueWidth == 8) {
    if (r) *r = static_cast<int>(Channel(value, f.RedMask, f.RedShift));
    if (g) *g = static_cast<int>(Channel(value, f.GreenMask, f.GreenShift));
    if (b) *b = static_cast<int>(Channel(value, f.BlueMask, f.BlueShift));
  } else {
    if (r) *r = ScaleTo8(value, f.RedMask, f.RedShift, f.RedWidth);
    if (g) *g = ScaleTo8(value, f.GreenMask, f.GreenShift, f.GreenWidth);
    if (b) *b = ScaleTo8(value, f.BlueMask, f.BlueShift, f.BlueWidth);
  }
  if (a) {
    if (f.AlphaWidth == 8) {
      *a = static_cast<int>(Channel(value, f.AlphaMask, f.AlphaShift));
    } else {
      *a = ScaleTo8(value, f.AlphaMask, f.AlphaShift, f.AlphaWidth);
    }
  }
}

namespace {

// Narrows the shift and width of a mask's bit run to the format's byte fields.
void MaskRun(uint32_t mask, uint8_t* shift, uint8_t* width) {
  const pixel::BitRun run = pixel::MaskRun(mask);
  *shift = static_cast<uint8_t>(run.shift);
  *width = static_cast<uint8_t>(run.width);
}

}  // namespace

int BuildPixelFormat(PixelFormatDesc* format, int bits, uint32_t redMask, uint32_t greenMask,
                     uint32_t blueMask, uint32_t alphaMask) {
  // Bytes per pixel is bits / 8, truncated; the palette is left untouched.
  if (format == nullptr || bits < 0 || bits > 32) return -1;
  format->BitsPerPixel = static_cast<uint16_t>(bits);
  format->BytesPerPixel = static_cast<uint16_t>(bits / 8);
  format->RedMask = redMask;
  format->GreenMask = greenMask;
  format->BlueMask = blueMask;
  format->AlphaMask = alphaMask;
  format->BlockKind = 0;
  MaskRun(redMask, &format->RedShift, &format->RedWidth);
  MaskRun(greenMask, &format->GreenShift, &format->GreenWidth);
  MaskRun(blueMask, &format->BlueShift, &format->BlueWidth);
  MaskRun(alphaMask, &format->AlphaShift, &format->AlphaWidth);
  // Unused bits are those inside the pixel width that no channel mask covers, e.g. 32 bits with
  // only RGB masks leaves 0xFF000000.
  format->UnusedMask = pixel::PixelWidthMask(static_cast<unsigned>(bits)) & ~(redMask | greenMask | blueMask | alphaMask);
  MaskRun(format->UnusedMask, &format->UnusedShift, &format->UnusedWidth);
  return 0;
}

int UpdateUnusedBitMask(PixelFormatDesc* format) {
  if (format == nullptr) return -1;
  const PixelFormatDesc& f = *format;
  // When the channel widths fill the whole pixel there are no unused bits; otherwise the uncovered
  // bits are recomputed from the masks.
  if (int(f.RedWidth) + f.GreenWidth + f.BlueWidth + f.AlphaWidth == f.BitsPerPixel) {
    format->UnusedMask = 0;
  } else {
    format->UnusedMask =
        pixel::PixelWidthMask(f.BitsPerPixel) & ~(f.RedMask | f.GreenMask | f.BlueMask | f.AlphaMask);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Single pixels
// ---------------------------------------------------------------------------

namespace {

// Places a channel with its top bit at bit `top` - 1 (channels wider than 8 bits keep
// their top 8 bits).
uint32_t PlaceTop(uint32_t channel, unsigned width, unsigned top) {
  // E.g. a 5-bit red of 31 placed with top 24 gives 31 << 19 = 0xF80000; the low three bits stay
  // 0.
  if (width == 0) return 0;
  if (width > 8) {
    channel >>= (width - 8);
    width = 8;
  }
  return channel << (top - width);
}

bool InsideImage(const BaseImage* image, int x, int y) {
  // The unsigned compare also rejects negative coordinates.
  return static_cast<uint32_t>(x) < static_cast<uint32_t>(image->Width) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(image->Height);
}

}  // namespace

// Gives alpha in bits 24-31, red 16-23, green 8-15 and blue 0-7; blocks are not expanded, so block
// images and outside points give 0, the same as transparent black.
uint32_t GetBaseImagePixelPacked(const BaseImage* image, int x, int y) {
  if (!HasPlainPixels(image) || !InsideImage(image, x, y)) return 0;
  const PixelFormatDesc& f = image->Format;
  const uint8_t* p = PixelAddress(image, x, y);
  if (f.BytesPerPixel == 1) return pixel::PaletteEntry(f, p[0]);
  const uint32_t v = pixel::LoadRaw(p, f.BytesPerPixel);
  uint32_t packed = PlaceTop(Channel(v, f.RedMask, f.RedShift), f.RedWidth, 24) |
                    PlaceTop(Channel(v, f.GreenMask, f.GreenShift), f.GreenWidth, 16) |
                    PlaceTop(Channel(v, f.BlueMask, f.BlueShift), f.BlueWidth, 8);
  if (f.AlphaWidth != 0) packed |= PlaceTop(Channel(v, f.AlphaMask, f.AlphaShift), f.AlphaWidth, 32);
  return packed;
}

int GetBaseImagePixel(BaseImage* image, int x, int y, int* r, int* g, int* b, int* a) {
  if (image == nullptr || image->Pixels == nullptr) return -1;
  // A block-compressed image is expanded in place first and stays ARGB32 afterwards.
  if (DecompressDxtBaseImage(image) != 0) return -1;
  if (!HasPlainPixels(image) || !InsideImage(image, x, y)) return -1;
  const PixelFormatDesc& f = image->Format;
  const uint8_t* p = PixelAddress(image, x, y);
  if (f.BytesPerPixel == 1) {
    // The palette entry holds blue, green, red and then the value returned as alpha.
    const uint8_t* e = f.Palette[p[0]];
    if (r) *r = e[2];
    if (g) *g = e[1];
    if (b) *b = e[0];
    if (a) *a = e[3];
    return 0;
  }
  SplitPixelToRgba(&f, pixel::LoadRaw(p, f.BytesPerPixel), r, g, b, a);
  return 0;
}

int SetBaseImagePixel(BaseImage* image, int x, int y, int r, int g, int b, int a) {
  if (image == nullptr || image->Pixels == nullptr) return -1;
  // As in reading, block data is expanded for good before the pixel is written.
  if (DecompressDxtBaseImage(image) != 0) return -1;
  if (!HasPlainPixels(image) || !InsideImage(image, x, y)) return -1;
  pixel::StoreRaw(PixelAddress(image, x, y), image->Format.BytesPerPixel,
                  ColorValueForFormat(&image->Format, r, g, b, a));
  return 0;
}

// ---------------------------------------------------------------------------
// DXT expansion
// ---------------------------------------------------------------------------

namespace {

struct Rgba {
  uint32_t r, g, b, a;
};

// Scales 5- and 6-bit fields to 8 bits, e.g. 0xF800 gives red 255, green 0, blue 0.
Rgba Expand565(uint32_t c) {
  return Rgba{((c >> 11) & 31) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31, 255};
}

// The four colours of a colour block; DXT1 blocks with colour 0 <= colour 1 have the
// three-colour form with a transparent fourth colour.
void ColorTable(const uint8_t* block, bool dxt1, Rgba table[4]) {
  const uint32_t c0 = pixel::Load16(block), c1 = pixel::Load16(block + 2);
  const Rgba a = Expand565(c0), b = Expand565(c1);
  table[0] = a;
  table[1] = b;
  // Four-colour form: the middle colours lie a third and two thirds of the way, e.g. reds 255 and
  // 0 give 170 and 85.
  if (!dxt1 || c0 > c1) {
    table[2] = Rgba{(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3, 255};
    table[3] = Rgba{(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3, 255};
  } else {
    table[2] = Rgba{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
    table[3] = table[2];
    table[3].a = 0;
  }
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v = 0;
  // Reads the 8 bytes little-endian, so byte 0 holds the lowest bits.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Undoes premultiplication: trunc(c * 255 / alpha). Alpha 0 leaves no colour to recover
// (black); a colour above its alpha, which interpolated blocks can produce, saturates.
uint32_t Unpremultiply(uint32_t c, uint32_t alpha) {
  if (alpha == 0) return 0;
  // E.g. colour 100 at alpha 128 gives 100 * 255 / 128 = 199.
  const uint32_t v = c * 255 / alpha;
  return v > 255 ? 255 : v;
}

void DecodeBlock(const uint8_t* block, uint32_t kind, uint32_t out[16]) {
  uint32_t alpha[16];
  const uint8_t* colorBlock = block;
  // Kinds 2 and 3 carry 16 explicit 4-bit alphas in the first 8 bytes, scaled so 15 gives 255 and
  // 8 gives 136.
  if (kind == 2 || kind == 3) {
    const uint64_t bits = Load64(block);
    for (int k = 0; k < 16; ++k) alpha[k] = static_cast<uint32_t>((bits >> (4 * k)) & 15) * 255 / 15;
    colorBlock = block + 8;
  } else if (kind == 4 || kind == 5) {
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t table[8] = {a0, a1};
    // With alpha 0 above alpha 1 there are six steps between them, e.g. 255 and 0 give 218 first;
    // otherwise four steps plus fixed 0 and 255.
    if (a0 > a1) {
      for (uint32_t i = 1; i <= 6; ++i) table[1 + i] = ((7 - i) * a0 + i * a1) / 7;
    } else {
      for (uint32_t i = 1; i <= 4; ++i) table[1 + i] = ((5 - i) * a0 + i * a1) / 5;
      table[6] = 0;
      table[7] = 255;
    }
    // Each texel takes a 3-bit index into the eight-entry table.
    const uint64_t indices = Load64(block) >> 16;  // the 48 bits after the two alphas
    for (int k = 0; k < 16; ++k) alpha[k] = table[(indices >> (3 * k)) & 7];
    colorBlock = block + 8;
  }
  Rgba colors[4];
  ColorTable(colorBlock, kind == 1, colors);
  // The colour indices are 2 bits per texel, texel k being row k / 4, column k % 4.
  const uint32_t indexWord = pixel::Load32(colorBlock + 4);
  const bool premultiplied = (kind == 2 || kind == 4);
  for (int k = 0; k < 16; ++k) {
    Rgba c = colors[(indexWord >> (2 * k)) & 3];
    // Kind 1 keeps the alpha of its colour table, 0 for the transparent entry, and has no alpha
    // block.
    if (kind != 1) c.a = alpha[k];
    if (premultiplied) {
      c.r = Unpremultiply(c.r, c.a);
      c.g = Unpremultiply(c.g, c.a);
      c.b = Unpremultiply(c.b, c.a);
    }
    // Texels are packed as ARGB, matching the ARGB32 format set after expansion.
    out[k] = c.a << 24 | c.r << 16 | c.g << 8 | c.b;
  }
}

}  // namespace

int DecompressDxtBaseImage(BaseImage* image) {
  if (image == nullptr) return -1;
  const uint32_t kind = image->Format.BlockKind;
  // Plain images need no expansion and succeed unchanged.
  if (kind == 0) return 0;
  if (kind > 5 || image->Pixels == nullptr || image->Width < 0 || image->Height < 0) return -1;
  const int64_t size = int64_t(image->Width) * 4 * image->Height;
  // The expanded image uses 4 bytes per pixel; width and total size are bounded like a newly
  // created image.
  if (int64_t(image->Width) * 4 > INT32_MAX || size > INT32_MAX) return -1;
  auto* expanded = static_cast<uint8_t*>(QZ_ALLOC(static_cast<size_t>(size)));
  if (expanded == nullptr) return -1;
  // Pixels outside whole blocks (the right and bottom margins of a size that is not a
  // multiple of 4) have no block data: they come out transparent black.
  std::memset(expanded, 0, static_cast<size_t>(size));
  // E.g. width 10 gives 2 whole blocks across but 3 stored per row, so 24 bytes per DXT1 row, and
  // columns 8 and 9 stay zero.
  const int pitch = image->Width * 4;
  const int across = image->Width / 4, down = image->Height / 4;
  const size_t blockBytes = (kind == 1) ? 8 : 16;
  // A row of blocks covers the whole width: a partial block at its right end is stored
  // too, and skipped here.
  const size_t rowBytes = size_t((image->Width + 3) / 4) * blockBytes;
  uint32_t texels[16];
  for (int by = 0; by < down; ++by) {
    const uint8_t* block = image->Pixels + size_t(by) * rowBytes;
    for (int bx = 0; bx < across; ++bx, block += blockBytes) {
      DecodeBlock(block, kind, texels);
      for (int row = 0; row < 4; ++row) {
        uint8_t* out = expanded + ptrdiff_t(by * 4 + row) * pitch + ptrdiff_t(bx) * 16;
        std::memcpy(out, &texels[row * 4], 16);
      }
    }
  }
  // The block data is freed and replaced; the format becomes ARGB32 and the mip count is left as
  // it was.
  QZ_FREE(image->Pixels);
  image->Pixels = expanded;
  SetPixelFormatArgb32(&image->Format);
  image->Pitch = pitch;
  return 0;
}

// ---------------------------------------------------------------------------
// Mip levels
// ---------------------------------------------------------------------------

int ShrinkImageForMipLevel(const PixelFormatDesc* format, void* dst, int dstPitch, const void* src, int srcPitch,
                           int width, int height) {
  // Sizes must be even, apart from a dimension of 1, which is kept.
  if (format == nullptr || width < 1 || height < 1) return -1;
  if ((width != 1 && (width & 1)) || (height != 1 && (height & 1))) return -1;
  const int bits = format->BitsPerPixel;
  // Only 16- and 32-bit formats are shrunk; any other depth writes nothing and still returns 0.
  if (bits != 16 && bits != 32) return 0;
  const int bytes = bits / 8;
  const uint32_t masks[4] = {format->RedMask, format->GreenMask, format->BlueMask, format->AlphaMask};
  const unsigned shifts[4] = {format->RedShift, format->GreenShift, format->BlueShift, format->AlphaShift};
  const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
  // Averages 4, 2 or 1 samples by shifting, e.g. a 1-wide column averages vertical pairs with a
  // shift of 1.
  const unsigned divide = unsigned(dx + dy);  // sum >> 2, >> 1 or >> 0
  const int outW = width > 1 ? width / 2 : 1, outH = height > 1 ? height / 2 : 1;
  const auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  for (int y = 0; y < outH; ++y) {
    const uint8_t* row0 = s + ptrdiff_t(y * (1 + dy)) * srcPitch;
    const uint8_t* row1 = row0 + ptrdiff_t(dy) * srcPitch;
    uint8_t* out = d + ptrdiff_t(y) * dstPitch;
    for (int x = 0; x < outW; ++x) {
      const ptrdiff_t c0 = ptrdiff_t(x * (1 + dx)) * bytes, c1 = c0 + ptrdiff_t(dx) * bytes;
      if (dx == 0 && dy == 0) {
        std::memcpy(out + ptrdiff_t(x) * bytes, row0 + c0, bytes);  // 1 x 1: the pixel itself
        continue;
      }
      // The 2 x 2 block, or the pair; corners outside the pair count as 0.
      const uint32_t p[4] = {pixel::LoadRaw(row0 + c0, bytes), dx ? pixel::LoadRaw(row0 + c1, bytes) : 0,
                             dy ? pixel::LoadRaw(row1 + c0, bytes) : 0,
                             dx && dy ? pixel::LoadRaw(row1 + c1, bytes) : 0};
      uint32_t value = 0;
      for (int c = 0; c < 4; ++c) {
        uint64_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += Channel(p[i], masks[c], shifts[c]);
        // Each channel is averaged separately, e.g. reds 10 and 21 in a pair give 31 >> 1 = 15;
        // bits outside all four masks come out 0.
        value |= ShiftLeft(static_cast<uint32_t>(sum >> divide), shifts[c]) & masks[c];
      }
      pixel::StoreRaw(out + ptrdiff_t(x) * bytes, bytes, value);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Rectangle copies
// ---------------------------------------------------------------------------

int CopyBaseImageRect(int srcX, int srcY, int w, int h, int dstX, int dstY, BaseImage* src, BaseImage* dst) {
  if (src == nullptr || dst == nullptr || src->Pixels == nullptr || dst->Pixels == nullptr) return -1;
  // Both images are expanded from block data first, so block images are changed for good even when
  // nothing is copied.
  if (DecompressDxtBaseImage(src) != 0 || DecompressDxtBaseImage(dst) != 0) return -1;
  int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, cw = w, ch = h;
  // Clipping keeps source and target in step, e.g. srcX -3, w 10, dstX 5 gives sx 0, dx 8 and
  // width 7.
  if (sx < 0) {
    dx -= sx;
    cw += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    ch += sy;
    sy = 0;
  }
  if (dx < 0) {
    sx -= dx;
    cw += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    ch += dy;
    dy = 0;
  }
  // The rectangle is then cut to both images; an empty result copies nothing and still returns 0.
  if (dx + cw > dst->Width) cw = dst->Width - dx;
  if (dy + ch > dst->Height) ch = dst->Height - dy;
  if (sx + cw > src->Width) cw = src->Width - sx;
  if (sy + ch > src->Height) ch = src->Height - sy;
  if (cw < 1 || ch < 1) return 0;
  const QzRect rect{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(sx + cw),
                    static_cast<int32_t>(sy + ch)};
  // The pixel conversion also converts between the two images' formats.
  ConvertPixelRect(dst->Pixels, dst->Pitch, &dst->Format, src->Pixels, src->Pitch, &src->Format, nullptr, 0,
                   nullptr, static_cast<int>(dx), static_cast<int>(dy), &rect, 0, 0, 0, 0, 0, 0, 0, 1);
  return 0;
}

namespace {

// A span needs a1 < a2 inside 0..size, e.g. 0 to 10 is valid on size 10 but 3 to 3 is not.
bool ValidSpan(int a1, int a2, int size) { return a2 > a1 && a1 >= 0 && a1 < size && a2 >= 1 && a2 <= size; }

}  // namespace

int StretchBaseImageRect(int srcX1, int srcY1, int srcX2, int srcY2, BaseImage* src, int dstX1, int dstY1,
                         int dstX2, int dstY2, BaseImage* dst, int bilinear) {
  if (src == nullptr || dst == nullptr || src->Pixels == nullptr || dst->Pixels == nullptr) return -1;
  if (!ValidSpan(srcX1, srcX2, src->Width) || !ValidSpan(srcY1, srcY2, src->Height) ||
      !ValidSpan(dstX1, dstX2, dst->Width) || !ValidSpan(dstY1, dstY2, dst->Height)) {
    return -1;
  }
  const int srcW = srcX2 - srcX1, srcH = srcY2 - srcY1;
  const int dstW = dstX2 - dstX1, dstH = dstY2 - dstY1;
  // Equal sizes skip the scaling and copy directly, with format conversion.
  if (srcW == dstW && srcH == dstH) return CopyBaseImageRect(srcX1, srcY1, srcW, srcH, dstX1, dstY1, src, dst);
  if (DecompressDxtBaseImage(src) != 0 || DecompressDxtBaseImage(dst) != 0) return -1;
  // Steps are 16.16 fixed point, e.g. 10 source columns onto 4 give 2.5 * 65536 = 163840.
  const uint32_t stepX = (uint32_t(srcW) << 16) / uint32_t(dstW);
  const uint32_t stepY = (uint32_t(srcH) << 16) / uint32_t(dstH);
  const int lastX = src->Width - 1, lastY = src->Height - 1;
  for (int j = 0; j < dstH; ++j) {
    const uint32_t fy = (uint32_t(srcY1) << 16) + uint32_t(j) * stepY;
    const int y0 = static_cast<int>(fy >> 16);
    for (int i = 0; i < dstW; ++i) {
      const uint32_t fx = (uint32_t(srcX1) << 16) + uint32_t(i) * stepX;
      // E.g. with step 2.5 and srcX1 0, column 3 reads source x 7 with fraction u = 0x8000.
      const int x0 = static_cast<int>(fx >> 16);
      int r = 0, g = 0, b = 0, a = 0;
      if (!bilinear) {
        // Without bilinear filtering each target pixel takes the source pixel at the truncated
        // position.
        GetBaseImagePixel(src, x0, y0, &r, &g, &b, &a);
      } else {
        // Neighbours past the last column or row repeat the edge pixel.
        const int x1 = x0 < lastX ? x0 + 1 : lastX, y1 = y0 < lastY ? y0 + 1 : lastY;
        const uint32_t u = fx & 0xFFFF, v = fy & 0xFFFF;
        // The four weights come from the fraction of the position between the four neighbours.
        const uint32_t weights[4] = {((65535 - u) * (65535 - v)) >> 16, (u * (65535 - v)) >> 16,
                                     ((65535 - u) * v) >> 16, (u * v) >> 16};
        const int xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          int c[4] = {0, 0, 0, 0};
          GetBaseImagePixel(src, xs[k], ys[k], &c[0], &c[1], &c[2], &c[3]);
          for (int n = 0; n < 4; ++n) sum[n] += uint32_t(c[n]) * weights[k];
        }
        r = static_cast<int>(sum[0] >> 16);
        g = static_cast<int>(sum[1] >> 16);
        b = static_cast<int>(sum[2] >> 16);
        a = static_cast<int>(sum[3] >> 16);
      }
      // Each pixel is converted to the target's format as it is written.
      SetBaseImagePixel(dst, dstX1 + i, dstY1 + j, r, g, b, a);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Alpha-image file name
// ---------------------------------------------------------------------------

int MakeAlphaImageFileName(const char* path, char* out, size_t outSize) {
  // Inserts "_a" before the first dot, e.g. "img/face.png" gives "img/face_a.png"; a path without
  // a dot gets "_a" at its end.
  if (path == nullptr || out == nullptr || outSize == 0) return -1;
  // The first '.' of the path, stepping over double-byte characters whole.
  size_t dot = 0;
  bool found = false;
  while (path[dot] != '\0') {
    if (path[dot] == '.') {
      found = true;
      break;
    }
    // A double-byte character is stepped over whole, so its trail byte is never read as a dot.
    if (IsLeadByte(path + dot) && path[dot + 1] != '\0') {
      dot += 2;
    } else {
      dot += 1;
    }
  }
  // The output needs the path length plus 3 bytes; on a short buffer it is left empty and -1
  // returned.
  const size_t total = std::strlen(path) + 2;
  if (total + 1 > outSize) {
    out[0] = '\0';
    return -1;
  }
  std::memcpy(out, path, dot);
  std::memcpy(out + dot, "_a", 2);
  // With no dot this copies only the terminator, since path + dot then points at it.
  std::memcpy(out + dot + 2, path + dot, (found ? std::strlen(path + dot) : 0) + 1);
  return 0;
}
