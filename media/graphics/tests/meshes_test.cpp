// The mesh module's shell: handle forms, set-up only on the device path, the end deleting
// what its tables hold, and the three built-in textures.
#include <gtest/gtest.h>

#include <new>

#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/meshes.h"
#include "media/graphics/tests/graph_test_support.h"

namespace {

TEST(MeshHandles, FrameHandlesCarryTheGraphTypeAndModelHandlesTheirCheck) {
  const struct {
    int handle, expected;
  } cases[] = {
      {MeshFrameHandle(0), 0x08000000},
      {MeshFrameHandle(0x1FFFF), 0x0801FFFF},  // 17 bits of slot
      {MeshModelHandle(0, 0), 0x50000000},
      {MeshModelHandle(0x7FF, 3), 0x57FF0003},
      {MeshModelHandle(1, 0xFFFF), 0x5001FFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(c.handle, c.expected);
}

class MeshModuleTest : public graphtest::GraphTest {
 protected:
  void TearDown() override {
    g_screenSettings.RenderingPathInUse = 0;
    DeleteAllMeshes();
    g_meshModule.BuiltInTextureGraphs[0] = -1;
    GraphTest::TearDown();
  }

  template <typename Record>
  static void MakeTable(MeshTable<Record>& table, int capacity) {
    table.Slots = static_cast<Record**>(QZ_ALLOC_ZEROED(sizeof(Record*) * capacity));
    table.Capacity = capacity;
  }
  template <typename Record>
  static Record* Place(MeshTable<Record>& table, int slot) {
    auto* record = new (QZ_ALLOC_ZEROED(sizeof(Record))) Record{};
    table.Slots[slot] = record;
    ++table.InUse;
    if (slot >= table.HighWater) table.HighWater = slot + 1;
    return record;
  }
  template <typename Record>
  static void Reserve(MeshTable<Record>& table, int slot) {
    table.Slots[slot] = static_cast<Record*>(ReservedMeshSlot());
    ++table.InUse;
    if (slot >= table.HighWater) table.HighWater = slot + 1;
  }
};

TEST_F(MeshModuleTest, SetUpOnlyOnTheDevicePathAndEndedOnlyWhenSetUp) {
  const int blocks = GetTrackedLiveCount();
  EXPECT_EQ(DeleteAllMeshes(), 0);
  EXPECT_EQ(InitMeshModule(), 0);  // software path
  EXPECT_EQ(g_meshModule.Initialised, 0);
  EXPECT_EQ(DeleteAllMeshes(), 0);
  EXPECT_EQ(GetTrackedLiveCount(), blocks);

  g_screenSettings.RenderingPathInUse = 1;
  EXPECT_EQ(InitMeshModule(), 0);
  EXPECT_EQ(g_meshModule.Initialised, 1);
  // Empty tables: every hook visits nothing.
  EXPECT_EQ(ReleaseAllMeshBuffers(), 0);
  EXPECT_EQ(RebuildAllMeshBuffers(), 0);
  EXPECT_EQ(RestoreMeshTextures(), 0);
  EXPECT_EQ(DeleteAllMeshes(), 0);
  EXPECT_EQ(g_meshModule.Initialised, 0);
}

TEST_F(MeshModuleTest, EndDeletesModelsAndFramesAndEmptiesReservedSlots) {
  const int blocks = GetTrackedLiveCount();
  const int texture = MakeBlankGraph(2, 2);  // made on the software path: no device here
  ASSERT_GE(texture, 0);
  g_screenSettings.RenderingPathInUse = 1;
  ASSERT_EQ(InitMeshModule(), 0);
  MakeTable(g_meshModule.Frames, 4);
  Reserve(g_meshModule.Frames, 0);
  Place(g_meshModule.Frames, 2)->Materials.push_back(MeshMaterial{texture, nullptr, 0});
  MakeTable(g_meshModule.Models, 4);
  Place(g_meshModule.Models, 0)->Check = 5;
  Reserve(g_meshModule.Models, 3);

  EXPECT_EQ(DeleteMeshModel(MeshModelHandle(6, 0)), -1);  // another check number
  EXPECT_EQ(DeleteMeshModel(MeshModelHandle(0, 1)), -1);  // an empty slot
  EXPECT_EQ(DeleteMeshFrame(MeshFrameHandle(3)), -1);     // past the high-water
  EXPECT_EQ(DeleteMeshModel(MeshModelHandle(9, 3)), 0);   // reserved: any check empties it
  EXPECT_EQ(g_meshModule.Models.HighWater, 1);
  EXPECT_EQ(GetGraphCount(), 1);

  EXPECT_EQ(DeleteAllMeshes(), 0);
  EXPECT_EQ(g_meshModule.Initialised, 0);
  EXPECT_EQ(g_meshModule.Frames.Slots, nullptr);
  EXPECT_EQ(g_meshModule.Models.Slots, nullptr);
  EXPECT_EQ(GetGraphCount(), 0);  // the material's texture went with its frame
  EXPECT_EQ(GetTrackedLiveCount(), blocks);
}

TEST_F(MeshModuleTest, BuiltInTexturesDecodeAndReloadIntoTheirGraphs) {
  const struct {
    int width, height, bits;
    int x;
    uint8_t grey;  // blue, green and red of pixel (x, 7)
    uint8_t first;  // of pixel (0, 0)
  } expected[] = {{8, 8, 32, 7, 0xFF, 0xFF}, {256, 8, 24, 255, 0xFF, 0x00}, {256, 8, 24, 64, 0x80, 0x40}};
  for (int i = 0; i < kMeshBuiltInTextureCount; ++i) {
    SCOPED_TRACE(i);
    BaseImage image{};
    ASSERT_EQ(LoadSingleBaseImage(nullptr, kMeshBuiltInTextures[i].Data, kMeshBuiltInTextures[i].Size, 1, &image, 0),
              0);
    EXPECT_EQ(image.Width, expected[i].width);
    EXPECT_EQ(image.Height, expected[i].height);
    EXPECT_EQ(image.Format.BitsPerPixel, expected[i].bits);
    const uint8_t* pixel = image.Pixels + image.Pitch * 7 + expected[i].bits / 8 * expected[i].x;
    EXPECT_EQ(pixel[0], expected[i].grey);
    EXPECT_EQ(pixel[1], expected[i].grey);
    EXPECT_EQ(pixel[2], expected[i].grey);
    EXPECT_EQ(image.Pixels[0], expected[i].first);
    ReleaseBaseImage(&image);
  }

  // The white texture lands in its graph; the other two have none and are passed over.
  const int graph = MakeBlankGraph(8, 8);
  g_meshModule.BuiltInTextureGraphs[0] = graph;
  EXPECT_EQ(RestoreMeshTextures(), 0);
  EXPECT_EQ(graphtest::GraphPixel(graph, 7, 7), 0xFFFFu);  // white on the 16-bit screen
}

}  // namespace
