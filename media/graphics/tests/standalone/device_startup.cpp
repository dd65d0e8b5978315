// Device start-up and shutdown inside the library's start and end, on the recording
// device, the scripted window backend and the manual clock: the path taken, the log
// lines, the calls the device received, and that every failure the start-up knows gives
// the library to the software path with nothing of the device left behind.
#include "media/graphics/device_startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/format_tables.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/shaders.h"
#include "media/platform/recording_device.h"
#include "media/platform/text.h"
#include "tools/archive_writer.h"

namespace {

namespace gfx = plat::gfx;
using plat::DisplayMode;

// Fixture for the start-up tests; each test starts the library with `Start` or its own calls.
// `TearDown` checks that the recording device was left with nothing and restores the globals that
// start-up or the tests change.
class DeviceStartupTest : public qztest::ScriptedLibraryTest {
 protected:
  // The base tear-down runs first, so the live-object count and the fault list are read only after
  // it has run.
  void TearDown() override {
    qztest::ScriptedLibraryTest::TearDown();
    if (gfx::RecordingDevice* rec = gfx::GetRecordingDevice()) {
      // Every object the recording device handed out must be released by now, and any fault it
      // logged becomes a test failure.
      EXPECT_EQ(rec->LiveObjects(), 0) << "the device was not given back whole";
      for (const std::string& fault : rec->Faults()) ADD_FAILURE() << fault;
    }
    // These settings go back to their defaults so the next test begins from them. Window-mode
    // start-up raises `ColorDepth` to the desktop's depth, and some tests refuse device rendering
    // or turn off the vertical-blank wait.
    gfx::UseGlDevice();
    g_screenSettings.ColorDepth = 0;
    g_screenSettings.RefreshRate = 0;
    g_screenSettings.DeviceRenderingAllowed = 1;
    SetVBlankWaitOnPresent(1);
  }

  // Takes the recording device with `options` (none by default) and starts the library. On
  // failure, the library's log is converted from CP932 to UTF-8 and printed with the assertion.
  void Start(const gfx::RecordingOptions& options = {}) {
    gfx::UseRecordingDevice(options);
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(Log());
  }

  // Dereferences without a check, so it is valid only after `UseRecordingDevice` has been called.
  gfx::RecordingDevice& Rec() { return *gfx::GetRecordingDevice(); }

  // The present parameters the device was made with, as recorded.
  gfx::PresentParameters Parameters() {
    // Takes the last `CreateDevice` call. When hardware creation is refused and software is tried
    // next, this gives the parameters of the attempt made last.
    const std::vector<gfx::RecordedCall> made = Rec().CallsOf("CreateDevice");
    gfx::PresentParameters p{};
    // The recorded bytes are copied only when their size matches the struct exactly. Otherwise, or
    // with no `CreateDevice` at all, a zeroed struct is returned.
    if (!made.empty() && made.back().data.size() == sizeof p) std::memcpy(&p, made.back().data.data(), sizeof p);
    return p;
  }

  // The op names of every recorded call, in call order, for comparing whole sequences.
  std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    for (const gfx::RecordedCall& call : Rec().Calls()) ops.push_back(call.op);
    return ops;
  }
};

TEST_F(DeviceStartupTest, WindowModeTakesTheDevicePathInTheDesktopFormat) {
  Start();
  EXPECT_EQ(GetRenderingPathInUse(), 1);
  EXPECT_EQ(HasGraphicsDevice(), 1);
  // In window mode the depth follows the desktop: 32 here, up from the 0 that `TearDown` leaves.
  EXPECT_EQ(g_screenSettings.ColorDepth, 32) << "a 32-bit desktop raises the depth";
  EXPECT_EQ(g_deviceObjects.ScreenFormat, gfx::kFmtX8R8G8B8);
  EXPECT_EQ(g_deviceObjects.DepthFormat, gfx::kFmtD16);
  EXPECT_EQ(g_deviceObjects.DepthWidth, 1024);
  EXPECT_EQ(g_deviceObjects.DepthHeight, 512);
  EXPECT_EQ(g_deviceObjects.HardwareVertexProcessing, 0);
  EXPECT_EQ(g_deviceObjects.BlendOperation, 1);
  EXPECT_EQ(GetDeviceMaxTextureSize(), 2048);
  // The screen target kind shares its entry with the 32-bit target kind.
  EXPECT_EQ(g_deviceFormatTable[kTextureKindScreenTarget], g_deviceFormatTable[kTextureKind32Target]);
  // The start-up log lines, matched in order from taking the adapter to the shader decision.
  ExpectInOrder({"IDirect3D9 オブジェクトを取得します.... 成功\r\n",
                 "IDirect3DDevice9 オブジェクトを取得します.... ソフトウエア頂点演算を使用します\r\n", "成功\r\n",
                 "Driver:qzrecord  Description:Recording device\r\n", "画面のフォーマットは D3DFMT_X8R8G8B8 です\r\n",
                 "Ｚバッファのフォーマットは D3DFMT_D16 です\r\n", "16bit カラーフォーマットは D3DFMT_R5G6B5 です\r\n",
                 "描画用アルファ付き 32bit カラーフォーマットは D3DFMT_A8R8G8B8 です\r\n",
                 "Ｚバッファを作成します.... 成功\r\n", "プログラマブルシェーダーを使用しません\r\n"});

  const gfx::PresentParameters p = Parameters();
  EXPECT_EQ(p.Windowed, 1);
  EXPECT_EQ(p.BackBufferFormat, gfx::kFmtX8R8G8B8);
  EXPECT_EQ(p.BackBufferWidth, 640u);
  EXPECT_EQ(p.BackBufferHeight, 480u);
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.SwapEffect, gfx::kSwapEffectCopy);
  // A lockable back buffer, presented once per vertical blank. The depth surface is made
  // separately (see below), so auto depth-stencil stays off.
  EXPECT_EQ(p.Flags, gfx::kPresentFlagLockableBackBuffer);
  EXPECT_EQ(p.PresentationInterval, gfx::kPresentIntervalOne);
  EXPECT_EQ(p.EnableAutoDepthStencil, 0);

  // Depth on, then three clears and presents in the background colour and a last clear;
  // the depth surface is set and cleared once it is made.
  const std::vector<std::string> ops = Ops();
  // The greeting is checked right after `CreateDevice`: depth enabled, then three clear/present
  // pairs, then a fourth clear, then back buffer and swap chain fetched.
  auto at = std::find(ops.begin(), ops.end(), "CreateDevice");
  ASSERT_NE(at, ops.end());
  const std::vector<std::string> greeting{"SetRenderState", "Clear",   "Present", "Clear",         "Present",
                                          "Clear",          "Present", "Clear",   "GetBackBuffer", "GetSwapChain"};
  // The slice begins at the call after `CreateDevice`, so any calls before the device existed play
  // no part.
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + greeting.size()), greeting);
  EXPECT_EQ(Rec().CallsOf("SetRenderState")[0].args, (std::vector<int64_t>{gfx::kRsZEnable, 1}));
  const std::vector<gfx::RecordedCall> clears = Rec().CallsOf("Clear");
  ASSERT_GE(clears.size(), 5u);
  // The first clear covers the target only. `0x3F800000` is the bit pattern of the float 1.0.
  EXPECT_EQ(clears[0].args, (std::vector<int64_t>{0, gfx::kClearTarget, 0, 0x3F800000, 0}));
  // The fifth clear covers only the depth buffer. It comes after the four greeting clears, once
  // the depth surface exists.
  EXPECT_EQ(clears[4].args, (std::vector<int64_t>{0, gfx::kClearZBuffer, 0, 0x3F800000, 0}));
  // The depth surface is 1024x512 in D16, matching the `DepthWidth`/`DepthHeight` checked above,
  // and larger than the 640x480 back buffer.
  EXPECT_EQ(Rec().CallsOf("CreateDepthStencilSurface")[0].args,
            (std::vector<int64_t>{1024, 512, gfx::kFmtD16, gfx::kMultisampleNone, 0, 1}));
  EXPECT_EQ(g_deviceStateCache.DiffuseMaterialSource, 255);
  EXPECT_EQ(g_deviceStateCache.SpecularMaterialSource, 255);
}

TEST_F(DeviceStartupTest, HardwareProcessingIsTriedFirstAndShaderModelTwoUnpacksThePack) {
  struct Case {
    const char* what;
    bool refuseHardware;
    std::vector<int64_t> flagsTried;
    const char* processing;
    int shaders;
  } cases[] = {
      {"hardware", false, {gfx::kCreateMixedVertexProcessing}, "ハードウエア頂点演算を使用します", 1},
      {"hardware refused",
       true,
       {gfx::kCreateMixedVertexProcessing, gfx::kCreateSoftwareVertexProcessing},
       "ソフトウエア頂点演算を使用します",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::RecordingOptions o;
    // `0x200` asks the recording device to report shader model 2.0, which is needed for the
    // programmable path.
    o.shaderVersion = 0x200;
    o.refuseHardwareDevice = c.refuseHardware;
    // Each case runs a full start, and ends it at the bottom of the loop, so the next case starts
    // with a fresh device and an empty pack.
    Start(o);
    std::vector<int64_t> tried;
    // `args[2]` is the behaviour flag of each creation attempt. When hardware is refused there are
    // two attempts: mixed, then software.
    for (const gfx::RecordedCall& call : Rec().CallsOf("CreateDevice")) tried.push_back(call.args[2]);
    EXPECT_EQ(tried, c.flagsTried);
    EXPECT_NE(Log().find(c.processing), std::string::npos);
    EXPECT_EQ(g_deviceObjects.VertexShader20, c.shaders);
    EXPECT_EQ(g_deviceStateCache.ProgrammablePath, c.shaders);
    EXPECT_EQ(IsShaderPackLoaded(), c.shaders) << "the pack is unpacked only for a capable device";
    EXPECT_NE(Log().find(c.shaders ? "プログラマブルシェーダーを使用します\r\n"
                                   : "プログラマブルシェーダーを使用しません\r\n"),
              std::string::npos);
    // With the programmable path on, 55 vertex declarations are made; without it, none.
    EXPECT_EQ(Rec().CallsOf("CreateVertexDeclaration").size(), c.shaders ? 55u : 0u);
    EXPECT_EQ(VertexShaderObject(kTestVertexShaderSlot) != nullptr, c.shaders == 1);
    EXPECT_EQ(PixelShaderObject(kTestPixelShaderSlot) != nullptr, c.shaders == 1);
    if (c.shaders) {
      uint32_t size = 0;
      const uint8_t* code = VertexShaderCode(kTestVertexShaderSlot, &size);
      // The first vertex shader made receives the pack's code for the test slot, byte for byte.
      EXPECT_EQ(Rec().CallsOf("CreateVertexShader")[0].data, std::vector<uint8_t>(code, code + size));
      // The first pixel constants written are register 0's; the draw state's set-up
      // writes more after it.
      const std::vector<gfx::RecordedCall> constants = Rec().CallsOf("SetPixelShaderConstantF");
      ASSERT_GE(constants.size(), 1u);
      // The args are the start register and the register count: one register, starting at 0.
      EXPECT_EQ(constants[0].args, (std::vector<int64_t>{0, 1}));
      float registers[4];
      std::memcpy(registers, constants[0].data.data(), sizeof registers);
      EXPECT_EQ(std::vector<float>(registers, registers + 4), (std::vector<float>{0.0f, 0.5f, 1.0f, 2.0f}));
    }
    // The kept copies hold the first constants either way.
    EXPECT_EQ(g_deviceStateCache.VertexConstants[0][1], 1.0f);
    EXPECT_EQ(g_deviceStateCache.PixelConstants[0][3], 2.0f);
    // Ending the library closes the pack and must release every device object before the next
    // case.
    EndMediaLibrary();
    EXPECT_EQ(IsShaderPackLoaded(), 0) << "graphics end closes the pack";
    EXPECT_EQ(Rec().LiveObjects(), 0);
  }
}

TEST_F(DeviceStartupTest, APackWithoutCodeLeavesTheProgrammablePathOff) {
  // A pack whose header sizes are all 0, in memory before the start: every code pointer
  // is null, so the device refuses the test pair.
  qzarc::ArchiveBuilder builder;
  // A shader pack whose header is all zero bytes, so every recorded code size is 0.
  ASSERT_TRUE(builder.AddFile(kShaderPackName, std::string(kShaderPackHeaderSize, '\0')));
  std::vector<uint8_t> archive;
  std::string error;
  ASSERT_TRUE(builder.Build({4, true, "", false}, archive, error)) << error;
  const std::vector<uint8_t> image = qzarc::CompressBlock(archive.data(), archive.size());
  // The pack is loaded from memory before the start, so start-up uses it instead of the packaged
  // one.
  ASSERT_EQ(LoadShaderPackFrom(image.data(), image.size()), 1);
  gfx::RecordingOptions o;
  o.shaderVersion = 0x200;
  Start(o);
  // The device still reports the capability, yet the path stays off because the test shader could
  // not be made.
  EXPECT_EQ(g_deviceObjects.VertexShader20, 1);
  EXPECT_EQ(g_deviceStateCache.ProgrammablePath, 0);
  ExpectInOrder({"ハードウエア頂点演算を使用します\r\n", "プログラマブルシェーダーを使用しません\r\n"});
  const std::vector<gfx::RecordedCall> made = Rec().CallsOf("CreateVertexShader");
  ASSERT_EQ(made.size(), 1u);
  // Exactly one vertex shader creation is attempted, and it has no code bytes. Nothing after it
  // (declarations, constants) is attempted.
  EXPECT_EQ(made[0].args, (std::vector<int64_t>{0})) << "no code to hand over";
  EXPECT_TRUE(Rec().CallsOf("CreateVertexDeclaration").empty());
  EXPECT_TRUE(Rec().CallsOf("SetVertexShaderConstantF").empty());
}

TEST_F(DeviceStartupTest, EveryFailedDeviceStepLeavesTheSoftwarePath) {
  struct Case {
    const char* what;
    bool recording;
    gfx::RecordingOptions options;
    bool refuseRendering;
    // A null `line` means the test instead checks that no adapter step was logged at all.
    const char* line;  // null: no line of the device steps at all
  } cases[] = {
      {"no adapter (the GL device)", false, {}, false, "IDirect3D9 オブジェクトの取得に失敗しました\r\n"},
      {"device rendering refused", true, {}, true, nullptr},
      {"no device",
       true,
       {.refuseHardwareDevice = true, .refuseSoftwareDevice = true},
       false,
       "Direct3DDevice9 の作成に失敗しました\r\n"},
      {"no depth format",
       true,
       {.refusedFormats = {gfx::kFmtD16, gfx::kFmtD24X8, gfx::kFmtD32}},
       false,
       "使用できる Zバッファフォーマットが見つかりませんでした\r\n"},
      {"no 16-bit texture format",
       true,
       {.refusedFormats = {gfx::kFmtR5G6B5, gfx::kFmtX1R5G5B5}},
       false,
       "使用できる 16bit カラーフォーマットが見つかりませんでした\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.recording) {
      gfx::UseRecordingDevice(c.options);
    } else {
      // The GL device stands in for a machine with no adapter.
      gfx::UseGlDevice();
    }
    // A value of 0 refuses device rendering before any device step runs.
    SelectRenderingPath(c.refuseRendering ? 0 : 1);
    // Start still returns 0 because the library falls back to the software path; only the path in
    // use changes.
    ASSERT_EQ(InitMediaLibrary(), 0);  // the log starts afresh
    EXPECT_EQ(GetRenderingPathInUse(), 0);
    EXPECT_EQ(HasGraphicsDevice(), 0);
    EXPECT_EQ(g_deviceObjects.Adapter, nullptr);
    EXPECT_EQ(g_deviceObjects.BackBuffer, nullptr);
    EXPECT_EQ(g_deviceObjects.SwapChain, nullptr);
    // The vertical-blank clock's object survives the failed device start.
    EXPECT_EQ(GetDirectDrawObject() != nullptr, true) << "the vertical-blank clock stays";
    if (c.line != nullptr) {
      ExpectInOrder({c.line});
    } else {
      EXPECT_EQ(Log().find("IDirect3D9"), std::string::npos);
    }
    // Leaks are checked only for the recording cases that reached its steps.
    if (c.recording && !c.refuseRendering) {
      EXPECT_EQ(Rec().LiveObjects(), 0) << "the failed step gave back what it made";
    }
    EndMediaLibrary();
    // The failed start may have raised the depth from the desktop, so it is reset before the next
    // case.
    g_screenSettings.ColorDepth = 0;
  }
}

TEST_F(DeviceStartupTest, FullScreenFormatFollowsTheDepthAndTheListedModes) {
  struct Case {
    int depth;
    std::vector<DisplayMode> modes;
    uint32_t format;
  } cases[] = {
      {16, {{640, 480, 32, 60}}, gfx::kFmtX1R5G5B5},  // no 16-bit mode listed
      {16, {{640, 480, 16, 60}, {640, 480, 32, 60}}, gfx::kFmtR5G6B5},
      {32, {{640, 480, 32, 60}}, gfx::kFmtX8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // The display modes must be set before the start, because the full-screen format is chosen
    // from them.
    backend_->SetModes(c.modes);
    g_screenSettings.ColorDepth = c.depth;
    g_screenSettings.RefreshRate = 75;
    // A flag of 0 selects full screen, so the parameters are not windowed and carry the refresh
    // rate set above.
    SetWindowModeFlag(0);
    gfx::UseRecordingDevice();
    ASSERT_EQ(InitMediaLibrary(), 0);
    const gfx::PresentParameters p = Parameters();
    EXPECT_EQ(p.Windowed, 0);
    EXPECT_EQ(p.BackBufferFormat, c.format);
    EXPECT_EQ(p.FullScreenRefreshRate, 75u);
    // Unlike window mode, full screen keeps the requested depth.
    EXPECT_EQ(g_screenSettings.ColorDepth, c.depth);
    EndMediaLibrary();
  }
}

// A 320x240 full screen is shown doubled on a 640x480 display mode of its own, set before
// the device is made over it as a windowed device; a mode that cannot be shown skips the
// device and then fails the start.
TEST_F(DeviceStartupTest, ABorderlessFullScreenSetsItsDisplayModeBeforeTheDevice) {
  SetWindowModeFlag(0);
  SetWantedScreenSize(320, 240);
  Start();
  EXPECT_EQ(GetRenderingPathInUse(), 1);
  EXPECT_EQ(g_screenSettings.PixelDoubling, 1);
  const gfx::PresentParameters p = Parameters();
  EXPECT_EQ(p.Windowed, 1);
  EXPECT_EQ(p.BackBufferWidth, 640u);
  // The back buffer is 640 wide, twice the 320 asked for, because of pixel doubling.
  EXPECT_EQ(p.BackBufferFormat, gfx::kFmtX1R5G5B5) << "16 bits, and no 16-bit mode listed";
  ASSERT_FALSE(backend_->FullScreenRequests().empty());
  EXPECT_EQ(backend_->FullScreenRequests()[0].width, 640);
  // The display mode change is logged before the adapter is taken, which shows the mode is set
  // before any device exists.
  ExpectInOrder({"画面モードの変更処理を開始します 640 x 480  16 bit \r\n", "IDirect3D9 オブジェクトを取得します"});
  EndMediaLibrary();

  // Every full-screen mode is refused, so start fails with -1 before any adapter step.
  backend_->RefuseFullScreen([](const DisplayMode&) { return true; });
  gfx::UseRecordingDevice();
  EXPECT_EQ(InitMediaLibrary(), -1);
  EXPECT_EQ(Log().find("IDirect3D9"), std::string::npos);
  EXPECT_EQ(g_deviceObjects.Adapter, nullptr);
  // The refusal, the wanted size and the doubling are undone here; `TearDown` does not reset them.
  backend_->RefuseFullScreen(nullptr);
  SetWantedScreenSize(0, 0);
  g_screenSettings.PixelDoubling = 0;
}

// The library refuses a 24-bit screen before graphics starts; a device start-up that meets
// one (full screen) fails its device step and then the display-mode change of the
// software path.
TEST_F(DeviceStartupTest, ADepthOf24FailsTheDeviceAndThenTheFullScreenModeChange) {
  SetWindowModeFlag(0);
  Start();
  // The device is shut down while the library keeps running, so `StartGraphicsDevice` can be
  // called again alone.
  ASSERT_EQ(ShutdownDevice(), 0);
  g_screenSettings.ColorDepth = 24;
  // A depth of 24 is rejected inside the device step before any `CreateDevice`. The software
  // path's mode change then fails too, so the result is -1.
  EXPECT_EQ(StartGraphicsDevice(), -1);
  ExpectInOrder({"IDirect3DDevice9 オブジェクトを取得します.... 非対応のバックバッファービット深度が指定されました\r\n",
                 "画面モードの変更処理を開始します 640 x 480  24 bit \r\n"});
  EXPECT_EQ(GetRenderingPathInUse(), 0);
  EXPECT_EQ(Rec().CallsOf("CreateDevice").size(), 0u);
  EXPECT_EQ(Rec().LiveObjects(), 0);
  ShutdownDevice();
  // Leaves a depth that `TearDown`'s reset to 0 then replaces.
  g_screenSettings.ColorDepth = 16;
}

TEST_F(DeviceStartupTest, DepthFormatsAreTriedInTheirOrder) {
  struct Case {
    std::vector<uint32_t> refused;
    uint32_t format;
    const char* line;
  } cases[] = {
      {{}, gfx::kFmtD16, "Ｚバッファのフォーマットは D3DFMT_D16 です\r\n"},
      {{gfx::kFmtD16}, gfx::kFmtD24X8, "Ｚバッファのフォーマットは D3DFMT_D24X8 です\r\n"},
      {{gfx::kFmtD16, gfx::kFmtD24X8}, gfx::kFmtD32, "Ｚバッファのフォーマットは D3DFMT_D32 です\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Each case refuses a prefix of the order D16, D24X8, D32, so the first format not refused is
    // chosen.
    Start({.refusedFormats = c.refused});
    EXPECT_EQ(g_deviceObjects.DepthFormat, c.format);
    ExpectInOrder({c.line});
    std::vector<int64_t> tried;
    // `args[4]` of each match check is the depth format being tried.
    for (const gfx::RecordedCall& call : Rec().CallsOf("CheckDepthStencilMatch")) tried.push_back(call.args[4]);
    EXPECT_EQ(tried.back(), c.format);
    // One check per refused format, plus the one that is accepted.
    EXPECT_EQ(tried.size(), c.refused.size() + 1);
    EndMediaLibrary();
  }
}

// A desktop of 24 bits stops the library's start; a device made over one later (the
// desktop changed under a running library) has a back buffer in a format of its own.
TEST_F(DeviceStartupTest, AScreenFormatOutsideTheTableIsLoggedByItsCode) {
  Start();
  ASSERT_EQ(ShutdownDevice(), 0);
  g_screenSettings.ColorDepth = 16;
  // The desktop changes to 24 bits while the library runs, before the device is made again.
  backend_->SetDesktopMode(DisplayMode{1280, 1024, 24, 60});
  ASSERT_EQ(StartGraphicsDevice(), 0);
  EXPECT_EQ(GetRenderingPathInUse(), 1);
  EXPECT_EQ(g_deviceObjects.ScreenFormat, gfx::kFmtR8G8B8);
  EXPECT_EQ(g_screenSettings.ColorDepth, 16) << "a desktop format outside both families keeps the depth";
  // This format has no entry in the name table, so the log gives its numeric code twice: once as
  // unsupported, once as the screen format.
  ExpectInOrder({"バックバッファが対応していないフォーマット 20 です\r\n", "画面のフォーマットは 20 です\r\n"});
}

TEST_F(DeviceStartupTest, CapabilitiesReachTheLibrary) {
  // Designated options switch off the blend operation, allow square textures only, and cap
  // textures at 512.
  Start({.noBlendOperation = true, .squareTexturesOnly = true, .maxTextureSize = 512});
  EXPECT_EQ(g_deviceObjects.BlendOperation, 0);
  EXPECT_EQ(g_deviceObjects.MaxTextureSize, 512);
  EXPECT_EQ(GetDeviceMaxTextureSize(), 512);
  EXPECT_EQ(GetDeviceSquareTexturesOnly(), 1);
  // While A4R4G4B4 is accepted, the 16-bit alpha kind uses it. With it refused (below), that kind
  // falls to A8R8G8B8.
  EXPECT_EQ(g_deviceFormatTable[kTextureKind16Alpha], gfx::kFmtA4R4G4B4);
  EndMediaLibrary();
  // An interval of immediate presents is asked for before the start.
  SetVBlankWaitOnPresent(0);
  Start({.refusedFormats = {gfx::kFmtA4R4G4B4}});
  EXPECT_EQ(Parameters().PresentationInterval, gfx::kPresentIntervalImmediate);
  EXPECT_EQ(g_deviceObjects.PresentIntervalOne, 0);
  EXPECT_EQ(g_deviceFormatTable[kTextureKind16Alpha], gfx::kFmtA8R8G8B8);
}

TEST_F(DeviceStartupTest, TheSceneBracketAndTheSubBackBufferEachHappenOnce) {
  Start();
  Rec().ClearCalls();
  EXPECT_EQ(BeginDeviceScene(), 0);
  // Begin and end calls nest: two of each give exactly one `BeginScene` and one `EndScene` on the
  // device.
  EXPECT_EQ(BeginDeviceScene(), 0);
  EXPECT_TRUE(Rec().InScene());
  EXPECT_EQ(EndDeviceScene(), 0);
  EXPECT_EQ(EndDeviceScene(), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"BeginScene", "EndScene"}));

  ASSERT_EQ(CreateSubBackBuffer(), 0);
  gfx::Surface* first = g_deviceObjects.SubBackBuffer;
  gfx::SurfaceDesc d{};
  first->GetDesc(&d);
  EXPECT_EQ(std::vector<uint32_t>({d.Width, d.Height, d.Format, d.Usage}),
            std::vector<uint32_t>({640, 480, gfx::kFmtX8R8G8B8, gfx::kUsageRenderTarget}));
  // A second creation releases the first surface; the last `Release` carries the old surface's id.
  ASSERT_EQ(CreateSubBackBuffer(), 0);
  EXPECT_EQ(Rec().CallsOf("Release").back().args[0], Rec().IdOf(first)) << "the old one is given back";
}

TEST_F(DeviceStartupTest, ShutdownIsSafeTwiceAndAfterAHalfStart) {
  Start();
  // The graphs' textures (the default font's glyph cache) go first, as in a rebuild.
  ReleaseDeviceResources();
  EXPECT_EQ(ShutdownDevice(), 0);
  EXPECT_EQ(HasGraphicsDevice(), 0);
  EXPECT_EQ(Rec().LiveObjects(), 0);
  // A second shutdown with no device still returns 0.
  EXPECT_EQ(ShutdownDevice(), 0);
  EXPECT_EQ(CreateSubBackBuffer(), -1) << "no device";
  // Half a start: the adapter and the device, no depth surface.
  ASSERT_EQ(CreateDirect3DObject(), 0);
  ASSERT_EQ(CreateDirect3DDevice(), 0);
  EXPECT_EQ(ShutdownDevice(), 0);
  EXPECT_EQ(Rec().LiveObjects(), 0);
  EXPECT_EQ(g_deviceObjects.Device, nullptr);
  EXPECT_EQ(g_deviceObjects.Adapter, nullptr);
}

}  // namespace
