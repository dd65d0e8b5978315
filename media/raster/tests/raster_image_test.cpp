#include "media/raster/raster_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/draw_state.h"
#include "media/platform/debug_output.h"

namespace {

bool IsZeroed(const RasterImgView& v) {
  static const RasterImgView zero{};
  return std::memcmp(&v, &zero, sizeof v) == 0;
}

// Every test ends with all it allocated freed again.
class RasterImageTest : public ::testing::Test {
 protected:
  void SetUp() override { liveAtStart_ = GetTrackedLiveCount(); }
  void TearDown() override { EXPECT_EQ(GetTrackedLiveCount(), liveAtStart_) << "tracked blocks leaked"; }
  int liveAtStart_ = 0;
};

TEST_F(RasterImageTest, PitchRule) {
  struct Case {
    int kind, palette, alpha, width, pitch;
    ptrdiff_t storedPitch;
    int log2Pitch, bytesPerPixel;
  } cases[] = {
      {0, 0, 1, 10, -1, 48, -1, 4},   // 40-byte row rounded to 48; 64 was the power of two
      {0, 0, 1, 16, -1, 64, 6, 4},    // a 64-byte row is its own power of two
      {0, 0, 0, 4, -1, 16, -1, 2},    // 8-byte row rounded up to 16 records -1
      {0, 0, 0, 8, -1, 16, 4, 2},
      {1, 0, 0, 8, -1, 32, 5, 4},
      {1, 1, 0, 3, -1, 16, -1, 1},    // palette: one byte per pixel
      {3, 0, 0, 1, -1, 16, -1, 2},
      {2, 0, 0, 0, -1, 0, -1, 1},     // an empty row
      {2, 0, 0, 100, 256, 256, 8, 1}, // a given power of two
      {2, 0, 0, 100, 200, 200, -1, 1},
      {1, 0, 0, 2, 8, 8, 3, 4},       // a given pitch exactly the row
      {2, 0, 0, 1, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " width " << c.width << " pitch " << c.pitch);
    RasterImgView view{};
    ASSERT_EQ(InitRasterImg(&view, c.width, 3, c.pitch, 0, c.kind, c.palette, c.alpha, 0, nullptr), 0);
    EXPECT_EQ(view.Block->Pitch, c.storedPitch);
    EXPECT_EQ(view.Block->Log2Pitch, c.log2Pitch);
    EXPECT_EQ(RasterImgBytesPerPixel(view.Block), c.bytesPerPixel);
    ReleaseRasterImgView(&view);
  }
}

TEST_F(RasterImageTest, FlagsAreNormalised) {
  struct Case {
    int kind, palette, alpha;
    int storedPalette, storedAlpha, bytesPerPixel;
  } cases[] = {
      {0, 1, 1, 1, 0, 1},  // the palette wins over alpha
      {1, 1, 1, 1, 0, 1},
      {0, 0, 1, 0, 1, 4},
      {1, 0, 7, 0, 1, 4},  // any non-zero flag counts as 1
      {0, 5, 0, 1, 0, 1},
      {2, 1, 1, 0, 0, 1},  // single-channel kinds carry no flag
      {3, 1, 0, 0, 0, 2},
      {3, 0, 1, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " palette " << c.palette << " alpha " << c.alpha);
    RasterImgView view{};
    ASSERT_EQ(InitRasterImg(&view, 4, 2, -1, 9, c.kind, c.palette, c.alpha, 0, nullptr), 0);
    const RasterImgBlock* b = view.Block;
    EXPECT_EQ(b->PaletteFlag, c.storedPalette);
    EXPECT_EQ(b->AlphaFlag, c.storedAlpha);
    EXPECT_EQ(RasterImgBytesPerPixel(b), c.bytesPerPixel);
    EXPECT_EQ(b->Format, RasterImgPixelFormat(c.kind, c.storedAlpha, c.storedPalette));
    // The palette tables exist exactly with the palette flag, in one allocation.
    EXPECT_EQ(b->Palette != nullptr, c.storedPalette == 1);
    EXPECT_EQ(b->PaletteCopy, c.storedPalette ? b->Palette + 1024 : nullptr);
    EXPECT_EQ(b->RefCount, 1);
    EXPECT_EQ(b->TransparentKey, 9u);
    EXPECT_EQ(b->PaletteCount, 0);
    EXPECT_EQ(b->CallerOwnedFlag, 0);
    ReleaseRasterImgView(&view);
  }
}

TEST_F(RasterImageTest, PixelFormatsOfTheKinds) {
  struct Case {
    int kind, alpha, palette;
    int bits, bytes;
    uint32_t red, green, blue, alphaMask, unused;
  } cases[] = {
      {0, 0, 0, 16, 2, 0xF800, 0x07E0, 0x001F, 0, 0},
      {0, 0, 1, 8, 1, 0xF800, 0x07E0, 0x001F, 0, 0},
      {0, 1, 0, 32, 4, 0xF800, 0x07E0, 0x001F, 0x00FF0000, 0xFF000000},
      {0, 1, 1, 8, 1, 0xF800, 0x07E0, 0x001F, 0x00FF0000, 0},
      {1, 0, 0, 32, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0xFF000000},
      {1, 0, 1, 8, 1, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0},
      {1, 1, 0, 32, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0},
      {1, 1, 1, 8, 1, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " alpha " << c.alpha << " palette " << c.palette);
    const PixelFormatDesc* f = RasterImgPixelFormat(c.kind, c.alpha, c.palette);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, RasterImgPixelFormat(c.kind, c.alpha, c.palette));  // built once, shared
    EXPECT_EQ(f->BitsPerPixel, c.bits);
    EXPECT_EQ(f->BytesPerPixel, c.bytes);
    EXPECT_EQ(f->RedMask, c.red);
    EXPECT_EQ(f->GreenMask, c.green);
    EXPECT_EQ(f->BlueMask, c.blue);
    EXPECT_EQ(f->AlphaMask, c.alphaMask);
    EXPECT_EQ(f->UnusedMask, c.unused);
  }
  EXPECT_EQ(RasterImgPixelFormat(0, 0, 0)->GreenShift, 5);
  EXPECT_EQ(RasterImgPixelFormat(0, 0, 0)->GreenWidth, 6);
  EXPECT_EQ(RasterImgPixelFormat(1, 1, 0)->AlphaShift, 24);

  // The single-channel kinds are filled directly, whatever the flags.
  for (int kind : {2, 3}) {
    const PixelFormatDesc* f = RasterImgPixelFormat(kind, 1, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, RasterImgPixelFormat(kind, 0, 0));
    PixelFormatDesc expected{};
    const uint8_t width = kind == 2 ? 8 : 16;
    const uint32_t mask = kind == 2 ? 0xFFu : 0xFFFFu;
    expected.BitsPerPixel = width;
    expected.BytesPerPixel = width / 8;
    expected.RedWidth = expected.GreenWidth = expected.BlueWidth = expected.AlphaWidth = width;
    expected.RedMask = expected.GreenMask = expected.BlueMask = expected.AlphaMask = mask;
    EXPECT_EQ(std::memcmp(f, &expected, sizeof expected), 0) << "kind " << kind;
  }
  EXPECT_EQ(RasterImgPixelFormat(4, 0, 0), nullptr);
  EXPECT_EQ(RasterImgPixelFormat(-1, 0, 0), nullptr);
}

TEST_F(RasterImageTest, InitRefusesBadArgumentsAndLeavesTheViewClean) {
  struct Case {
    const char* what;
    int width, height, pitch, kind;
  } cases[] = {
      {"negative width", -1, 4, -1, 0},
      {"negative height", 4, -1, -1, 1},
      {"kind above 3", 4, 4, -1, 4},
      {"kind -1", 4, 4, -1, -1},
      {"pitch below -1", 4, 4, -2, 0},
      {"pitch shorter than a row", 4, 4, 7, 0},
      {"pitch beyond the int range", 0x20000000, 1, -1, 1},  // 4 x 2^29 bytes a row
  };
  for (const Case& c : cases) {
    RasterImgView view;
    std::memset(&view, 0xA5, sizeof view);  // stale words of an invalid view
    EXPECT_EQ(InitRasterImg(&view, c.width, c.height, c.pitch, 0, c.kind, 0, 0, 0, nullptr), -1) << c.what;
    EXPECT_TRUE(IsZeroed(view)) << c.what;
  }

  // A valid view is never set up again.
  RasterImgView view{};
  ASSERT_EQ(CreateRasterImgView(&view, 4, 4, 1), 0);
  const RasterImgView before = view;
  EXPECT_EQ(InitRasterImg(&view, 8, 8, -1, 0, 1, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(std::memcmp(&view, &before, sizeof view), 0);
  EXPECT_EQ(view.Block->RefCount, 1);
  ReleaseRasterImgView(&view);
}

// Sizes whose planes pass every check but exceed what the allocator gives: the
// allocation fails after the block (and any palette or earlier plane) was made.
TEST_F(RasterImageTest, FailedAllocationFreesEverythingItMade) {
  plat::SetDebugOutputEnabled(false);  // the allocator dumps its blocks on failure
  EnableLogOutput(0);
  std::vector<uint8_t> callerPixels(16);
  struct Case {
    const char* what;
    int kind, palette, alpha, planes;
    void* pixels;
  } cases[] = {
      {"pixel plane after block and palette", 0, 1, 0, 0, nullptr},
      {"premultiplied plane", 1, 0, 1, 1, callerPixels.data()},
      {"skip plane", 0, 0, 0, 1, callerPixels.data()},
  };
  for (const Case& c : cases) {
    const int live = GetTrackedLiveCount();
    RasterImgView view{};
    EXPECT_EQ(InitRasterImg(&view, 70000, 70000, -1, 0, c.kind, c.palette, c.alpha, c.planes, c.pixels), -1)
        << c.what;
    EXPECT_TRUE(IsZeroed(view)) << c.what;
    EXPECT_EQ(GetTrackedLiveCount(), live) << c.what;
    // The view can be set up afterwards as if nothing had happened.
    EXPECT_EQ(InitRasterImg(&view, 2, 2, -1, 0, c.kind, c.palette, c.alpha, c.planes, nullptr), 0) << c.what;
    ReleaseRasterImgView(&view);
  }

  // Every allocation of a set-up in turn runs out of memory: block, palette tables or
  // premultiplied plane, pixel plane, skip plane.
  struct Shape {
    int kind, palette, alpha;
  } shapes[] = {{0, 1, 0}, {1, 0, 1}};
  for (const Shape& s : shapes) {
    for (int successes = 0; successes < 4; ++successes) {
      SCOPED_TRACE(::testing::Message() << "kind " << s.kind << " failing after " << successes);
      const int live = GetTrackedLiveCount();
      RasterImgView view{};
      FailTrackedAllocationForTest(successes);
      EXPECT_EQ(InitRasterImg(&view, 8, 8, -1, 0, s.kind, s.palette, s.alpha, 1, nullptr), -1);
      FailTrackedAllocationForTest(-1);
      EXPECT_TRUE(IsZeroed(view));
      EXPECT_EQ(GetTrackedLiveCount(), live);
    }
  }
  plat::SetDebugOutputEnabled(true);
}

TEST_F(RasterImageTest, PlanesAreMadeOnlyWhenAskedAndWhereTheyServe) {
  struct Case {
    int kind, palette, alpha, planes;
    bool premultiplied, skip;
  } cases[] = {
      {0, 0, 1, 1, true, true},  {1, 0, 1, 1, true, true}, {1, 0, 0, 1, false, true},
      {0, 1, 0, 1, false, true}, {3, 0, 0, 1, false, true}, {2, 0, 0, 1, false, false},
      {1, 0, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " alpha " << c.alpha << " planes " << c.planes);
    RasterImgView view{};
    ASSERT_EQ(InitRasterImg(&view, 5, 3, -1, 0, c.kind, c.palette, c.alpha, c.planes, nullptr), 0);
    EXPECT_EQ(view.Block->Premultiplied != nullptr, c.premultiplied);
    EXPECT_EQ(view.Premultiplied, view.Block->Premultiplied);
    EXPECT_EQ(view.Block->SkipPlane != nullptr, c.skip);
    EXPECT_EQ(view.Block->PremultipliedFlag, 0);
    EXPECT_EQ(view.Block->SkipPlaneFlag, 0);
    ReleaseRasterImgView(&view);
  }
}

TEST_F(RasterImageTest, CreateFollowsTheScreenDepthForKindMinusOne) {
  const int saved = g_screenSettings.ColorDepth;
  struct Case {
    int depth, kind;
  } cases[] = {{0, 0}, {16, 0}, {32, 1}, {24, 1}};
  for (const Case& c : cases) {
    g_screenSettings.ColorDepth = c.depth;
    RasterImgView view;
    std::memset(&view, 0xA5, sizeof view);  // whatever the view held is overwritten
    ASSERT_EQ(CreateRasterImgView(&view, 6, 2, -1), 0) << c.depth;
    EXPECT_EQ(view.Block->Kind, c.kind) << c.depth;
    EXPECT_EQ(view.Block->PaletteFlag + view.Block->AlphaFlag, 0);
    EXPECT_EQ(view.Block->TransparentKey, 0u);
    EXPECT_EQ(view.Block->Premultiplied, nullptr);
    EXPECT_EQ(view.Block->SkipPlane, nullptr);
    ReleaseRasterImgView(&view);
  }
  g_screenSettings.ColorDepth = saved;
}

TEST_F(RasterImageTest, DeriveAcceptsOnlyRectanglesInsideTheSource) {
  RasterImgView source{};
  ASSERT_EQ(CreateRasterImgView(&source, 10, 8, 1), 0);
  const ptrdiff_t pitch = source.Block->Pitch;
  struct Case {
    int x, y, width, height;
    bool accepted;
  } cases[] = {
      {0, 0, 10, 8, true},  // exactly the source
      {3, 2, 4, 5, true},   {10, 8, 0, 0, true}, {3, 2, 0, 5, true},  // empty views inside
      {9, 0, 2, 1, false},  // one beyond the width
      {0, 7, 1, 2, false},  {-1, 0, 1, 1, false}, {0, -1, 1, 1, false},
      {0, 0, -1, 1, false}, {2, 2, 1, -3, false},
      {INT_MAX, 0, 1, 1, false}, {1, 1, INT_MAX, 1, false}, {0, 2, 1, INT_MAX, false},  // no wrap-around
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    RasterImgView view{};
    DeriveRasterImgView(&view, &source, c.x, c.y, c.width, c.height);
    if (!c.accepted) {
      EXPECT_TRUE(IsZeroed(view));
      EXPECT_EQ(source.Block->RefCount, 1);
      continue;
    }
    EXPECT_EQ(IsRasterImgValid(&view), 1);
    EXPECT_EQ(view.Width, c.width);
    EXPECT_EQ(view.Height, c.height);
    EXPECT_EQ(view.Pixels, source.Pixels + pitch * c.y + 4 * c.x);
    EXPECT_EQ(view.Premultiplied, nullptr);
    EXPECT_EQ(view.Block, source.Block);
    EXPECT_EQ(source.Block->RefCount, 2);
    ReleaseRasterImgView(&view);
    EXPECT_EQ(source.Block->RefCount, 1);
  }
  ReleaseRasterImgView(&source);
}

TEST_F(RasterImageTest, DerivedViewsNestAndFollowThePremultipliedPlane) {
  RasterImgView source{};
  ASSERT_EQ(InitRasterImg(&source, 20, 10, -1, 0, 0, 0, 1, 1, nullptr), 0);  // 4-byte pixels, both planes
  const ptrdiff_t pitch = source.Block->Pitch;
  RasterImgView outer{};
  RasterImgView inner{};
  DeriveRasterImgView(&outer, &source, 4, 3, 12, 6);
  DeriveRasterImgView(&inner, &outer, 2, 1, 5, 5);
  ASSERT_EQ(IsRasterImgValid(&inner), 1);
  EXPECT_EQ(inner.Pixels, source.Pixels + pitch * 4 + 4 * 6);
  EXPECT_EQ(inner.Premultiplied, source.Premultiplied + pitch * 4 + 4 * 6);
  EXPECT_EQ(source.Block->RefCount, 3);
  // The inner view is checked against the outer one, not the whole image.
  RasterImgView refused{};
  DeriveRasterImgView(&refused, &outer, 8, 0, 5, 1);
  EXPECT_TRUE(IsZeroed(refused));
  for (RasterImgView* v : {&inner, &outer, &source}) ReleaseRasterImgView(v);
}

TEST_F(RasterImageTest, DeriveRefusesAnInvalidSource) {
  RasterImgView source{};
  ASSERT_EQ(CreateRasterImgView(&source, 4, 4, 0), 0);
  ReleaseRasterImgView(&source);  // keeps its size words, loses tag and block
  RasterImgView view{};
  DeriveRasterImgView(&view, &source, 0, 0, 2, 2);
  EXPECT_TRUE(IsZeroed(view));
  RasterImgView stale = source;
  stale.Tag = kRasterImgTag;  // a tag without a block is no image either
  DeriveRasterImgView(&view, &stale, 0, 0, 2, 2);
  EXPECT_TRUE(IsZeroed(view));
  DeriveRasterImgView(&view, nullptr, 0, 0, 1, 1);
  EXPECT_TRUE(IsZeroed(view));
}

TEST_F(RasterImageTest, DeriveOverAValidViewReleasesItsOldBlock) {
  RasterImgView a{};
  RasterImgView b{};
  ASSERT_EQ(CreateRasterImgView(&a, 4, 4, 1), 0);
  ASSERT_EQ(CreateRasterImgView(&b, 4, 4, 1), 0);
  const int live = GetTrackedLiveCount();
  RasterImgView view = {};
  DeriveRasterImgView(&view, &a, 0, 0, 2, 2);
  ReleaseRasterImgView(&a);  // view is now a's last reference
  DeriveRasterImgView(&view, &b, 1, 1, 2, 2);
  EXPECT_EQ(GetTrackedLiveCount(), live - 2);  // a's block and pixel plane are gone
  EXPECT_EQ(b.Block->RefCount, 2);
  EXPECT_EQ(view.Pixels, b.Pixels + b.Block->Pitch + 4);

  // Deriving a view from itself: the new reference is taken before the old is dropped,
  // so the block survives with the count it had.
  ReleaseRasterImgView(&b);
  ASSERT_EQ(view.Block->RefCount, 1);
  DeriveRasterImgView(&view, &view, 1, 0, 1, 2);
  ASSERT_EQ(IsRasterImgValid(&view), 1);
  EXPECT_EQ(view.Block->RefCount, 1);
  EXPECT_EQ(view.Width, 1);
  view.Pixels[0] = 7;  // still the block's memory
  ReleaseRasterImgView(&view);
}

TEST_F(RasterImageTest, TheLastReleaseFreesTheBlockButNotCallerPixels) {
  std::vector<uint8_t> pixels(64 * 4, 0x11);
  const int live = GetTrackedLiveCount();
  RasterImgView first{};
  ASSERT_EQ(InitRasterImg(&first, 4, 4, 64, 0, 1, 0, 0, 1, pixels.data()), 0);
  EXPECT_EQ(first.Pixels, pixels.data());
  EXPECT_EQ(first.Block->CallerOwnedFlag, 1);
  RasterImgView second{};
  DeriveRasterImgView(&second, &first, 0, 0, 4, 4);

  ReleaseRasterImgView(&first);
  EXPECT_EQ(IsRasterImgValid(&first), 0);
  EXPECT_EQ(first.Block, nullptr);
  EXPECT_EQ(first.Tag, 0u);
  EXPECT_EQ(first.Width, 4);  // the size words stay
  ReleaseRasterImgView(&first);  // harmless
  ASSERT_EQ(second.Block->RefCount, 1);
  second.Pixels[3] = 0x22;  // still usable through the second view
  EXPECT_EQ(pixels[3], 0x22);

  ReleaseRasterImgView(&second);
  EXPECT_EQ(GetTrackedLiveCount(), live);
  EXPECT_EQ(pixels[0], 0x11);  // the caller's memory was left alone
  // A released view may be set up again.
  ASSERT_EQ(CreateRasterImgView(&first, 2, 2, 0), 0);
  ReleaseRasterImgView(&first);
}

}  // namespace
