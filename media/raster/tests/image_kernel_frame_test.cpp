// The frames of the image kernels: refusals, clipping, the blend image's cover, the
// transparent key's compare, and the stretched kernel's stepping.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "media/graphics/draw_state.h"
#include "media/graphics/pixel_helpers.h"
#include "media/raster/blend_tables.h"
#include "media/raster/image_kernels.h"
#include "media/raster/tests/support/image_oracle.h"

namespace {

// Every test runs against the global draw state: SetUp saves it and TearDown puts it back, so the
// settings a test leaves behind do not reach the next test.
class ImageKernelFrameTest : public ::testing::Test {
 protected:
  // Builds the blend tables once, before any test of the suite runs.
  static void SetUpTestSuite() { BuildBlendTables(); }
  void SetUp() override {
    // The save has to come before SetState below. Otherwise TearDown would restore the fixture's
    // own settings rather than those the test found.
    saved_ = g_drawState;
    // Each test rebuilds the blend image table with the same arguments, so a result does not
    // depend on which test ran before it.
    BuildBlendImageTable(128, 255);
    // A clip rectangle of 1048576 by 1048576 from the origin is larger than any destination made
    // here, so by default nothing is clipped.
    SetState(0, 255, QzRect{0, 0, 1 << 20, 1 << 20});
  }
  void TearDown() override { g_drawState = saved_; }

  // Only these four fields are written. BrightColor is always white with a zero top byte, whatever
  // the test.
  static void SetState(int mode, int param, QzRect clip) {
    g_drawState.BlendMode = mode;
    g_drawState.BlendParam = param;
    g_drawState.BrightColor = 0x00FFFFFFu;
    g_drawState.ClipRect = clip;
  }

  // A 32-bit direct source whose pixel at column c, row r is 0x00010000 * (r + 1) + c + 1.
  RasterImgView* Numbered(int width, int height) {
    RasterImgView* v = store_.Raw(1, 0, 0, width, height, rng_);
    // Numbered pixels never have a top byte: even 0x10000 * 9 + 70000 is 0x31170. So this key
    // matches no pixel and hides nothing.
    v->Block->TransparentKey = 0xFFFFFFFFu;
    for (int r = 0; r < height; ++r) {
      // For example, column 2 of row 1 holds 0x20003. The low 16 bits minus 1 give the column, and
      // the high 16 bits give the row plus 1.
      for (int c = 0; c < width; ++c) pixel::Store32(v->Pixels + v->Block->Pitch * r + 4 * c, 0x10000u * (r + 1) + c + 1);
    }
    return v;
  }
  RasterImgView* Zeroed(int kind, int width, int height) {
    // The destination is cleared to 0, so any nonzero pixel afterwards was written by a draw.
    RasterImgView* v = store_.Destination(kind, width, height, -1, rng_);
    ClearRasterImgRect(v, nullptr, 0);
    return v;
  }
  // Uses the block's pitch, so it also addresses a derived view whose Pixels point into a larger
  // block.
  static uint32_t At32(const RasterImgView* v, int x, int y) { return pixel::Load32(v->Pixels + v->Block->Pitch * y + 4 * x); }

  std::mt19937 rng_{11};
  oracle::ImageStore store_;
  DrawState saved_{};
};

TEST_F(ImageKernelFrameTest, RefusedDrawsLeaveTheDestinationUntouched) {
  RasterImgView* dst16 = store_.Destination(0, 12, 8, -1, rng_);
  RasterImgView* dst32 = store_.Destination(1, 12, 8, -1, rng_);
  RasterImgView* src16 = store_.Source(0, oracle::SourceForm::Direct, 5, 3, 0x1234, false, rng_);
  RasterImgView* src32 = store_.Source(1, oracle::SourceForm::Alpha, 5, 3, 0, false, rng_);
  RasterImgView* paletteDst = store_.Raw(1, 1, 0, 12, 8, rng_);
  RasterImgView* alphaDst = store_.Raw(1, 0, 1, 12, 8, rng_);
  RasterImgView* channel8 = store_.Raw(2, 0, 0, 12, 8, rng_);
  RasterImgView* channel8Src = store_.Raw(2, 0, 0, 5, 3, rng_);
  RasterImgView* channel16 = store_.Raw(3, 0, 0, 12, 8, rng_);
  RasterImgView* channel16Src = store_.Raw(3, 0, 0, 5, 3, rng_);
  RasterImgView* smallBlend = store_.BlendImage(4, 3, rng_);
  // This is a copy of src32 with its Tag cleared. The table expects both a source and a blend
  // image carrying it to be refused.
  RasterImgView released = *src32;
  released.Tag = 0;
  // An 8 by 6 target that lies wholly inside the 12 by 8 destinations.
  const QzRect stretch{1, 1, 9, 7};

  struct Refusal {
    const char* what;
    RasterImgView* dst;
    std::function<void()> draw;
  };
  // Each case built here tries both kernels: the plain one at (1, 1) and the stretched one into
  // the stretch rectangle, both with the flag 0.
  auto both = [&](RasterImgView* dst, const RasterImgView* src, const RasterImgView* blend) {
    return [=] {
      DrawRasterImg(dst, src, 1, 1, 0, blend);
      DrawRasterImgStretched(dst, src, &stretch, 0, blend);
    };
  };
  // Sets the mode under a 12 by 8 clip, tries both kernels, then returns to mode 0 at 255.
  auto inMode = [&](int mode, int param) {
    return [=] {
      SetState(mode, param, QzRect{0, 0, 12, 8});
      DrawRasterImg(dst32, src32, 1, 1, 0, nullptr);
      DrawRasterImgStretched(dst32, src32, &stretch, 1, nullptr);
      SetState(0, 255, QzRect{0, 0, 12, 8});
    };
  };
  const Refusal refusals[] = {
      {"16-bit source onto a 32-bit destination", dst32, both(dst32, src16, nullptr)},
      {"32-bit source onto a 16-bit destination", dst16, both(dst16, src32, nullptr)},
      {"palette destination", paletteDst, both(paletteDst, src32, nullptr)},
      {"alpha destination", alphaDst, both(alphaDst, src32, nullptr)},
      {"8-bit single-channel source", channel8, both(channel8, channel8Src, nullptr)},
      {"16-bit single-channel source", channel16, both(channel16, channel16Src, nullptr)},
      {"released source", dst32, both(dst32, &released, nullptr)},
      {"null source", dst32, both(dst32, nullptr, nullptr)},
      {"blend image smaller than the source area read", dst32, both(dst32, src32, smallBlend)},
      {"blend image that is not valid", dst32, both(dst32, src32, &released)},
      {"mode 5", dst32, inMode(5, 128)},
      {"mode 9", dst32, inMode(9, 128)},
      {"mode 12", dst32, inMode(12, 128)},
      {"mode -1", dst32, inMode(-1, 128)},
      {"mode INT_MIN", dst32, inMode(INT_MIN, 128)},
      {"mode 1 at parameter 0", dst32, inMode(1, 0)},
      {"mode 2 at parameter 0", dst32, inMode(2, 0)},
      {"mode 3 at parameter 0 from a direct source", dst32, inMode(3, 0)},
      {"source at or beyond the clip rectangle's right edge",
       dst32,
       [&] {
         // With the clip ending at column 6, a source placed at x = 6 has no visible column.
         SetState(0, 255, QzRect{0, 0, 6, 8});
         DrawRasterImg(dst32, src32, 6, 0, 0, nullptr);
         const QzRect right{6, 0, 12, 8};
         DrawRasterImgStretched(dst32, src32, &right, 0, nullptr);
       }},
      {"empty clip rectangle",
       dst32,
       [&] {
         // Left and right are both 3, so the clip rectangle has no width.
         SetState(0, 255, QzRect{3, 3, 3, 8});
         DrawRasterImg(dst32, src32, 0, 0, 0, nullptr);
         DrawRasterImgStretched(dst32, src32, &stretch, 0, nullptr);
       }},
      {"stretched: zero width, zero height, no rectangle",
       dst32,
       [&] {
         SetState(0, 255, QzRect{0, 0, 12, 8});
         const QzRect flatX{4, 0, 4, 8};
         const QzRect flatY{0, 4, 12, 4};
         DrawRasterImgStretched(dst32, src32, &flatX, 0, nullptr);
         DrawRasterImgStretched(dst32, src32, &flatY, 0, nullptr);
         DrawRasterImgStretched(dst32, src32, nullptr, 0, nullptr);
       }},
  };
  // Each case is judged by a byte-for-byte snapshot of its whole destination, taken before the
  // draw and compared after it.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // Reset before the snapshot, because the inMode and clip cases change the draw state inside
    // their lambdas.
    SetState(0, 255, QzRect{0, 0, 12, 8});
    const std::vector<uint8_t> before = oracle::Snapshot(*r.dst);
    r.draw();
    EXPECT_EQ(oracle::Snapshot(*r.dst), before);
  }
}

TEST_F(ImageKernelFrameTest, ClipRectangleIsTakenInsideTheDestination) {
  // The destination is a view inside a larger block; a clip rectangle far beyond it must
  // not let a draw reach the block's pixels around the view.
  RasterImgView* block = Zeroed(1, 16, 10);
  // The view is the 6 by 4 area at (4, 3) of the 16 by 10 block, as the inside test below spells
  // out.
  RasterImgView* view = store_.Derived(block, 4, 3, 6, 4);
  RasterImgView* src = Numbered(10, 8);
  // The clip reaches far past both the view and the block. Drawing stays inside the view only if
  // the kernels bound the clip by the view's own extent.
  SetState(0, 255, QzRect{-100, -100, 100, 100});
  for (int k = 0; k < 2; ++k) {
    // The whole block is cleared on each pass, so pixels from the first kernel cannot count for
    // the second.
    ClearRasterImgRect(block, nullptr, 0);
    if (k == 0) {
      // Placed at (-2, -1), the 10 by 8 source covers columns -2 to 7 and rows -1 to 6. That
      // overhangs the 6 by 4 view on every side.
      DrawRasterImg(view, src, -2, -1, 0, nullptr);
    } else {
      // A 30 by 16 rectangle also overhangs the view on every side.
      const QzRect corners{-3, -2, 27, 14};
      DrawRasterImgStretched(view, src, &corners, 0, nullptr);
    }
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 4 && x < 10 && y >= 3 && y < 7;
        // Numbered pixels are at least 0x10001, so every pixel inside the view must be nonzero and
        // every pixel outside it must stay 0.
        EXPECT_EQ(At32(block, x, y) != 0, inside) << "kernel " << k << " at " << x << "," << y;
      }
    }
  }
  // Plain: the view's pixel (0, 0) shows source column 2, row 1.
  ClearRasterImgRect(block, nullptr, 0);
  DrawRasterImg(view, src, -2, -1, 0, nullptr);
  // 0x10000 * (1 + 1) + 2 + 1 = 0x20003.
  EXPECT_EQ(At32(view, 0, 0), 0x20003u);
}

TEST_F(ImageKernelFrameTest, BlendImageMustCoverTheAreaRead) {
  RasterImgView* src = Numbered(8, 4);
  // The numbered pixels are overwritten with white. White is not the key 0xFFFFFFFF, so any drawn
  // pixel shows as nonzero.
  ClearRasterImgRect(src, nullptr, 0x00FFFFFFu);
  // A 4 by 4 blend image covers only columns 0 to 3 of the 8 by 4 source.
  RasterImgView* blend = store_.BlendImage(4, 4, rng_);
  ClearRasterImgRect(blend, nullptr, 255);
  RasterImgView* dst = Zeroed(1, 16, 8);
  struct Row {
    const char* what;
    QzRect clip;
    int x;
    bool stretched;
    bool mirrored;
    bool drawn;
  };
  // For the rows: with x = -4 and a clip 4 wide, columns 4 to 7 are read. Stretched 16 wide from
  // 8, destination columns 0 to 7 map to source columns 0 to 3, or to 7 down to 4 when mirrored.
  const Row rows[] = {
      {"columns 0 to 3 read", {0, 0, 4, 4}, 0, false, false, true},
      {"columns 4 to 7 read", {0, 0, 4, 4}, -4, false, false, false},
      {"the whole source read", {0, 0, 16, 8}, 0, false, false, false},
      {"stretched, columns 0 to 3 read", {0, 0, 8, 8}, 0, true, false, true},
      {"stretched mirrored, columns 4 to 7 read", {0, 0, 8, 8}, 0, true, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ClearRasterImgRect(dst, nullptr, 0);
    SetState(0, 255, r.clip);
    if (r.stretched) {
      const QzRect corners = r.mirrored ? QzRect{16, 0, 0, 8} : QzRect{0, 0, 16, 8};
      DrawRasterImgStretched(dst, src, &corners, 0, blend);
    } else {
      DrawRasterImg(dst, src, r.x, 0, 0, blend);
    }
    // Pixel (0, 0) is nonzero exactly when the draw was made rather than refused.
    EXPECT_EQ(At32(dst, 0, 0) != 0, r.drawn);
  }
}

TEST_F(ImageKernelFrameTest, StretchedColumnsAndRows) {
  struct Row {
    const char* what;
    int sw;
    QzRect corners;
    int clipLeft;
    std::vector<uint32_t> columns;  // source column shown at destination x = clipLeft, ...
  };
  const Row rows[] = {
      {"3 from 2", 2, {0, 0, 3, 1}, 0, {0, 0, 1}},
      {"magnified by 2", 3, {0, 0, 6, 1}, 0, {0, 0, 1, 1, 2, 2}},
      {"3 from 7", 7, {0, 0, 3, 1}, 0, {0, 2, 4}},
      {"4 from 8", 8, {0, 0, 4, 1}, 0, {0, 2, 4, 6}},
      {"mirrored at its own size", 4, {4, 0, 0, 1}, 0, {3, 2, 1, 0}},
      {"mirrored, magnified", 2, {3, 0, 0, 1}, 0, {1, 1, 0}},
      {"clipped on the left: the mapping does not move", 4, {-3, 0, 5, 1}, 0, {1, 2, 2, 3, 3}},
      {"clipped on the left inside the destination", 4, {0, 0, 8, 1}, 3, {1, 2, 2, 3, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RasterImgView* src = Numbered(r.sw, 1);
    RasterImgView* dst = Zeroed(1, 10, 1);
    // The clip's left edge moves while the corners stay put. The last two rows show that clipping
    // at 3 inside the destination gives the same columns as corners starting at -3.
    SetState(0, 255, QzRect{r.clipLeft, 0, 10, 1});
    DrawRasterImgStretched(dst, src, &r.corners, 0, nullptr);
    std::vector<uint32_t> shown;
    // For example, with corners -3 to 5 (8 wide, from 4 columns), destination x = 0 lies 3 pixels
    // into the rectangle. That gives source column 3 * 4 / 8, rounded down to 1, then 2, 2, 3, 3.
    for (int x = r.clipLeft; x < r.clipLeft + static_cast<int>(r.columns.size()); ++x) shown.push_back((At32(dst, x, 0) & 0xFFFF) - 1);
    EXPECT_EQ(shown, r.columns);
  }
  // Rows: 3 from 2, upside down.
  RasterImgView* src = Numbered(1, 2);
  RasterImgView* dst = Zeroed(1, 1, 3);
  SetState(0, 255, QzRect{0, 0, 1, 3});
  // The top is 3 and the bottom is 0, so the two source rows are drawn bottom-up into three rows.
  const QzRect upsideDown{0, 3, 1, 0};
  DrawRasterImgStretched(dst, src, &upsideDown, 0, nullptr);
  // Shifting right by 16 gives the source row plus 1: destination rows 0 and 1 show source row 1,
  // and row 2 shows row 0.
  EXPECT_EQ(At32(dst, 0, 0) >> 16, 2u);
  EXPECT_EQ(At32(dst, 0, 1) >> 16, 2u);
  EXPECT_EQ(At32(dst, 0, 2) >> 16, 1u);
}

TEST_F(ImageKernelFrameTest, StretchedSetUpHoldsForLargeSizes) {
  RasterImgView* dst = Zeroed(1, 8, 1);
  SetState(0, 255, QzRect{0, 0, 8, 1});
  // 65536 columns from one: the step 2^32 does not wrap to 0.
  RasterImgView* one = Numbered(1, 1);
  const QzRect wide{0, 0, 65536, 1};
  DrawRasterImgStretched(dst, one, &wide, 0, nullptr);
  // Every visible pixel is source column 0 of row 0, 0x10001.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At32(dst, x, 0), 0x10001u) << x;
  // A rectangle two thousand million pixels wide from a source of two: the visible part
  // lies right of the middle and shows column 1; mirrored, column 0.
  RasterImgView* two = Numbered(2, 1);
  // The width of 2000000000 still fits an int. Destination x = 0 lies 1000000000 pixels in,
  // exactly halfway, giving column 1000000000 * 2 / 2000000000 = 1.
  const QzRect huge{-1000000000, 0, 1000000000, 1};
  DrawRasterImgStretched(dst, two, &huge, 0, nullptr);
  EXPECT_EQ(At32(dst, 0, 0), 0x10002u);
  EXPECT_EQ(At32(dst, 7, 0), 0x10002u);
  const QzRect hugeMirrored{1000000000, 0, -1000000000, 1};
  DrawRasterImgStretched(dst, two, &hugeMirrored, 0, nullptr);
  EXPECT_EQ(At32(dst, 0, 0), 0x10001u);
  // 70000 columns into one: the step rounds to 0 and the draw is refused.
  RasterImgView* wideSource = Numbered(70000, 1);
  // The destination is cleared first, so a refused draw leaves 0 where a drawn one would not.
  ClearRasterImgRect(dst, nullptr, 0);
  const QzRect narrow{0, 0, 1, 1};
  DrawRasterImgStretched(dst, wideSource, &narrow, 0, nullptr);
  EXPECT_EQ(At32(dst, 0, 0), 0u);
}

TEST_F(ImageKernelFrameTest, TransparentKeyIsComparedWhole) {
  // Index 255 under the key 0xFFFF (what palette graphs carry) is not transparent on any
  // path; under the key 0xFF it is, on every path.
  for (int kind = 0; kind <= 1; ++kind) {
    for (uint32_t key : {0xFFFFu, 0xFFu}) {
      const int n = 5;
      RasterImgView* src = nullptr;
      {
        RasterImgView* v = store_.Source(kind, oracle::SourceForm::Palette, n, 1, key, true, rng_);
        PixelFormatDesc format = *v->Block->Format;
        // Every palette entry is the same grey, so index 255 shows 0x80 in each channel. Packed
        // 5-6-5 that is 16 << 11 | 32 << 5 | 16 = 0x8410, and in 32 bits it is 0x00808080.
        for (int i = 0; i < 256; ++i) format.Palette[i][0] = format.Palette[i][1] = format.Palette[i][2] = 0x80;
        std::vector<uint8_t> indices(n, 255);
        BaseImage image{};
        image.Format = format;
        image.Width = n;
        image.Height = 1;
        image.Pitch = 8;
        image.Pixels = indices.data();
        // Converts the 255 indices into the view through the palette, then checks that the skip
        // plane was built so that the flag 1 can take that path.
        ASSERT_GE(CopyBaseImageToRasterImg(&image, nullptr, v, 0, 0, n, 1, 0, 0, 0), 0);
        ASSERT_EQ(v->Block->SkipPlaneFlag, 1);
        src = v;
      }
      const uint32_t colour = kind == 0 ? 0x8410u : 0x00808080u;
      const bool hidden = key == 0xFFu;
      struct Way {
        const char* what;
        int mode;
        int param;
        int flag;
        bool stretched;
      };
      // Going by these labels, the flag 2 names the general path and the flag 1 the skip-plane
      // path.
      const Way ways[] = {
          {"general copy", 0, 255, 2, false},    {"skip plane", 0, 255, 1, false},
          {"general add at 255", 2, 255, 2, false}, {"general weighted", 1, 100, 2, false},
          {"general subtract at 255", 3, 255, 2, false}, {"stretched", 0, 255, 1, true},
      };
      for (const Way& w : ways) {
        SCOPED_TRACE(testing::Message() << w.what << " kind " << kind << " key " << key);
        RasterImgView* dst = Zeroed(kind, n, 1);
        // The subtraction shows on white.
        const uint32_t base = w.mode == 3 ? (kind == 0 ? 0xFFFFu : 0x00FFFFFFu) : 0u;
        ClearRasterImgRect(dst, nullptr, base);
        SetState(w.mode, w.param, QzRect{0, 0, n, 1});
        if (w.stretched) {
          // Mirrored at its own width, the stretched draw still meets only pixels holding index
          // 255.
          const QzRect mirrored{n, 0, 0, 1};
          DrawRasterImgStretched(dst, src, &mirrored, w.flag, nullptr);
        } else {
          DrawRasterImg(dst, src, 0, 0, w.flag, nullptr);
        }
        for (int x = 0; x < n; ++x) {
          const uint32_t got = pixel::LoadRaw(dst->Pixels + x * (kind == 0 ? 2 : 4), kind == 0 ? 2 : 4);
          if (hidden) {
            EXPECT_EQ(got, base) << x;
          } else if (w.mode == 3) {
            EXPECT_EQ(got, oracle::SubtractOne(base, colour, kind == 0 ? 16 : 32)) << x;
          } else if (w.mode != 1) {
            EXPECT_EQ(got, colour) << x;
          } else {
            // With a weight of 100 the exact value is left to the oracle test. Here it only has to
            // have changed from 0.
            EXPECT_NE(got, 0u) << x;
          }
        }
      }
    }
  }
  // A 16-bit key above 16 bits hides no pixel, 0xFFFF included.
  RasterImgView* src = store_.Raw(0, 0, 0, 3, 1, rng_);
  // Compared whole, no 16-bit pixel can equal 0x1FFFF. So the pixels holding 0xFFFF must be drawn.
  src->Block->TransparentKey = 0x1FFFFu;
  ClearRasterImgRect(src, nullptr, 0xFFFF);
  RasterImgView* dst = Zeroed(0, 3, 1);
  SetState(0, 255, QzRect{0, 0, 3, 1});
  DrawRasterImg(dst, src, 0, 0, 1, nullptr);
  // Byte 4 is pixel x = 2, the last of the three.
  EXPECT_EQ(pixel::Load16(dst->Pixels + 4), 0xFFFFu);
}

TEST_F(ImageKernelFrameTest, DrawingIntoAnImageRetiresItsSkipPlane) {
  RasterImgView* target = store_.Source(0, oracle::SourceForm::Direct, 6, 2, 0x1234, true, rng_);
  ASSERT_EQ(target->Block->SkipPlaneFlag, 1);
  RasterImgView* src = store_.Source(0, oracle::SourceForm::Direct, 3, 2, 0x0001, false, rng_);
  // Mode 7 is not a mode these tests draw in, and the test expects the draw to be refused.
  SetState(7, 255, QzRect{0, 0, 6, 2});  // refused: the plane still holds
  DrawRasterImg(target, src, 0, 0, 0, nullptr);
  EXPECT_EQ(target->Block->SkipPlaneFlag, 1);
  SetState(0, 255, QzRect{0, 0, 6, 2});
  // After a draw is made, the flag is 0. A refused draw left it at 1.
  DrawRasterImg(target, src, 0, 0, 0, nullptr);
  EXPECT_EQ(target->Block->SkipPlaneFlag, 0);
}

// An image drawn onto itself along its own rows: every pixel of a row is drawn from the
// source as it was before the row, as if from a copy, whatever width the level's
// registers have and wherever the rows overlap.
TEST_F(ImageKernelFrameTest, AnImageDrawnOntoItselfReadsEachRowBeforeWritingIt) {
  struct Case {
    int mode, param, flag;
  };
  // Each mode pairs with the flag 0 or 1 and a parameter. Modes 10 and 11 are included too.
  const Case cases[] = {{0, 255, 0}, {0, 255, 1}, {1, 100, 0}, {1, 128, 1}, {2, 200, 1},
                        {3, 255, 0}, {4, 255, 1}, {10, 100, 0}, {11, 100, 1}};
  for (int kind = 0; kind <= 1; ++kind) {
    for (const Case& c : cases) {
      // Negative and positive shifts, small and large, so a row's writes land both ahead of and
      // behind where it is still being read.
      for (int dx : {-40, -3, -1, 1, 2, 37}) {
        RasterImgView* image = store_.Source(kind, oracle::SourceForm::Direct, 300, 2, kind == 0 ? 0x0821u : 0x00FFFFFFu,
                                             false, rng_, true);
        // The same pixels and key in an image of their own.
        RasterImgView* copy = store_.Destination(kind, 300, 2, -1, rng_);
        // The copy holds the same key and the same 300 pixels of each row, so the oracle reads
        // exactly what the image held before the draw.
        copy->Block->TransparentKey = image->Block->TransparentKey;
        for (int r = 0; r < 2; ++r) {
          std::memcpy(copy->Pixels + copy->Block->Pitch * r, image->Pixels + image->Block->Pitch * r,
                      size_t(300) * (kind == 0 ? 2 : 4));
        }
        oracle::DrawSettings settings;
        settings.mode = c.mode;
        settings.param = c.param;
        settings.clip = QzRect{0, 0, 300, 2};
        SetState(c.mode, c.param, settings.clip);
        std::vector<uint8_t> expected = oracle::Snapshot(*image);
        // The oracle draws from the untouched copy onto a snapshot of the image, giving the result
        // as if from a separate source.
        oracle::DrawPlain(expected, *image, *copy, dx, 0, c.flag, nullptr, settings);
        // The same view is passed as both destination and source.
        DrawRasterImg(image, image, dx, 0, c.flag, nullptr);
        EXPECT_EQ(oracle::Snapshot(*image), expected)
            << "kind " << kind << " mode " << c.mode << " param " << c.param << " flag " << c.flag << " shift " << dx;
      }
    }
  }
}

}  // namespace
