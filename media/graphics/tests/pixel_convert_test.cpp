#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/graphics/base_image.h"
#include "media/graphics/tests/image_test_support.h"

using namespace imgtest;

namespace {

using Values = std::vector<uint32_t>;

// One pixel through the converter.
uint32_t ConvertOne(const PixelFormatDesc& sf, uint32_t value, const PixelFormatDesc& df, Options o = Options()) {
  Buffer src(sf.BytesPerPixel, 1, 1, {value});
  Buffer dst(df.BytesPerPixel, 1, 1, uint8_t(0));
  EXPECT_EQ(Convert(dst, df, src, sf, o), 0);
  return dst.Get(0, 0);
}

TEST(ConvertRectTest, EmptyRectangleIsRefusedAndWritesNothing) {
  const PixelFormatDesc f = Xrgb32();
  Buffer src(4, 2, 2, {1, 2, 3, 4}), dst(4, 2, 2, uint8_t(0xAB));
  const QzRect rects[] = {{0, 0, 0, 2}, {0, 0, 2, 0}, {1, 1, 0, 2}, {0, 2, 2, 1}};
  for (const QzRect& r : rects) {
    EXPECT_EQ(ConvertPixelRect(dst.data.data(), 8, &f, src.data.data(), 8, &f, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0,
                               0, 0, 0, 0, 0),
              -1);
  }
  EXPECT_EQ(dst.Get(0, 0), 0xABABABABu);
  EXPECT_EQ(dst.Get(1, 1), 0xABABABABu);
}

TEST(ConvertRectTest, OneByteCopyAnswersTheLargestByte) {
  const PixelFormatDesc pal = Paletted({});
  Buffer src(1, 3, 1, {3, 9, 4}), dst(1, 3, 1, uint8_t(0));
  EXPECT_EQ(Convert(dst, pal, src, pal), 9);
  EXPECT_EQ(dst.Values(), (Values{3, 9, 4}));
  Options mirrored;
  mirrored.mirror = 1;
  EXPECT_EQ(Convert(dst, pal, src, pal, mirrored), 9);
  EXPECT_EQ(dst.Values(), (Values{4, 9, 3}));
}

TEST(ConvertRectTest, RectangleLandsAtTheDestinationPosition) {
  // Source rectangle (1, 1)-(3, 2) of a 3 x 2 image into a 4 x 3 one at (2, 1).
  const PixelFormatDesc x = Xrgb32(), f555 = Rgb555();
  Buffer src(4, 3, 2, {0, 0, 0, 0, 0x00FFFFFF, 0x00080808});
  Buffer dst(2, 4, 3, uint8_t(0));
  const QzRect r{1, 1, 3, 2};
  EXPECT_EQ(ConvertPixelRect(dst.data.data(), dst.pitch, &f555, src.data.data(), src.pitch, &x, nullptr, 0, nullptr,
                             2, 1, &r, 0, 0, 0, 0, 0, 0, 0, 0),
            0);
  EXPECT_EQ(dst.Values(), (Values{0, 0, 0, 0, 0, 0, 0xFFFF, 0x8421, 0, 0, 0, 0}));
}

TEST(ConvertRectTest, GeneralRuleWidensAndNarrowsExactly) {
  struct Case {
    PixelFormatDesc sf;
    uint32_t in;
    PixelFormatDesc df;
    uint32_t out;
  } cases[] = {
      // Widening maps the full range onto the full range: v * 2^k + v * (2^k - 1) / (2^w - 1).
      {Rgb555(), 0x7FFF, Xrgb32(), 0xFFFFFFFFu},   // 31 -> 255
      {Rgb555(), 0x3DEF, Xrgb32(), 0xFF7B7B7Bu},   // 15 -> 123
      {Rgb555(), 0x403E, Xrgb32(), 0xFF8308F6u},   // 16 -> 131, 1 -> 8, 30 -> 246
      {Rgb565(), 0x0420, Argb32(), 0xFF008500u},   // green 33 of 63 -> 133; alpha full
      {Rgb565(), 0xFFFF, Argb32(), 0xFFFFFFFFu},
      {Argb4444(), 0x7135, Argb32(), 0x77113355u},
      {Argb1555(), 0x8000, Argb32(), 0xFF000000u},
      {Argb1555(), 0x7FFF, Argb32(), 0x00FFFFFFu},
      // Narrowing drops the low bits: 255 -> 31, 7 -> 0, 8 -> 1; unused bits set.
      {Xrgb32(), 0xFFFFFFFFu, Rgb555(), 0xFFFF},
      {Xrgb32(), 0x00070707u, Rgb555(), 0x8000},
      {Xrgb32(), 0x00080808u, Rgb555(), 0x8421},
      {Argb32(), 0x80FF8040u, Argb4444(), 0x8F84},
      {Argb32(), 0x7F000000u, Argb1555(), 0x0000},
      {Argb32(), 0x80000000u, Argb1555(), 0x8000},
      // Alpha: a source without it gives full alpha; a destination without it drops it.
      {Xrgb32(), 0x00123456u, Argb32(), 0xFF123456u},
      {Argb32(), 0x12345678u, Xrgb32(), 0xFF345678u},
      {Rgb24(), 0xFF8040, Argb4444(), 0xFF84},
      {Argb32(), 0x12345678u, Rgb24(), 0x345678},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertOne(c.sf, c.in, c.df), c.out) << std::hex << c.in << " (" << c.sf.BitsPerPixel << " -> "
                                                   << c.df.BitsPerPixel << ")";
  }
}

TEST(ConvertRectTest, FastPairsStoreTheirOwnValues) {
  const PixelFormatDesc pal = Paletted({0, 0xFFFFFF, 0x804020});
  struct Case {
    PixelFormatDesc sf;
    Values in;
    PixelFormatDesc df;
    Values out;
  } cases[] = {
      {pal, {1, 2}, Rgb565(), {0xFFFF, 0x8204}},
      {pal, {1, 2}, Rgb555(), {0xFFFF, 0xC104}},
      {pal, {0, 2}, Xrgb32(), {0xFF000000u, 0xFF804020u}},
      {Rgb24(), {0x804020, 0}, Rgb565(), {0x8204, 0}},
      {Rgb24(), {0x804020, 0}, Rgb555(), {0xC104, 0x8000}},
      {Rgb24(), {0x804020, 0}, Xrgb32(), {0xFF804020u, 0xFF000000u}},
      {Rgb24(), {0x804020, 0}, Argb32(), {0xFF804020u, 0xFF000000u}},
      {Xrgb32(), {0x00804020u, 0xFFFFFFFFu}, Rgb565(), {0x8204, 0xFFFF}},
      {Argb32(), {0x12804020u, 0}, Rgb565(), {0x8204, 0}},
      // 565 widened by shifting: the low bits stay 0 and the top byte of a 32-bit pixel is 0.
      {Rgb565(), {0xFFFF, 0x0821}, Rgb24(), {0xF8FCF8, 0x080408}},
      {Rgb565(), {0xFFFF, 0x0821}, Xrgb32(), {0x00F8FCF8u, 0x00080408u}},
      {Rgb565(), {0xFFFF, 0x0040}, Rgb555(), {0x7FFF, 0x0020}},
      // 555 to 565: green's low bit repeats bit 5 of the source.
      {Rgb555(), {0x7FFF, 0x0020, 0x8000}, Rgb565(), {0xFFFF, 0x0060, 0}},
  };
  for (const Case& c : cases) {
    Buffer src = Row(c.sf.BytesPerPixel, c.in);
    Buffer dst(c.df.BytesPerPixel, int(c.in.size()), 1, uint8_t(0xEE));
    EXPECT_EQ(Convert(dst, c.df, src, c.sf), 0);
    EXPECT_EQ(dst.Values(), c.out) << std::hex << c.in[0] << " (" << c.sf.BitsPerPixel << " -> " << c.df.BitsPerPixel
                                   << ")";
  }
}

TEST(ConvertRectTest, NarrowingFastPairsAgreeWithTheGeneralRule) {
  // A mirrored conversion never takes a fast pair; reversed back it must be identical.
  PixelFormatDesc pal{};
  SetPixelFormatPaletted8(&pal);
  for (int i = 0; i < 256; ++i) {
    pal.Palette[i][0] = uint8_t(i * 7), pal.Palette[i][1] = uint8_t(i * 13 + 5), pal.Palette[i][2] = uint8_t(i * 29);
  }
  struct Pair {
    PixelFormatDesc sf, df;
  } pairs[] = {{pal, Rgb565()},    {pal, Rgb555()},    {pal, Xrgb32()},    {Rgb24(), Rgb565()},
               {Rgb24(), Rgb555()}, {Rgb24(), Xrgb32()}, {Rgb24(), Argb32()}, {Xrgb32(), Rgb565()},
               {Argb32(), Rgb565()}};
  const int w = 67;  // whole groups of four pixels and a remainder
  for (const Pair& p : pairs) {
    Buffer src(p.sf.BytesPerPixel, w, 2);
    uint32_t seed = 12345;
    for (uint8_t& b : src.data) b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    Buffer plain(p.df.BytesPerPixel, w, 2), mirrored(p.df.BytesPerPixel, w, 2);
    Options m;
    m.mirror = 1;
    ASSERT_EQ(Convert(plain, p.df, src, p.sf), 0);
    ASSERT_EQ(Convert(mirrored, p.df, src, p.sf, m), 0);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(plain.Get(x, y), mirrored.Get(w - 1 - x, y))
            << p.sf.BitsPerPixel << " -> " << p.df.BitsPerPixel << " at " << x << "," << y;
      }
    }
  }
}

TEST(ConvertRectTest, SameLayoutCopiesRowsMirrorsAndSkipsTheKey) {
  const PixelFormatDesc x = Xrgb32();
  Buffer src(4, 3, 2, {1, 2, 3, 4, 5, 6});
  // Rows land a destination pitch apart; bytes beside the rectangle stay.
  Buffer dst(4, 4, 2, uint8_t(0));
  EXPECT_EQ(Convert(dst, x, src, x), 0);
  EXPECT_EQ(dst.Values(), (Values{1, 2, 3, 0, 4, 5, 6, 0}));
  Options o;
  o.mirror = 1;
  Buffer mirrored(4, 3, 2, uint8_t(0));
  Convert(mirrored, x, src, x, o);
  EXPECT_EQ(mirrored.Values(), (Values{3, 2, 1, 6, 5, 4}));

  struct Case {
    PixelFormatDesc f;
    uint32_t key;
    int mirror;
    Values in, out;
  } cases[] = {
      {Xrgb32(), 2, 0, {1, 2, 3}, {1, 0xEEEEEEEEu, 3}},
      {Xrgb32(), 2, 1, {1, 2, 3}, {3, 2, 1}},                         // mirroring switches key-skip off
      {Rgb24(), 0xFF123456u, 0, {0x123456, 7}, {0xEEEEEE, 7}},        // 24-bit: compared on 24 bits
      {Rgb565(), 0x00015678u, 0, {0x5678, 0x1234}, {0xEEEE, 0x1234}},  // cut to the pixel width
      {Paletted({}), 0x302, 0, {2, 3}, {0xEE, 3}},                    // 1 byte: the index is compared
  };
  for (const Case& c : cases) {
    Buffer s = Row(c.f.BytesPerPixel, c.in);
    Buffer d(c.f.BytesPerPixel, int(c.in.size()), 1, uint8_t(0xEE));
    Options k;
    k.keySkip = 1;
    k.key = c.key;
    k.mirror = c.mirror;
    Convert(d, c.f, s, c.f, k);
    EXPECT_EQ(d.Values(), c.out) << std::hex << c.key;
  }
}

TEST(ConvertRectTest, KeyToAlpha) {
  const PixelFormatDesc pal = Paletted({0xFF00FF, 0x123456, 0xFF0000});
  struct Case {
    PixelFormatDesc sf;
    Values in;
    PixelFormatDesc df;
    uint32_t key;
    Values out;
  } cases[] = {
      // Equal colour layouts: alpha bits set or cleared; a 32-bit pixel first gets every
      // bit outside its colour masks.
      {Xrgb32(), {0xFFFF00FFu, 0x00FF00FFu, 0x00123456u}, Argb32(), 0xFF00FF, {0x00FF00FFu, 0x00FF00FFu, 0xFF123456u}},
      {Rgb555(), {0xFC1F, 0x7C1F, 0x0001}, Argb1555(), 0xFF00FF, {0x7C1F, 0xFC1F, 0x8001}},
      // Fast pairs: palette and 24-bit sources compare the whole colour.
      {pal, {0, 1}, Argb1555(), 0xFF00FF, {0x7C1F, 0x88CA}},
      {pal, {0, 1}, Argb32(), 0xFF00FF, {0x00FF00FFu, 0xFF123456u}},
      {Rgb24(), {0xFF00FF, 0xFF00FE}, Argb1555(), 0xFF00FF, {0x7C1F, 0xFC1F}},
      {Rgb24(), {0xFF00FF, 0xFF00FE}, Argb32(), 0xFF00FF, {0x00FF00FFu, 0xFFFF00FEu}},
      // 565 sources compare in 555 form, so green's lowest bit plays no part.
      {Rgb565(), {0xF81F, 0xF83F, 0xF85F}, Argb1555(), 0xFF00FF, {0x7C1F, 0x7C1F, 0xFC3F}},
      {Rgb565(), {0xF81F, 0xF83F}, Argb32(), 0xFF00FF, {0x00F800F8u, 0x00F804F8u}},
      // General rule: the key as the source holds it; for a palette its nearest entry.
      {Rgb555(), {0x7C1F, 0x7C00}, Argb4444(), 0xFF00FF, {0x0F0F, 0xFF00}},
      {pal, {2, 1}, Argb4444(), 0xFA0000, {0x0F00, 0xF135}},
      // A source with alpha keeps its own.
      {Argb32(), {0x12FF00FFu}, Argb32(), 0xFF00FF, {0x12FF00FFu}},
  };
  for (const Case& c : cases) {
    Buffer s = Row(c.sf.BytesPerPixel, c.in);
    Buffer d(c.df.BytesPerPixel, int(c.in.size()), 1, uint8_t(0));
    Options o;
    o.keyToAlpha = 1;
    o.key = c.key;
    EXPECT_EQ(Convert(d, c.df, s, c.sf, o), 0);
    EXPECT_EQ(d.Values(), c.out) << std::hex << c.in[0] << " (" << c.sf.BitsPerPixel << " -> " << c.df.BitsPerPixel
                                 << ")";
  }
  // With colour-clear the colour goes and the key still decides the alpha.
  Options o;
  o.keyToAlpha = 1;
  o.key = 0xFF00FF;
  o.colorClear = 1;
  EXPECT_EQ(ConvertOne(Xrgb32(), 0xFFFF00FFu, Argb32(), o), 0u);
  EXPECT_EQ(ConvertOne(Xrgb32(), 0xFF123456u, Argb32(), o), 0xFF000000u);
}

TEST(ConvertRectTest, AlphaFromASeparateImage) {
  PixelFormatDesc grey = Grey8(), r565 = Rgb565();
  struct Case {
    PixelFormatDesc* af;
    uint32_t alphaPixel;
    PixelFormatDesc sf;
    uint32_t in;
    PixelFormatDesc df;
    uint32_t out;
  } cases[] = {
      {&grey, 0x80, Xrgb32(), 0x00123456u, Argb32(), 0x80123456u},
      {&grey, 0x80, Xrgb32(), 0x00112233u, Argb4444(), 0x8123},
      {&r565, 0xF800, Rgb24(), 0x010203, Argb32(), 0xFF010203u},  // red 31 of 31
      {&r565, 0x8000, Rgb24(), 0x010203, Argb32(), 0x83010203u},  // red 16 -> 131
      {nullptr, 0xFF, Xrgb32(), 0x00123456u, Argb32(), 0x00123456u},  // no format: alpha 0
      {&grey, 0x80, Argb32(), 0x12345678u, Argb32(), 0x12345678u},    // the source's own alpha wins
  };
  for (const Case& c : cases) {
    Buffer alpha(c.af ? c.af->BytesPerPixel : 1, 1, 1, {c.alphaPixel});
    Options o;
    o.alpha = &alpha;
    o.alphaFormat = c.af;
    EXPECT_EQ(ConvertOne(c.sf, c.in, c.df, o), c.out) << std::hex << c.alphaPixel << " " << c.in;
  }
  // The alpha source is read at the same place as the source, with its own pitch.
  Buffer src(4, 2, 2, {1, 2, 3, 4});
  Buffer alpha(1, 3, 2, {0x10, 0x20, 0x99, 0x30, 0x40, 0x99});
  Buffer dst(4, 1, 1);
  const PixelFormatDesc x = Xrgb32(), a = Argb32();
  const QzRect r{1, 1, 2, 2};
  ConvertPixelRect(dst.data.data(), dst.pitch, &a, src.data.data(), src.pitch, &x, alpha.data.data(), alpha.pitch,
                   &grey, 0, 0, &r, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(dst.Get(0, 0), 0x40000004u);
}

TEST(ConvertRectTest, AlphaFromRedAndColourClear) {
  Options o;
  o.alphaFromRed = 1;
  o.colorClear = 1;
  EXPECT_EQ(ConvertOne(Xrgb32(), 0x00C01020u, Argb32(), o), 0xC0000000u);
  // Alpha is red as read, not rescaled; with narrowed widths each channel is then held
  // to its mask, so 0xC0 becomes the 1-bit alpha 1.
  o.colorClear = 0;
  EXPECT_EQ(ConvertOne(Xrgb32(), 0x00C01020u, Argb1555(), o), 0xE044u);
  // A one-channel destination as the software image uses it (16 bits, every channel at
  // shift 0) receives the red value.
  PixelFormatDesc single{};
  single.BitsPerPixel = 16;
  single.BytesPerPixel = 2;
  single.RedWidth = single.GreenWidth = single.BlueWidth = single.AlphaWidth = 16;
  single.RedMask = single.GreenMask = single.BlueMask = single.AlphaMask = 0xFFFF;
  o.colorClear = 1;
  EXPECT_EQ(ConvertOne(Argb32(), 0x12C01020u, single, o), 0xC0u);
}

TEST(ConvertRectTest, KeySkipInTheGeneralRule) {
  Options o;
  o.keySkip = 1;
  o.key = 0xFF00FF00u;
  Buffer src(4, 2, 1, {0xFF00FF00u, 0x00FF0000u}), dst(2, 2, 1, uint8_t(0xEE));
  const PixelFormatDesc x = Xrgb32(), f565 = Rgb565();
  Convert(dst, f565, src, x, o);
  EXPECT_EQ(dst.Values(), (Values{0xEEEE, 0xF800}));
  // A 1-byte source is skipped by index.
  const PixelFormatDesc pal = Paletted({0, 0xFF0000, 0x00FF00});
  Buffer idx(1, 3, 1, {2, 1, 2}), out(2, 3, 1, uint8_t(0xEE));
  o.key = 2;
  Convert(out, f565, idx, pal, o);
  EXPECT_EQ(out.Values(), (Values{0xEEEE, 0xF800, 0xEEEE}));
}

TEST(ConvertRectTest, OrderedDither) {
  // Red, green and blue of 0x04 or 0x07 into 5 bits drop 4 or 7 of 8; a channel gains one
  // where the matrix threshold (m * 8) >> 4 lies below the dropped bits.
  struct Case {
    uint32_t grey;
    const char* raised;  // 4 x 4, row by row
  } cases[] = {
      {0x040404, "x.x..x.xx.x..x.x"},  // m < 8: a checkerboard
      {0x070707, "xxxxxx.xxxxx.xxx"},  // m < 14
      {0xFFFFFF, "xxxxxxxxxxxxxxxx"},  // 31 + 1 is held at 31
  };
  const PixelFormatDesc x = Xrgb32(), f555 = Rgb555();
  for (const Case& c : cases) {
    Buffer src(4, 4, 4), dst(2, 4, 4);
    for (int i = 0; i < 16; ++i) src.Set(i % 4, i / 4, c.grey);
    Options o;
    o.dither = 1;
    Convert(dst, f555, src, x, o);
    const uint32_t base = ConvertOne(x, c.grey, f555) & 0x7FFF;
    const uint32_t up = c.grey == 0xFFFFFF ? 0x7FFF : base + 0x421;
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(dst.Get(i % 4, i / 4), (c.raised[i] == 'x' ? up : base) | 0x8000) << std::hex << c.grey << " " << i;
    }
  }
  // A narrowed source alpha is dithered too; an alpha from a separate image is not.
  Buffer src(4, 2, 1, {0x08000000u, 0x08000000u}), dst(2, 2, 1);
  const PixelFormatDesc a = Argb32(), f4444 = Argb4444();
  Options o;
  o.dither = 1;
  Convert(dst, f4444, src, a, o);
  EXPECT_EQ(dst.Values(), (Values{0x1000, 0x0000}));  // thresholds 0 and 8 against 8
  PixelFormatDesc grey = Grey8();
  Buffer alpha(1, 2, 1, {0x08, 0x08});
  const PixelFormatDesc xr = Xrgb32();
  Buffer plain(4, 2, 1, {0, 0});
  o.alpha = &alpha;
  o.alphaFormat = &grey;
  Convert(dst, f4444, plain, xr, o);
  EXPECT_EQ(dst.Values(), (Values{0, 0}));
}

TEST(ConvertRectTest, ErrorCarryDitherRunsAcrossRows) {
  // Dropped bits 4 of 8 each: the carry reaches 8 on every second pixel, also across the
  // end of a row.
  const PixelFormatDesc x = Xrgb32(), f555 = Rgb555();
  Buffer src(4, 3, 2), dst(2, 3, 2);
  for (int i = 0; i < 6; ++i) src.Set(i % 3, i / 3, 0x040404);
  Options o;
  o.dither = 2;
  Convert(dst, f555, src, x, o);
  EXPECT_EQ(dst.Values(), (Values{0x8000, 0x8421, 0x8000, 0x8421, 0x8000, 0x8421}));
}

TEST(ConvertRectTest, PaletteRemapAndConversionIntoOneByte) {
  PixelFormatDesc a = Paletted({0x000000, 0xFF0000});
  PixelFormatDesc b = Paletted({0xFF0000, 0x000000});
  Buffer src(1, 3, 1, {0, 1, 1}), dst(1, 3, 1, uint8_t(0));
  Options o;
  o.remap = 1;
  EXPECT_EQ(Convert(dst, b, src, a, o), 0);
  EXPECT_EQ(dst.Values(), (Values{1, 0, 0}));
  // The same palette on both sides: a plain byte copy.
  EXPECT_EQ(Convert(dst, a, src, a, o), 1);
  EXPECT_EQ(dst.Values(), (Values{0, 1, 1}));

  // Wider sources pick the nearest entry of the channels scaled to 8 bits.
  struct Case {
    PixelFormatDesc sf;
    uint32_t in, index;
  } cases[] = {{Xrgb32(), 0x00F01010u, 0}, {Rgb565(), 0xF800, 0}, {Rgb565(), 0x0841, 1}, {Rgb24(), 0x101010, 1}};
  for (const Case& c : cases) EXPECT_EQ(ConvertOne(c.sf, c.in, b), c.index) << std::hex << c.in;
}

TEST(ConvertRectTest, MirrorInTheGeneralRule) {
  const PixelFormatDesc x = Xrgb32(), f555 = Rgb555();
  Buffer src(4, 3, 1, {0x00FFFFFF, 0x00080808, 0}), dst(2, 3, 1);
  Options o;
  o.mirror = 1;
  Convert(dst, f555, src, x, o);
  EXPECT_EQ(dst.Values(), (Values{0x8000, 0x8421, 0xFFFF}));
}

TEST(ConvertRectTest, RefusesMissingPointersAndCompressedFormats) {
  const PixelFormatDesc x = Xrgb32();
  PixelFormatDesc dxt = Argb32();
  dxt.BlockKind = 1;
  Buffer src(4, 1, 1), dst(4, 1, 1);
  const QzRect r{0, 0, 1, 1};
  EXPECT_EQ(ConvertPixelRect(nullptr, 4, &x, src.data.data(), 4, &x, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 0,
                             0, 0),
            -1);
  EXPECT_EQ(ConvertPixelRect(dst.data.data(), 4, &x, src.data.data(), 4, &dxt, nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0,
                             0, 0, 0, 0, 0),
            -1);
  EXPECT_EQ(ConvertPixelRect(dst.data.data(), 4, &x, src.data.data(), 4, &x, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0,
                             0, 0, 0, 0, 0, 0),
            -1);
}

}  // namespace
