// The draw-state setters' device halves, the default device states and the restore of the
// device draw state, on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "media/graphics/light_handles.h"
#include "media/graphics/tests/device_state_fixture.h"

namespace {

using devicetest::DeviceModel;
using devicetest::DeviceStateTest;
namespace gfx = plat::gfx;

using DeviceDrawStateTest = DeviceStateTest;

// Widens the float's 32-bit pattern to int64_t so it compares directly with the recorded
// render-state arguments; for example, 1.0f gives 0x3F800000.
int64_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Copies the 16 floats a recorded call carries into a matrix. A payload of any other size fails
// the expectation and leaves the matrix all zero instead of reading past the data.
QzMatrix MatrixOf(const gfx::RecordedCall& call) {
  QzMatrix m{};
  EXPECT_EQ(call.data.size(), sizeof m.m);
  if (call.data.size() == sizeof m.m) std::memcpy(m.m, call.data.data(), sizeof m.m);
  return m;
}

// The corners arrive reversed, and the expectations show them put in order: left 10, top 20, width
// 110 - 10 = 100, height 220 - 20 = 200. The scissor gets the ordered corners as they are.
TEST_F(DeviceDrawStateTest, TheClipRectangleBecomesViewportScissorAndComposedProjection) {
  g_drawState.DrawTarget = -2;
  // Steps of 5 visit entries 0, 5, 10 and 15, the diagonal, so both matrices start as identity.
  for (int i = 0; i < 16; i += 5) g_drawState.Projection.m[i] = g_drawState.Viewport.m[i] = 1.0f;
  // An entry off the diagonal, so the composed matrix differs from the plain viewport and a mix-up
  // would show.
  g_drawState.Projection.m[14] = 3.0f;
  ASSERT_EQ(SetDrawClipRect(110, 220, 10, 20), 0);
  const std::vector<gfx::RecordedCall> viewports = rec_->CallsOf("SetViewport");
  ASSERT_EQ(viewports.size(), 1u);
  gfx::Viewport v;
  std::memcpy(&v, viewports[0].data.data(), sizeof v);
  EXPECT_EQ((std::vector<float>{float(v.X), float(v.Y), float(v.Width), float(v.Height), v.MinZ, v.MaxZ}),
            (std::vector<float>{10, 20, 100, 200, 0, 1}));
  EXPECT_EQ(rec_->CallsOf("SetScissorRect")[0].args, (std::vector<int64_t>{10, 20, 110, 220}));
  const std::vector<gfx::RecordedCall> transforms = rec_->CallsOf("SetTransform");
  ASSERT_EQ(transforms.size(), 1u);
  EXPECT_EQ(transforms[0].args, (std::vector<int64_t>{gfx::kTransformProjection}));
  QzMatrix composed;
  // The expected matrix is composed from the same inputs, and memcmp then demands a bit-for-bit
  // match with what was sent.
  ComposeDeviceProjection(g_drawState.Projection, g_drawState.Viewport, g_drawState.DrawAreaViewportInverse, &composed);
  const QzMatrix sent = MatrixOf(transforms[0]);
  EXPECT_EQ(std::memcmp(sent.m, composed.m, sizeof sent.m), 0);
  // The kept copy holds it transposed in vertex registers 2 to 5.
  EXPECT_EQ(g_deviceStateCache.VertexConstants[2][3], composed.m[12]);
  // The transposed layout puts entry 11 (row 2, column 3) in register 2 + 3 = 5, lane 2. The line
  // above checks entry 12 (row 3, column 0), which lands in register 2, lane 3.
  EXPECT_EQ(g_deviceStateCache.VertexConstants[5][2], composed.m[11]);
  // The scene is closed before a viewport change.
  BeginDeviceScene();
  // A rectangle unlike the first, so the viewport really changes while the scene is open.
  SetDrawClipRect(0, 0, 50, 50);
  EXPECT_FALSE(rec_->InScene());
}

TEST_F(DeviceDrawStateTest, FilterFogMatrixAndLightSettersReachTheDevice) {
  Clear();
  SetDrawFilterMode(2);
  SelectFogMode(1);
  SetFogColorRgb(1, 2, 3);
  SetFogDistanceRange(5.0f, 50.0f);
  DeviceModel m(rec_->Calls());
  // Filter mode 2 becomes min filter 3 and mip filter 2 on sampler 0, the same pair the sampler
  // setter sends for mode 2.
  EXPECT_EQ((m.sampler.at({0, gfx::kSampMinFilter})), 3u);
  EXPECT_EQ((m.sampler.at({0, gfx::kSampMipFilter})), 2u);
  EXPECT_EQ(m.Render(gfx::kRsFogVertexMode), 1u);
  // Red 1, green 2 and blue 3 pack one byte each below an opaque alpha of 0xFF.
  EXPECT_EQ(m.Render(gfx::kRsFogColor), 0xFF010203u);
  // Fog start and end travel as float bit patterns, not as rounded integers.
  EXPECT_EQ(m.Render(gfx::kRsFogStart), uint32_t(Bits(5.0f)));
  EXPECT_EQ(m.Render(gfx::kRsFogEnd), uint32_t(Bits(50.0f)));
  // The fog setters see what the device holds: the same values again send nothing.
  Clear();
  SelectFogMode(1);
  SetFogColorRgb(1, 2, 3);
  SetFogDistanceRange(5.0f, 50.0f);
  EXPECT_TRUE(rec_->Calls().empty());

  QzMatrix world{}, view{};
  // Both matrices start as identity. World entry 12 and view entry 13 then make each one
  // recognisable in what is sent.
  for (int i = 0; i < 16; i += 5) world.m[i] = view.m[i] = 1.0f;
  world.m[12] = 7.0f;
  view.m[13] = -2.0f;
  SetWorldMatrix(&world);
  StoreViewMatrix(&view);
  const std::vector<gfx::RecordedCall> transforms = rec_->CallsOf("SetTransform");
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_EQ(transforms[0].args[0], gfx::kTransformWorld);
  EXPECT_EQ(MatrixOf(transforms[0]).m[12], 7.0f);
  EXPECT_EQ(transforms[1].args[0], gfx::kTransformView);
  // View entry 13 (row 3, column 1) transposes into register 6 + 1 = 7, lane 3.
  EXPECT_EQ(g_deviceStateCache.VertexConstants[7][3], -2.0f) << "the view matrix transposed into registers 6 to 9";

  DeviceLight light{};
  light.Type = 1;
  light.Position = {1.0f, 2.0f, 3.0f};
  light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  Clear();
  SendLightToDevice(0, 1, &light);
  // A null light sent as off produces only a LightEnable call with no SetLight, as the op list
  // below shows.
  SendLightToDevice(2, 0, nullptr);
  std::vector<std::string> ops;
  for (const gfx::RecordedCall& c : rec_->Calls()) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"SetLight", "LightEnable", "LightEnable"}));
  EXPECT_EQ(rec_->CallsOf("LightEnable")[1].args, (std::vector<int64_t>{2, 0}));
  gfx::Light sent;
  std::memcpy(&sent, rec_->CallsOf("SetLight")[0].data.data(), sizeof sent);
  EXPECT_EQ(sent.Position.y, 2.0f);
  // The shader form of light 0: its position in view space and its diffuse colour.
  EXPECT_EQ(g_deviceStateCache.VertexConstants[14][1], 0.0f);
  // Lane 1 is 0 because the light's y of 2 meets the view's -2 in entry 13. Lane 3 holds a w of 1.
  EXPECT_EQ(g_deviceStateCache.VertexConstants[14][3], 1.0f);
  // Green 0.25 is the diffuse colour's second lane in vertex register 16. Its red 0.5 is also kept
  // in pixel register 9, so both shader stages hold the colour.
  EXPECT_EQ(g_deviceStateCache.VertexConstants[16][1], 0.25f);
  EXPECT_EQ(g_deviceStateCache.PixelConstants[9][0], 0.5f);
}

TEST_F(DeviceDrawStateTest, TheRestoreResendsTheKeptStatesToANewDevice) {
  // The expected viewport below follows from these corners: X 5 and height 206 - 6 = 200.
  g_drawState.ClipRect = QzRect{5, 6, 305, 206};
  // Binding a texture gives the cache device objects that the forget step must drop.
  ApplyDrawSettings(nullptr, Tex(0), 0);
  SetZEnableState(1);
  SetZFuncState(3);
  SetLightingEnable(0);
  SetDiffuseMaterialSourceState(1);
  DeviceMaterial material{};
  material.Power = 9.0f;
  SetMaterialCached(&material);
  // The device goes; its objects with it.
  ForgetDeviceStateObjects();
  EXPECT_EQ(g_deviceStateCache.Stages[0].Texture, nullptr);
  EXPECT_EQ(g_deviceStateCache.DrawTexture, nullptr);
  Clear();
  ASSERT_EQ(RestoreDeviceDrawState(), 0);
  // The flag is back at 0 once the restore returns, so later setters again skip equal values.
  EXPECT_EQ(g_deviceStateCache.Force, 0);
  const DeviceModel m(rec_->Calls());
  // Dither and shade mode are set by none of the calls above; the restore's defaults supply them.
  EXPECT_EQ(m.Render(gfx::kRsDitherEnable), 0u);
  EXPECT_EQ(m.Render(gfx::kRsZEnable), 1u);
  EXPECT_EQ(m.Render(gfx::kRsZFunc), 3u);
  EXPECT_EQ(m.Render(gfx::kRsLighting), 0u);
  EXPECT_EQ(m.Render(gfx::kRsDiffuseMaterialSource), 1u);
  EXPECT_EQ(m.Render(gfx::kRsShadeMode), 1u);
  EXPECT_EQ((m.sampler.at({7, gfx::kSampAddressU})), 3u) << "every sampler of every stage";
  gfx::Viewport v;
  std::memcpy(&v, rec_->CallsOf("SetViewport")[0].data.data(), sizeof v);
  EXPECT_EQ(v.X, 5u);
  EXPECT_EQ(v.Height, 200u);
  EXPECT_EQ(rec_->CallsOf("SetMaterial").size(), 1u);
  EXPECT_EQ(rec_->CallsOf("SetTransform").size(), 2u) << "world and view";
  // No call names a texture of the old device.
  for (const gfx::RecordedCall& c : rec_->CallsOf("SetTexture")) EXPECT_EQ(c.args[1], 0);
  // Without a device all three refuse with -1. The pointer is put back afterwards so the rest of
  // the fixture still finds its device.
  EXPECT_EQ(g_deviceStateCache.BlendDirty, 1) << "the next draw applies its blend state anew";

  gfx::Device* device = g_deviceObjects.Device;
  g_deviceObjects.Device = nullptr;
  EXPECT_EQ(RestoreDeviceDrawState(), -1);
  EXPECT_EQ(InitDeviceDrawState(), -1);
  EXPECT_EQ(SetDefaultDeviceStates(), -1);
  g_deviceObjects.Device = device;
}

TEST_F(DeviceDrawStateTest, DefaultStatesUnbindShadersAndSetTheCoordinateSets) {
  g_deviceStateCache.BoundPixelShader = &g_deviceStateCache;  // only compared with null
  // A nonzero format, so resetting it to 0 can be seen.
  g_deviceStateCache.Fvf = 0x144;
  // Vertices are queued before recording starts, so their flush shows up as a DrawPrimitiveUP
  // call.
  Pending();
  Clear();
  ASSERT_EQ(SetDefaultDeviceStates(), 0);
  const std::vector<gfx::RecordedCall>& calls = rec_->Calls();
  std::vector<std::string> ops;
  for (const gfx::RecordedCall& c : calls) ops.push_back(c.op);
  // If no draw was recorded, find returns end, which is not less than any position, so the check
  // fails.
  EXPECT_LT(std::find(ops.begin(), ops.end(), "DrawPrimitiveUP"), std::find(ops.begin(), ops.end(), "SetSamplerState"))
      << "the pending vertices first";
  const DeviceModel m(calls);
  EXPECT_EQ(m.Stage(0, gfx::kTssTexCoordIndex), 0u);
  EXPECT_EQ(m.Stage(1, gfx::kTssTexCoordIndex), 1u);
  EXPECT_EQ(m.Stage(2, gfx::kTssTexCoordIndex), 1u);
  EXPECT_EQ(m.Stage(3, gfx::kTssTexCoordIndex), 0u);
  // Value 1 is the same code SetCullModeState(0) sends for no culling.
  EXPECT_EQ(m.Render(gfx::kRsCullMode), 1u);
  EXPECT_EQ(rec_->CallsOf("SetPixelShader").size(), 1u);
  EXPECT_EQ(g_deviceStateCache.BoundPixelShader, nullptr);
  EXPECT_EQ(g_deviceStateCache.Fvf, 0u);
  // The defaults also store this pixel constant, not only device states.
  EXPECT_EQ(g_deviceStateCache.PixelConstants[0][2], 1.0f);
}

TEST_F(DeviceDrawStateTest, LitDrawsSendTheLightsAndTheChangedMaterialAndUnlitOnesSwitchLightingOff) {
  // -1 means the light could not be made. The test stops there because nothing below would mean
  // anything.
  const int light = CreateDirectionalLight(0.0f, 0.0f, 2.0f);
  ASSERT_NE(light, -1);
  // Marking the material changed is what makes the lit draw send it.
  g_lighting.MaterialChanged = 1;
  g_lighting.Material.Power = 5.0f;
  // Lighting starts off, so the lit draw has to switch it on.
  SetLightingEnable(0);
  Clear();
  ApplyDrawSettings(nullptr, nullptr, kDrawLighting | kDrawColorModulation);
  DeviceModel m(rec_->Calls());
  EXPECT_EQ(m.Render(gfx::kRsLighting), 1u);
  EXPECT_EQ(m.Render(gfx::kRsDiffuseMaterialSource), 1u) << "colour from the vertices unless the material is asked";
  EXPECT_EQ(m.Render(gfx::kRsSpecularMaterialSource), 2u);
  EXPECT_FALSE(rec_->CallsOf("SetLight").empty());
  ASSERT_EQ(rec_->CallsOf("SetMaterial").size(), 1u);
  // The draw clears the changed mark once it has copied the material into the device-side lighting
  // state.
  EXPECT_EQ(g_lighting.MaterialChanged, 0);
  EXPECT_EQ(g_deviceLights.Material.Power, 5.0f);

  Clear();
  // Without kDrawLighting the draw turns lighting off. The material is unchanged since the last
  // draw, so no SetMaterial is sent.
  ApplyDrawSettings(nullptr, nullptr, kDrawColorModulation);
  m = DeviceModel(rec_->Calls());
  EXPECT_EQ(m.Render(gfx::kRsLighting), 0u);
  EXPECT_TRUE(rec_->CallsOf("SetMaterial").empty());
  RemoveLightHandle(light);
}

}  // namespace
