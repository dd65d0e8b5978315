// DDS pictures: DXT1 to DXT5 blocks, or plain pixels described by masks or by a format
// number, with their mip levels one after the other.
#include <cstring>

#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/image_loader_io.h"

using namespace imgload;

namespace {

// Header flags, pixel-format flags and caps.
constexpr uint32_t kHeaderPitch = 0x8;
constexpr uint32_t kHeaderMipCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsMipmap = 0x400000;

struct FormatRow {
  uint32_t number;
  int bits;
  uint32_t red, green, blue, alpha;
};

// Plain formats named by their format number in place of a FourCC.
constexpr FormatRow kFormats[] = {
    {20, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {21, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
    {22, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {23, 16, 0xF800, 0x7E0, 0x1F, 0},
    {24, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {25, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {26, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {27, 8, 0xE0, 0x1C, 0x3, 0},
    {29, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {30, 16, 0xF00, 0xF0, 0xF, 0},
    {31, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000u},
    {32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u},
    {33, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {35, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u},
};

uint32_t FourCc(const char* code) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

// The number of levels that exist below and including a w x h picture (down to 1 x 1).
uint32_t MaxLevels(uint32_t w, uint32_t h) {
  uint32_t levels = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++levels;
  }
  return levels;
}

// A plain format from masks; false for a depth or masks that no pixel can hold.
bool MaskFormat(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, PixelFormatDesc* format) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const uint32_t all = red | green | blue | alpha;
  if (all == 0 || (bits < 32 && (all >> bits) != 0)) return false;
  BuildPixelFormat(format, bits, red, green, blue, alpha);
  if (bits == 8) {
    // One byte per pixel reads as a palette index everywhere: the palette gives each
    // value the colour its masks describe.
    for (uint32_t i = 0; i < 256; ++i) {
      int r, g, b, a;
      SplitPixelToRgba(format, i, &r, &g, &b, &a);
      format->Palette[i][0] = uint8_t(b);
      format->Palette[i][1] = uint8_t(g);
      format->Palette[i][2] = uint8_t(r);
      format->Palette[i][3] = uint8_t(a);
    }
  }
  return true;
}

}  // namespace

int LoadDdsImage(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  uint8_t magic[4];
  uint8_t header[124];
  if (!ReadBytes(stream, magic, 4) || std::memcmp(magic, "DDS", 3) != 0) return -1;
  if (!ReadBytes(stream, header, sizeof header)) return -1;
  // Fields by their offset in the file (the header follows the 4 magic bytes).
  auto field = [&](int fileOffset) { return Le32(header + fileOffset - 4); };
  const uint32_t flags = field(8);
  const uint32_t height = field(12);
  const uint32_t width = field(16);
  const uint32_t headerPitch = field(20);
  const uint32_t pixelFlags = field(80);
  const uint32_t fourCc = field(84);
  const uint32_t caps = field(108);
  // The bound on the first level bounds the whole mip chain, which adds at most a third.
  if (!SideInRange(width) || !SideInRange(height) || !PixelCountInRange(width, height)) return -1;

  PixelFormatDesc format{};
  bool plain = false;
  uint32_t blockKind = 0;
  if (pixelFlags == kPixelFourCc) {
    for (const FormatRow& row : kFormats) {
      if (row.number == fourCc) plain = MaskFormat(row.bits, row.red, row.green, row.blue, row.alpha, &format);
    }
  }
  if ((pixelFlags & kPixelFourCc) != 0) {
    for (uint32_t kind = 1; kind <= 5; ++kind) {
      const char code[5] = {'D', 'X', 'T', char('0' + kind), 0};
      if (fourCc == FourCc(code)) blockKind = kind;
    }
    if (blockKind == 0 && !plain) return -1;
  } else {
    // Plain pixels of the header's depth and masks. A colour file without the alpha
    // flag is read the same way, its alpha mask left out.
    const bool alpha = (pixelFlags & kPixelRgb) == 0 || (pixelFlags & kPixelAlpha) != 0;
    plain = MaskFormat(int(field(88)), field(92), field(96), field(100), alpha ? field(104) : 0, &format);
    if (!plain) return -1;
  }

  uint32_t mipCount = 0;
  if ((flags & kHeaderMipCount) != 0 && (caps & kCapsMipmap) != 0 && (caps & kCapsComplex) != 0) {
    mipCount = field(28);
    const uint32_t most = MaxLevels(width, height);
    if (mipCount > most) mipCount = most;
  }
  const uint32_t levels = mipCount > 1 ? mipCount : 1;

  // Every level's size: a level has max(1, ceil(w / 4)) x max(1, ceil(h / 4)) blocks,
  // or max(1, w) x max(1, h) plain pixels (level 0 with the file's row length).
  int64_t pitch = 0;
  int64_t total = 0;
  if (blockKind != 0) {
    const int64_t blockBytes = blockKind == 1 ? 8 : 16;
    for (uint32_t level = 0; level < levels; ++level) {
      const int64_t w = width >> level > 0 ? width >> level : 1;
      const int64_t h = height >> level > 0 ? height >> level : 1;
      total += ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    }
  } else {
    const int64_t bytes = format.BytesPerPixel;
    pitch = int64_t(width) * bytes;
    if ((flags & kHeaderPitch) != 0 && headerPitch >= pitch) pitch = headerPitch;
    total = BlockSize(pitch, height);
    for (uint32_t level = 1; total != 0 && level < levels; ++level) {
      const int64_t w = width >> level > 0 ? width >> level : 1;
      const int64_t h = height >> level > 0 ? height >> level : 1;
      total += w * h * bytes;
    }
  }
  if (total == 0 || total > INT32_MAX || BytesLeft(stream) < total) return -1;

  auto* pixels = static_cast<uint8_t*>(QZ_ALLOC(size_t(total)));
  if (pixels == nullptr) return -1;
  if (!ReadBytes(stream, pixels, size_t(total))) {
    QZ_FREE(pixels);
    return -1;
  }
  if (blockKind != 0) {
    SetPixelFormatArgb32(&format);
    format.BitsPerPixel = blockKind == 1 ? 4 : 8;
    format.BlockKind = blockKind;
  }
  image->Format = format;
  image->Width = static_cast<int32_t>(width);
  image->Height = static_cast<int32_t>(height);
  image->Pitch = static_cast<int32_t>(pitch);
  image->Pixels = pixels;
  image->MipCount = mipCount;
  return 0;
}
