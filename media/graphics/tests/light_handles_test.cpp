// Light handles: the table, the defaults of a new light, directional lights, and the
// device indexes the upload hands out.

#include <vector>

#include "media/graphics/tests/draw_state_fixture.h"

namespace {

using drawtest::DrawStateTest;

int SlotOf(int handle) { return handle & 0xFFFF; }

std::vector<float> Colour(const DeviceColorValue& c) { return {c.r, c.g, c.b, c.a}; }
std::vector<float> Vector(const QzVector& v) { return {v.x, v.y, v.z}; }

TEST_F(DrawStateTest, NewLightsCarryTheDefaults) {
  const int handle = AddLightHandle();
  EXPECT_EQ(handle & 0x78000000, kLightHandleType);
  EXPECT_EQ(SlotOf(handle), 0);
  const LightRecord* record = LookupLightRecord(handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Handle, handle);
  EXPECT_EQ(static_cast<uint32_t>((handle >> 16) & 0x7FF), record->Check);
  const DeviceLight& light = record->Light;
  EXPECT_EQ(light.Type, 0u);
  EXPECT_EQ(Colour(light.Diffuse), std::vector<float>({1, 1, 1, 1}));
  EXPECT_EQ(Colour(light.Specular), std::vector<float>({1, 1, 1, 1}));
  EXPECT_EQ(Colour(light.Ambient), std::vector<float>({0.33f, 0.33f, 0.33f, 0.33f}));
  EXPECT_EQ(Vector(light.Position), std::vector<float>({0, 0, 0}));
  EXPECT_EQ(Vector(light.Direction), std::vector<float>({0, 0, 0}));
  EXPECT_EQ(std::vector<float>({light.Range, light.Falloff, light.Attenuation0, light.Attenuation1,
                                light.Attenuation2, light.Theta, light.Phi}),
            std::vector<float>({2000.0f, 1.0f, 0.1f, 0.0f, 0.0f, 2.0f, 2.0f}));
  EXPECT_EQ(record->DeviceIndex, -1);
  EXPECT_EQ(record->Enabled, 1);
  EXPECT_EQ(record->Changed, 1);
  EXPECT_EQ(g_lighting.LightsChanged, 1);
  EXPECT_EQ(g_lighting.Count, 1);

  const int next = AddLightHandle();
  EXPECT_EQ(SlotOf(next), 1);
  EXPECT_EQ((next >> 16) & 0x7FF, ((handle >> 16) + 1) & 0x7FF);
}

// The direction is the vector divided by its length; a vector of no length makes no light.
TEST_F(DrawStateTest, DirectionalLightsHaveAUnitDirection) {
  struct Case {
    float x, y, z;
    std::vector<float> direction;
  };
  const Case cases[] = {{0, 0, 2, {0, 0, 1}}, {3, 4, 0, {0.6f, 0.8f, 0}}, {0, -5, 0, {0, -1, 0}}};
  for (const Case& c : cases) {
    const int handle = CreateDirectionalLight(c.x, c.y, c.z);
    const LightRecord* record = LookupLightRecord(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Light.Type, 3u);
    const std::vector<float> d = Vector(record->Light.Direction);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], c.direction[i], 1e-7) << c.x << " " << c.y << " " << c.z;
  }
  const int count = g_lighting.Count;
  EXPECT_EQ(CreateDirectionalLight(0, 0, 0), -1);
  EXPECT_EQ(g_lighting.Count, count);
  EXPECT_TRUE(Logged("ライトの方向ベクトルの長さが０です\r\n"));
}

TEST_F(DrawStateTest, BadLightHandlesAreRefused) {
  const int live = AddLightHandle();
  const int removed = AddLightHandle();
  ASSERT_EQ(RemoveLightHandle(removed), 0);
  for (int bad : {-1, removed, live ^ 0x00010000, (live & ~0x78000000) | kGraphHandleType,
                  kLightHandleType | kMaxLightHandles, static_cast<int>(0x80000000u | static_cast<uint32_t>(live))}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(LookupLightRecord(bad), nullptr);
    EXPECT_EQ(RemoveLightHandle(bad), -1);
    EXPECT_EQ(SetLightEnabled(bad, 0), -1);
  }
  EXPECT_NE(LookupLightRecord(live), nullptr);
}

// Removing the highest light lowers the high-water past the empty slots below it; slots
// are reused with new check numbers, so old handles stay refused.
TEST_F(DrawStateTest, LightHighWaterAndSlotReuse) {
  std::vector<int> h;
  for (int i = 0; i < 5; ++i) h.push_back(AddLightHandle());
  RemoveLightHandle(h[2]);
  RemoveLightHandle(h[3]);
  EXPECT_EQ(g_lighting.HighWater, 5);
  RemoveLightHandle(h[4]);
  EXPECT_EQ(g_lighting.HighWater, 2);
  EXPECT_EQ(g_lighting.Count, 2);
  const int again = AddLightHandle();
  EXPECT_EQ(SlotOf(again), 2);
  EXPECT_NE(again, h[2]);
  EXPECT_EQ(LookupLightRecord(h[2]), nullptr);
  RemoveLightHandle(h[0]);
  RemoveLightHandle(h[1]);
  RemoveLightHandle(again);
  EXPECT_EQ(g_lighting.HighWater, 0);
  EXPECT_EQ(g_lighting.Count, 0);
}

// With all 4096 lights live there is no slot to take: -1 and a log line. A freed slot is
// then found from slot 0.
TEST_F(DrawStateTest, FullLightTableRefusesAnotherLight) {
  std::vector<int> handles;
  for (int i = 0; i < kMaxLightHandles; ++i) handles.push_back(AddLightHandle());
  EXPECT_EQ(g_lighting.Count, kMaxLightHandles);
  EXPECT_EQ(AddLightHandle(), -1);
  EXPECT_EQ(CreateDirectionalLight(1, 0, 0), -1);
  EXPECT_EQ(g_lighting.Count, kMaxLightHandles);
  EXPECT_TRUE(Logged("ライトの数が許容量を越えました\r\n"));

  RemoveLightHandle(handles[100]);
  const int reused = AddLightHandle();
  EXPECT_EQ(SlotOf(reused), 100);
  EXPECT_EQ(LookupLightRecord(handles[100]), nullptr);
}

TEST_F(DrawStateTest, RemovingAllLightsButTheDefault) {
  for (int i = 0; i < 3; ++i) AddLightHandle();
  g_lighting.DefaultLight = CreateDirectionalLight(1.0f, -1.0f, 1.0f);
  AddLightHandle();
  EXPECT_EQ(RemoveAllLightsButDefault(), 0);
  EXPECT_EQ(g_lighting.Count, 1);
  EXPECT_NE(LookupLightRecord(g_lighting.DefaultLight), nullptr);
  EXPECT_EQ(g_lighting.HighWater, SlotOf(g_lighting.DefaultLight) + 1);
}

// Enabled lights get consecutive device indexes in table order: lights in slots 0 and 5
// take 0 and 1; with the first switched off the second moves to 0 and index 1 is no longer
// in use; switched on again, both take their old indexes.
TEST_F(DrawStateTest, UploadGivesEnabledLightsConsecutiveDeviceIndexes) {
  std::vector<int> h;
  for (int i = 0; i < 6; ++i) h.push_back(AddLightHandle());
  for (int i = 1; i <= 4; ++i) RemoveLightHandle(h[i]);
  const LightRecord* first = LookupLightRecord(h[0]);
  const LightRecord* second = LookupLightRecord(h[5]);
  struct Step {
    int firstEnabled;
    int firstIndex, secondIndex, last;
  };
  const Step steps[] = {{1, 0, 1, 1}, {0, -1, 0, 0}, {1, 0, 1, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.firstEnabled);
    EXPECT_EQ(SetLightEnabled(h[0], s.firstEnabled), 0);
    EXPECT_EQ(UploadLightsToDevice(), 0);
    EXPECT_EQ(first->DeviceIndex, s.firstIndex);
    EXPECT_EQ(second->DeviceIndex, s.secondIndex);
    EXPECT_EQ(g_lighting.LastDeviceIndex, s.last);
    EXPECT_EQ(g_lighting.NextDeviceIndex, s.last + 1);
    EXPECT_EQ(g_lighting.LightsChanged, 0);
    EXPECT_EQ(second->Changed, 0);
  }

  // Nothing changed: the upload leaves the indexes alone; a removal hands them out again.
  EXPECT_EQ(SetLightEnabled(h[0], 7), 0);  // already on
  EXPECT_EQ(g_lighting.LightsChanged, 0);
  RemoveLightHandle(h[0]);
  EXPECT_EQ(g_lighting.LightsChanged, 1);
  UploadLightsToDevice();
  EXPECT_EQ(second->DeviceIndex, 0);
  EXPECT_EQ(g_lighting.LastDeviceIndex, 0);

  // After a device rebuild every light is sent again.
  g_lighting.ResendAll = 1;
  UploadLightsToDevice();
  EXPECT_EQ(g_lighting.ResendAll, 0);
  EXPECT_EQ(SendLightToDevice(0, 1, &second->Light), 0);  // no device: nothing to do
}

}  // namespace
