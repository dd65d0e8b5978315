// The device halves of graph pixels, the draw target and the present on the recording
// device: textures of graph originals and their drawing entries, uploads (the device's
// format, compressed blocks, render targets, a picture smaller than its graph), the
// restore after an injected device loss, clear, present, the sub back buffer, the lock
// of the draw target and the copy of the screen into a graph.
#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/memory.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/format_tables.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/meshes.h"
#include "media/graphics/shader_handles.h"
#include "media/sound/movie_handle.h"
#include "media/graphics/tests/device_draw_support.h"
#include "media/graphics/tests/support/image_fixtures.h"

namespace {

using devicedraw::DeviceDrawTest;
namespace gfx = plat::gfx;

// A 24-bit BMP file of the pattern (opaque), written to the current directory.
void WritePatternBmp(const char* name, int width, int height) {
  fixtures::BmpFixture bmp;
  bmp.width = width;
  bmp.height = -height;  // top-down
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = DeviceDrawTest::PatternArgb(x, y);
      row.insert(row.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
    }
    rows.push_back(row);
  }
  bmp.pixels = fixtures::PadRows(rows);
  std::ofstream(name, std::ios::binary) << fixtures::MakeBmp(bmp);
}

// A block-compressed image of `levels` mip levels whose bytes count up from `seed`.
BaseImage CompressedImage(uint32_t kind, int width, int height, uint32_t levels, size_t bytes, uint8_t seed) {
  BaseImage image{};
  SetPixelFormatArgb32(&image.Format);
  image.Format.BitsPerPixel = kind == 1 ? 4 : 8;
  image.Format.BlockKind = kind;
  image.Width = width;
  image.Height = height;
  image.MipCount = levels;
  image.Pixels = static_cast<uint8_t*>(QZ_ALLOC(bytes));
  for (size_t i = 0; i < bytes; ++i) image.Pixels[i] = static_cast<uint8_t>(seed + i);
  return image;
}

// The bytes of one level of a graph's first texture, row after row of `rowBytes` each.
std::vector<uint8_t> LevelBytes(int handle, uint32_t level, int rows, int rowBytes) {
  gfx::Texture* texture = DeviceDrawTest::TextureOf(handle);
  gfx::LockedRect locked{};
  std::vector<uint8_t> out;
  if (texture->LockRect(level, &locked, nullptr, gfx::kLockReadOnly) != gfx::kOk) return out;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* row = static_cast<uint8_t*>(locked.Bits) + locked.Pitch * r;
    out.insert(out.end(), row, row + rowBytes);
  }
  texture->UnlockRect(level);
  return out;
}

class DeviceTextureTest : public DeviceDrawTest {};

TEST_F(DeviceTextureTest, UploadsWriteTheDeviceFormatAndCutTheTransparentColourByAlpha) {
  // The transparent colour (black) at (1, 0): an alpha-test graph keeps it as alpha 0.
  BaseImage image = PatternImage(4, 4);
  const uint32_t black = 0xFF000000u;
  std::memcpy(image.Pixels + 4, &black, 4);
  struct Case {
    const char* what;
    int bitDepth, alphaTest;
    uint32_t format;
    uint32_t keyMask;  // the bits of texel (1, 0) that must be 0
  } cases[] = {
      {"32-bit", 32, 0, gfx::kFmtX8R8G8B8, 0x00FFFFFFu},
      {"32-bit alpha test", 32, 1, gfx::kFmtA8R8G8B8, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetNewGraphBitDepth(c.bitDepth);
    SetNewGraphAlphaTest(c.alphaTest);
    const int graph = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
    ASSERT_NE(graph, -1);
    gfx::SurfaceDesc desc{};
    TextureOf(graph)->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Pool, gfx::kPoolManaged);
    EXPECT_EQ(Texel(graph, 0, 0) | 0xFF000000u, PatternArgb(0, 0));
    EXPECT_EQ(Texel(graph, 3, 3) | 0xFF000000u, PatternArgb(3, 3));
    EXPECT_EQ(Texel(graph, 1, 0) & c.keyMask, 0u);
    EXPECT_EQ(Texel(graph, 4, 4), 0u) << "the texture's unused part starts zeroed";
    DeleteGraphHandle(graph);
  }
  SetNewGraphBitDepth(0);
  SetNewGraphAlphaTest(1);
  ReleaseBaseImage(&image);
}

class NoA4R4G4B4Test : public DeviceDrawTest {
 protected:
  gfx::RecordingOptions Options() override {
    gfx::RecordingOptions o;
    o.refusedFormats = {gfx::kFmtA4R4G4B4};
    return o;
  }
};

TEST_F(NoA4R4G4B4Test, ASixteenBitAlphaGraphIsWrittenInTheFormatTheDeviceHoldsItIn) {
  ASSERT_EQ(g_deviceFormatTable[kTextureKind16Alpha], gfx::kFmtA8R8G8B8);
  SetNewGraphBitDepth(16);
  BaseImage image = PatternImage(4, 4, true);
  const uint32_t half = 0x80123456u;
  std::memcpy(image.Pixels + image.Pitch * 2 + 4, &half, 4);
  const int graph = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  SetNewGraphBitDepth(0);
  ReleaseBaseImage(&image);
  ASSERT_NE(graph, -1);
  EXPECT_EQ(Texel(graph, 1, 2), half) << "eight bits a channel, not the kind's own four";
  EXPECT_EQ(Texel(graph, 3, 0), PatternArgb(3, 0));
}

TEST_F(DeviceTextureTest, CompressedBlocksGoOnlyIntoAMatchingTextureLevelByLevel) {
  // DXT1, one level: copied byte for byte; a plain image afterwards is refused.
  BaseImage dxt1 = CompressedImage(1, 8, 8, 0, 32, 1);
  const int one = CreateGraphFromImage(&dxt1, nullptr, 0, 0, 0);
  ASSERT_NE(one, -1);
  gfx::SurfaceDesc desc{};
  TextureOf(one)->GetLevelDesc(0, &desc);
  ASSERT_EQ(desc.Format, gfx::kFmtDxt1);
  const std::vector<uint8_t> expected(dxt1.Pixels, dxt1.Pixels + 32);
  EXPECT_EQ(LevelBytes(one, 0, 2, 16), expected);
  BaseImage plain = PatternImage(8, 8);
  EXPECT_EQ(WriteBaseImageToGraph(&plain, nullptr, one, 0, 0, 0), 0);
  EXPECT_EQ(LevelBytes(one, 0, 2, 16), expected) << "the compressed texture is left as it was";
  ExpectInOrder({"DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません\r\n"});
  ReleaseBaseImage(&plain);
  ReleaseBaseImage(&dxt1);

  // DXT5 with four levels: blocks of 16 bytes, and levels below 4 x 4 still a whole
  // block each: 64, 16, 16, 16 bytes.
  BaseImage dxt5 = CompressedImage(5, 8, 8, 4, 112, 7);
  const int mipped = CreateGraphFromImage(&dxt5, nullptr, 0, 0, 0);
  ASSERT_NE(mipped, -1);
  ASSERT_EQ(TextureOf(mipped)->GetLevelCount(), 4u);
  const size_t offsets[4] = {0, 64, 80, 96};
  const int rows[4] = {2, 1, 1, 1}, rowBytes[4] = {32, 16, 16, 16};
  for (uint32_t level = 0; level < 4; ++level) {
    const uint8_t* from = dxt5.Pixels + offsets[level];
    EXPECT_EQ(LevelBytes(mipped, level, rows[level], rowBytes[level]),
              std::vector<uint8_t>(from, from + size_t(rows[level]) * rowBytes[level]))
        << "level " << level;
  }
  ReleaseBaseImage(&dxt5);
}

TEST_F(DeviceTextureTest, APictureSmallerThanItsGraphIsReadNoFurtherThanItReaches) {
  const int graph = MakePatternGraph(16, 16);
  BaseImage small{};
  CreateBaseImage32(8, 6, &small);
  const uint32_t grey = 0xFF404040u;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) std::memcpy(small.Pixels + small.Pitch * y + 4 * x, &grey, 4);
  // As a restore does it: the graph's whole rectangle asked of a picture that shrank.
  EXPECT_EQ(ReloadGraphPixelsAt(&small, nullptr, 0, 0, graph, 0, nullptr), 0);
  EXPECT_EQ(Texel(graph, 7, 5) | 0xFF000000u, grey);
  EXPECT_EQ(Texel(graph, 8, 5) | 0xFF000000u, PatternArgb(8, 5)) << "the rest keeps its pixels";
  EXPECT_EQ(Texel(graph, 7, 6) | 0xFF000000u, PatternArgb(7, 6));
  // Nothing of the picture at all where the graph asks: refused.
  EXPECT_EQ(ReloadGraphPixelsAt(&small, nullptr, 8, 0, graph, 0, nullptr), -1);
  ReleaseBaseImage(&small);
}

TEST_F(DeviceTextureTest, RenderTargetsTakeTheirPixelsThroughSystemMemoryAndAreReadBackThroughACopy) {
  const int target = MakeTargetGraph(16, 16);
  ASSERT_NE(target, -1);
  gfx::SurfaceDesc desc{};
  TextureOf(target)->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Usage, gfx::kUsageRenderTarget);
  EXPECT_EQ(desc.Pool, gfx::kPoolDefault);
  BaseImage image = PatternImage(16, 16);
  Rec().ClearCalls();
  ASSERT_EQ(WriteBaseImageToGraph(&image, nullptr, target, 0, 0, 0), 0);
  ReleaseBaseImage(&image);
  EXPECT_EQ(Count("CreateOffscreenPlainSurface"), 1u);
  EXPECT_EQ(Count("UpdateSurface"), 1u);

  // The graph as the draw target: its surface cannot be mapped, so the lock goes through
  // a render target of the rectangle's size into system memory.
  ASSERT_EQ(SetDrawTarget(target), 0);
  Rec().ClearCalls();
  EXPECT_EQ(TargetPixel(5, 9) | 0xFF000000u, PatternArgb(5, 9));
  EXPECT_EQ(Count("CreateRenderTarget"), 1u);
  EXPECT_EQ(Count("GetRenderTargetData"), 1u);
  // The back buffer maps directly.
  ASSERT_EQ(SetDrawTarget(-2), 0);
  Rec().ClearCalls();
  BaseImage locked{};
  const QzRect rect{10, 20, 30, 25};
  ASSERT_EQ(LockBackBuffer(&rect, &locked), 0);
  EXPECT_EQ(locked.Width, 20);
  EXPECT_EQ(locked.Height, 5);
  EXPECT_EQ(locked.Format.BitsPerPixel, 32);
  EXPECT_EQ(Count("CreateRenderTarget"), 0u);
  const std::vector<gfx::RecordedCall> locks = Rec().CallsOf("LockRect");
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].args, (std::vector<int64_t>{Rec().IdOf(g_deviceObjects.BackBuffer), 10, 20, 30, 25, 16}));
  EXPECT_EQ(UnlockBackBuffer(), 0);
}

TEST_F(DeviceTextureTest, TheScreenIsCopiedIntoTexturesAndRenderTargetsOfItsSize) {
  const int source = MakeTargetGraph(8, 8);
  ASSERT_EQ(FillGraphColor(source, 10, 20, 30, 255), 0);
  ASSERT_EQ(SetDrawTarget(source), 0);
  const int plain = MakePatternGraph(4, 4);
  const int target = MakeTargetGraph(4, 4);
  EXPECT_EQ(CopyScreenRectToGraph(2, 2, 6, 7, plain), -1) << "a rectangle of another size";
  EXPECT_EQ(CopyScreenRectToGraph(6, 6, 10, 10, plain), -1) << "a rectangle past the target";
  ASSERT_EQ(CopyScreenRectToGraph(2, 2, 6, 6, plain), 0);
  EXPECT_EQ(Texel(plain, 3, 3), 0xFF0A141Eu);
  Rec().ClearCalls();
  ASSERT_EQ(CopyScreenRectToGraph(2, 2, 6, 6, target), 0);
  const std::vector<gfx::RecordedCall> copies = Rec().CallsOf("StretchRect");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].args[1], 2);
  EXPECT_EQ(copies[0].args[3], 6);
  ASSERT_EQ(SetDrawTarget(target), 0);
  EXPECT_EQ(TargetPixel(1, 1), 0xFF0A141Eu);
}

TEST_F(DeviceTextureTest, AMovieFrameComesAsAnImageItsAlphaHalfLeftOut) {
  // A movie's graph is a render target (made black); this 8-wide frame keeps its colour
  // in its left four columns and its alpha in the right four.
  const int graph = MakeTargetGraph(8, 8);
  BaseImage frame = PatternImage(8, 8);
  MovieRecord movie{};
  movie.FrameImage = &frame;
  movie.AlphaHalf = 1;
  GraphLoadCallback(&movie, graph);
  ASSERT_EQ(SetDrawTarget(graph), 0);
  EXPECT_EQ(TargetPixel(3, 7) | 0xFF000000u, PatternArgb(3, 7));
  EXPECT_EQ(TargetPixel(4, 7) & 0xFFFFFFu, 0u) << "the alpha half is not shown as colour";
  ReleaseBaseImage(&frame);
}

TEST_F(DeviceTextureTest, DrawingEntriesTakeThePiecesTheirRectangleTouches) {
  // 700 pixels wide, wider than the screen: pieces of 512, 128 and 64; one row of 32.
  const int wide = MakePatternGraph(700, 32);
  ASSERT_EQ(Record(wide).DrawPieces.size(), 3u);
  struct Case {
    int x, width;
    size_t entries;
    int sourceX;  // of the first entry
    float u1;     // its right coordinate
  } cases[] = {
      {512, 8, 1, 0, 8.0f / 128.0f},          // starts on the boundary: the right piece only
      {504, 8, 1, 504, 1.0f},                 // ends on it: the left piece only
      {511, 1, 1, 511, 1.0f},                 // the last pixel of a fully used piece
      {508, 8, 2, 508, 1.0f},                 // across it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const int sub = MakeSubGraph(c.x, 31, c.width, 1, wide);
    ASSERT_NE(sub, -1);
    const std::vector<GraphDrawPiece>& e = Record(sub).DrawPieces;
    ASSERT_EQ(e.size(), c.entries);
    EXPECT_EQ(e[0].SourceX, c.sourceX);
    EXPECT_EQ(e[0].Corners[3].U, c.u1);
    EXPECT_EQ(e[0].Corners[3].V, 1.0f) << "the bottom row of a 32-high piece";
    DeleteGraphHandle(sub);
  }
}

TEST_F(DeviceTextureTest, ClearPresentAndTheSubBackBufferReachTheDevice) {
  ASSERT_EQ(ClearDrawTarget(nullptr), 0);
  const int64_t back = Rec().IdOf(g_deviceObjects.BackBuffer);
  EXPECT_EQ(Rec().CallsOf("ColorFill").back().args, (std::vector<int64_t>{back, 0}));
  EXPECT_EQ(Rec().CallsOf("Clear").back().args, (std::vector<int64_t>{0, gfx::kClearZBuffer, 0, 0x3F800000, 0}));
  const QzRect part{-1, 5, 50, 60};
  ASSERT_EQ(ClearDrawTarget(&part), 0);
  EXPECT_EQ(Rec().CallsOf("ColorFill").back().args, (std::vector<int64_t>{back, 0})) << "a negative left: all of it";
  const QzRect inside{4, 5, 50, 60};
  ASSERT_EQ(ClearDrawTarget(&inside), 0);
  EXPECT_EQ(Rec().CallsOf("ColorFill").back().args, (std::vector<int64_t>{back, 4, 5, 50, 60, 0}));

  // A window-mode present shows the whole screen at the window's top left.
  Rec().ClearCalls();
  ASSERT_EQ(PresentScreen(nullptr), 0);
  const std::vector<gfx::RecordedCall> presents = Rec().CallsOf("Present");
  ASSERT_EQ(presents.size(), 1u);
  EXPECT_EQ(presents[0].args, (std::vector<int64_t>{Rec().IdOf(g_deviceObjects.SwapChain), 0, 0, 640, 480, 0, 0,
                                                    640, 480, 0}));

  // The sub back buffer is made and filled once, then drawn into; a present copies it
  // to the back buffer first.
  Rec().ClearCalls();
  ASSERT_EQ(StartSubBackBuffer(), 0);
  ASSERT_EQ(StartSubBackBuffer(), 0);
  EXPECT_EQ(Count("CreateRenderTarget"), 1u);
  const std::vector<gfx::RecordedCall> copies = Rec().CallsOf("StretchRect");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].args[0], back);
  EXPECT_EQ(Rec().CallsOf("SetRenderTarget").back().args[1], Rec().IdOf(g_deviceObjects.SubBackBuffer));
  Rec().ClearCalls();
  ASSERT_EQ(PresentScreen(nullptr), 0);
  EXPECT_EQ(Ops().front(), "StretchRect");
}

// A device made to present at once: the present waits for the vertical blank itself
// while the wait is on.
class ImmediatePresentTest : public DeviceDrawTest {
 protected:
  void BeforeStart() override { SetVBlankWaitOnPresent(0); }
};

TEST_F(ImmediatePresentTest, ThePresentWaitsForTheBlankOnlyWhileTheWaitIsOn) {
  ASSERT_EQ(g_deviceObjects.PresentIntervalOne, 0);
  for (const int wait : {0, 1}) {
    SetVBlankWaitOnPresent(wait);
    const uint64_t before = GetLastVerticalBlankTime();
    ASSERT_EQ(PresentScreen(nullptr), 0);
    EXPECT_EQ(GetLastVerticalBlankTime() != before, wait == 1) << wait;
  }
}

// The device fails the first present after its start-up's three.
class LostDeviceTest : public DeviceDrawTest {
 protected:
  gfx::RecordingOptions Options() override {
    gfx::RecordingOptions o;
    o.failPresents = 4;
    return o;
  }
};

TEST_F(LostDeviceTest, APresentTheDeviceRefusesAnswersMinusOne) {
  ASSERT_EQ(presentsAtStart_, 3u);
  EXPECT_EQ(PresentScreen(nullptr), -1);
  EXPECT_EQ(PresentScreen(nullptr), 0);
}

TEST_F(LostDeviceTest, ALostDeviceIsRebuiltWithEveryFileLoadedGraphReloaded) {
  ASSERT_EQ(presentsAtStart_, 3u);
  WritePatternBmp("pic.bmp", 16, 16);
  WritePatternBmp("gone.bmp", 16, 16);
  const int picture = LoadImageAsGraph("pic.bmp", 0);
  int cuts[2];
  ASSERT_EQ(LoadDividedGraph("pic.bmp", 2, 2, 1, 8, 8, cuts, 0), 0);
  const int shrinking = LoadImageAsGraph("gone.bmp", 0);
  const int blank = MakePatternGraph(4, 4);
  ASSERT_NE(picture, -1);
  ASSERT_NE(shrinking, -1);
  // A mesh frame with its geometry and device buffers.
  MeshTable<MeshFrame>& frames = g_meshModule.Frames;
  ASSERT_EQ(frames.Slots, nullptr);
  frames.Slots = static_cast<MeshFrame**>(QZ_ALLOC_ZEROED(sizeof(MeshFrame*)));
  frames.Capacity = frames.HighWater = frames.InUse = 1;
  MeshFrame* frame = new (QZ_ALLOC_ZEROED(sizeof(MeshFrame))) MeshFrame{};
  frames.Slots[0] = frame;
  frame->Vertices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  frame->VertexFvf = gfx::kFvfXyz;
  frame->Indices = {0, 1, 2};
  ASSERT_EQ(CreateMeshFrameBuffers(frame), 0);
  // A shader handle: its device object is made from its code after the rebuild.
  const char code[] = "vs";
  const int shader = AddShaderHandle(code, sizeof code, 1);
  ASSERT_NE(shader, -1);
  // The second picture shrinks on disk before the restore.
  WritePatternBmp("gone.bmp", 4, 4);

  gfx::RecordingDevice* lost = &Rec();
  backend_->PushFocus(false);
  backend_->PushFocus(true);
  PumpWindowMessages();
  ASSERT_NE(&Rec(), lost) << "a new device was made";
  ASSERT_EQ(HasGraphicsDevice(), 1);
  ExpectInOrder({"グラフィックを復帰します\r\n"});

  for (const int graph : {picture, cuts[0], cuts[1], shrinking, blank}) {
    EXPECT_NE(Rec().IdOf(TextureOf(graph)), 0) << "a texture of the new device";
  }
  EXPECT_EQ(Texel(picture, 9, 3) | 0xFF000000u, PatternArgb(9, 3));
  EXPECT_EQ(Texel(cuts[1], 9, 3) | 0xFF000000u, PatternArgb(9, 3)) << "the right cut shows its part of the picture";
  EXPECT_EQ(Texel(shrinking, 3, 3) | 0xFF000000u, PatternArgb(3, 3));
  EXPECT_EQ(Texel(shrinking, 9, 3), 0u) << "past the shrunk picture the texture stays empty";
  EXPECT_EQ(Texel(blank, 1, 1), 0u) << "a graph made in memory comes back empty";
  ASSERT_NE(LookupShaderHandle(shader)->DeviceShader, nullptr);
  EXPECT_NE(Rec().IdOf(LookupShaderHandle(shader)->DeviceShader), 0);
  // The frame's buffers were made again from its geometry.
  ASSERT_NE(Rec().IdOf(frame->VertexBuffer), 0);
  ASSERT_NE(Rec().IdOf(frame->IndexBuffer), 0);
  void* bytes = nullptr;
  auto* vertices = static_cast<gfx::Buffer*>(frame->VertexBuffer);
  ASSERT_EQ(vertices->Lock(0, 12, &bytes, 0), gfx::kOk);
  EXPECT_EQ(std::memcmp(bytes, frame->Vertices.data(), 12), 0);
  vertices->Unlock();
  // Drawing goes on on the new device.
  ASSERT_EQ(DrawGraphAt(0, 0, picture, 0), 0);
  EXPECT_EQ(DrawnTextured().size(), 6u);
}

}  // namespace
