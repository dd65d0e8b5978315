/*
 * Tests how decoded images are transferred into software raster images, and how pixels are copied
 * and cleared between those images. The checks cover the pixels and the two planes a conversion
 * can build from them: a run-length skip plane and a premultiplied plane. The fixture creates
 * every destination view, keeps them in a deque, releases them at tear-down and then checks that
 * the tracked allocation count matches what SetUp recorded. Sources are TestImage objects over
 * vectors the tests own, so results can be compared with values written directly. Planes appear
 * only after a conversion of the whole block, and a partial conversion, a copy or a clear that
 * writes pixels clears both flags.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "media/core/memory.h"
#include "media/graphics/pixel_helpers.h"
#include "media/raster/raster_image.h"

namespace {

// A decoded image over test-owned pixels.
struct TestImage {
  // Describes the owned pixels to the conversion; Pixels points into the vector below, so the
  // vector must not be resized after construction.
  BaseImage image{};
  std::vector<uint8_t> pixels;

  TestImage(const PixelFormatDesc& format, int width, int height) {
    image.Format = format;
    image.Width = width;
    image.Height = height;
    // Rows are padded to a multiple of 4 bytes: a 3-pixel row of 1-byte indices takes 4 bytes, and
    // a 130-pixel 16-bit row takes exactly 260.
    image.Pitch = (width * format.BytesPerPixel + 3) & ~3;
    pixels.assign(static_cast<size_t>(image.Pitch) * height, 0);
    image.Pixels = pixels.data();
  }
  // No bounds check: the offset is Pitch * y plus x whole pixels, so callers must stay inside the
  // image.
  uint8_t* At(int x, int y) { return pixels.data() + static_cast<size_t>(image.Pitch) * y + x * image.Format.BytesPerPixel; }
  void Set16(int x, int y, uint16_t v) { pixel::Store16(At(x, y), v); }
  void Set32(int x, int y, uint32_t v) { pixel::Store32(At(x, y), v); }
};

// A decoded image in exactly the pixel format of a software image, so that the
// conversion is a plain copy.
TestImage SameFormatImage(int kind, int alpha, int palette, int width, int height) {
  // Takes kind, alpha, palette in that order, unlike the fixture's Image, which takes key, kind,
  // palette, alpha, planes after the size; the two calls in a test must agree.
  return TestImage(*RasterImgPixelFormat(kind, alpha, palette), width, height);
}

std::vector<uint8_t> SkipBytes(const RasterImgBlock* block, size_t count) {
  // Reads count bytes from the start of the skip plane; the caller chooses a count the expected
  // runs fill.
  return std::vector<uint8_t>(block->SkipPlane, block->SkipPlane + count);
}

class RasterTransferTest : public ::testing::Test {
 protected:
  // Records the live count so that TearDown can detect tracked blocks left behind by the test.
  void SetUp() override { liveAtStart_ = GetTrackedLiveCount(); }
  void TearDown() override {
    // Releases every view first, so the count check below only fails on a real leak.
    for (RasterImgView& v : views_) ReleaseRasterImgView(&v);
    EXPECT_EQ(GetTrackedLiveCount(), liveAtStart_) << "tracked blocks leaked";
  }
  RasterImgView* Image(int width, int height, uint32_t key, int kind, int palette, int alpha, int planes) {
    views_.push_back(RasterImgView{});
    RasterImgView* v = &views_.back();
    // The argument order is width, height, then -1, key, kind, palette, alpha, planes, and a final
    // null.
    EXPECT_EQ(InitRasterImg(v, width, height, -1, key, kind, palette, alpha, planes, nullptr), 0);
    return v;
  }
  // Converts the whole decoded image into the whole view.
  static int ConvertWhole(TestImage& source, RasterImgView* view) {
    // The last three arguments are destination x, destination y and 0. Passing the view's own size
    // means the source must be at least that large, or the call is refused.
    return CopyBaseImageToRasterImg(&source.image, nullptr, view, 0, 0, view->Width, view->Height, 0, 0, 0);
  }

  // A deque keeps earlier elements in place on push_back, so the pointers returned by Image stay
  // valid for the whole test.
  std::deque<RasterImgView> views_;  // stable addresses
  int liveAtStart_ = 0;
};

TEST_F(RasterTransferTest, SkipPlaneOfAKeyed16BitImage) {
  const uint16_t key = 0xF81F;
  RasterImgView* view = Image(130, 2, key, 0, 0, 0, 1);
  TestImage source = SameFormatImage(0, 0, 0, 130, 2);
  for (int x = 0; x < 130; ++x) {
    source.Set16(x, 0, x < 100 ? key : 0x1234);
    // Differs from the key only in its lowest bit, which shows that a pixel is skipped only on an
    // exact match.
    source.Set16(x, 1, 0xF81E);  // one bit off the key: opaque
  }
  ASSERT_GE(ConvertWhole(source, view), 0);
  EXPECT_EQ(view->Block->SkipPlaneFlag, 1);
  // A keyed image without alpha gets a skip plane but no premultiplied plane.
  EXPECT_EQ(view->Block->PremultipliedFlag, 0);
  // Row 0: 64 skip, 36 skip, 30 opaque, end; row 1 follows at once: 64, 64, 2 opaque.
  EXPECT_EQ(SkipBytes(view->Block, 8), (std::vector<uint8_t>{0x3F, 0x23, 0x5D, 0xC0, 0x7F, 0x7F, 0x41, 0xC0}));
}

TEST_F(RasterTransferTest, SkipPlaneRunsStopAt64Pixels) {
  struct Case {
    int width;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1, {0x40, 0xC0}},
      {63, {0x7E, 0xC0}},
      {64, {0x7F, 0xC0}},
      {65, {0x7F, 0x40, 0xC0}},
      {129, {0x7F, 0x7F, 0x40, 0xC0}},
  };
  for (const Case& c : cases) {
    // A palette image whose key index never occurs: every pixel is opaque.
    RasterImgView* view = Image(c.width, 1, 9, 1, 1, 0, 1);
    TestImage source = SameFormatImage(1, 0, 1, c.width, 1);
    // Also fills the row padding, which the conversion never reads as pixels.
    std::memset(source.pixels.data(), 3, source.pixels.size());
    ASSERT_GE(ConvertWhole(source, view), 0) << c.width;
    EXPECT_EQ(SkipBytes(view->Block, c.bytes.size()), c.bytes) << c.width;
  }
}

TEST_F(RasterTransferTest, SkipPlaneClassesByKindAndFlags) {
  // Palette image: the index equal to the key is transparent.
  {
    // Key 7 on a kind 0 palette image. The row below gives runs of 2 skipped, 1 opaque, 1 skipped
    // and 1 opaque, then the end, so five bytes.
    RasterImgView* view = Image(5, 1, 7, 0, 1, 0, 1);
    TestImage source = SameFormatImage(0, 0, 1, 5, 1);
    const uint8_t row[5] = {7, 7, 0, 7, 255};
    std::memcpy(source.At(0, 0), row, 5);
    ASSERT_GE(ConvertWhole(source, view), 0);
    EXPECT_EQ(SkipBytes(view->Block, 5), (std::vector<uint8_t>{0x01, 0x40, 0x00, 0x40, 0xC0}));
  }
  // 32-bit image: the whole word, top byte included, is compared with the key.
  {
    RasterImgView* view = Image(3, 1, 0x00FF00FF, 1, 0, 0, 1);
    TestImage source = SameFormatImage(1, 0, 0, 3, 1);
    source.Set32(0, 0, 0x00FF00FF);
    // Matches the key in its low 24 bits but not its top byte, so it is opaque: the runs are 1
    // skipped, 1 opaque, 1 skipped, then the end.
    source.Set32(1, 0, 0xFFFF00FF);
    source.Set32(2, 0, 0x00FF00FF);
    ASSERT_GE(ConvertWhole(source, view), 0);
    EXPECT_EQ(SkipBytes(view->Block, 4), (std::vector<uint8_t>{0x00, 0x40, 0x00, 0xC0}));
  }
  // Alpha images: alpha 0 skips, 255 is opaque, anything between translucent; the key
  // is not consulted. Kind 0 keeps its alpha in byte 2, kind 1 in byte 3.
  const uint8_t alphas[6] = {0, 0, 128, 255, 255, 255};
  for (int kind : {0, 1}) {
    RasterImgView* view = Image(6, 1, 0, kind, 0, 1, 1);
    TestImage source = SameFormatImage(kind, 1, 0, 6, 1);
    // The uint32_t cast matters for kind 1, because 255 << 24 overflows a plain int. Kind 0 shifts
    // only by 16, which fits. The expected runs are 2 skipped, 1 translucent and 3 opaque.
    for (int x = 0; x < 6; ++x) source.Set32(x, 0, kind == 0 ? alphas[x] << 16 : uint32_t{alphas[x]} << 24);
    ASSERT_GE(ConvertWhole(source, view), 0);
    EXPECT_EQ(SkipBytes(view->Block, 4), (std::vector<uint8_t>{0x01, 0x80, 0x42, 0xC0})) << "kind " << kind;
    // Alpha images also get the premultiplied plane.
    EXPECT_EQ(view->Block->PremultipliedFlag, 1);
  }
}

TEST_F(RasterTransferTest, PremultipliedPlaneValues) {
  struct Case {
    int kind;
    uint32_t pixel, premultiplied;
  } cases[] = {
      {0, 0x0080FFFF, 0x00807BEF},  // white at alpha 128: each field halved, low bits dropped
      {0, 0xAB00FFFF, 0x00000000},  // alpha 0; byte 3 carries nothing
      {0, 0x00FFF81F, 0x00FFF01E},  // alpha 255 loses the lowest step of each field
      {0, 0x00010821, 0x00010000},
      {1, 0x807F4001, 0x803F2000},  // B 1, G 0x40, R 0x7F at alpha 0x80
      {1, 0xFFFFFFFF, 0xFFFEFEFE},
      {1, 0x00FFFFFF, 0x00000000},
  };
  for (const Case& c : cases) {
    // A 2x2 image checks that every pixel, on both rows, gets the same premultiplied value.
    RasterImgView* view = Image(2, 2, 0, c.kind, 0, 1, 1);
    TestImage source = SameFormatImage(c.kind, 1, 0, 2, 2);
    for (int i = 0; i < 4; ++i) source.Set32(i % 2, i / 2, c.pixel);
    ASSERT_GE(ConvertWhole(source, view), 0);
    ASSERT_EQ(view->Block->PremultipliedFlag, 1);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        // The premultiplied plane is addressed with the block's pixel pitch and 4 bytes per entry.
        EXPECT_EQ(pixel::Load32(view->Premultiplied + view->Block->Pitch * y + 4 * x), c.premultiplied)
            << std::hex << "kind " << c.kind << " pixel " << c.pixel;
      }
    }
  }
}

TEST_F(RasterTransferTest, PartialConversionClearsBothFlagsAndBuildsNeitherPlane) {
  RasterImgView* view = Image(8, 4, 0, 1, 0, 1, 1);
  TestImage source = SameFormatImage(1, 1, 0, 8, 4);
  // Translucent white, so both planes are built with content that is easy to detect.
  for (int i = 0; i < 32; ++i) source.Set32(i % 8, i / 8, 0x80FFFFFF);
  ASSERT_GE(ConvertWhole(source, view), 0);
  ASSERT_EQ(view->Block->SkipPlaneFlag, 1);
  ASSERT_EQ(view->Block->PremultipliedFlag, 1);
  const std::vector<uint8_t> skipBefore = SkipBytes(view->Block, 8 * 4);
  const uint32_t premultipliedBefore = pixel::Load32(view->Premultiplied);

  for (int i = 0; i < 32; ++i) source.Set32(i % 8, i / 8, 0xFF000000);
  // Seven of eight columns make a partial conversion, which clears both flags without rebuilding
  // either plane.
  ASSERT_GE(CopyBaseImageToRasterImg(&source.image, nullptr, view, 0, 0, 7, 4, 0, 0, 0), 0);
  EXPECT_EQ(view->Block->SkipPlaneFlag, 0);
  EXPECT_EQ(view->Block->PremultipliedFlag, 0);
  // Both planes still hold the bytes built from the earlier white image, even though the pixels
  // are now black.
  EXPECT_EQ(SkipBytes(view->Block, 8 * 4), skipBefore);
  EXPECT_EQ(pixel::Load32(view->Premultiplied), premultipliedBefore);
}

TEST_F(RasterTransferTest, PlanesAreBuiltOnlyForAViewOfTheWholeBlock) {
  RasterImgView* whole = Image(8, 8, 0, 0, 0, 0, 1);
  RasterImgView part{};
  // The part starts at (2, 2) in the whole view and is 4x4. A conversion through it is not a
  // whole-block conversion, so no plane is built.
  DeriveRasterImgView(&part, whole, 2, 2, 4, 4);
  TestImage source = SameFormatImage(0, 0, 0, 4, 4);
  ASSERT_GE(CopyBaseImageToRasterImg(&source.image, nullptr, &part, 0, 0, 4, 4, 0, 0, 0), 0);
  EXPECT_EQ(whole->Block->SkipPlaneFlag, 0);
  // Released by hand because it is not in the fixture's deque, which TearDown releases.
  ReleaseRasterImgView(&part);

  // Without a skip plane nothing is built even for the whole image.
  RasterImgView* plain = Image(4, 4, 0, 0, 0, 0, 0);
  ASSERT_GE(CopyBaseImageToRasterImg(&source.image, nullptr, plain, 0, 0, 4, 4, 0, 0, 0), 0);
  EXPECT_EQ(plain->Block->SkipPlaneFlag, 0);
}

TEST_F(RasterTransferTest, PaletteEntriesInTheImageFormat) {
  PixelFormatDesc paletted;
  SetPixelFormatPaletted8(&paletted);
  const uint8_t colours[4][3] = {{255, 255, 255}, {8, 4, 8}, {0x12, 0x34, 0x56}, {7, 3, 250}};  // R, G, B
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = colours[i % 4];
    // Palette entries are stored blue, green, red, with byte 3 zero.
    paletted.Palette[i][0] = c[2];
    paletted.Palette[i][1] = c[1];
    paletted.Palette[i][2] = c[0];
    paletted.Palette[i][3] = 0;
  }
  TestImage source(paletted, 3, 2);
  const uint8_t indices[6] = {0, 37, 5, 1, 2, 0};  // highest index 37
  std::memcpy(source.At(0, 0), indices, 3);
  std::memcpy(source.At(0, 1), indices + 3, 3);

  RasterImgView* v16 = Image(3, 2, 0, 0, 1, 0, 0);
  ASSERT_GE(ConvertWhole(source, v16), 0);
  // The count is the highest index in the transferred pixels plus one: 37 + 1.
  EXPECT_EQ(v16->Block->PaletteCount, 38);
  // Indices are copied unchanged into the 1-byte pixel plane.
  EXPECT_EQ(v16->Pixels[1], 37);
  const uint16_t* p16 = RasterImgPalette16(v16->Block);
  EXPECT_EQ(p16[0], 0xFFFF);
  // Taken from (8, 4, 8): 0x0800 | 0x0020 | 0x0001.
  EXPECT_EQ(p16[1], 0x0821);
  EXPECT_EQ(p16[2], 0x11AA);  // (0x12 & 0xF8) << 8 | (0x34 & 0xFC) << 3 | 0x56 >> 3
  // Taken from (7, 3, 250): red and green fall below their masks, and 250 >> 3 gives blue 31.
  EXPECT_EQ(p16[3], 0x001F);
  EXPECT_EQ(p16[255], 0x001F);  // every entry is filled, not only those below the count
  // PaletteCopy matches all 256 two-byte entries of Palette.
  EXPECT_EQ(std::memcmp(v16->Block->PaletteCopy, v16->Block->Palette, 512), 0);

  RasterImgView* v32 = Image(3, 2, 0, 1, 1, 0, 0);
  ASSERT_GE(ConvertWhole(source, v32), 0);
  EXPECT_EQ(v32->Block->PaletteCount, 38);
  const uint32_t* p32 = RasterImgPalette32(v32->Block);
  EXPECT_EQ(p32[0], 0x00FFFFFFu);
  EXPECT_EQ(p32[2], 0x00123456u);
  // 203 % 4 is 3, so the entry is built from (7, 3, 250).
  EXPECT_EQ(p32[203], 0x000703FAu);
  EXPECT_EQ(std::memcmp(v32->Block->PaletteCopy, v32->Block->Palette, 1024), 0);
}

// The palette entry count only tells the highest index of the last transfer; a picture
// transferred piece by piece uses indices above it, and those must show the colours of
// the current palette, never stale ones.
TEST_F(RasterTransferTest, EntriesAboveTheCountHoldTheCurrentPalette) {
  PixelFormatDesc paletted;
  SetPixelFormatPaletted8(&paletted);
  RasterImgView* view = Image(2, 1, 0, 1, 1, 0, 0);
  TestImage source(paletted, 2, 1);
  // The second pass uses the same view with a new palette, so index 200 would still show the first
  // colour if the palette were refreshed only below the count.
  for (uint32_t colour : {0x00102030u, 0x00A0B0C0u}) {
    for (auto& entry : source.image.Format.Palette) {
      entry[0] = colour & 0xFF;
      entry[1] = (colour >> 8) & 0xFF;
      entry[2] = (colour >> 16) & 0xFF;
    }
    source.At(0, 0)[0] = 200;
    source.At(1, 0)[0] = 1;
    ASSERT_GE(CopyBaseImageToRasterImg(&source.image, nullptr, view, 0, 0, 2, 1, 0, 0, 0), 0);
    // The second piece holds only index 1: the count drops to 2, index 200 stays in use.
    ASSERT_GE(CopyBaseImageToRasterImg(&source.image, nullptr, view, 1, 0, 1, 1, 1, 0, 0), 0);
    EXPECT_EQ(view->Block->PaletteCount, 2);
    EXPECT_EQ(view->Pixels[0], 200);
    EXPECT_EQ(RasterImgPalette32(view->Block)[200], colour);
  }
}

TEST_F(RasterTransferTest, RefusedConversionChangesNothing) {
  PixelFormatDesc paletted;
  SetPixelFormatPaletted8(&paletted);
  TestImage source(paletted, 4, 4);
  // Used only by the last case, where a 3x3 transfer does not fit inside this 2x2 alpha image.
  TestImage alpha = SameFormatImage(2, 0, 0, 2, 2);  // smaller than the source
  RasterImgView* view = Image(4, 4, 0, 1, 1, 0, 1);
  // All indices are 0, so the count becomes 1 and the skip flag is set; the cases below must leave
  // both as they are.
  ASSERT_GE(ConvertWhole(source, view), 0);
  ASSERT_EQ(view->Block->SkipPlaneFlag, 1);
  // A direct write that does not touch the flags; index (3, 3) keeping 0x5A proves no refused call
  // wrote pixels.
  std::memset(view->Pixels, 0x5A, view->Block->Pitch * 4);
  const std::vector<uint8_t> palette(view->Block->Palette, view->Block->Palette + 2048);

  struct Case {
    const char* what;
    int x, y, width, height, dstX, dstY;
    const BaseImage* alphaImage;
  } cases[] = {
      {"empty", 0, 0, 0, 4, 0, 0, nullptr},
      {"negative width", 2, 0, -1, 4, 0, 0, nullptr},
      {"beyond the source", 1, 0, 4, 4, 0, 0, nullptr},
      {"left of the source", -1, 0, 2, 2, 0, 0, nullptr},
      {"beyond the destination", 0, 0, 2, 2, 3, 0, nullptr},
      {"above the destination", 0, 0, 2, 2, 0, -1, nullptr},
      {"wrapping around", INT_MAX - 1, 0, 4, 1, 0, 0, nullptr},
      {"wrapping at the destination", 0, 0, 2, 2, INT_MAX, 0, nullptr},
      {"beyond the alpha image", 0, 0, 3, 3, 0, 0, &alpha.image},
  };
  for (const Case& c : cases) {
    EXPECT_LT(CopyBaseImageToRasterImg(&source.image, c.alphaImage, view, c.x, c.y, c.width, c.height, c.dstX,
                                       c.dstY, 0),
              0)
        << c.what;
    EXPECT_EQ(view->Block->SkipPlaneFlag, 1) << c.what;
    EXPECT_EQ(view->Block->PaletteCount, 1) << c.what;
    EXPECT_EQ(view->Pixels[view->Block->Pitch * 3 + 3], 0x5A) << c.what;
  }
  // A conversion that fails on its own (block-compressed pixels cannot be converted).
  TestImage compressed = SameFormatImage(1, 0, 0, 4, 4);
  compressed.image.Format.BlockKind = 1;
  // A nonzero BlockKind marks the source as block-compressed.
  EXPECT_LT(ConvertWhole(compressed, view), 0);
  EXPECT_EQ(view->Block->SkipPlaneFlag, 1);
  EXPECT_EQ(view->Block->PaletteCount, 1);
  EXPECT_EQ(std::vector<uint8_t>(view->Block->Palette, view->Block->Palette + 2048), palette);

  RasterImgView released{};
  // A view that was never initialised is refused.
  EXPECT_LT(ConvertWhole(source, &released), 0);
}

// A single-channel image reports the conversion's result, failures included.
TEST_F(RasterTransferTest, SingleChannelTransferReportsFailure) {
  PixelFormatDesc grey;
  SetPixelFormatGrey8(&grey);
  TestImage source(grey, 3, 1);
  source.At(0, 0)[0] = 10;
  source.At(1, 0)[0] = 90;
  source.At(2, 0)[0] = 30;
  // A kind 2 view with 1-byte pixels, matching the grey source.
  RasterImgView* view = Image(3, 1, 0, 2, 0, 0, 0);
  EXPECT_GE(ConvertWhole(source, view), 0);
  EXPECT_EQ(view->Pixels[1], 90);
  // Zero width is refused here too.
  EXPECT_LT(CopyBaseImageToRasterImg(&source.image, nullptr, view, 0, 0, 0, 1, 0, 0, 0), 0);
  // Columns 1 to 3 would end past the 3-pixel source.
  EXPECT_LT(CopyBaseImageToRasterImg(&source.image, nullptr, view, 1, 0, 3, 1, 0, 0, 0), 0);
  TestImage compressed(grey, 3, 1);
  compressed.image.Format.BlockKind = 5;
  // Both single-channel kinds refuse the compressed source.
  for (int kind : {2, 3}) {
    RasterImgView* channel = Image(3, 1, 0, kind, 0, 0, 0);
    EXPECT_LT(ConvertWhole(compressed, channel), 0) << "kind " << kind;
  }
}

TEST_F(RasterTransferTest, CopyRectBetweenViews) {
  RasterImgView* from = Image(6, 5, 0, 1, 0, 0, 0);
  RasterImgView* to = Image(6, 5, 0, 1, 0, 0, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) pixel::Store32(from->Pixels + from->Block->Pitch * y + 4 * x, uint32_t(y * 16 + x));
  ClearRasterImgRect(to, nullptr, 0xEEEEEEEE);

  // The rectangle is left, top, right, bottom, with right and bottom excluded.
  const QzRect rect{1, 2, 4, 4};  // 3 x 2 pixels
  EXPECT_GE(CopyRasterImgRect(to, from, &rect, 2, 3), 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
      // The source origin (1, 2) lands on (2, 3), so each destination pixel holds source (x - 1, y
      // - 1).
      const uint32_t expected = inside ? uint32_t((y - 1) * 16 + (x - 1)) : 0xEEEEEEEEu;
      EXPECT_EQ(pixel::Load32(to->Pixels + to->Block->Pitch * y + 4 * x), expected) << x << "," << y;
    }
  }

  // Coordinates are those of the views; a null rectangle is the whole source view.
  RasterImgView part{};
  DeriveRasterImgView(&part, from, 4, 3, 2, 2);
  EXPECT_GE(CopyRasterImgRect(to, &part, nullptr, 0, 0), 0);
  // Destination (1, 1) is part (1, 1), which is from (5, 4), so 4 * 16 + 5.
  EXPECT_EQ(pixel::Load32(to->Pixels + to->Block->Pitch + 4), uint32_t(4 * 16 + 5));
  ReleaseRasterImgView(&part);
}

TEST_F(RasterTransferTest, CopyRectRefusesRectanglesOutsideEitherImage) {
  RasterImgView* from = Image(4, 4, 0, 0, 0, 0, 0);
  RasterImgView* to = Image(4, 4, 0, 0, 0, 0, 0);
  ClearRasterImgRect(to, nullptr, 0x1111);
  struct Case {
    const char* what;
    QzRect rect;
    int dstX, dstY;
  } cases[] = {
      {"empty", {1, 1, 1, 3}, 0, 0},
      {"inverted", {3, 0, 1, 2}, 0, 0},
      {"beyond the source", {2, 2, 5, 3}, 0, 0},
      {"left of the source", {-1, 0, 2, 2}, 0, 0},
      {"beyond the destination", {0, 0, 2, 2}, 0, 3},
      {"left of the destination", {0, 0, 2, 2}, -1, 0},
      {"wrapping around", {0, 0, 2, 2}, INT_MAX, 0},
      {"a huge rectangle", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0},
  };
  for (const Case& c : cases) {
    // Refusal is reported as exactly -1.
    EXPECT_EQ(CopyRasterImgRect(to, from, &c.rect, c.dstX, c.dstY), -1) << c.what;
  }
  // All 16 destination pixels keep the clear value, so no refused copy wrote any pixel.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel::Load16(to->Pixels + to->Block->Pitch * (i / 4) + 2 * (i % 4)), 0x1111);
  RasterImgView released{};
  EXPECT_EQ(CopyRasterImgRect(&released, from, nullptr, 0, 0), -1);
  EXPECT_EQ(CopyRasterImgRect(to, &released, nullptr, 0, 0), -1);
}

TEST_F(RasterTransferTest, ClearWritesTheRawValueClippedToTheView) {
  struct Case {
    int kind, alpha;
    uint32_t value, stored;
  } cases[] = {
      {0, 0, 0x12345678, 0x5678},      // low 16 bits
      {0, 1, 0x12345678, 0x12345678},  // 4-byte pixels: all 32 bits
      {1, 0, 0x12345678, 0x12345678},
      {2, 0, 0x12345678, 0x78},        // low byte
      {3, 0, 0x12345678, 0x5678},
  };
  for (const Case& c : cases) {
    RasterImgView* view = Image(5, 4, 0, c.kind, 0, c.alpha, 0);
    // The byte size decides which load the lambda below uses, because the clear value is truncated
    // to the pixel size.
    const int size = RasterImgBytesPerPixel(view->Block);
    auto pixel = [&](int x, int y) {
      const uint8_t* p = view->Pixels + view->Block->Pitch * y + size * x;
      return size == 1 ? *p : (size == 2 ? pixel::Load16(p) : pixel::Load32(p));
    };
    // Zeroes the whole view first, so every pixel outside the clipped rectangle must read 0.
    ClearRasterImgRect(view, nullptr, 0);
    // Columns 3 to 8 and rows -2 to 1 clip to columns 3 and 4 of rows 0 and 1.
    const QzRect rect{3, -2, 9, 2};  // clipped to columns 3-4, rows 0-1
    ClearRasterImgRect(view, &rect, c.value);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pixel(x, y), (x >= 3 && y < 2) ? c.stored : 0u) << "kind " << c.kind << " at " << x << "," << y;

    // Wholly outside or inverted: nothing is written.
    const QzRect outside{5, 0, 9, 4};
    const QzRect inverted{3, 3, 1, 4};
    ClearRasterImgRect(view, &outside, 0xFFFFFFFF);
    ClearRasterImgRect(view, &inverted, 0xFFFFFFFF);
    // (4, 3) lies under the outside rectangle's columns and (1, 3) under the inverted one's, and
    // both still read 0.
    EXPECT_EQ(pixel(4, 3), 0u);
    EXPECT_EQ(pixel(1, 3), 0u);
  }
  RasterImgView released{};
  // A view that was never initialised is passed in; the call must neither crash nor write.
  ClearRasterImgRect(&released, nullptr, 1);  // harmless
}

// The derived planes describe the pixels they were built from: any later write into the
// pixel plane marks them stale.
TEST_F(RasterTransferTest, WritesMarkThePlanesStale) {
  TestImage source = SameFormatImage(1, 1, 0, 4, 4);
  RasterImgView* other = Image(4, 4, 0, 1, 0, 1, 0);
  auto rebuilt = [&]() {
    // Each call makes a fresh view with both planes built, so each write below starts from set
    // flags.
    RasterImgView* view = Image(4, 4, 0, 1, 0, 1, 1);
    EXPECT_GE(ConvertWhole(source, view), 0);
    EXPECT_EQ(view->Block->SkipPlaneFlag + view->Block->PremultipliedFlag, 2);
    return view;
  };
  RasterImgView* cleared = rebuilt();
  const QzRect one{1, 1, 2, 2};
  ClearRasterImgRect(cleared, &one, 0xFF000000);
  EXPECT_EQ(cleared->Block->SkipPlaneFlag + cleared->Block->PremultipliedFlag, 0);

  RasterImgView* copied = rebuilt();
  // Copies one pixel from a view without planes; the write alone clears the destination's flags.
  EXPECT_GE(CopyRasterImgRect(copied, other, &one, 0, 0), 0);
  EXPECT_EQ(copied->Block->SkipPlaneFlag + copied->Block->PremultipliedFlag, 0);

  // A clear that writes nothing leaves them standing.
  RasterImgView* untouched = rebuilt();
  // Starts at column 4, the view's width, so the clear writes nothing.
  const QzRect outside{4, 0, 6, 2};
  ClearRasterImgRect(untouched, &outside, 0);
  EXPECT_EQ(untouched->Block->SkipPlaneFlag + untouched->Block->PremultipliedFlag, 2);
}

}  // namespace
