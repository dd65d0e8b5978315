// The state cache's setters on the recording device: what reaches the device, when the
// pending vertices are drawn first, what the force flag re-sends, and the kept shader
// constants.
#include "media/graphics/device_state_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "media/graphics/tests/device_state_fixture.h"
#include "testing/log_capture.h"

namespace {

using devicetest::DeviceStateTest;
namespace gfx = plat::gfx;

using DeviceStateCacheTest = DeviceStateTest;

// Widens the float's bit pattern for comparison with recorded arguments; for example, 100.0f gives
// 0x42C80000.
int64_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST_F(DeviceStateCacheTest, RenderStateSettersSkipEqualValuesAndFlushBeforeAChange) {
  struct Case {
    const char* what;
    std::function<int()> set;
    std::vector<int64_t> sent;  // the render state and value; empty: nothing sent
    // Whether the queued vertices must be drawn before the state goes out.
    bool flushes;
  } cases[] = {
      {"Z function", [] { return SetZFuncState(2); }, {gfx::kRsZFunc, 2}, true},
      {"Z function again", [] { return SetZFuncState(2); }, {}, false},
      {"Z enable 2 means off", [] { return SetZEnableState(2); }, {}, false},
      {"Z enable", [] { return SetZEnableState(1); }, {gfx::kRsZEnable, 1}, true},
      {"Z write", [] { return SetZWriteState(1); }, {gfx::kRsZWriteEnable, 1}, true},
      {"depth bias", [] { return SetDepthBiasState(-3); }, {gfx::kRsDepthBias, uint32_t(-3)}, true},
      {"cull clockwise", [] { return SetCullModeState(2); }, {gfx::kRsCullMode, 2}, true},
      {"cull other codes", [] { return SetCullModeState(1); }, {gfx::kRsCullMode, 3}, true},
      {"cull none", [] { return SetCullModeState(0); }, {gfx::kRsCullMode, 1}, true},
      {"diffuse from vertices", [] { return SetDiffuseMaterialSourceState(7); }, {gfx::kRsDiffuseMaterialSource, 1},
       true},
      {"specular from vertices", [] { return SetSpecularMaterialSourceState(1); },
       {gfx::kRsSpecularMaterialSource, 2}, true},
      {"fog on", [] { return SetFogEnableState(1); }, {gfx::kRsFogEnable, 1}, true},
      {"fog colour", [] { return SetFogColorState(0xFF102030u); }, {gfx::kRsFogColor, 0xFF102030u}, true},
      {"fog mode", [] { return SetFogModeState(3); }, {gfx::kRsFogVertexMode, 3}, true},
      {"lighting does not flush", [] { return SetLightingEnable(1); }, {gfx::kRsLighting, 1}, false},
  };
  // The cases run in order against one shared cache, so each "again" row depends on the row before
  // it. The mappings seen here: cull 2 stays 2, 1 becomes 3 and 0 becomes 1. Diffuse 7 becomes 1
  // and specular 1 becomes 2. Depth bias -3 goes out as its unsigned 32-bit pattern.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh vertices are queued for each case, so a flush caused by the setter is visible.
    Pending();
    Clear();
    EXPECT_EQ(c.set(), 0);
    const std::vector<gfx::RecordedCall> states = rec_->CallsOf("SetRenderState");
    if (c.sent.empty()) {
      EXPECT_TRUE(states.empty());
    } else {
      ASSERT_EQ(states.size(), 1u);
      EXPECT_EQ(states[0].args, c.sent);
    }
    const std::vector<std::string> ops = Ops();
    const auto draw = std::find(ops.begin(), ops.end(), "DrawPrimitiveUP");
    EXPECT_EQ(draw != ops.end(), c.flushes);
    if (draw != ops.end()) {
      // When a draw happens, it must come before the render state it protects.
      EXPECT_LT(draw - ops.begin(), std::find(ops.begin(), ops.end(), "SetRenderState") - ops.begin());
    }
    // Draws whatever a non-flushing case left queued, so the next case starts from an empty batch.
    FlushVertexBatch();
  }

  // Under the force flag an unchanged value is sent again, after a flush.
  Pending();
  Clear();
  // The flag is raised only around one call, so that a value equal to the cache is sent anyway.
  g_deviceStateCache.Force = 1;
  SetZFuncState(2);
  g_deviceStateCache.Force = 0;
  EXPECT_EQ(Ops(), (std::vector<std::string>{"DrawPrimitiveUP", "SetRenderState"}));

  // Without a device: -1 for the Z set, 0 for the others; nothing is sent.
  gfx::Device* device = g_deviceObjects.Device;
  // Only the Z setter reports the missing device as -1; the cull and fog setters still return 0.
  g_deviceObjects.Device = nullptr;
  EXPECT_EQ(SetZFuncState(5), -1);
  EXPECT_EQ(SetCullModeState(2), 0);
  EXPECT_EQ(SetFogColorState(1), 0);
  g_deviceObjects.Device = device;
}

TEST_F(DeviceStateCacheTest, FogRangeSendsItsBitsAndKeepsTheFogConstantUnguarded) {
  // The density is set first so it can be found in lane 2 of the fog constant.
  SetFogDensityState(0.5f);
  Clear();
  ASSERT_EQ(SetFogRangeState(100.0f, 500.0f), 0);
  const std::vector<gfx::RecordedCall> states = rec_->CallsOf("SetRenderState");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].args, (std::vector<int64_t>{gfx::kRsFogStart, Bits(100.0f)}));
  EXPECT_EQ(states[1].args, (std::vector<int64_t>{gfx::kRsFogEnd, Bits(500.0f)}));
  const float* fog = g_deviceStateCache.VertexConstants[10];
  // These lanes let the fog factor be computed as end/(end - start) + d * (-1/(end - start)). Here
  // that is 500/400 = 1.25 and -1/400.
  EXPECT_FLOAT_EQ(fog[0], 500.0f / 400.0f);
  EXPECT_FLOAT_EQ(fog[1], -1.0f / 400.0f);
  EXPECT_EQ(fog[2], 0.5f);
  // Lane 3 holds e as a float.
  EXPECT_EQ(fog[3], 2.7182817f);
  // Only the end changes: only the end is sent.
  Clear();
  // The start equals its cached 100, so only the end is sent. Then end - start = 0, and -1/0 is
  // infinite.
  SetFogRangeState(100.0f, 100.0f);
  ASSERT_EQ(rec_->CallsOf("SetRenderState").size(), 1u);
  EXPECT_TRUE(std::isinf(g_deviceStateCache.VertexConstants[10][1])) << "equal start and end stay unguarded";
}

TEST_F(DeviceStateCacheTest, SamplerSettersTouchTheActiveSamplersAndRefuseBadArguments) {
  ASSERT_EQ(g_deviceStateCache.ActiveSamplers, 1) << "the untextured state of the set-up";
  // Two active samplers, so every filter call below appears for sampler 0 and then sampler 1.
  g_deviceStateCache.ActiveSamplers = 2;
  // Per sampler a filter is sent only where its copy differs: the set-up left sampler 0
  // at nearest and sampler 1 untouched.
  using Calls = std::vector<std::vector<int64_t>>;
  constexpr int64_t kMag = gfx::kSampMagFilter, kMin = gfx::kSampMinFilter, kMip = gfx::kSampMipFilter;
  struct Case {
    int mode, result;
    Calls sent;
  } cases[] = {
      {1, 0, {{0, kMag, 2}, {0, kMin, 2}, {1, kMag, 2}, {1, kMin, 2}}},
      {1, 0, {}},
      {2, 0, {{0, kMin, 3}, {0, kMip, 2}, {1, kMin, 3}, {1, kMip, 2}}},
      {0, 0, {{0, kMag, 1}, {0, kMin, 1}, {0, kMip, 0}, {1, kMag, 1}, {1, kMin, 1}, {1, kMip, 0}}},
      {3, -1, {}},
      {-1, -1, {}},
  };
  auto samplerCalls = [this] {
    Calls sent;
    for (const gfx::RecordedCall& call : rec_->CallsOf("SetSamplerState")) sent.push_back(call.args);
    return sent;
  };
  // Trace of the cases. Mode 1 sends mag and min 2. Repeating it sends nothing. Mode 2 sends only
  // min 3 and mip 2, because mag already holds 2. Mode 0 resets all three. Modes 3 and -1 return
  // -1 and send nothing.
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(SetSamplerFilterStates(c.mode), c.result) << c.mode;
    EXPECT_EQ(samplerCalls(), c.sent) << "mode " << c.mode;
  }

  Clear();
  SetMaxAnisotropyStates(4);
  SetMaxAnisotropyStates(0);
  // 4 is sent, 0 is taken as 1 and sent, then 1 matches the cache and sends nothing: four calls in
  // all.
  SetMaxAnisotropyStates(1);
  EXPECT_EQ(samplerCalls(), (Calls{{0, gfx::kSampMaxAnisotropy, 4}, {1, gfx::kSampMaxAnisotropy, 4},
                                    {0, gfx::kSampMaxAnisotropy, 1}, {1, gfx::kSampMaxAnisotropy, 1}}))
      << "0 is taken as 1";

  // Sampler 8 is past the eight samplers. -1 addresses all of them.
  EXPECT_EQ(SetSamplerAddressUState(8, 3), -1);
  EXPECT_EQ(SetSamplerAddressUState(-1, 3), 0);
  Clear();
  EXPECT_EQ(SetSamplerAddressUState(-1, 3), 0);
  EXPECT_TRUE(rec_->Calls().empty()) << "all eight hold 3 already";
  EXPECT_EQ(SetSamplerAddressVState(-1, 1), 0);
  const Calls sent = samplerCalls();
  ASSERT_EQ(sent.size(), 8u);
  // With -1 the samplers are visited from 7 down to 0.
  EXPECT_EQ(sent.front(), (std::vector<int64_t>{7, gfx::kSampAddressV, 1}));
  EXPECT_EQ(sent.back(), (std::vector<int64_t>{0, gfx::kSampAddressV, 1}));
}

TEST_F(DeviceStateCacheTest, AFailedViewportIsLoggedAndTriedAgainWhileAZOnlyChangeIsSkipped) {
  qztest::ScopedLogCapture log;
  // The device refuses this viewport.
  const DeviceViewport tooWide{0, 0, 2000, 100, 0.0f, 1.0f};
  const DeviceViewport before = g_deviceStateCache.Viewport;
  EXPECT_EQ(SetDeviceViewport(&tooWide), -1);
  EXPECT_EQ(SetDeviceViewport(&tooWide), -1);
  // The refused viewport never enters the cache, so the second attempt is not skipped as equal.
  EXPECT_EQ(rec_->CallsOf("SetViewport").size(), 2u) << "the refused value was not kept";
  EXPECT_EQ(g_deviceStateCache.Viewport.Width, before.Width);
  EXPECT_NE(log.Contents().find("ビューポートのセットに失敗しました ErrorCode 8876086c\r\n"), std::string::npos);

  Clear();
  const DeviceViewport half{10, 20, 300, 200, 0.0f, 1.0f};
  EXPECT_EQ(SetDeviceViewport(&half), 0);
  const DeviceViewport deeper{10, 20, 300, 200, 0.5f, 0.7f};
  // These differ only in MinZ and MaxZ. The setter returns 0 without a call, and the cache keeps
  // the old depth range.
  EXPECT_EQ(SetDeviceViewport(&deeper), 0);
  EXPECT_EQ(rec_->CallsOf("SetViewport").size(), 1u);
  EXPECT_EQ(g_deviceStateCache.Viewport.MaxZ, 1.0f);
}

TEST_F(DeviceStateCacheTest, ShaderConstantsPastTheKeptRegistersAreRefused) {
  // 300 registers' worth of floats, more than any case reads.
  const std::vector<float> data(4 * 300, 7.0f);
  struct Case {
    bool vertex;
    int start, count, result;
  } cases[] = {
      {true, 250, 6, 0}, {true, 250, 7, -1}, {true, -1, 1, -1}, {true, 0, 256, 0}, {true, 256, 0, 0},
      {false, 31, 1, 0}, {false, 31, 2, -1}, {false, 40, 1, -1},
  };
  for (const Case& c : cases) {
    // The last lanes are reset before each case, so a 7 there proves the write reached the final
    // register.
    g_deviceStateCache.VertexConstants[255][3] = 0.0f;
    g_deviceStateCache.PixelConstants[31][3] = 0.0f;
    const int result = c.vertex ? StoreVertexShaderConstants(c.start, c.count, data.data())
                                : StorePixelShaderConstants(c.start, c.count, data.data());
    EXPECT_EQ(result, c.result) << c.start << " + " << c.count;
    const float last = c.vertex ? g_deviceStateCache.VertexConstants[255][3] : g_deviceStateCache.PixelConstants[31][3];
    // The final register counts as reached only when start + count lands exactly on 256 for vertex
    // or 32 for pixel. For example, 250 + 6 = 256 reaches it, while 250 + 7 is refused.
    const bool reachesLast = c.result == 0 && c.count > 0 && c.start + c.count == (c.vertex ? 256 : 32);
    EXPECT_EQ(last, reachesLast ? 7.0f : 0.0f);
  }
  EXPECT_TRUE(rec_->CallsOf("SetVertexShaderConstantF").empty()) << "the fixed path keeps copies only";

  // On the programmable path the device gets them, after the kept copy when it held the
  // caller's ranges.
  g_deviceStateCache.ProgrammablePath = 1;
  // The mark is set here so the store must first resend the whole kept copy (0, 256) and then the
  // caller's range (3, 1). The store clears the mark after doing so.
  g_deviceStateCache.ConstantsOwner = 1;
  EXPECT_EQ(StoreVertexShaderConstants(3, 1, data.data()), 0);
  const std::vector<gfx::RecordedCall> sent = rec_->CallsOf("SetVertexShaderConstantF");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].args, (std::vector<int64_t>{0, 256}));
  EXPECT_EQ(sent[1].args, (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(g_deviceStateCache.ConstantsOwner, 0);
}

TEST_F(DeviceStateCacheTest, ReapplySendsEveryCachedValueInOrder) {
  // Values other than the defaults, so the reapply has something of its own to send.
  SetZFuncState(2);
  SetZWriteState(1);
  SetCullModeState(2);
  Clear();
  ASSERT_EQ(ReapplyDeviceStates(), 0);
  EXPECT_EQ(g_deviceStateCache.Force, 0);
  // Each group in its place: viewport, scissor, the defaults, the filters, the blend
  // state, the Z set, cull and shade mode last.
  const std::vector<gfx::RecordedCall>& calls = rec_->Calls();
  // Returns the index of the first call, or the last when asked, whose op matches and whose
  // arguments begin with head. It returns -1 if none does.
  auto at = [&](const char* op, std::vector<int64_t> head, bool last = false) {
    int found = -1;
    for (int i = 0; i < int(calls.size()); ++i) {
      const gfx::RecordedCall& c = calls[size_t(i)];
      if (c.op == op && c.args.size() >= head.size() && std::equal(head.begin(), head.end(), c.args.begin())) {
        found = i;
        if (!last) break;
      }
    }
    EXPECT_NE(found, -1) << op << " " << (head.empty() ? -1 : head[0]);
    return found;
  };
  const std::vector<int> order{
      at("SetViewport", {}),
      at("SetScissorRect", {}),
      at("SetSamplerState", {0, gfx::kSampAddressU}),
      at("SetRenderState", {gfx::kRsDitherEnable}),
      at("SetSamplerState", {0, gfx::kSampMagFilter}),
      at("SetRenderState", {gfx::kRsAlphaFunc}),
      at("SetRenderState", {gfx::kRsAlphaRef}),
      at("SetRenderState", {gfx::kRsAlphaTestEnable}),
      at("SetRenderState", {gfx::kRsAlphaBlendEnable}),
      at("SetRenderState", {gfx::kRsTextureFactor}),
      at("SetTexture", {0}),
      at("SetTextureStageState", {0, gfx::kTssAlphaOp}),
      at("SetTextureStageState", {1, gfx::kTssColorOp}),
      at("SetRenderState", {gfx::kRsZEnable}),
      at("SetRenderState", {gfx::kRsZWriteEnable}),
      at("SetRenderState", {gfx::kRsZFunc}),
      at("SetRenderState", {gfx::kRsDepthBias}),
      at("SetRenderState", {gfx::kRsCullMode}, true),
      at("SetRenderState", {gfx::kRsShadeMode}, true),
  };
  // Sorted indices mean each group came after the one listed before it.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(order);
  // The final shade-mode call is the last call the reapply makes.
  EXPECT_EQ(order.back(), int(calls.size()) - 1);
  const devicetest::DeviceModel m = Model();
  EXPECT_EQ(m.Render(gfx::kRsZFunc), 2u);
  EXPECT_EQ(m.Render(gfx::kRsZWriteEnable), 1u);
  EXPECT_EQ(m.Render(gfx::kRsCullMode), 2u);
  EXPECT_EQ(m.Render(gfx::kRsShadeMode), 1u);
  EXPECT_EQ(m.Render(gfx::kRsDitherEnable), 0u);
  EXPECT_EQ(m.Render(gfx::kRsAlphaBlendEnable), 0u);
  // Stage 0 selects argument 2 for colour and stage 1 is disabled.
  EXPECT_EQ(m.Stage(0, gfx::kTssColorOp), gfx::kTopSelectArg2);
  EXPECT_EQ(m.Stage(1, gfx::kTssColorOp), gfx::kTopDisable);
  EXPECT_EQ(m.Stage(1, gfx::kTssTexCoordIndex), 1u) << "the defaults set the coordinate sets";
}

TEST_F(DeviceStateCacheTest, TextureTransformsCoordinateSetsAndTheRenderTarget) {
  QzMatrix scale{};
  for (int i = 0; i < 16; i += 5) scale.m[i] = 2.0f;
  struct Case {
    int stage, on;
    std::vector<std::string> ops;
  } cases[] = {
      {5, 0, {}},                                                   // off and asked off: nothing
      {5, 1, {"SetTextureStageState", "SetTransform"}},             // flags 3, then the matrix
      {5, 1, {"SetTransform"}},                                     // on already: the matrix only
      {5, 0, {"SetTextureStageState"}},                             // flags 0
      {-1, 1, {"SetTextureStageState", "SetTransform", "SetTextureStageState", "SetTransform",
               "SetTextureStageState", "SetTransform", "SetTextureStageState", "SetTransform"}},
      {9, 1, {}},                                                   // no such stage
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(SetTexCoordTransformState(c.stage, c.on, &scale), 0);
    EXPECT_EQ(Ops(), c.ops) << "stage " << c.stage << " on " << c.on;
    // The index [3] is read only when the full sequence matched, so a failed case cannot read past
    // the calls.
    if (c.stage == -1 && Ops() == c.ops) {
      EXPECT_EQ(rec_->CallsOf("SetTransform")[3].args, (std::vector<int64_t>{gfx::kTransformTexture0 + 3}));
    }
  }
  // The -1 case left stage 3's transform on.
  EXPECT_EQ(g_deviceStateCache.TexTransforms[3].On, 1);

  // Each stage's coordinate set becomes its own number where it differs.
  Clear();
  ASSERT_EQ(ResetTexCoordIndices(), 0);
  // Model() is kept apart from recent, which holds only the calls made since the Clear above.
  const devicetest::DeviceModel m = Model(), recent(rec_->Calls());
  for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(m.Stage(s, gfx::kTssTexCoordIndex), s);
  // Stage 1 already held set 1, so it is not sent again.
  EXPECT_EQ(recent.stage.count({1, gfx::kTssTexCoordIndex}), 0u) << "stage 1 holds set 1 already";
  EXPECT_EQ(recent.stage.count({7, gfx::kTssTexCoordIndex}), 1u);

  // A new render target brings a viewport of its size.
  gfx::Surface* target = nullptr;
  ASSERT_EQ(g_deviceObjects.Device->CreateRenderTarget(200, 100, gfx::kFmtX8R8G8B8, 0, 0, 0, &target), gfx::kOk);
  Clear();
  EXPECT_EQ(SetDeviceRenderTarget(target), 0);
  // The same surface a second time is skipped, as the single SetRenderTarget shows.
  EXPECT_EQ(SetDeviceRenderTarget(target), 0);
  EXPECT_EQ(rec_->CallsOf("SetRenderTarget").size(), 1u);
  EXPECT_EQ(g_deviceStateCache.Viewport.Width, 200u);
  EXPECT_EQ(g_deviceStateCache.Viewport.Height, 100u);
  gfx::Surface* back = nullptr;
  g_deviceObjects.Device->GetBackBuffer(0, 0, gfx::kBackBufferMono, &back);
  // The back buffer is restored as the target before the test's own surface is released.
  SetDeviceRenderTarget(back);
  target->Release();
}

TEST_F(DeviceStateCacheTest, CallerConstantRangesAndTheKeptCopyTakeTurnsOnTheDevice) {
  const float mine[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int32_t flags[2] = {1, 0};
  // A float range of two registers starting at 40, and at index 2 a range of two flags starting at
  // 3.
  g_deviceStateCache.CallerRanges[0] = ShaderConstantRange{40, 2, mine};
  g_deviceStateCache.CallerRanges[2] = ShaderConstantRange{3, 2, flags};
  UploadShaderConstants(1);
  EXPECT_TRUE(rec_->Calls().empty()) << "the fixed path sends no constants";
  g_deviceStateCache.ProgrammablePath = 1;
  UploadShaderConstants(1);
  UploadShaderConstants(1);
  UploadShaderConstants(0);
  // The first vertex upload sends the caller's float range and then its flags. The repeat sends
  // one float call and no flag call. The pixel upload sends one float call.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"SetVertexShaderConstantF", "SetVertexShaderConstantB",
                                             "SetVertexShaderConstantF", "SetPixelShaderConstantF"}));
  EXPECT_EQ(rec_->Calls()[0].args, (std::vector<int64_t>{40, 2}));
  // The pixel upload sends all 32 kept pixel registers from 0.
  EXPECT_EQ(rec_->Calls()[3].args, (std::vector<int64_t>{0, 32}));
}

}  // namespace
