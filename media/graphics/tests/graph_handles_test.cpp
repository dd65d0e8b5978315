// Graph handles: the table's layout and reuse, graphs made blank, from images and from
// other graphs, divided cuts, and deletion with shared pictures.

#include <array>
#include <cstring>
#include <vector>

#include "media/graphics/tests/graph_test_support.h"
#include "media/raster/soft_draw.h"

namespace {

using graphtest::GraphPixel;
using graphtest::GraphPixels;
using graphtest::GraphTest;
using graphtest::NumberedImage;

int CheckOf(int handle) { return (handle >> 16) & 0x7FF; }
int SlotOf(int handle) { return handle & 0xFFFF; }

TEST_F(GraphTest, HandlesCarryTypeCheckNumberAndSlot) {
  const int a = AddGraphHandle();
  const int b = AddGraphHandle();
  EXPECT_EQ(a & 0x78000000, kGraphHandleType);
  EXPECT_EQ(SlotOf(a), 0);
  EXPECT_EQ(SlotOf(b), 1);
  EXPECT_EQ(CheckOf(b), (CheckOf(a) + 1) & 0x7FF);
  ASSERT_NE(LookupGraphRecord(a), nullptr);
  EXPECT_EQ(LookupGraphRecord(a)->Handle, a);
  EXPECT_EQ(LookupGraphRecord(a)->Movie, -1);

  const int deleted = AddGraphHandle();
  DeleteGraphHandle(deleted);
  for (int bad : {-1, a ^ 0x10000000, (a & ~0xFFFF) | 0x8000, a ^ 0x00010000, deleted}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(LookupGraphRecord(bad), nullptr);
    EXPECT_EQ(DeleteGraphHandle(bad), -1);
    EXPECT_EQ(MakeSubGraph(0, 0, 1, 1, bad), -1);
  }
}

// Deleting the highest graph lowers the high-water past every empty slot below it; new
// graphs reuse those slots with new check numbers, so the old handles stay refused. Slots
// below the high-water are not reused before the table has been full once.
TEST_F(GraphTest, SlotsAreReusedBelowTheHighWaterWithNewCheckNumbers) {
  std::array<int, 4> h{};
  for (int& handle : h) handle = AddGraphHandle();
  DeleteGraphHandle(h[1]);
  EXPECT_EQ(GetGraphHighWater(), 4);
  const int above = AddGraphHandle();
  EXPECT_EQ(SlotOf(above), 4);

  DeleteGraphHandle(above);
  DeleteGraphHandle(h[2]);
  DeleteGraphHandle(h[3]);
  EXPECT_EQ(GetGraphHighWater(), 1);
  EXPECT_EQ(GetGraphCount(), 1);

  const int reused = AddGraphHandle();
  EXPECT_EQ(SlotOf(reused), 1);
  EXPECT_NE(reused, h[1]);
  EXPECT_EQ(LookupGraphRecord(h[1]), nullptr);

  DeleteGraphHandle(h[0]);
  DeleteGraphHandle(reused);
  EXPECT_EQ(GetGraphHighWater(), 0);
}

// The 32768th live graph is the last: once the table has been full, a freed slot is found
// from slot 0; the next request past a full table ends the program.
using GraphDeathTest = GraphTest;

TEST_F(GraphDeathTest, FullTableReusesFreedSlotsThenIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<int> handles(kMaxGraphHandles);
  for (int& handle : handles) handle = AddGraphHandle();
  EXPECT_EQ(GetGraphCount(), kMaxGraphHandles);
  EXPECT_EQ(GetGraphHighWater(), kMaxGraphHandles);
  DeleteGraphHandle(handles[100]);
  EXPECT_EQ(SlotOf(AddGraphHandle()), 100);

  EXPECT_EXIT(AddGraphHandle(), ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Logged("グラフィックの数が許容量を越えました終了します\r\n"));
}

TEST_F(GraphTest, BlankGraphsFollowTheCreationSettings) {
  struct Case {
    int screenDepth, bitDepthSetting, blankAlpha, renderTarget;
    int bitDepth, alpha, formatKind, kind;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 16, 0, 15, 0},   {16, 0, 1, 0, 16, 1, 16, 0}, {32, 0, 0, 0, 32, 0, 17, 1},
      {16, 32, 1, 0, 32, 1, 18, 1}, {32, 16, 0, 0, 16, 0, 15, 0},
      // A render-target graph has no alpha channel.
      {32, 0, 1, 1, 32, 0, 17, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenDepth << " " << c.bitDepthSetting << " " << c.blankAlpha);
    g_screenSettings.ColorDepth = c.screenDepth;
    SetNewGraphBitDepth(c.bitDepthSetting);
    SetBlankGraphAlpha(c.blankAlpha);
    SetNewGraphRenderTarget(c.renderTarget);
    SetNewGraphTextureFlag(1);
    const int graph = MakeBlankGraph(5, 3);
    ASSERT_NE(graph, -1);
    const GraphRecord* record = LookupGraphRecord(graph);
    const GraphOriginal* original = record->Original;
    const GraphFormatRequest& request = original->Request;
    EXPECT_EQ(request.DeviceTextures, 0);
    EXPECT_EQ(request.MemoryImage, 1);
    EXPECT_EQ(request.RenderTarget, 1);
    EXPECT_EQ(request.TextureFlag, 0);
    EXPECT_EQ(request.MipLevels, 0);
    EXPECT_EQ(request.AlphaTest, 0);
    EXPECT_EQ(request.BitDepth, c.bitDepth);
    EXPECT_EQ(request.AlphaChannel, c.alpha);
    EXPECT_EQ(original->FormatKind, uint32_t(c.formatKind));
    EXPECT_EQ(original->RefCount, 1u);
    EXPECT_EQ(original->RasterView.Block->Kind, c.kind);
    EXPECT_EQ(original->RasterView.Block->AlphaFlag, c.alpha);
    EXPECT_EQ(record->RasterView.Width, 5);
    EXPECT_EQ(record->RasterView.Height, 3);
    DeleteGraphHandle(graph);
    ResetGraphCreateSettings();
  }
}

// The transparent colour in force when a graph is made becomes the key of its picture, as
// a pixel of the picture's format.
TEST_F(GraphTest, TransparentColourKeysThePicture) {
  SetTransparentColor(255, 0, 255);
  const int graph16 = MakeBlankGraph(2, 2);
  g_screenSettings.ColorDepth = 32;
  const int graph32 = MakeBlankGraph(2, 2);
  EXPECT_EQ(LookupGraphRecord(graph16)->Original->TransparentColor, 0xFF00FFu);
  EXPECT_EQ(LookupGraphRecord(graph16)->RasterView.Block->TransparentKey, 0xF81Fu);
  EXPECT_EQ(LookupGraphRecord(graph32)->RasterView.Block->TransparentKey & 0xFFFFFFu, 0xFF00FFu);

  // An 8-bit screen keeps the colour as it was.
  g_screenSettings.ColorDepth = 8;
  EXPECT_EQ(SetTransparentColor(1, 2, 3), 0);
  EXPECT_EQ(g_graphSettings.TransparentColor, 0xFF00FFu);
}

TEST_F(GraphTest, SizesBelowOneMakeNoGraph) {
  const int live = GetGraphCount();
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {4, -7}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    EXPECT_EQ(MakeBlankGraph(w, h), -1);
    const int handle = AddGraphHandle();
    EXPECT_EQ(SetUpGraphImage(handle, w, h, 0, 0, 0, -1), -1);
    EXPECT_EQ(LookupGraphRecord(handle), nullptr);
  }
  EXPECT_EQ(GetGraphCount(), live);
}

TEST_F(GraphTest, SubGraphsShareThePictureAndAreCutAtItsEdges) {
  g_screenSettings.ColorDepth = 32;
  BaseImage image = NumberedImage(8, 6);
  const int parent = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  ReleaseBaseImage(&image);
  ASSERT_NE(parent, -1);
  const int before = GetGraphCount();

  struct Case {
    int x, y, w, h;
    int width, height;  // -1: refused
  };
  const Case cases[] = {
      {2, 1, 3, 2, 3, 2},  {5, 4, 10, 10, 3, 2}, {7, 5, 1, 1, 1, 1},  {8, 0, 1, 1, -1, -1},
      {0, 6, 1, 1, -1, -1}, {-1, 0, 1, 1, -1, -1}, {0, 0, 0, 2, -1, -1}, {0, 0, 2, -3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const int sub = MakeSubGraph(c.x, c.y, c.w, c.h, parent);
    if (c.width == -1) {
      EXPECT_EQ(sub, -1);
      EXPECT_EQ(GetGraphCount(), before);
      continue;
    }
    ASSERT_NE(sub, -1);
    const GraphRecord* record = LookupGraphRecord(sub);
    EXPECT_EQ(record->Width, c.width);
    EXPECT_EQ(record->Height, c.height);
    EXPECT_EQ(record->StoreX, c.x);
    EXPECT_EQ(record->SourceY, c.y);
    EXPECT_EQ(record->Original, LookupGraphRecord(parent)->Original);
    EXPECT_EQ(record->Original->RefCount, 2u);
    EXPECT_EQ(GraphPixel(sub, 0, 0), 0x102030u + c.y * 16 + c.x);
    EXPECT_EQ(GraphPixel(sub, c.width - 1, c.height - 1), 0x102030u + (c.y + c.height - 1) * 16 + c.x + c.width - 1);
    DeleteGraphHandle(sub);
  }
  EXPECT_EQ(LookupGraphRecord(parent)->Original->RefCount, 1u);
}

// Deleting a graph whose picture is shared leaves the sharers drawable; the picture goes
// with the last of them.
TEST_F(GraphTest, SharedPictureOutlivesTheGraphItCameFrom) {
  g_screenSettings.ColorDepth = 32;
  BaseImage image = NumberedImage(4, 4);
  const int parent = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  ReleaseBaseImage(&image);
  const int sub = MakeSubGraph(1, 1, 2, 2, parent);
  const int subOfSub = MakeSubGraph(1, 0, 1, 2, sub);
  EXPECT_EQ(LookupGraphRecord(subOfSub)->StoreX, 2);
  DeleteGraphHandle(parent);
  DeleteGraphHandle(sub);
  EXPECT_EQ(LookupGraphRecord(subOfSub)->Original->RefCount, 1u);

  RASTERIMG target{};
  ASSERT_EQ(CreateRasterImgView(&target, 3, 3, 1), 0);
  ClearRasterImgRect(&target, nullptr, 0);
  g_drawState.SoftDrawTargetImage = &target;
  g_drawState.ClipRect = {0, 0, 3, 3};
  g_drawState.BlendMode = 0;
  SoftDrawGraph(1, 0, LookupGraphRecord(subOfSub), 0);
  const auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, target.Pixels + target.Block->Pitch * y + 4 * x, 4);
    return v & 0xFFFFFFu;
  };
  EXPECT_EQ(at(1, 0), 0x102030u + 1 * 16 + 2);
  EXPECT_EQ(at(1, 1), 0x102030u + 2 * 16 + 2);
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(2, 1), 0u);
  g_drawState.SoftDrawTargetImage = nullptr;
  ReleaseRasterImgView(&target);
}

// A graph that is the software draw target (or blend image) when it is deleted no
// longer leaves the draw state pointing into freed memory.
TEST_F(GraphTest, DeletingTheDrawTargetGraphClearsTheDrawTarget) {
  const int target = MakeBlankGraph(4, 4);
  const int blend = MakeBlankGraph(4, 4);
  g_drawState.SoftDrawTargetImage = &LookupGraphRecord(target)->RasterView;
  g_drawState.BlendImageView = &LookupGraphRecord(blend)->RasterView;
  DeleteGraphHandle(target);
  DeleteGraphHandle(blend);
  EXPECT_EQ(g_drawState.SoftDrawTargetImage, nullptr);
  EXPECT_EQ(g_drawState.BlendImageView, nullptr);
  g_drawState.ClipRect = {0, 0, 4, 4};
  EXPECT_EQ(SoftFillBox(0, 0, 4, 4, 0xFFFF), 0);
}

TEST_F(GraphTest, LostFlagsAreSetByEveryDeletion) {
  int32_t flags[3] = {7, 7, 7};
  const int a = MakeBlankGraph(2, 2);
  const int b = MakeBlankGraph(2, 2);
  const int c = MakeBlankGraph(2, 2);
  EXPECT_EQ(AttachGraphLostFlag(a, &flags[0]), 0);
  EXPECT_EQ(AttachGraphLostFlag(b, &flags[1]), 0);
  EXPECT_EQ(AttachGraphLostFlag(c, nullptr), 0);
  EXPECT_EQ(AttachGraphLostFlag(-1, &flags[2]), -1);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[2], 7);
  DeleteGraphHandle(a, 0);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
  DeleteAllGraphs();
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(GetGraphCount(), 0);
  EXPECT_EQ(GetGraphHighWater(), 0);
}

TEST_F(GraphTest, ImagesAreMirroredOnlyWhenBothFlagsAskAndComeBackUnchanged) {
  g_screenSettings.ColorDepth = 32;
  BaseImage image = NumberedImage(3, 1);
  const int plain = CreateGraphFromImage(&image, nullptr, 0, 1, 0);
  const int mirrored = CreateGraphFromImage(&image, nullptr, 0, 1, 1);
  EXPECT_EQ(GraphPixels(plain), (std::vector<uint32_t>{0x102030, 0x102031, 0x102032}));
  EXPECT_EQ(GraphPixels(mirrored), (std::vector<uint32_t>{0x102032, 0x102031, 0x102030}));
  EXPECT_EQ(imgtest::RawAt(image, 0, 0) & 0xFFFFFFu, 0x102030u);

  BaseImage other = NumberedImage(3, 1, 0x400000);
  EXPECT_EQ(WriteBaseImageToGraph(&other, nullptr, plain, 0, 1, 1), 0);
  EXPECT_EQ(GraphPixels(plain), (std::vector<uint32_t>{0x400002, 0x400001, 0x400000}));
  BaseImage wrongSize = NumberedImage(2, 1);
  EXPECT_EQ(WriteBaseImageToGraph(&wrongSize, nullptr, plain, 0, 0, 0), -1);
  ReleaseBaseImage(&image);
  ReleaseBaseImage(&other);
  ReleaseBaseImage(&wrongSize);
}

// A block-compressed picture is expanded for the software image; the caller's image
// stays compressed.
TEST_F(GraphTest, CompressedImagesAreExpandedOnTheSoftwarePath) {
  g_screenSettings.ColorDepth = 32;
  BaseImage image{};
  image.Format.BitsPerPixel = 4;
  image.Format.BytesPerPixel = 4;
  image.Format.BlockKind = 1;
  image.Width = image.Height = 4;
  image.Pixels = static_cast<uint8_t*>(QZ_ALLOC_ZEROED(8));
  // Colour 0 pure red, colour 1 pure blue, every texel index 0.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  std::memcpy(image.Pixels, block, 8);
  const int graph = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  ASSERT_NE(graph, -1);
  EXPECT_EQ(GraphPixel(graph, 3, 3) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(image.Format.BlockKind, 1u);
  ReleaseBaseImage(&image);
}

class DividedCutTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    g_screenSettings.ColorDepth = 32;
    image_ = NumberedImage(8, 4);
  }
  void TearDown() override {
    ReleaseBaseImage(&image_);
    GraphTest::TearDown();
  }
  // Each graph's top-left pixel as its place in the image, x + 16 * y.
  std::vector<int> Corners(const std::vector<int>& handles) {
    std::vector<int> out;
    for (int h : handles) out.push_back(h == -1 ? -1 : int(GraphPixel(h, 0, 0) - 0x102030u));
    return out;
  }
  BaseImage image_{};
};

TEST_F(DividedCutTest, CutsRowByRowAndFromTheRightWhenReversed) {
  struct Case {
    int allNum, xNum, yNum, reverse;
    std::vector<int> corners;
  };
  const Case cases[] = {
      {8, 4, 2, 0, {0, 2, 4, 6, 32, 34, 36, 38}},
      {8, 4, 2, 1, {6, 4, 2, 0, 38, 36, 34, 32}},
      {3, 4, 2, 0, {0, 2, 4}},
      {5, 2, 2, 0, {0, 2, 32, 34, -1}},  // more asked for than the grid holds
      {2, 0, 2, 0, {-1, -1}},
      {0, 4, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allNum << " of " << c.xNum << "x" << c.yNum << " r" << c.reverse);
    std::vector<int> handles(c.allNum, 12345);
    EXPECT_EQ(CreateDividedGraphsFromImage(&image_, nullptr, c.allNum, c.xNum, c.yNum, 2, 2, handles.data(), 0,
                                           c.reverse, 0),
              0);
    EXPECT_EQ(Corners(handles), c.corners);
    int made = 0;
    for (int h : handles) made += h != -1;
    EXPECT_EQ(GetGraphCount(), made);
    for (int h : handles) DeleteGraphHandle(h);
  }
}

// A cut that fails deletes every graph made so far and the whole one.
TEST_F(DividedCutTest, FailedCutLeavesNothingBehind) {
  const int blocks = GetTrackedLiveCount();
  std::vector<int> handles(8, 12345);
  // The fourth column would start at x = 9, right of the 8-pixel image.
  EXPECT_EQ(CreateDividedGraphsFromImage(&image_, nullptr, 8, 4, 2, 3, 2, handles.data(), 0, 0, 0), -1);
  EXPECT_EQ(GetGraphCount(), 0);
  EXPECT_EQ(GetTrackedLiveCount(), blocks);
  EXPECT_TRUE(Logged("グラフィックの分割に失敗しました in CreateDividedGraphsFromImage\r\n"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LookupGraphRecord(handles[i]), nullptr);
}

}  // namespace
