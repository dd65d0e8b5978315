// A fixture for the state cache, vertex batch and blend-state tests: a recording device
// made directly (no library start), the draw state at its defaults on a 640 x 480 screen
// on the device path, the device draw state set up, and two textures to draw with. The
// recorded calls start empty in each test. Everything is given back afterwards, and the
// recording device must have seen no misuse.
//
// DeviceModel replays recorded calls into the state the device ends up in, so that a test
// can ask what the device holds as well as which calls reached it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "media/graphics/blend_state.h"
#include "media/graphics/device_lights.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/light_handles.h"
#include "media/graphics/vertex_batch.h"
#include "media/platform/recording_device.h"
#include "media/platform/window_backend.h"

namespace devicetest {

namespace gfx = plat::gfx;

struct DeviceModel {
  std::map<uint32_t, uint32_t> render;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> stage;    // (stage, type)
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> sampler;  // (sampler, type)
  std::map<uint32_t, int64_t> texture;                        // stage -> object id

  explicit DeviceModel(const std::vector<gfx::RecordedCall>& calls) {
    for (const gfx::RecordedCall& c : calls) {
      if (c.op == "SetRenderState") render[uint32_t(c.args[0])] = uint32_t(c.args[1]);
      if (c.op == "SetTextureStageState") stage[{uint32_t(c.args[0]), uint32_t(c.args[1])}] = uint32_t(c.args[2]);
      if (c.op == "SetSamplerState") sampler[{uint32_t(c.args[0]), uint32_t(c.args[1])}] = uint32_t(c.args[2]);
      if (c.op == "SetTexture") texture[uint32_t(c.args[0])] = c.args[1];
    }
  }
  uint32_t Render(uint32_t state) const {
    const auto found = render.find(state);
    return found != render.end() ? found->second : 0xDEADu;
  }
  uint32_t Stage(uint32_t s, uint32_t type) const {
    const auto found = stage.find({s, type});
    return found != stage.end() ? found->second : 0xDEADu;
  }
};

class DeviceStateTest : public ::testing::Test {
 protected:
  void SetUp() override { Open({}); }

  void Open(const gfx::RecordingOptions& options) {
    savedDraw_ = g_drawState;
    savedScreen_ = g_screenSettings;
    plat::ResetMessageLayerForTests();
    plat::UseScriptedWindowBackend().Reset();
    gfx::UseRecordingDevice(options);
    adapter_ = gfx::OpenAdapter();
    gfx::PresentParameters p{640, 480, gfx::kFmtX8R8G8B8, 1, 0, 0, gfx::kSwapEffectCopy, nullptr, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(adapter_->CreateDevice(0, gfx::kDeviceHal, nullptr, gfx::kCreateSoftwareVertexProcessing, &p,
                                     &g_deviceObjects.Device),
              gfx::kOk);
    g_deviceObjects.BlendOperation = options.noBlendOperation ? 0 : 1;
    rec_ = gfx::GetRecordingDevice();
    for (gfx::Texture*& t : textures_) {
      ASSERT_EQ(g_deviceObjects.Device->CreateTexture(16, 16, 1, 0, gfx::kFmtA8R8G8B8, gfx::kPoolManaged, &t),
                gfx::kOk);
    }
    g_deviceStateCache = DeviceStateCache{};
    g_deviceLights = DeviceLightingCopy{};
    g_drawState = DrawState{};
    g_drawState.BrightColor = 0xFFFFFF;
    g_drawState.BlendImage = -1;
    g_drawState.MaxAnisotropy = 1;
    for (int s = 0; s < 8; ++s) g_drawState.AddressU[s] = g_drawState.AddressV[s] = 3;
    g_drawState.Z2D = g_drawState.Z3D = DrawZSettings{0, 0, 4, 0};
    g_screenSettings.Width = 640;
    g_screenSettings.Height = 480;
    g_screenSettings.RenderingPathInUse = 1;
    ASSERT_EQ(InitDeviceDrawState(), 0);
    FlushVertexBatch();  // the pending point of the set-up
    history_.clear();
    Clear();
  }

  // Empties the recorded calls; the model still knows what they set.
  void Clear() {
    history_.insert(history_.end(), rec_->Calls().begin(), rec_->Calls().end());
    rec_->ClearCalls();
  }

  void TearDown() override {
    EndDeviceScene();
    for (gfx::Texture*& t : textures_) {
      if (t != nullptr) t->Release();
      t = nullptr;
    }
    g_deviceObjects.Device->Release();
    g_deviceObjects.Device = nullptr;
    g_deviceObjects.InScene = 0;
    adapter_->Release();
    EXPECT_EQ(rec_->LiveObjects(), 0);
    for (const std::string& fault : rec_->Faults()) ADD_FAILURE() << fault;
    gfx::UseGlDevice();
    g_deviceStateCache = DeviceStateCache{};
    g_vertexBatch.Count = 0;
    g_drawState = savedDraw_;
    g_screenSettings = savedScreen_;
    plat::ResetMessageLayerForTests();
  }

  // The textures as the draws hand them over, and the ids the recording gives them.
  void* Tex(int i) { return textures_[i]; }
  int64_t TexId(int i) { return rec_->IdOf(textures_[i]); }

  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const gfx::RecordedCall& c : rec_->Calls()) ops.push_back(c.op);
    return ops;
  }
  // The device's state after everything since it was made.
  DeviceModel Model() const {
    std::vector<gfx::RecordedCall> all = history_;
    all.insert(all.end(), rec_->Calls().begin(), rec_->Calls().end());
    return DeviceModel(all);
  }

  // Leaves n pending colour vertices in a triangle list, so that a flush shows.
  void Pending(int n = 3) {
    SelectVertexKind(kColorVertexKind);
    ASSERT_NE(AppendBatchVertices(gfx::kPrimTriangleList, n), nullptr);
  }

  gfx::Adapter* adapter_ = nullptr;
  gfx::RecordingDevice* rec_ = nullptr;
  gfx::Texture* textures_[2] = {};
  std::vector<gfx::RecordedCall> history_;
  DrawState savedDraw_{};
  ScreenSettings savedScreen_{};
};

}  // namespace devicetest
