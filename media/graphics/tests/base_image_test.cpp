/*
 * Unit tests for the base-image module: pixel format presets and mask parsing, packing and
 * splitting colour values, pixel access, clearing, mirroring, DXT block expansion, mip-level
 * shrinking, clipped and stretched rectangle copies, and the alpha-image file name. Images come
 * from the image_test_support helpers (MakeImage, RawAt, Buffer and the format presets) and own
 * tracked blocks, so the creation test can use GetTrackedLiveCount to check that each release
 * frees its block. Expected values are worked out by hand in each case table, with the arithmetic
 * noted beside the less obvious ones.
 */
#include "media/graphics/base_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/graphics/tests/image_test_support.h"

using namespace imgtest;

namespace {

// --- formats ---

TEST(PixelFormatTest, Presets) {
  struct Case {
    void (*preset)(PixelFormatDesc*);
    int bits, bytes, aw, as;
    uint32_t alphaMask, unused;
  } cases[] = {
      {SetPixelFormatPaletted8, 8, 1, 0, 0, 0, 0xFF000000u},
      {SetPixelFormatGrey8, 8, 1, 0, 0, 0, 0xFF000000u},
      {SetPixelFormatRgb24, 24, 3, 0, 0, 0, 0},
      {SetPixelFormatXrgb32, 32, 4, 0, 0, 0, 0xFF000000u},
      {SetPixelFormatArgb32, 32, 4, 8, 24, 0xFF000000u, 0},
  };
  for (const Case& c : cases) {
    PixelFormatDesc f;
    // Filling with 0x5A shows which fields a preset leaves alone, because the later checks expect
    // 0x5A wherever a preset writes nothing.
    std::memset(&f, 0x5A, sizeof(f));
    c.preset(&f);
    EXPECT_EQ(f.BitsPerPixel, c.bits);
    EXPECT_EQ(f.BytesPerPixel, c.bytes);
    // The widths are packed as decimal digits so one check covers all three: 8 + 8*100 + 8*10000.
    // The shifts on the next check pack 16, 8 and 0 the same way as 160800.
    EXPECT_EQ(f.RedWidth + f.GreenWidth * 100 + f.BlueWidth * 10000, 8 + 800 + 80000);
    EXPECT_EQ(f.RedShift * 10000 + f.GreenShift * 100 + f.BlueShift, 160800);
    EXPECT_EQ(f.RedMask, 0xFF0000u);
    EXPECT_EQ(f.GreenMask, 0xFF00u);
    EXPECT_EQ(f.BlueMask, 0xFFu);
    EXPECT_EQ(f.AlphaWidth, c.aw);
    EXPECT_EQ(f.AlphaShift, c.as);
    EXPECT_EQ(f.AlphaMask, c.alphaMask);
    EXPECT_EQ(f.UnusedMask, c.unused);
    EXPECT_EQ(f.BlockKind, 0u);
    // Only the grey preset fills its palette: the three colour bytes of entry 200 must sum to 600,
    // and its fourth byte must be 0.
    if (c.preset == SetPixelFormatGrey8) {
      EXPECT_EQ(f.Palette[200][0] + f.Palette[200][1] + f.Palette[200][2], 600);
      EXPECT_EQ(f.Palette[200][3], 0);
    } else {
      EXPECT_EQ(f.Palette[7][1], 0x5A);  // the palette is left as it was
    }
    if (c.preset == SetPixelFormatXrgb32) {
      EXPECT_EQ(f.UnusedShift, 24);
      EXPECT_EQ(f.UnusedWidth, 8);
    } else {
      EXPECT_EQ(f.UnusedShift, 0x5A);
    }
  }
}

TEST(PixelFormatTest, BuildFromMasks) {
  struct Case {
    int bits;
    uint32_t r, g, b, a;
    int widths[4], shifts[4];
    uint32_t unused;
    int unusedShift, unusedWidth;
  } cases[] = {
      {16, 0x7C00, 0x3E0, 0x1F, 0, {5, 5, 5, 0}, {10, 5, 0, 0}, 0x8000, 15, 1},
      {16, 0xF800, 0x7E0, 0x1F, 0, {5, 6, 5, 0}, {11, 5, 0, 0}, 0, 0, 0},
      {16, 0xF00, 0xF0, 0xF, 0xF000, {4, 4, 4, 4}, {8, 4, 0, 12}, 0, 0, 0},
      {32, 0xFF0000, 0xFF00, 0xFF, 0, {8, 8, 8, 0}, {16, 8, 0, 0}, 0xFF000000u, 24, 8},
      {32, 0x3FF00000, 0xFFC00, 0x3FF, 0, {10, 10, 10, 0}, {20, 10, 0, 0}, 0xC0000000u, 30, 2},
      {16, 0xF800, 0x3E0, 0x1F, 0, {5, 5, 5, 0}, {11, 5, 0, 0}, 0x400, 10, 1},  // a gap between masks
      {32, 0xFFFFFFFFu, 0, 0, 0, {32, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0},          // one mask of every bit
      {16, 0x0F0F, 0, 0, 0, {4, 0, 0, 0}, {0, 0, 0, 0}, 0xF0F0, 4, 4},          // runs end at the first gap
  };
  // In the gap case, bit 10 lies between green (bits 5 to 9) and red (bits 11 to 15), so it is the
  // only unused bit. In the last case red counts only bits 0 to 3, and the unused mask is every
  // bit outside the masks, 0xF0F0, whose first run gives shift 4 and width 4.
  for (const Case& c : cases) {
    PixelFormatDesc f{};
    // A nonzero BlockKind shows that BuildPixelFormat resets it to 0.
    f.BlockKind = 3;
    ASSERT_EQ(BuildPixelFormat(&f, c.bits, c.r, c.g, c.b, c.a), 0);
    EXPECT_EQ(f.BitsPerPixel, c.bits);
    EXPECT_EQ(f.BytesPerPixel, c.bits / 8);
    const int widths[4] = {f.RedWidth, f.GreenWidth, f.BlueWidth, f.AlphaWidth};
    const int shifts[4] = {f.RedShift, f.GreenShift, f.BlueShift, f.AlphaShift};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(widths[i], c.widths[i]) << std::hex << c.r << " channel " << i;
      EXPECT_EQ(shifts[i], c.shifts[i]) << std::hex << c.r << " channel " << i;
    }
    EXPECT_EQ(f.UnusedMask, c.unused);
    EXPECT_EQ(f.UnusedShift, c.unusedShift);
    EXPECT_EQ(f.UnusedWidth, c.unusedWidth);
    EXPECT_EQ(f.BlockKind, 0u);
  }
}

TEST(PixelFormatTest, UpdateUnusedBitMask) {
  // UnusedMask is cleared and then recomputed from the widths: 5+5+5 = 15 of 16 bits leaves bit
  // 15, and the 24 of 32 bits in Xrgb32 leave the top byte.
  PixelFormatDesc f = Rgb555();
  f.UnusedMask = 0;
  UpdateUnusedBitMask(&f);
  EXPECT_EQ(f.UnusedMask, 0x8000u);
  f = Xrgb32();
  f.UnusedMask = 0;
  UpdateUnusedBitMask(&f);
  EXPECT_EQ(f.UnusedMask, 0xFF000000u);
  // Widths that fill the pixel give no unused bits, whatever the masks say.
  f = Argb32();
  f.AlphaMask = 0;
  UpdateUnusedBitMask(&f);
  EXPECT_EQ(f.UnusedMask, 0u);
}

// --- colour values ---

TEST(ColorValueTest, ComposeKeepsTopBitsAndSetsUnusedBits) {
  struct Case {
    PixelFormatDesc f;
    int r, g, b, a;
    uint32_t value;
  } cases[] = {
      {Rgb565(), 255, 255, 255, 0, 0xFFFF},
      {Xrgb32(), 1, 2, 3, 99, 0xFF010203u},
      {Argb32(), 1, 2, 3, 4, 0x04010203u},
      {Rgb565(), 0x112, 0, 0, 0, 0x1000},      // channels taken modulo 256
      {Rgb565(), 7, 3, 7, 0, 0},               // low bits dropped, not rounded
      {Rgb565(), 0, 0, 0, 255, 0},             // no alpha channel: alpha ignored
      {Rgb555(), 255, 0, 0, 0, 0xFC00},        // unused bit 15 set
      {Argb4444(), 0x12, 0x34, 0x56, 0x78, 0x7135},
      {Argb1555(), 0, 0, 0, 127, 0},
      {Argb1555(), 0, 0, 0, 128, 0x8000},
      {Rgb24(), 0xAB, 0xCD, 0xEF, 0, 0xABCDEF},
  };
  // Channels keep their top bits. In the 0x112 case, 0x12 = 18 keeps 18 >> 3 = 2, and red's shift
  // of 11 gives 0x1000. Argb4444 keeps the high nibbles 7, 1, 3 and 5, and a 1-bit alpha is set
  // only from 128 up.
  for (const Case& c : cases) {
    EXPECT_EQ(ColorValueForFormat(&c.f, c.r, c.g, c.b, c.a), c.value) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(ColorValueTest, PaletteSearchTakesNearestAndFirstOfEquals) {
  PixelFormatDesc f{};
  SetPixelFormatPaletted8(&f);
  std::memset(f.Palette, 0xFF, sizeof(f.Palette));  // white everywhere
  // Palette entries are stored as blue, green, red, then a fourth byte.
  auto setEntry = [&](int i, int r, int g, int b) {
    f.Palette[i][0] = uint8_t(b), f.Palette[i][1] = uint8_t(g), f.Palette[i][2] = uint8_t(r);
  };
  setEntry(3, 10, 0, 0);
  setEntry(7, 30, 0, 0);
  setEntry(9, 0, 40, 0);
  EXPECT_EQ(ColorValueForFormat(&f, 20, 0, 0, 0), 3u);   // 3 and 7 equally near
  EXPECT_EQ(ColorValueForFormat(&f, 21, 0, 0, 0), 7u);
  EXPECT_EQ(ColorValueForFormat(&f, 0, 40, 0, 255), 9u);  // alpha plays no part
  // Every other entry is white, and entry 0 is the first white entry found.
  EXPECT_EQ(ColorValueForFormat(&f, 250, 250, 255, 0), 0u);
}

TEST(ColorValueTest, SplitScalesNarrowChannelsToEightBits) {
  struct Case {
    PixelFormatDesc f;
    uint32_t value;
    int r, g, b, a;
  } cases[] = {
      {Rgb565(), 0xFFFF, 255, 255, 255, 0},
      {Rgb565(), 0x8410, 131, 129, 131, 0},  // 16 of 31, 32 of 63, truncated
      {Argb32(), 0x80FF4020u, 255, 64, 32, 128},
      {Xrgb32(), 0xFF010203u, 1, 2, 3, 0},
      {Argb1555(), 0x8000, 0, 0, 0, 255},
      {Argb4444(), 0x7135, 17, 51, 85, 119},
  };
  // The expected values match value * 255 / max, truncated. In 0x8410, red 16 gives 16*255/31 =
  // 131 and green 32 gives 32*255/63 = 129, and a 4-bit 7 gives 119, which is 7 times 17.
  for (const Case& c : cases) {
    int r = -1, g = -1, b = -1, a = -1;
    SplitPixelToRgba(&c.f, c.value, &r, &g, &b, &a);
    EXPECT_EQ(r, c.r) << std::hex << c.value;
    EXPECT_EQ(g, c.g) << std::hex << c.value;
    EXPECT_EQ(b, c.b) << std::hex << c.value;
    EXPECT_EQ(a, c.a) << std::hex << c.value;
  }
  PixelFormatDesc f = Rgb565();
  SplitPixelToRgba(&f, 0xFFFF, nullptr, nullptr, nullptr, nullptr);  // outputs are optional
}

// --- images and single pixels ---

TEST(BaseImageTest, CreatePitchIsRoundedUpToFourBytes) {
  // Rows round up to a multiple of four bytes: 5 grey bytes give 8, the 9 bytes of 3 RGB pixels
  // give 12, 4 RGB pixels fill 12 exactly, and the 2 bytes of one 565 pixel give 4.
  struct Case {
    PixelFormatDesc f;
    int width, pitch;
  } cases[] = {{Grey8(), 5, 8}, {Rgb24(), 3, 12}, {Rgb24(), 4, 12}, {Rgb565(), 1, 4}, {Xrgb32(), 3, 12}};
  // Comparing the live count of tracked blocks before and after shows that each ReleaseBaseImage
  // freed what CreateBaseImageWithFormat allocated.
  const int liveBefore = GetTrackedLiveCount();
  for (const Case& c : cases) {
    BaseImage image{};
    // A stale MipCount shows that creation resets it to 0.
    image.MipCount = 9;
    ASSERT_EQ(CreateBaseImageWithFormat(c.width, 2, &c.f, &image), 0);
    EXPECT_EQ(image.Pitch, c.pitch);
    EXPECT_EQ(image.Width, c.width);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.MipCount, 0u);
    EXPECT_EQ(HeaderOfTracked(image.Pixels)->size, uint32_t(c.pitch * 2));
    ReleaseBaseImage(&image);
    EXPECT_EQ(image.Pixels, nullptr);
    EXPECT_EQ(image.Width, 0);
  }
  EXPECT_EQ(GetTrackedLiveCount(), liveBefore);
  BaseImage image{};
  ASSERT_EQ(CreateBaseImageArgb32(2, 2, &image), 0);
  EXPECT_EQ(image.Format.AlphaMask, 0xFF000000u);
  ReleaseBaseImage(&image);
  ASSERT_EQ(CreateBaseImage32(3, 1, &image), 0);
  EXPECT_EQ(image.Pitch, 12);
  EXPECT_EQ(image.Format.UnusedMask, 0xFF000000u);
  ReleaseBaseImage(&image);
  EXPECT_EQ(CreateBaseImage32(-1, 4, &image), -1);
  EXPECT_EQ(image.Pixels, nullptr);
}

TEST(BaseImageTest, PackedReadPlacesChannelsAtTheTopOfTheirBytes) {
  PixelFormatDesc pal = Paletted({0, 0x123456});
  struct Case {
    PixelFormatDesc f;
    uint32_t raw, packed;
  } cases[] = {
      {Rgb565(), 0xF800, 0x00F80000u},  // a 5-bit 31 gives 0xF8
      {Rgb565(), 0x07E0, 0x0000FC00u},
      {Argb1555(), 0xFFFF, 0x80F8F8F8u},
      {Argb4444(), 0x7135, 0x70103050u},
      {Argb32(), 0x12345678u, 0x12345678u},
      {Xrgb32(), 0xFF123456u, 0x00123456u},  // no alpha: top byte 0
      {Rgb24(), 0x123456, 0x123456},
      {pal, 1, 0x123456},
  };
  // The packed result is 0xAARRGGBB with each channel's value placed at the top of its byte, not
  // rescaled. A 5-bit red 31 becomes 31 << 3 = 0xF8, a 6-bit green 63 becomes 0xFC, and a 1-bit
  // alpha becomes 0x80. A paletted pixel gives its entry's colour.
  for (Case& c : cases) {
    BaseImage image = MakeImage(c.f, 2, 1, {0, c.raw});
    EXPECT_EQ(GetBaseImagePixelPacked(&image, 1, 0), c.packed) << std::hex << c.raw;
    ReleaseBaseImage(&image);
  }
}

TEST(BaseImageTest, PackedReadOutsideTheImageGivesZero) {
  // Reading outside used to take bytes from beyond the pixel block.
  BaseImage image = MakeImage(Argb32(), 2, 2, {1, 2, 3, 4});
  // The points cover each side just outside the image, one far point, and one point negative on
  // both axes.
  const int points[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {1000000, 1000000}, {-5, -5}};
  for (const auto& p : points) EXPECT_EQ(GetBaseImagePixelPacked(&image, p[0], p[1]), 0u) << p[0] << "," << p[1];
  EXPECT_EQ(GetBaseImagePixelPacked(&image, 1, 1), 4u);
  ReleaseBaseImage(&image);
  EXPECT_EQ(GetBaseImagePixelPacked(&image, 0, 0), 0u);  // no pixels
}

TEST(BaseImageTest, GetAndSetPixel) {
  BaseImage image = MakeImage(Rgb565(), 3, 2);
  int r, g, b, a;
  // Red 255 keeps 31 and green 128 keeps 128 >> 2 = 32, giving 0xF800 | 0x400 = 0xFC00. Reading
  // back scales 32 to 32*255/63 = 129.
  EXPECT_EQ(SetBaseImagePixel(&image, 2, 1, 255, 128, 0, 0), 0);
  EXPECT_EQ(RawAt(image, 2, 1), 0xFC00u);
  EXPECT_EQ(GetBaseImagePixel(&image, 2, 1, &r, &g, &b, &a), 0);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 129);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(GetBaseImagePixel(&image, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
  // Coordinates are compared unsigned: negative or too large is refused.
  const int bad[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}};
  for (const auto& p : bad) {
    EXPECT_EQ(GetBaseImagePixel(&image, p[0], p[1], &r, &g, &b, &a), -1);
    EXPECT_EQ(SetBaseImagePixel(&image, p[0], p[1], 1, 2, 3, 4), -1);
  }
  ReleaseBaseImage(&image);

  // 24-bit pixels store three bytes; nothing beyond them changes.
  image = MakeImage(Rgb24(), 2, 1, {0, 0xEEEEEE});
  SetBaseImagePixel(&image, 0, 0, 1, 2, 3, 0);
  EXPECT_EQ(RawAt(image, 0, 0), 0x010203u);
  EXPECT_EQ(RawAt(image, 1, 0), 0xEEEEEEu);
  ReleaseBaseImage(&image);

  // 1-byte pixels: the palette entry, its reserved byte as alpha; writes pick the nearest entry.
  PixelFormatDesc pal = Paletted({0x000000, 0xFF0000, 0x00FF00});
  pal.Palette[2][3] = 77;
  image = MakeImage(pal, 2, 1, {2, 0});
  EXPECT_EQ(GetBaseImagePixel(&image, 0, 0, &r, &g, &b, &a), 0);
  // The channels are packed as digits, as in the format test: entry 2 is pure green, so only g =
  // 255 counts.
  EXPECT_EQ(r + g * 1000 + b * 1000000, 255000);
  EXPECT_EQ(a, 77);
  // Red 240 with a little green is nearest to entry 1, which is pure red.
  SetBaseImagePixel(&image, 1, 0, 240, 10, 0, 0);
  EXPECT_EQ(RawAt(image, 1, 0), 1u);
  ReleaseBaseImage(&image);
}

TEST(BaseImageTest, ClearIsClippedToTheImage) {
  // 3 x 3 pixels of 24 bits: 9 bytes of each 12-byte row are pixels, 3 are padding.
  BaseImage image = MakeImage(Rgb24(), 3, 3);
  // Filling every byte with 0x11, padding included, lets the map show exactly which bytes the
  // clear zeroed.
  auto fill = [&] { std::memset(image.Pixels, 0x11, size_t(image.Pitch) * 3); };
  auto zeroBytes = [&] {
    std::string map;
    for (int i = 0; i < image.Pitch * 3; ++i) map += image.Pixels[i] == 0 ? '0' : '.';
    return map;
  };
  // Each rectangle is clipped to the image before clearing. At -1,-1, a 2x2 rectangle keeps only
  // pixel 0,0, which is the first 3 bytes. At 1,0, a 10x1 rectangle keeps pixels 1 and 2, which
  // are bytes 3 to 8. A negative width, or a rectangle wholly outside the image, clears nothing.
  struct Case {
    int x, y, w, h;
    const char* zeros;  // one character per byte, rows of 12
  } cases[] = {
      {-1, -1, 2, 2, "000........." "............" "............"},
      {-1, 1, 2, 1, "............" "000........." "............"},  // the row above's padding stays
      {1, 0, 10, 1, "...000000..." "............" "............"},  // padding untouched
      {2, 2, 5, 5, "............" "............" "......000..."},
      {0, 1, 3, 1, "............" "000000000..." "............"},
      {5, 5, 1, 1, "............" "............" "............"},
      {0, 0, -2, 3, "............" "............" "............"},
      {-100, -100, 50, 50, "............" "............" "............"},
  };
  for (const Case& c : cases) {
    fill();
    EXPECT_EQ(ClearBaseImageRect(&image, c.x, c.y, c.w, c.h), 0);
    EXPECT_EQ(zeroBytes(), c.zeros) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  ReleaseBaseImage(&image);
}

TEST(BaseImageTest, MirrorReversesRowsForEveryPixelSize) {
  const PixelFormatDesc formats[] = {Grey8(), Rgb565(), Rgb24(), Argb32()};
  for (const PixelFormatDesc& f : formats) {
    // The mask limits the test values to the pixel's bytes. For four bytes the mask is written out
    // in full, because shifting 1u by 32 is undefined.
    const uint32_t m = f.BytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * f.BytesPerPixel)) - 1;
    BaseImage image = MakeImage(f, 3, 2, {0x11223344u & m, 0x55667788u & m, 0x99AABBCCu & m, 1, 2, 3});
    ASSERT_EQ(MirrorBaseImage(&image), 0);
    EXPECT_EQ(RawAt(image, 0, 0), 0x99AABBCCu & m);
    EXPECT_EQ(RawAt(image, 1, 0), 0x55667788u & m);
    EXPECT_EQ(RawAt(image, 2, 0), 0x11223344u & m);
    EXPECT_EQ(RawAt(image, 0, 1), 3u);
    EXPECT_EQ(RawAt(image, 2, 1), 1u);
    ReleaseBaseImage(&image);
  }
  BaseImage empty = MakeImage(Argb32(), 0, 2);
  EXPECT_EQ(MirrorBaseImage(&empty), -1);
  ReleaseBaseImage(&empty);
}

// --- DXT expansion ---

// A block-compressed image owning a tracked copy of the given blocks.
BaseImage DxtImage(uint32_t kind, int w, int h, const std::vector<uint8_t>& blocks) {
  // Marks the image as DXT kind 1 to 5 over an Argb32 format with no pitch. MipCount 3 lets the
  // tests check that expansion keeps it.
  BaseImage image{};
  SetPixelFormatArgb32(&image.Format);
  // Kind 1 blocks take 8 bytes per 16 pixels, and the other kinds take 16.
  image.Format.BitsPerPixel = kind == 1 ? 4 : 8;
  image.Format.BlockKind = kind;
  image.Width = w;
  image.Height = h;
  image.Pitch = 0;
  image.MipCount = 3;
  image.Pixels = static_cast<uint8_t*>(QZ_ALLOC(blocks.size()));
  std::memcpy(image.Pixels, blocks.data(), blocks.size());
  return image;
}

// Eight bytes: the two 565 end colours, then sixteen 2-bit indices, all little-endian, with pixel
// k's index at bits 2k.
std::vector<uint8_t> ColorBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
  return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8),
          uint8_t(indices), uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

// Alpha block of the interpolated kind: a0, a1 and sixteen 3-bit indices, pixel k = k % 8.
std::vector<uint8_t> InterpolatedAlphaBlock(uint8_t a0, uint8_t a1) {
  uint64_t bits = 0;
  // The bits are built from pixel 15 down, so after the shifts pixel 0's index lies in the lowest
  // three bits and pixel k's index lies at bits 3k. The 48 bits are written low byte first.
  for (int k = 15; k >= 0; --k) bits = (bits << 3) | uint64_t(k % 8);
  std::vector<uint8_t> block = {a0, a1};
  for (int i = 0; i < 6; ++i) block.push_back(uint8_t(bits >> (8 * i)));
  return block;
}

std::vector<uint32_t> FirstRow(const BaseImage& image, int n) {
  std::vector<uint32_t> row;
  for (int x = 0; x < n; ++x) row.push_back(RawAt(image, x, 0));
  return row;
}

TEST(DxtTest, Dxt1FourAndThreeColourBlocks) {
  // Index k & 3 for pixel k: row 0 shows colours 0 to 3.
  struct Case {
    uint16_t c0, c1;
    std::vector<uint32_t> row;
  } cases[] = {
      // c0 > c1: four opaque colours; 0x8410 expands to 131, 129, 131.
      {0xF800, 0x8410, {0xFFFF0000u, 0xFF838183u, 0xFFD52B2Bu, 0xFFAC5657u}},
      // c0 <= c1: colour 2 the average, colour 3 the same colour and transparent.
      {0x001F, 0xF800, {0xFF0000FFu, 0xFFFF0000u, 0xFF7F007Fu, 0x007F007Fu}},
  };
  // With 131, 129, 131 for c1: colour 2 is (2*c0 + c1) / 3, so red is 641 / 3 = 213 = 0xD5 and
  // green is 129 / 3 = 43. Colour 3 is (c0 + 2*c1) / 3, so red is 517 / 3 = 172 = 0xAC. In the
  // second case, 255 / 2 = 127 gives 0x7F.
  for (const Case& c : cases) {
    // In 0xE4E4E4E4, each byte 0xE4 holds 0, 1, 2 and 3 from its low bits up, so each row shows
    // colours 0 to 3.
    BaseImage image = DxtImage(1, 4, 4, ColorBlock(c.c0, c.c1, 0xE4E4E4E4u));
    ASSERT_EQ(DecompressDxtBaseImage(&image), 0);
    EXPECT_EQ(FirstRow(image, 4), c.row);
    EXPECT_EQ(RawAt(image, 3, 3), c.row[3]);
    EXPECT_EQ(image.Pitch, 16);
    EXPECT_EQ(image.Format.BlockKind, 0u);
    EXPECT_EQ(image.Format.BitsPerPixel, 32);
    EXPECT_EQ(image.Format.AlphaMask, 0xFF000000u);
    EXPECT_EQ(image.MipCount, 3u);
    ReleaseBaseImage(&image);
  }
}

TEST(DxtTest, ExplicitAndInterpolatedAlpha) {
  // DXT3: the alpha of pixel k is its 4-bit value k, times 17; white colour.
  std::vector<uint8_t> data = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  // c0 is white and all indices are 0, so every pixel takes colour 0.
  auto white = ColorBlock(0xFFFF, 0, 0);
  data.insert(data.end(), white.begin(), white.end());
  BaseImage image = DxtImage(3, 4, 4, data);
  ASSERT_EQ(DecompressDxtBaseImage(&image), 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(RawAt(image, k % 4, k / 4), uint32_t(k * 17) << 24 | 0xFFFFFF) << k;
  ReleaseBaseImage(&image);

  // DXT5: eight-step and six-step alpha tables.
  struct Case {
    uint8_t a0, a1;
    uint32_t table[8];
  } cases[] = {
      {200, 100, {200, 100, 185, 171, 157, 142, 128, 114}},
      {50, 250, {50, 250, 90, 130, 170, 210, 0, 255}},
  };
  // When a0 > a1, entries 2 to 7 are ((8 - i) * a0 + (i - 1) * a1) / 7, so entry 2 is (1200 + 100)
  // / 7 = 185. Otherwise entries 2 to 5 are ((6 - i) * a0 + (i - 1) * a1) / 5, so entry 2 is 450 /
  // 5 = 90, and entries 6 and 7 are 0 and 255.
  for (const Case& c : cases) {
    data = InterpolatedAlphaBlock(c.a0, c.a1);
    data.insert(data.end(), white.begin(), white.end());
    image = DxtImage(5, 4, 4, data);
    ASSERT_EQ(DecompressDxtBaseImage(&image), 0);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(RawAt(image, k % 4, k / 4) >> 24, c.table[k % 8]) << int(c.a0) << " " << k;
    ReleaseBaseImage(&image);
  }
}

TEST(DxtTest, PremultipliedColourIsDividedByAlpha) {
  // Colour 131, 129, 131 everywhere. Alpha 0 leaves black (no division by zero); a
  // colour above its alpha saturates at 255 instead of wrapping to a dark byte.
  auto grey = ColorBlock(0x8410, 0x8410, 0);
  // Nibbles 0, 15, 8 and 4 give pixels 0 to 3 the alphas 0, 255, 136 and 68, and the remaining
  // pixels get 255.
  std::vector<uint8_t> dxt2 = {0xF0, 0x48, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  dxt2.insert(dxt2.end(), grey.begin(), grey.end());
  BaseImage image = DxtImage(2, 4, 4, dxt2);
  ASSERT_EQ(DecompressDxtBaseImage(&image), 0);
  // At alpha 136, red becomes 131 * 255 / 136 = 245 = 0xF5 and green becomes 241 = 0xF1. At alpha
  // 68, every channel goes past 255 and saturates.
  EXPECT_EQ(FirstRow(image, 4), (std::vector<uint32_t>{0, 0xFF838183u, 0x88F5F1F5u, 0x44FFFFFFu}));
  ReleaseBaseImage(&image);

  std::vector<uint8_t> dxt4 = InterpolatedAlphaBlock(50, 250);  // pixel k has index k % 8
  dxt4.insert(dxt4.end(), grey.begin(), grey.end());
  image = DxtImage(4, 4, 4, dxt4);
  ASSERT_EQ(DecompressDxtBaseImage(&image), 0);
  // Pixel 0 has alpha 50, at which every channel saturates. Pixel 1 has alpha 250, which gives 131
  // * 255 / 250 = 133 = 0x85 and 131 = 0x83.
  EXPECT_EQ(FirstRow(image, 2), (std::vector<uint32_t>{0x32FFFFFFu, 0xFA858385u}));
  EXPECT_EQ(RawAt(image, 2, 1), 0u);            // index 6: alpha 0
  EXPECT_EQ(RawAt(image, 3, 1), 0xFF838183u);   // index 7: alpha 255
  ReleaseBaseImage(&image);
}

TEST(DxtTest, OnlyWholeBlocksAreDecodedAndTheMarginIsTransparentBlack) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 4; ++i) {
    auto block = ColorBlock(0xFFFF, 0xFFFF, 0);
    data.insert(data.end(), block.begin(), block.end());
  }
  // A 6 x 6 image holds one whole 4x4 block, so only pixels below 4 on both axes are decoded, from
  // the first block. The pitch still spans all 6 pixels, which is 24 bytes.
  BaseImage image = DxtImage(1, 6, 6, data);
  ASSERT_EQ(DecompressDxtBaseImage(&image), 0);
  EXPECT_EQ(image.Pitch, 24);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(RawAt(image, x, y), (x < 4 && y < 4) ? 0xFFFFFFFFu : 0u) << x << "," << y;
  }
  ReleaseBaseImage(&image);
}

TEST(DxtTest, SinglePixelAccessExpandsFirst) {
  // c0 red is above c1 blue and all indices are 0, so every pixel is opaque red.
  BaseImage image = DxtImage(1, 4, 4, ColorBlock(0xF800, 0x001F, 0));
  int r, g, b, a;
  ASSERT_EQ(GetBaseImagePixel(&image, 1, 1, &r, &g, &b, &a), 0);
  EXPECT_EQ(image.Format.BlockKind, 0u);
  EXPECT_EQ(r * 1000000 + g * 1000 + b, 255000000);
  EXPECT_EQ(a, 255);
  ReleaseBaseImage(&image);
  image = DxtImage(1, 4, 4, ColorBlock(0xF800, 0x001F, 0));
  ASSERT_EQ(SetBaseImagePixel(&image, 0, 0, 1, 2, 3, 4), 0);
  EXPECT_EQ(RawAt(image, 0, 0), 0x04010203u);
  ReleaseBaseImage(&image);
  BaseImage plain = MakeImage(Argb32(), 1, 1, {5});
  // An image with no block kind is left as it is.
  EXPECT_EQ(DecompressDxtBaseImage(&plain), 0);
  EXPECT_EQ(RawAt(plain, 0, 0), 5u);
  ReleaseBaseImage(&plain);
}

// --- mip levels ---

TEST(MipShrinkTest, AveragesBlocksPairsOrCopies) {
  struct Case {
    PixelFormatDesc f;
    int w, h;
    std::vector<uint32_t> src, out;
  } cases[] = {
      // 2 x 2: sum >> 2 per channel; bits outside the channels become 0.
      {Xrgb32(), 2, 2, {0xFFFF0010u, 0xFFFF0020u, 0xFFFF0031u, 0xFFFE0001u}, {0x00FE0018u}},
      // Width above 1, height 1: horizontal pairs.
      {Argb32(), 4, 1, {0x80FF0000u, 0x7F00FF00u, 0x01010101u, 0x02020202u}, {0x7F7F7F00u, 0x01010101u}},
      // Width 1: vertical pairs.
      {Rgb565(), 1, 2, {0xF800, 0x0800}, {0x8000}},
      // 565 channels averaged separately: (31 + 30) >> 1, (63 + 0) >> 1, (1 + 0) >> 1.
      {Rgb565(), 2, 1, {0xFFE1, 0xF000}, {0xF3E0}},
      // 1 x 1: the pixel as it is.
      {Xrgb32(), 1, 1, {0xFF123456u}, {0xFF123456u}},
  };
  // Output sides halve, except that a side of 1 stays 1. In the first case, blue sums to 0x10 +
  // 0x20 + 0x31 + 0x01 = 0x62, and >> 2 gives 0x18. Red is (3 * 0xFF + 0xFE) >> 2 = 0xFE.
  for (Case& c : cases) {
    Buffer src(c.f.BytesPerPixel, c.w, c.h);
    for (size_t i = 0; i < c.src.size(); ++i) src.Set(int(i) % c.w, int(i) / c.w, c.src[i]);
    const int ow = c.w > 1 ? c.w / 2 : 1, oh = c.h > 1 ? c.h / 2 : 1;
    Buffer dst(c.f.BytesPerPixel, ow, oh);
    ASSERT_EQ(ShrinkImageForMipLevel(&c.f, dst.data.data(), dst.pitch, src.data.data(), src.pitch, c.w, c.h), 0);
    EXPECT_EQ(dst.Values(), c.out) << c.w << "x" << c.h;
  }
}

TEST(MipShrinkTest, OddSidesAndOtherDepths) {
  PixelFormatDesc f = Argb32();
  Buffer src(4, 3, 3), dst(4, 2, 2);
  // Odd sides above 1 are refused, including a width of 1 with a height of 3.
  EXPECT_EQ(ShrinkImageForMipLevel(&f, dst.data.data(), 8, src.data.data(), 12, 3, 2), -1);
  EXPECT_EQ(ShrinkImageForMipLevel(&f, dst.data.data(), 8, src.data.data(), 12, 2, 3), -1);
  EXPECT_EQ(ShrinkImageForMipLevel(&f, dst.data.data(), 8, src.data.data(), 12, 1, 3), -1);
  const PixelFormatDesc rgb = Rgb24();
  // The fourth argument of Buffer fills each byte, so 0x99 shows whether any destination byte
  // changes.
  Buffer src24(3, 2, 2, 0x40), dst24(3, 1, 1, 0x99);
  EXPECT_EQ(ShrinkImageForMipLevel(&rgb, dst24.data.data(), 3, src24.data.data(), 6, 2, 2), 0);
  EXPECT_EQ(dst24.Get(0, 0), 0x999999u);  // 24-bit pixels are not written
}

// --- rectangle copies ---

TEST(CopyRectTest, ClipsBothImagesInOrder) {
  struct Case {
    int sx, sy, w, h, dx, dy;
    std::vector<uint32_t> row0, row1;  // the destination's first two rows afterwards
  } cases[] = {
      {-1, 0, 3, 1, 0, 0, {0, 1, 2, 0}, {0, 0, 0, 0}},       // left of the source
      {0, -1, 2, 2, 1, 0, {0, 0, 0, 0}, {0, 1, 2, 0}},       // above the source
      {0, 0, 4, 1, -2, 0, {3, 4, 0, 0}, {0, 0, 0, 0}},       // left of the destination
      {1, 1, 4, 4, 0, -1, {22, 23, 24, 0}, {32, 33, 34, 0}},    // above the destination; cut at the source edge
      {0, 0, 4, 2, 3, 0, {0, 0, 0, 1}, {0, 0, 0, 11}},       // cut at the destination's right edge
      {3, 3, 4, 4, 0, 0, {34, 0, 0, 0}, {0, 0, 0, 0}},       // cut at the source's corner
      {0, 0, 4, 4, 4, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},        // nothing left
      {0, 0, 0, 4, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  // The source values sit in the blue channel with every other byte 0, so RawAt reads them
  // directly.
  for (const Case& c : cases) {
    // Source 4 x 4 of values 1 + x + 10 y, destination 4 x 3 of zeros.
    BaseImage src = MakeImage(Argb32(), 4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) SetBaseImagePixel(&src, x, y, 0, 0, 1 + x + 10 * y, 0);
    BaseImage dst = MakeImage(Argb32(), 4, 3);
    // Clipping one rectangle moves the other with it. Starting at source x -1 drops one column and
    // shifts the destination to x 1, so 1 and 2 land there. Destination y -1 skips source row 1,
    // which leaves rows 2 and 3 from x 1 to 3.
    EXPECT_EQ(CopyBaseImageRect(c.sx, c.sy, c.w, c.h, c.dx, c.dy, &src, &dst), 0);
    std::vector<uint32_t> row0, row1;
    for (int x = 0; x < 4; ++x) row0.push_back(RawAt(dst, x, 0)), row1.push_back(RawAt(dst, x, 1));
    EXPECT_EQ(row0, c.row0) << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " at " << c.dx << "," << c.dy;
    EXPECT_EQ(row1, c.row1) << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " at " << c.dx << "," << c.dy;
    ReleaseBaseImage(&src);
    ReleaseBaseImage(&dst);
  }
}

TEST(CopyRectTest, PalettesAreRemappedByColour) {
  PixelFormatDesc a = Paletted({0x000000, 0xFF0000, 0x00FF00});
  PixelFormatDesc b = Paletted({0xFFFFFF, 0x00FF00, 0x000000, 0x0000FF, 0xFE0101});
  BaseImage src = MakeImage(a, 3, 1, {0, 1, 2});
  BaseImage dst = MakeImage(b, 3, 1);
  // Each source index is mapped by its colour to the nearest destination entry: black to 2, red to
  // 4 (0xFE0101) and green to 1.
  EXPECT_EQ(CopyBaseImageRect(0, 0, 3, 1, 0, 0, &src, &dst), 0);
  EXPECT_EQ(RawAt(dst, 0, 0), 2u);
  EXPECT_EQ(RawAt(dst, 1, 0), 4u);
  EXPECT_EQ(RawAt(dst, 2, 0), 1u);
  ReleaseBaseImage(&src);
  ReleaseBaseImage(&dst);
}

TEST(StretchRectTest, RefusesRectanglesOutsideEitherImage) {
  BaseImage src = MakeImage(Argb32(), 4, 4), dst = MakeImage(Argb32(), 8, 8);
  // Rectangles are given by their corners x1, y1, x2, y2. The last argument picks nearest (0) or
  // bilinear (1) sampling.
  const int bad[][8] = {
      {2, 0, 2, 4, 0, 0, 8, 8},   // empty source
      {0, 0, 4, 4, 3, 0, 2, 8},   // reversed destination
      {-1, 0, 4, 4, 0, 0, 8, 8},  // source left of the image
      {4, 0, 5, 4, 0, 0, 8, 8},   // source x1 at the width
      {0, 0, 5, 4, 0, 0, 8, 8},   // source x2 past the width
      {0, 0, 4, 5, 0, 0, 8, 8},
      {0, 0, 4, 4, 0, 0, 9, 8},
      {0, 0, 4, 4, 0, -1, 8, 8},
  };
  for (const auto& r : bad) {
    EXPECT_EQ(StretchBaseImageRect(r[0], r[1], r[2], r[3], &src, r[4], r[5], r[6], r[7], &dst, 0), -1)
        << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << " -> " << r[4] << " " << r[5];
  }
  ReleaseBaseImage(&src);
  ReleaseBaseImage(&dst);
}

TEST(StretchRectTest, NearestSamplesBy16Dot16Steps) {
  struct Case {
    int srcW, dstW;
    std::vector<uint32_t> row;  // source pixel value i is 0xFF000000 | i
  } cases[] = {
      {2, 4, {0, 0, 1, 1}},
      {3, 2, {0, 1}},        // step 98304: samples 0 and 1.5
      {4, 3, {0, 1, 2}},     // step 87381
      {3, 5, {0, 0, 1, 1, 2}},
      {3, 3, {0, 1, 2}},     // equal sizes: a plain copy
  };
  // The step is source width * 65536 / destination width, and sampling starts at 0. From 4 to 3
  // the step is 87381, sampling at 1.33 and 2.67, which truncate to 1 and 2. From 3 to 5 the step
  // is 39321, sampling at 0, 0.6, 1.2, 1.8 and 2.4.
  for (const Case& c : cases) {
    BaseImage src = MakeImage(Argb32(), c.srcW, 1), dst = MakeImage(Argb32(), c.dstW, 1);
    for (int i = 0; i < c.srcW; ++i) SetBaseImagePixel(&src, i, 0, 0, 0, i, 255);
    ASSERT_EQ(StretchBaseImageRect(0, 0, c.srcW, 1, &src, 0, 0, c.dstW, 1, &dst, 0), 0);
    std::vector<uint32_t> row;
    for (int i = 0; i < c.dstW; ++i) row.push_back(RawAt(dst, i, 0) & 0xFFFFFF);
    EXPECT_EQ(row, c.row) << c.srcW << " -> " << c.dstW;
    ReleaseBaseImage(&src);
    ReleaseBaseImage(&dst);
  }
}

TEST(StretchRectTest, BilinearWeightsAndEdgeClamp) {
  // A flat 255 comes out as 254: the weights sum to just under 65536.
  BaseImage src = MakeImage(Argb32(), 2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  BaseImage dst = MakeImage(Argb32(), 3, 3);
  ASSERT_EQ(StretchBaseImageRect(0, 0, 2, 2, &src, 0, 0, 3, 3, &dst, 1), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(RawAt(dst, x, y), 0xFEFEFEFEu) << x << "," << y;
  ReleaseBaseImage(&src);
  ReleaseBaseImage(&dst);

  // Red 0 and 200 spread over three pixels: the last sample's right neighbour lies past
  // the source's last column and repeats it (without that, the last pixel would be 133).
  src = MakeImage(Argb32(), 2, 1, {0xFF000000u, 0xFFC80000u});
  dst = MakeImage(Argb32(), 3, 1);
  // The step is 2 * 65536 / 3 = 43690. Pixel 1 samples 0.67 of the way to 200, giving 133 = 0x85.
  // Pixel 2 samples at 1.33, where both neighbours are 200, giving 199 = 0xC7.
  ASSERT_EQ(StretchBaseImageRect(0, 0, 2, 1, &src, 0, 0, 3, 1, &dst, 1), 0);
  EXPECT_EQ(RawAt(dst, 0, 0), 0xFE000000u);
  EXPECT_EQ(RawAt(dst, 1, 0), 0xFE850000u);
  EXPECT_EQ(RawAt(dst, 2, 0), 0xFEC70000u);
  ReleaseBaseImage(&src);
  ReleaseBaseImage(&dst);
}

// --- alpha image name ---

TEST(AlphaImageNameTest, InsertsBeforeTheFirstDot) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"a.png", "a_a.png"},
      {"name", "name_a"},
      {"dir.d/file.png", "dir_a.d/file.png"},
      {"img\\表.png", "img\\表_a.png"},         // 表's trail byte is a backslash
      {"\x81.png", "\x81.png_a"},              // a '.' as trail byte is no dot
      {"", "_a"},
      {"a.b.c", "a_a.b.c"},
  };
  // "_a" goes before the first dot of the whole path, even a dot in a directory name, or at the
  // end when there is no dot. A dot counts only when it is not the trail byte of a double-byte
  // character.
  for (const Case& c : cases) {
    char out[64];
    ASSERT_EQ(MakeAlphaImageFileName(c.path, out, sizeof(out)), 0) << c.path;
    EXPECT_STREQ(out, c.name);
  }
}

TEST(AlphaImageNameTest, OutputIsBounded) {
  char out[8];
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(MakeAlphaImageFileName("a.png", out, 8), 0);  // 7 bytes and the terminator
  EXPECT_STREQ(out, "a_a.png");
  std::memset(out, 'x', sizeof(out));
  // "ab.png" needs 9 bytes. On failure only the first byte is written, as a terminator.
  EXPECT_EQ(MakeAlphaImageFileName("ab.png", out, 8), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(out[1], 'x');  // nothing written past the answer
  std::string longPath(2000, 'd');
  longPath += ".png";
  // The path's 2004 bytes, plus the 2 inserted bytes and the terminator, exactly fill the buffer's
  // 2007 bytes.
  std::vector<char> big(longPath.size() + 3);
  EXPECT_EQ(MakeAlphaImageFileName(longPath.c_str(), big.data(), big.size()), 0);
  EXPECT_EQ(std::string(big.data()), std::string(2000, 'd') + "_a.png");
}

}  // namespace
