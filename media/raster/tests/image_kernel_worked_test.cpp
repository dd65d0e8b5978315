// Worked values of the pixel pipeline and of the blend modes. Each row is checked
// twice: against the per-channel reference (which anchors it) and through a real draw
// of one pixel by the kernels, on the path the row names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/graphics/draw_state.h"
#include "media/graphics/pixel_helpers.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernels.h"
#include "media/raster/image_pixel.h"
#include "media/raster/tests/support/image_oracle.h"

namespace {

using oracle::Outcome;
using oracle::PixelCase;

// A key no pixel of these rows equals.
constexpr uint32_t kNoKey = 0xDEADBEEFu;

struct Worked {
  const char* what;
  PixelCase c;
  uint32_t expected;
  bool palette = false;  // drawn from a palette source whose entry is the colour
};

class ImageKernelWorkedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
  void SetUp() override {
    saved_ = g_drawState;
    BuildBlendImageTable(128, 255);  // threshold t = blend byte
  }
  void TearDown() override { g_drawState = saved_; }

  // A source of one pixel (alpha: colour with a in byte 2 or 3), with its skip plane.
  RasterImgView* Source(int bits, bool alpha, uint32_t pixel, int width = 1) {
    RasterImgView* v = store_.Source(bits == 16 ? 0 : 1, alpha ? oracle::SourceForm::Alpha : oracle::SourceForm::Direct,
                                     width, 1, kNoKey, true, rng_);
    RasterImgBlock* b = v->Block;
    PixelFormatDesc format = *b->Format;
    BaseImage image{};
    image.Format = format;
    image.Width = width;
    image.Height = 1;
    image.Pitch = 4 * width;
    std::vector<uint8_t> bytes(4 * width);
    for (int x = 0; x < width; ++x) pixel::StoreRaw(bytes.data() + x * format.BytesPerPixel, format.BytesPerPixel, pixel);
    image.Pixels = bytes.data();
    EXPECT_EQ(CopyBaseImageToRasterImg(&image, nullptr, v, 0, 0, width, 1, 0, 0, 0), 0);
    return v;
  }

  // A source of one palette index whose entry is the colour.
  RasterImgView* PaletteSource(int bits, uint32_t entry) {
    RasterImgView* v = store_.Raw(bits == 16 ? 0 : 1, 1, 0, 1, 1, rng_);
    v->Block->TransparentKey = kNoKey;
    v->Pixels[0] = 7;
    pixel::StoreRaw(v->Block->Palette + 7 * (bits / 8), bits / 8, entry);
    return v;
  }

  // Draws c through the kernels and answers the destination pixel; with palette, from a
  // palette source whose entry is c.colour.
  uint32_t Draw(const PixelCase& c, bool palette = false) {
    const int bits = c.bits;
    uint32_t pixel = c.colour;
    if (c.sourceAlpha && bits == 16) pixel = (c.colour & 0xFFFFu) | c.a << 16;
    if (c.sourceAlpha && bits == 32) pixel = (c.colour & 0xFFFFFFu) | c.a << 24;
    EXPECT_TRUE(!palette || (!c.sourceAlpha && c.path != Outcome::Skip));
    RasterImgView* src = palette ? PaletteSource(bits, pixel) : Source(bits, c.sourceAlpha, pixel);
    RasterImgView* dst = store_.Destination(bits == 16 ? 0 : 1, 1, 1, -1, rng_);
    pixel::StoreRaw(dst->Pixels, bits / 8, c.dst);
    RasterImgView* blend = nullptr;
    if (c.blend) {
      blend = store_.BlendImage(1, 1, rng_);
      blend->Pixels[0] = static_cast<uint8_t>(c.t);
    }
    // Transparency on exactly when it decides: an opaque alpha pixel (a = 255), or a
    // translucent one of alpha 1..254; the skip-plane path needs it on.
    const bool flagOn = c.path == Outcome::Skip || (c.sourceAlpha && !c.translucent) ||
                        (c.sourceAlpha && c.a > 0 && c.a < 255);
    EXPECT_TRUE(!c.sourceAlpha || c.translucent || c.a == 255);
    EXPECT_TRUE(!flagOn || !c.sourceAlpha || c.translucent == (c.a != 255));
    g_drawState.BlendMode = c.mode;
    g_drawState.BlendParam = c.param;
    g_drawState.BrightColor = c.bright;
    g_drawState.ClipRect = QzRect{0, 0, 1, 1};
    if (c.path == Outcome::Stretched) {
      const QzRect mirrored{1, 0, 0, 1};  // same size, mirrored: stays in the stretched kernel
      DrawRasterImgStretched(dst, src, &mirrored, flagOn ? 1 : 0, blend);
    } else {
      // The flag 2 keeps the general path even for a source with a skip plane.
      DrawRasterImg(dst, src, 0, 0, flagOn ? (c.path == Outcome::Skip ? 1 : 2) : 0, blend);
    }
    return pixel::LoadRaw(dst->Pixels, bits / 8);
  }

  // Each row against the reference, and drawn by the kernels.
  template <size_t N>
  void CheckRows(const Worked (&rows)[N]) {
    for (const Worked& row : rows) {
      SCOPED_TRACE(row.what);
      EXPECT_EQ(oracle::Pixel(row.c), row.expected) << "reference";
      EXPECT_EQ(Draw(row.c, row.palette), row.expected) << "kernel";
    }
  }

  // Draws a row of 16-bit pixels in a mode at the given parameter, white, no blend image.
  std::vector<uint32_t> DrawRow16(const std::vector<uint32_t>& source, const std::vector<uint32_t>& dest, int mode,
                                  int param, bool stretchedWider, int flag = 0, uint32_t key = 0x1) {
    const int n = static_cast<int>(source.size());
    RasterImgView* src = store_.Raw(0, 0, 0, n, 1, rng_);
    src->Block->TransparentKey = key;
    for (int i = 0; i < n; ++i) pixel::Store16(src->Pixels + 2 * i, source[i]);
    const int dn = static_cast<int>(dest.size());
    RasterImgView* dst = store_.Destination(0, dn, 1, -1, rng_);
    for (int i = 0; i < dn; ++i) pixel::Store16(dst->Pixels + 2 * i, dest[i]);
    g_drawState.BlendMode = mode;
    g_drawState.BlendParam = param;
    g_drawState.BrightColor = 0x00FFFFFFu;
    g_drawState.ClipRect = QzRect{0, 0, dn, 1};
    if (stretchedWider) {
      const QzRect corners{0, 0, dn, 1};
      DrawRasterImgStretched(dst, src, &corners, flag, nullptr);
    } else {
      DrawRasterImg(dst, src, 0, 0, flag, nullptr);
    }
    std::vector<uint32_t> out(dn);
    for (int i = 0; i < dn; ++i) out[i] = pixel::Load16(dst->Pixels + 2 * i);
    return out;
  }

  std::mt19937 rng_{7};
  oracle::ImageStore store_;
  DrawState saved_{};
};

PixelCase Case(int mode, int param, int bits, Outcome path, uint32_t colour, uint32_t dst) {
  PixelCase c;
  c.mode = mode;
  c.param = param;
  c.bits = bits;
  c.path = path;
  c.colour = colour;
  c.dst = dst;
  return c;
}
PixelCase WithBlend(PixelCase c, uint32_t t) {
  c.blend = true;
  c.t = t;
  return c;
}
PixelCase WithAlpha(PixelCase c, uint32_t a, bool translucent) {
  c.sourceAlpha = true;
  c.a = a;
  c.translucent = translucent;
  return c;
}
PixelCase WithBright(PixelCase c, uint32_t bright) {
  c.bright = bright;
  return c;
}

constexpr Outcome G = Outcome::General;
constexpr Outcome K = Outcome::Skip;
constexpr Outcome S = Outcome::Stretched;

TEST_F(ImageKernelWorkedTest, PixelValuesOfTheModes) {
  const Worked rows[] = {
      // Mode 0.
      {"t 128: black under white", WithBlend(Case(0, 0, 16, G, 0xFFFF, 0x0000), 128), 0x7BEF},
      {"t 255: 5-bit red 31 over 0 is 30", WithBlend(Case(0, 0, 16, G, 0xF800, 0x0000), 255), 0xF000},
      {"t 0 keeps the destination", WithBlend(Case(0, 0, 32, S, 0x00FFFFFF, 0x12345678), 0), 0x12345678},
      {"alpha 255, flag on: whole word", WithAlpha(Case(0, 0, 32, G, 0xFF102030, 0x00405060), 255, false), 0xFF102030},
      {"alpha 128, flag on: mixed, byte 3 kept", WithAlpha(Case(0, 0, 32, G, 0x80102030, 0x7F405060), 128, true),
       0x7F283848},
      {"alpha 255, flag off: 255/256", WithAlpha(Case(0, 0, 32, G, 0xFFFFFFFF, 0x11000000), 255, true), 0x11FEFEFE},
      {"alpha 0, flag off: unchanged", WithAlpha(Case(0, 0, 32, S, 0x00FFFFFF, 0x11223344), 0, true), 0x11223344},
      {"bright 255,255,254: blue brightened, byte 3 kept",
       WithBright(Case(0, 0, 32, G, 0x000000FF, 0x77000000), 0x00FFFFFE), 0x770000FE},
      // Mode 1.
      {"32-bit skip plane, p 1: 10 toward 0 is 9", Case(1, 1, 32, K, 0x00000000, 0x000A0A0A), 0x00090909},
      {"32-bit stretched, p 1: 10 toward 0 is 9", Case(1, 1, 32, S, 0x00000000, 0x000A0A0A), 0x00090909},
      {"16-bit parameter table, p 1: 10 stays", Case(1, 1, 16, S, 0x0000, 0x000A), 0x000A},
      {"32-bit p 254: 255 over 0 is 253, 0 over 255 is 1", Case(1, 254, 32, G, 0x0000FFFF, 0x00FF0000), 0x0001FDFD},
      {"16-bit mix block 0 at p 1", Case(1, 1, 16, G, 0xFFFF, 0x1234), 0x1234},
      {"16-bit mix block 0 at p 3", Case(1, 3, 16, G, 0xFFFF, 0x1234), 0x1234},
      {"16-bit mix block 63 at p 252", Case(1, 252, 16, G, 0xABCD, 0x1234), 0xABCD},
      {"16-bit mix block 63 at p 254", Case(1, 254, 16, G, 0xABCD, 0x1234), 0xABCD},
      {"halving at p 128, 16-bit: 1 and 1 give 0", Case(1, 128, 16, G, 0x0821, 0x0821), 0x0000},
      {"halving at p 128, 32-bit: byte 3 cleared", Case(1, 128, 32, G, 0x00010101, 0x55010101), 0x00000000},
      {"p 128 on the skip plane, 32-bit: 1 stays", Case(1, 128, 32, K, 0x00010101, 0x55010101), 0x55010101},
      {"alpha 255, flag off: weight 255 p / 65536", WithAlpha(Case(1, 254, 32, G, 0xFFFFFFFF, 0), 255, true),
       0x00FCFCFC},
      {"alpha 255, flag on: opaque weight p / 256", WithAlpha(Case(1, 254, 32, G, 0xFFFFFFFF, 0), 255, false),
       0x00FDFDFD},
      {"alpha 0, flag off: unchanged", WithAlpha(Case(1, 200, 16, G, 0xFFFF, 0x1234), 0, true), 0x1234},
      {"t 0 keeps the values", WithBlend(Case(1, 100, 16, K, 0xFFFF, 0x4321), 0), 0x4321},
      // Mode 2.
      {"merging: blue 31 plus 1 sets green's lowest bit", Case(2, 255, 16, S, 0x0001, 0x001F), 0x003F},
      {"merging: 1 plus 1", Case(2, 255, 16, K, 0x0001, 0x0001), 0x0002},
      {"merging, 32-bit: blue 255 plus 1", Case(2, 255, 32, S, 0x00000001, 0x000000FF), 0x000001FF},
      {"merging, 32-bit: red 128 plus 128, byte 3 takes the carry", Case(2, 255, 32, K, 0x00800000, 0x00800000),
       0x01FF0000},
      {"merging keeps all ones", Case(2, 255, 16, S, 0x1234, 0xFFFF), 0xFFFF},
      {"merging keeps all ones, 32-bit", Case(2, 255, 32, S, 0x00123456, 0x00FFFFFF), 0x01FFFFFF},
      {"merging a term of 0: 16-bit unchanged", Case(2, 255, 16, S, 0x0000, 0xFFFF), 0xFFFF},
      {"merging a term of 0: 32-bit byte 3 cleared", Case(2, 255, 32, S, 0x00000000, 0x77123456), 0x00123456},
      {"fast form, term 0: 0xFFFF becomes 0xF7DF", Case(2, 255, 16, G, 0x0000, 0xFFFF), 0xF7DF},
      {"fast form, term 0, 32-bit: 255, 254, 254", Case(2, 255, 32, G, 0x00000000, 0x00FFFFFF), 0x00FEFEFF},
      {"t 255, p 255, 16-bit: terms 30, 62, 30", WithBlend(Case(2, 255, 16, G, 0xFFFF, 0x0000), 255), 0xF7DE},
      {"t 255, p 255, 32-bit: terms 253", WithBlend(Case(2, 255, 32, G, 0x00FFFFFF, 0x00000000), 255), 0x00FDFDFD},
      {"translucent a 254: term 252", WithAlpha(Case(2, 255, 32, G, 0xFEFFFFFF, 0), 254, true), 0x00FCFCFC},
      {"flag off, a 255: translucent term 253", WithAlpha(Case(2, 255, 32, S, 0xFFFFFFFF, 0), 255, true), 0x00FDFDFD},
      {"bright 255,255,254 at p 255: merging, blue 254", WithBright(Case(2, 255, 32, G, 0x000000FF, 0), 0x00FFFFFE),
       0x000000FE},
  };
  CheckRows(rows);
}

constexpr uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }

TEST_F(ImageKernelWorkedTest, PixelValuesOfSubtractMultiplyInvertAndTranslucentMultiply) {
  const Worked rows[] = {
      // Mode 3: the guard bits. 16-bit green's lowest bit becomes 0 and red's tells whether
      // green stayed clear; 32-bit green's and red's tell whether the channel below did.
      {"16-bit white minus black", Case(3, 255, 16, G, 0x0000, 0xFFFF), Rgb565(31, 62, 31)},
      {"16-bit white minus white", Case(3, 255, 16, S, 0xFFFF, 0xFFFF), Rgb565(1, 0, 0)},
      {"16-bit black minus black: red 1", Case(3, 255, 16, K, 0x0000, 0x0000), Rgb565(1, 0, 0)},
      {"16-bit (16, 32, 16) minus (8, 16, 8)", Case(3, 255, 16, G, Rgb565(8, 16, 8), Rgb565(16, 32, 16)),
       Rgb565(9, 16, 8)},
      {"32-bit 128 minus 64: green and red 65, byte 3 0", Case(3, 255, 32, G, 0x00404040, 0xFF808080), 0x00414140},
      {"32-bit minus 1: green and red one above", Case(3, 255, 32, S, 0x01010101, 0x80808080), 0x0081817F},
      {"32-bit white minus white", Case(3, 255, 32, G, 0xFFFFFFFF, 0xFFFFFFFF), 0x00010100},
      {"32-bit white minus black: byte 3 0", Case(3, 255, 32, K, 0x00000000, 0xFFFFFFFF), 0x00FFFFFF},
      {"p 128, c 200: s 100", Case(3, 128, 32, G, 0x00C8C8C8, 0x00FFFFFF), 0x009B9B9B},
      {"t 0: s 0, the low bits still change", WithBlend(Case(3, 200, 32, G, 0x00FFFFFF, 0x00808080), 0), 0x00818180},
      {"flag off, a 255: weighted, s 253", WithAlpha(Case(3, 255, 32, G, 0xFFFFFFFF, 0x00FFFFFF), 255, true),
       0x00030302},
      {"flag off, a 0: s 0 and drawn", WithAlpha(Case(3, 255, 32, S, 0x00FFFFFF, 0x00808080), 0, true), 0x00818180},
      {"16-bit alpha before the bright colour: 31 by a 128 is 15, under blue 200 is 11",
       WithBright(WithAlpha(Case(3, 255, 16, G, 0x001F, 0x001F), 128, true), 0x00FFFFC8), Rgb565(1, 0, 20)},
      {"p 0, palette, 16-bit: red's lowest bit set, green's cleared", Case(3, 0, 16, G, 0xFFFF, Rgb565(16, 33, 16)),
       Rgb565(17, 32, 16), true},
      {"p 0, palette, 32-bit", Case(3, 0, 32, S, 0x00FFFFFF, 0x55808080), 0x00818180, true},
      // Mode 4.
      {"white source darkens 255 to 254, byte 3 kept", Case(4, 0, 32, G, 0x00FFFFFF, 0x77FFFFFF), 0x77FEFEFE},
      {"16-bit white under white", Case(4, 128, 16, S, 0xFFFF, 0xFFFF), Rgb565(30, 62, 30)},
      {"black source writes black", Case(4, 77, 16, K, 0x0000, 0x1234), 0x0000},
      {"bright 128 halves", WithBright(Case(4, 255, 32, G, 0x00FFFFFF, 0x00FF8001), 0x00808080), 0x007F4000},
      {"a 255, flag on: d * s / 256", WithAlpha(Case(4, 3, 32, G, 0xFFFFFFFF, 0x00FFFFFF), 255, false), 0x00FEFEFE},
      {"a 255, flag off: d * s * 255 / 65536", WithAlpha(Case(4, 3, 32, G, 0xFFFFFFFF, 0x00FFFFFF), 255, true),
       0x00FDFDFD},
      {"a 0, flag off, writes 0", WithAlpha(Case(4, 255, 32, S, 0x00FFFFFF, 0x11FFFFFF), 0, true), 0x11000000},
      {"t 0 writes 0", WithBlend(Case(4, 255, 16, G, 0xFFFF, 0xFFFF), 0), 0x0000},
      {"16-bit palette entry", Case(4, 255, 16, G, Rgb565(16, 32, 16), 0xFFFF), Rgb565(15, 31, 15), true},
      // Mode 10.
      {"16-bit p 255: black draws white", Case(10, 255, 16, G, 0x0000, 0x0000), 0xFFFF},
      {"16-bit p 255: white draws black", Case(10, 255, 16, S, 0xFFFF, 0xFFFF), 0x0000},
      {"32-bit p 255: 0 toward 255 is 254, 255 toward 0 is 0, byte 3 kept",
       Case(10, 255, 32, G, 0x0000FF00, 0x5A00FF00), 0x5AFE00FE},
      {"flag off, a 255: 253 and 1", WithAlpha(Case(10, 255, 32, G, 0x0000FF00, 0x0000FF00), 255, true), 0x00FD01FD},
      {"16-bit flag off, a 255: 30, 62, 30", WithAlpha(Case(10, 255, 16, S, 0x0000, 0x0000), 255, true),
       Rgb565(30, 62, 30)},
      {"16-bit flag on, a 255: full weight", WithAlpha(Case(10, 255, 16, G, 0x0000, 0x0000), 255, false), 0xFFFF},
      {"t 255, p 255: 253", WithBlend(Case(10, 255, 32, G, 0x00000000, 0x00000000), 255), 0x00FDFDFD},
      {"a, t, p 255: 252", WithBlend(WithAlpha(Case(10, 255, 32, S, 0x00000000, 0x00000000), 255, true), 255),
       0x00FCFCFC},
      {"16-bit p 128 truncates toward d: 31 toward 0 is 16", Case(10, 128, 16, G, 0x001F, 0x001F), Rgb565(15, 31, 16)},
      {"32-bit p 128 floors: 255 toward 0 is 127", Case(10, 128, 32, K, 0x00FFFFFF, 0x00FFFFFF), 0x007F7F7F},
      {"black bright colour: toward black", WithBright(Case(10, 255, 16, G, 0x1234, 0xFFFF), 0x00000000), 0x0000},
      {"inverted before the bright colour: black under 128 is 128, so 0 toward it is 127",
       WithBright(Case(10, 255, 32, K, 0x00000000, 0x00000000), 0x00808080), 0x007F7F7F},
      {"inverted source equal to d keeps it", Case(10, 200, 32, S, 0x000000FF, 0x00FFFF00), 0x00FFFF00},
      // Mode 11.
      {"p 255: exactly m, white over 255 is 254", Case(11, 255, 32, G, 0x00FFFFFF, 0x33FFFFFF), 0x33FEFEFE},
      {"16-bit p 255: white over white", Case(11, 255, 16, S, 0xFFFF, 0xFFFF), Rgb565(30, 62, 30)},
      {"black at p 128: 255 becomes 127", Case(11, 128, 32, G, 0x00000000, 0x00FFFFFF), 0x007F7F7F},
      {"16-bit black at p 128", Case(11, 128, 16, K, 0x0000, 0xFFFF), Rgb565(16, 32, 16)},
      {"p 1: 10 under 240 becomes 9", Case(11, 1, 32, S, 0x000000F0, 0x0000000A), 0x00000009},
      {"16-bit p 1: 10 under 29 stays", Case(11, 1, 16, G, 0x001D, 0x000A), 0x000A},
      {"a 255, flag on: 0", WithAlpha(Case(11, 255, 32, G, 0xFF000000, 0x00FFFFFF), 255, false), 0x00000000},
      {"a 255, flag off: 1", WithAlpha(Case(11, 255, 32, G, 0xFF000000, 0x00FFFFFF), 255, true), 0x00010101},
      {"a 128 with t 255: 128, byte 3 kept",
       WithBlend(WithAlpha(Case(11, 255, 32, G, 0x80000000, 0x44FFFFFF), 128, true), 255), 0x44808080},
      {"a 128 without blend image: 127", WithAlpha(Case(11, 255, 32, S, 0x80000000, 0x44FFFFFF), 128, true),
       0x447F7F7F},
      {"t 0 keeps the destination", WithBlend(Case(11, 255, 16, G, 0x0000, 0x1234), 0), 0x1234},
      {"t 255, p 255: 255 becomes 1, 100 becomes 0", WithBlend(Case(11, 255, 32, S, 0x00000000, 0x00FF64FF), 255),
       0x00010001},
      {"fine green: 1 over 63 gives 1", WithAlpha(Case(11, 255, 16, G, 0x0020, 0x07E0), 255, true), 0x0020},
      {"fine green, stretched", WithAlpha(Case(11, 255, 16, S, 0x0020, 0x07E0), 255, true), 0x0020},
      {"not white: green 0", WithBright(WithAlpha(Case(11, 255, 16, G, 0x0020, 0x07E0), 255, true), 0x00FFFFFE),
       0x0000},
      {"not white, stretched: green 0",
       WithBright(WithAlpha(Case(11, 255, 16, S, 0x0020, 0x07E0), 255, true), 0x00FFFFFE), 0x0000},
  };
  CheckRows(rows);
}

// The kernels compute the blend tables' entries with a few integer operations; over
// each table's whole domain they must give its entries.
TEST_F(ImageKernelWorkedTest, IntegerFormsGiveTheTableEntries) {
  int mismatches = 0;
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) mismatches += imgk::Mul255(a, b) != MulTable[a][b];
    for (int e = -255; e <= 255; ++e) mismatches += imgk::ScaleTowardZero(a, e) != ParamScaleRow(static_cast<int>(a))[e];
  }
  for (uint32_t k = 0; k < 64; ++k) {
    for (uint32_t r = 0; r < 64; ++r) {
      for (uint32_t c = 0; c < 64; ++c) mismatches += imgk::Mix63(k, r, c) != Mix64Table[k][r][c];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ImageKernelWorkedTest, AdditionFormsChannelByChannel) {
  EXPECT_EQ(oracle::AddMerging(0x001F, 0x0001, 16), 0x003Fu);
  EXPECT_EQ(oracle::AddMerging(0x0001, 0x0001, 16), 0x0002u);
  EXPECT_EQ(oracle::AddNoMerge(0xFFFF, 0x0000, 16), 0xF7DFu);
  EXPECT_EQ(oracle::AddNoMerge(0x00FFFFFF, 0, 32), 0x00FEFEFFu);
  // The left pixel's red carry lands in the right pixel's blue.
  EXPECT_EQ(oracle::AddPairNoMerge(0x00008000, 0x00008000), 0x0001F800u);
}

TEST_F(ImageKernelWorkedTest, AdditivePairsAtFullParameter) {
  const std::vector<uint32_t> black(3, 0x0000);
  const std::vector<uint32_t> dest(3, 0x0821);
  // Pair, then the odd last pixel alone.
  EXPECT_EQ(DrawRow16(black, dest, 2, 255, false), (std::vector<uint32_t>{0x0001, 0x0000, 0x0001}));
  // Any other parameter, and the stretched kernel at another size, merge the low bits.
  EXPECT_EQ(DrawRow16(black, dest, 2, 254, false), dest);
  EXPECT_EQ(DrawRow16({0x0000, 0x0000}, dest, 2, 255, true), dest);
  // The stretched kernel hands a same-size draw to the plain kernel, pairs included.
  const std::vector<uint32_t> handedOff = DrawRow16(black, dest, 2, 255, true);
  EXPECT_EQ(handedOff, (std::vector<uint32_t>{0x0001, 0x0000, 0x0001}));
  // The left pixel's red carry lands in the right pixel's blue.
  EXPECT_EQ(DrawRow16({0x8000, 0x0000}, {0x8000, 0x0000}, 2, 255, false), (std::vector<uint32_t>{0xF800, 0x0001}));
  // In a pair the right pixel's lowest blue bit is the left pixel's red carry; with the
  // transparency on, a pair with one key pixel adds the other pixel alone and keeps it.
  EXPECT_EQ(DrawRow16({0x0000, 0x0000}, {0x0000, 0x0001}, 2, 255, false, 1, 0x1234),
            (std::vector<uint32_t>{0x0000, 0x0000}));
  EXPECT_EQ(DrawRow16({0x1234, 0x0000}, {0x0000, 0x0001}, 2, 255, false, 1, 0x1234),
            (std::vector<uint32_t>{0x0000, 0x0001}));
  EXPECT_EQ(DrawRow16({0x1234, 0x1234, 0x0000}, {0x0005, 0x0006, 0x0021}, 2, 255, false, 1, 0x1234),
            (std::vector<uint32_t>{0x0005, 0x0006, 0x0001}));
}

TEST_F(ImageKernelWorkedTest, SubtractivePairsAtFullParameter) {
  const uint32_t mid = Rgb565(16, 32, 16);
  // Alone: red takes green's guard. In a pair the right pixel's blue also takes the left
  // pixel's red guard in its lowest bit.
  EXPECT_EQ(oracle::SubtractOne(mid, 0, 16), Rgb565(17, 32, 16));
  EXPECT_EQ(oracle::SubtractPair(mid | mid << 16, 0), Rgb565(17, 32, 16) | Rgb565(17, 32, 17) << 16);
  EXPECT_EQ(DrawRow16({0, 0}, {mid, mid}, 3, 255, false), (std::vector<uint32_t>{Rgb565(17, 32, 16), Rgb565(17, 32, 17)}));
  EXPECT_EQ(DrawRow16({0, 0}, {0x0000, 0xFFFF}, 3, 255, false),
            (std::vector<uint32_t>{Rgb565(1, 0, 0), Rgb565(31, 62, 31)}));
  // A row of three: a pair, then the last pixel alone.
  EXPECT_EQ(DrawRow16({0, 0, 0}, {mid, mid, mid}, 3, 255, false),
            (std::vector<uint32_t>{Rgb565(17, 32, 16), Rgb565(17, 32, 17), Rgb565(17, 32, 16)}));
  // With the transparency on, a pair whose left pixel is the key does its right one alone.
  EXPECT_EQ(DrawRow16({0x1234, 0}, {mid, mid}, 3, 255, false, 1, 0x1234),
            (std::vector<uint32_t>{mid, Rgb565(17, 32, 16)}));
  // Other parameters, and the stretched kernel at another size, go pixel by pixel.
  EXPECT_EQ(DrawRow16({0, 0, 0}, {mid, mid, mid}, 3, 254, false), std::vector<uint32_t>(3, Rgb565(17, 32, 16)));
  EXPECT_EQ(DrawRow16({0, 0}, {mid, mid, mid}, 3, 255, true), std::vector<uint32_t>(3, Rgb565(17, 32, 16)));
}

TEST_F(ImageKernelWorkedTest, HalvingWithKeyAndOddWidth) {
  // Key pixels are left; the last pixel of an odd row is halved alone. Halves of
  // (31, 63, 31) and (1, 2, 2) give (15, 32, 16); with (2, 4, 4), (16, 33, 17).
  EXPECT_EQ(DrawRow16({0x1234, 0xFFFF, 0xFFFF}, {0x0842, 0x0842, 0x1084}, 1, 128, false, 1, 0x1234),
            (std::vector<uint32_t>{0x0842, 0x7C10, 0x8431}));
}

}  // namespace
