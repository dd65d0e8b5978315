// Graphics start, end, restore and screen-mode change inside the library's start and end,
// on the scripted window backend with the manual clock: the display modes asked for are
// recorded by the backend, which refuses those a test names; every vertical-blank wait
// moves the manual clock to the blank.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/core/file_access.h"
#include "media/core/lifecycle.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/graphics/camera3d.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/light_handles.h"
#include "media/graphics/mask_screen.h"
#include "media/graphics/tests/support/image_fixtures.h"
#include "media/platform/clock.h"
#include "media/platform/vblank_clock.h"
#include "media/raster/soft_draw.h"

namespace {

using plat::DisplayMode;

// Two modes match only when all four fields are equal, so a request with rate 75 and the same mode
// with rate 0 count as different requests.
bool SameMode(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.refreshRate == b.refreshRate;
}

// Writes each mode as width x height x depth @ rate followed by a space, e.g. {640, 480, 16, 0}
// gives "640x480x16@0 ". An empty list gives an empty string, which shows in a failure message as
// nothing asked for.
std::string Describe(const std::vector<DisplayMode>& modes) {
  std::string out;
  for (const DisplayMode& m : modes) {
    out += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bitsPerPixel) + "@" +
           std::to_string(m.refreshRate) + " ";
  }
  return out;
}

// Test fixture on the scripted library: it supplies a full-screen start, a check of the display
// modes the backend recorded, and a script of vertical blanks that never settle.
class GraphicsLifecycleTest : public qztest::ScriptedLibraryTest {
 protected:
  // Scripted blanks and the file table are put back before the base teardown runs. The screen
  // settings some tests write directly (rate, colour depth, doubling) are zeroed afterwards so
  // that one test's values do not reach the next.
  void TearDown() override {
    plat::ClearScriptedVerticalBlanks();
    SetFileFunctionTable(nullptr);
    qztest::ScriptedLibraryTest::TearDown();
    g_screenSettings.RefreshRate = 0;
    g_screenSettings.ColorDepth = 0;
    SetDoubled320x240Mode(0);
  }

  // A cleared window flag makes the start full screen, which the test on 320 x 240 confirms
  // through MainNative()->fullScreen. An ASSERT failing here returns only from this helper, not
  // from the calling test.
  void StartFullScreen() {
    SetWindowModeFlag(0);
    // The log is converted from Cp932 to UTF-8 so that a failed start prints readable lines.
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(Log());
    ASSERT_EQ(QueryWindowMode(), 0);
  }

  // The sizes are compared first, so the loop never indexes past the shorter list, and it stops at
  // the first pair that differs. The message lists both sequences in full.
  static void ExpectRequests(const std::vector<DisplayMode>& actual, const std::vector<DisplayMode>& expected) {
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) same = SameMode(actual[i], expected[i]);
    EXPECT_TRUE(same) << "asked for " << Describe(actual) << "; expected " << Describe(expected);
  }

  // The manual clock's total of sleep calls; tests read it before and after one wait and compare
  // the difference.
  static uint64_t SleepCalls() { return plat::GetManualClockStats().sleepCalls; }

  // Blanks for a whole measurement (a first wait, 60 rounds and the closing wait) whose
  // gaps of 10 and 20 ms in turn never settle.
  static void ScriptUnsettledBlanks() {
    // Counter values are in nanoseconds: 10'000'000 is 10 ms. The 62 blanks are the first wait, 60
    // rounds and the closing wait.
    std::vector<uint64_t> blanks;
    // The first blank lies 10 ms ahead of the current counter, so the first wait of the
    // measurement still has a blank to reach.
    uint64_t t = plat::PerfCounter() + 10'000'000;
    for (int i = 0; i < 62; ++i) {
      blanks.push_back(t);
      // Even i adds 10 ms and odd i adds 20 ms, so the blanks fall at t, t+10, t+30, t+40, t+60 ms
      // and so on, and no two neighbouring gaps agree.
      t += i % 2 == 0 ? 10'000'000 : 20'000'000;
    }
    plat::ScriptVerticalBlanks(blanks);
  }
};

TEST_F(GraphicsLifecycleTest, LibraryStartRunsGraphicsOnTheSoftwarePathAndASecondStartChangesNothing) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_EQ(IsGraphicsInitialised(), 1);
  EXPECT_EQ(GetRenderingPathInUse(), 0);
  // The object is kept so that a second start can be shown to hand back the same one.
  void* clock = GetDirectDrawObject();
  EXPECT_NE(clock, nullptr);
  EXPECT_EQ(IsRasterImgValid(&g_screenRasterImg), 1);
  EXPECT_EQ(g_screenRasterImg.Width, 640);
  EXPECT_EQ(g_drawState.SoftDrawTargetImage, &g_screenRasterImg);
  EXPECT_EQ(HasGraphicsRestoreCallback(), 1);
  EXPECT_EQ(SetGraphicsRestoreCallback(nullptr), 0);  // the default back
  EXPECT_EQ(HasGraphicsRestoreCallback(), 1);
  ExpectInOrder({"DirectDraw オブジェクトの取得を行います....  成功\r\n", "引き続き初期化処理... 初期化に成功しました\r\n"});
  // The vertical blank of the scripted display (60 Hz) was measured.
  EXPECT_NEAR(static_cast<double>(GetVerticalBlankInterval()), 1e6 / 60, 1.0);

  // A second graphics start while running must leave the default light, the single light in the
  // table, the object and the log exactly as they were.
  const int defaultLight = g_lighting.DefaultLight;
  const size_t logged = Log().size();
  EXPECT_EQ(InitGraphicsSystem(), 0);
  EXPECT_EQ(GetDirectDrawObject(), clock);
  EXPECT_EQ(g_lighting.DefaultLight, defaultLight);
  EXPECT_EQ(g_lighting.Count, 1);
  EXPECT_EQ(Log().size(), logged);

  EndMediaLibrary();
  EXPECT_EQ(IsGraphicsInitialised(), 0);
  EXPECT_EQ(GetDirectDrawObject(), nullptr);
  EXPECT_EQ(IsRasterImgValid(&g_screenRasterImg), 0);
  EXPECT_EQ(g_lighting.Count, 0);
  EXPECT_EQ(g_lighting.DefaultLight, -1);
  // A graphics end after the library has ended still returns 0.
  EXPECT_EQ(EndGraphics(), 0);
  EXPECT_FALSE(backend_->started());  // the display system is let go with the window
  // After an end, a new start yields an object again.
  ASSERT_EQ(InitMediaLibrary(), 0);
  EXPECT_NE(GetDirectDrawObject(), nullptr);
}

TEST_F(GraphicsLifecycleTest, ResetGivesEverySettingItsDefaultAndKeepsTheSurvivors) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  // Everything the reset covers moved away from its default...
  SelectBlendMode(3, 100);
  SetBrightRgb(1, 2, 3);
  SetDrawFilterMode(2);
  SelectFogMode(1);
  SetFogColorRgb(1, 2, 3);
  SetFogDistanceRange(5.0f, 6.0f);
  SetDrawClipRect(10, 10, 20, 20);
  // These fields are written directly because the test calls no setter for them.
  g_drawState.AddressU[5] = 1;
  g_drawState.Z3D.Enable = 1;
  g_drawState.MaxAnisotropy = 8;
  SetProjectionNearFar(1.0f, 2.0f);
  g_camera.AspectFactor = 3.0f;
  SetNewGraphAlphaTest(0);
  SetNewGraphBitDepth(32);
  g_maskScreen.Requested = 0;
  g_lighting.LightsChanged = 0;
  // ...and the survivors set.
  SetVBlankWaitOnPresent(0);
  SetDoubled320x240Mode(1);
  // A light added and the old default are both kept, to show that the reset leaves existing lights
  // in the table.
  const int extraLight = AddLightHandle();
  const int oldDefault = g_lighting.DefaultLight;

  ASSERT_EQ(ResetDrawStateDefaults(), 0);
  const DrawState& d = g_drawState;
  EXPECT_EQ(d.BlendMode, 0);
  EXPECT_EQ(d.BlendParam, 0);
  EXPECT_EQ(d.BrightColor, 0xFFFFFFu);
  EXPECT_EQ(d.BlendImage, -1);
  // Every one of the eight address entries in U and in V must hold the same default after the
  // reset.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(d.AddressU[i], 3) << i;
    EXPECT_EQ(d.AddressV[i], 3) << i;
  }
  // Z2D and Z3D are copied into the list and must have identical defaults.
  for (const DrawZSettings& z : {d.Z2D, d.Z3D}) {
    EXPECT_EQ(z.Enable, 0);
    EXPECT_EQ(z.WriteEnable, 0);
    EXPECT_EQ(z.Function, 4);
    EXPECT_EQ(z.DepthBias, 0);
  }
  EXPECT_EQ(d.FilterMode, 0);
  EXPECT_EQ(d.MaxAnisotropy, 1);
  EXPECT_EQ(d.FogMode, 3);
  EXPECT_EQ(d.FogColor, 0xFFFFFFFFu);
  EXPECT_EQ(d.FogStart, 0.0f);
  EXPECT_EQ(d.FogEnd, 1500.0f);
  EXPECT_EQ(d.DrawTarget, -4);
  EXPECT_EQ(d.SoftDrawTargetImage, &g_screenRasterImg);
  EXPECT_EQ(d.ClipRect.left, 0);
  EXPECT_EQ(d.ClipRect.top, 0);
  EXPECT_EQ(d.ClipRect.right, 640);
  EXPECT_EQ(d.ClipRect.bottom, 480);
  EXPECT_EQ(d.DrawAreaEmpty, 0);

  EXPECT_EQ(g_camera.Near, 10.0f);
  EXPECT_EQ(g_camera.Far, 10000.0f);
  EXPECT_EQ(g_camera.ProjectionMode, 0);
  EXPECT_EQ(g_camera.AspectFactor, 1.0f);
  // The value 1.0471976 is π/3 radians as a float.
  EXPECT_EQ(g_camera.FieldOfView, 1.0471976f);
  EXPECT_EQ(g_camera.ViewportScale, 1.0f);
  // Entries 0, 5, 10 and 15 lie on the diagonal of the 4 x 4 matrix, so the check expects the
  // identity matrix.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g_camera.CustomProjection.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  const DeviceMaterial& m = g_lighting.Material;
  EXPECT_EQ(m.Diffuse.r, 0.8f);
  EXPECT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_EQ(m.Specular.b, 0.8f);
  EXPECT_EQ(m.Specular.a, 0.0f);
  EXPECT_EQ(m.Ambient.r, 0.0f);
  EXPECT_EQ(m.Emissive.g, 0.0f);
  EXPECT_EQ(m.Power, 20.0f);

  EXPECT_EQ(GetNewGraphAlphaTest(), 1);
  EXPECT_EQ(GetNewGraphBitDepth(), 0);
  EXPECT_EQ(IsMaskScreenRequested(), 1);
  EXPECT_EQ(g_maskScreen.On, 0);
  EXPECT_EQ(g_lighting.LightsChanged, 1);

  // The survivors: present settings, doubling, the screen mode and the light table (the
  // reset adds its own default light to it).
  EXPECT_EQ(GetVBlankWaitOnPresent(), 0);
  EXPECT_EQ(g_screenSettings.Doubled320x240, 1);
  EXPECT_EQ(g_screenSettings.Width, 640);
  EXPECT_EQ(g_screenSettings.ColorDepth, 16);
  EXPECT_NE(LookupLightRecord(extraLight), nullptr);
  EXPECT_NE(LookupLightRecord(oldDefault), nullptr);
  const LightRecord* light = LookupLightRecord(g_lighting.DefaultLight);
  ASSERT_NE(light, nullptr);
  EXPECT_NE(g_lighting.DefaultLight, oldDefault);
  EXPECT_EQ(light->Light.Type, 3u);
  // Here 0.57735 is 1/√3, to five decimal places.
  EXPECT_NEAR(light->Light.Direction.x, 0.57735, 1e-5);
  EXPECT_NEAR(light->Light.Direction.y, -0.57735, 1e-5);
  // TearDown does not restore this setting, so the test puts it back itself.
  SetVBlankWaitOnPresent(1);
}

// Counts the opens of each file name (the part after the last backslash) through the
// installed file-access table.
std::vector<std::string> g_opened;
// A global, so its address stays valid for as long as the library holds it as the installed table.
FileFunctionTable g_countingTable;
// The open entry of the table that was in force before the swap; CountingOpen forwards every call
// to it.
FileHandle (*g_realOpen)(const char*, int, int, int) = nullptr;

// Records the part after the last backslash, so "a\b\tiles.png" becomes "tiles.png", while a path
// with no backslash is recorded whole. The arguments then go to the real open unchanged, so
// loading behaves as it would without the count.
FileHandle CountingOpen(const char* path, int cacheFlag, int unused, int asyncFlag) {
  const char* slash = std::strrchr(path, '\\');
  g_opened.emplace_back(slash != nullptr ? slash + 1 : path);
  return g_realOpen(path, cacheFlag, unused, asyncFlag);
}

// Counts exact matches only; a name never opened gives 0.
int Opens(const std::string& name) {
  int n = 0;
  for (const std::string& opened : g_opened) n += opened == name ? 1 : 0;
  return n;
}

// A picture whose pixel (x, y) is (x * 40, y * 40, 200) in RGB.
std::string Picture(uint32_t width, uint32_t height) {
  // Rows hold three bytes per pixel. With the 4 x 2, 3 x 3 and 2 x 2 pictures used here, x * 40
  // and y * 40 stay at or below 120, so the uint8_t cast never wraps; pixel (2, 1), for example,
  // is (80, 40, 200).
  fixtures::PngFixture png;
  png.width = width;
  png.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < width; ++x) {
      row.push_back(static_cast<uint8_t>(x * 40));
      row.push_back(static_cast<uint8_t>(y * 40));
      row.push_back(200);
    }
    png.rows.push_back(row);
  }
  return fixtures::EncodePng(png);
}

// Copies only Width * BytesPerPixel bytes of each row and skips whatever lies beyond that in
// Pitch, so two reads compare only pixel bytes. The handle must name a live graph.
std::vector<uint8_t> ViewBytes(int handle) {
  const GraphRecord* record = LookupGraphRecord(handle);
  const RasterImgView& view = record->RasterView;
  const size_t rowBytes = static_cast<size_t>(record->Width) * view.Block->Format->BytesPerPixel;
  std::vector<uint8_t> bytes;
  for (int y = 0; y < record->Height; ++y) {
    const uint8_t* row = view.Pixels + static_cast<size_t>(view.Block->Pitch) * y;
    bytes.insert(bytes.end(), row, row + rowBytes);
  }
  return bytes;
}

// Overwrites the same bytes that ViewBytes reads with 0x5A, so a graph that the restore reloads
// shows its picture again and one it leaves alone keeps the 0x5A bytes.
void Scribble(int handle) {
  const GraphRecord* record = LookupGraphRecord(handle);
  const RasterImgView& view = record->RasterView;
  for (int y = 0; y < record->Height; ++y) {
    std::memset(view.Pixels + static_cast<size_t>(view.Block->Pitch) * y, 0x5A,
                static_cast<size_t>(record->Width) * view.Block->Format->BytesPerPixel);
  }
}

TEST_F(GraphicsLifecycleTest, RestoreFromFilesLoadsEachRunOfGraphsFromOneFileOnce) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  qztest::WriteWholeFile(dir_.File("tiles.png"), Picture(4, 2));
  qztest::WriteWholeFile(dir_.File("single.png"), Picture(3, 3));
  qztest::WriteWholeFile(dir_.File("gone.png"), Picture(2, 2));
  int tiles[2] = {-1, -1};
  // The 4 x 2 picture is split into the two graphs stored in tiles, so both come from one file.
  ASSERT_EQ(LoadDividedGraph("tiles.png", 2, 2, 1, 2, 2, tiles, 0), 0);
  const int single = LoadImageAsGraph("single.png", 0);
  const int gone = LoadImageAsGraph("gone.png", 0);
  const int blank = MakeBlankGraph(4, 4);
  ASSERT_GE(single, 0);
  ASSERT_GE(gone, 0);
  ASSERT_GE(blank, 0);
  // These are the graphs whose files remain; their pictures are taken before the scribble so the
  // restore can be checked against them.
  const int restored[] = {tiles[0], tiles[1], single};
  std::vector<std::vector<uint8_t>> pictures;
  for (int handle : restored) pictures.push_back(ViewBytes(handle));
  for (int handle : {tiles[0], tiles[1], single, gone, blank}) Scribble(handle);
  const std::vector<uint8_t> blankBefore = ViewBytes(blank);
  const std::vector<uint8_t> goneBefore = ViewBytes(gone);
  // Deleting the file makes the reload of gone fail, while the graph itself must survive.
  std::remove(dir_.File("gone.png").c_str());

  // The counting table is installed only around the restore. It is a copy of the current table
  // with open swapped, and the real open is kept first so that CountingOpen can forward to it.
  g_opened.clear();
  g_countingTable = *GetFileFunctionTable();
  g_realOpen = g_countingTable.open;
  g_countingTable.open = &CountingOpen;
  SetFileFunctionTable(&g_countingTable);
  // Only log lines written after this size are searched, so lines from the loads above are not
  // counted.
  const size_t logged = Log().size();
  RestoreGraphicsFromFiles();
  SetFileFunctionTable(nullptr);

  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(ViewBytes(restored[i]), pictures[i]) << "graph " << i;
  // One open for both tiles graphs shows that a run of graphs from one file is loaded once.
  EXPECT_EQ(Opens("tiles.png"), 1);
  EXPECT_EQ(Opens("single.png"), 1);
  EXPECT_EQ(Opens("gone.png"), 1);
  EXPECT_EQ(ViewBytes(gone), goneBefore);    // left as it was
  EXPECT_EQ(ViewBytes(blank), blankBefore);  // no file: not touched
  EXPECT_EQ(IsGraphHandleValid(gone), 1);
  const std::string added = Log().substr(logged);
  EXPECT_NE(added.find("グラフィックを復帰します\r\n"), std::string::npos);
  EXPECT_NE(added.find("gone.png がロードできませんでした\r\n"), std::string::npos);
  EXPECT_EQ(added.find("tiles.png がロードできませんでした"), std::string::npos);
}

TEST_F(GraphicsLifecycleTest, ScreenModeChangeWithNothingToChangeLogsNothing) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  const size_t logged = Log().size();
  // Both calls ask for what is already in use, once through -1 values and once by naming the
  // current 640 x 480 at 16 bits, and neither writes a log line.
  EXPECT_EQ(ChangeScreenMode(-1, -1, -1, 0, -1), 0);
  EXPECT_EQ(ChangeScreenMode(640, 480, 16, 0, 0), 0);
  EXPECT_EQ(Log().size(), logged);
}

TEST_F(GraphicsLifecycleTest, ScreenModeChangeRestartsGraphicsAndDeletesEveryGraph) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  // The target is set before the change so the test can show it survives the restart.
  ASSERT_EQ(SetDrawTarget(-2), 0);
  const int graph = MakeBlankGraph(8, 8);
  int32_t lost = -1;
  // The flag receives 1 when the change deletes the graph.
  ASSERT_EQ(AttachGraphLostFlag(graph, &lost), 0);
  const size_t logged = Log().size();

  ASSERT_EQ(ChangeScreenMode(800, 600, -1, 0, -1), 0);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(GetGraphCount(), 0);
  EXPECT_EQ(IsGraphHandleValid(graph), 0);
  int width = 0, height = 0, depth = 0;
  QueryScreenState(&width, &height, &depth);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // Depth stays 16 because the call passed -1 for it.
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(g_screenRasterImg.Width, 800);
  EXPECT_EQ(g_drawState.ClipRect.right, 800);
  EXPECT_EQ(GetDrawTarget(), -2);  // the target of before the change
  EXPECT_EQ(IsGraphicsInitialised(), 1);
  // With the offset given, only the lines written after the change are checked.
  ExpectInOrder({"画面モード変更処理を開始します\r\n", "DirectDraw オブジェクトの取得を行います",
                 "画面モード変更処理は正常に終了しました\r\n"},
                logged);
}

TEST_F(GraphicsLifecycleTest, FullScreen320x240StartIsShownDoubledOn640x480) {
  SetWantedScreenSize(320, 240);
  StartFullScreen();
  EXPECT_EQ(GetPixelDoublingFlag(), 1);
  EXPECT_EQ(g_screenSettings.Width, 640);
  int width = 0, height = 0;
  QueryScreenState(&width, &height, nullptr);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  // The 320 x 240 start produces exactly one request, for 640 x 480 at 16 bits with rate 0, and is
  // then shown doubled.
  ExpectRequests(backend_->FullScreenRequests(), {{640, 480, 16, 0}});
  ASSERT_TRUE(MainNative()->fullScreen);
  ExpectInOrder({"画面モードの変更処理を開始します 640 x 480  16 bit \r\n", "画面解像度を変更します... 成功しました\r\n"});

  // A mode that cannot be shown brings the old one back with its doubling: the screen
  // still reads as the 320 x 240 the game draws for.
  backend_->RefuseFullScreen([](const DisplayMode& m) { return m.width == 800; });
  // The refused change still returns 0, because the old mode comes back.
  ASSERT_EQ(ChangeScreenMode(800, 600, -1, 0, -1), 0);
  QueryScreenState(&width, &height, nullptr);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(GetPixelDoublingFlag(), 1);

  // The end puts the desktop's mode back.
  EndMediaLibrary();
  DisplayMode shown{};
  // After the end there is no full-screen mode to read.
  EXPECT_FALSE(plat::GetFullScreenMode(shown));
}

TEST_F(GraphicsLifecycleTest, DisplayModeIsTriedWithItsRateWithoutItAndAs640x480Doubled) {
  StartFullScreen();
  const struct Case {
    const char* name;
    int width, height, depth, refresh;
    std::function<bool(const DisplayMode&)> refuse;
    int result;
    std::vector<DisplayMode> requests;
    int widthAfter, refreshAfter, doubledAfter;
  } cases[] = {
      {"taken at once", 800, 600, 16, 75, nullptr, 0, {{800, 600, 16, 75}}, 800, 75, 0},
      {"rate refused", 800, 600, 32, 75, [](const DisplayMode& m) { return m.refreshRate != 0; }, 0,
       {{800, 600, 32, 75}, {800, 600, 32, 0}}, 800, 0, 0},
      {"320x240 refused", 320, 240, 16, 60, [](const DisplayMode& m) { return m.width == 320; }, 0,
       {{320, 240, 16, 60}, {320, 240, 16, 0}, {640, 480, 16, 0}}, 640, 0, 1},
      {"everything refused", 320, 240, 16, 0, [](const DisplayMode&) { return true; }, -1,
       {{320, 240, 16, 0}, {320, 240, 16, 0}, {640, 480, 16, 0}}, 640, 0, 1},
      {"24 bits", 640, 480, 24, 0, nullptr, -1, {}, 640, 0, 0},
  };
  // Each case resets the backend and its refusals, clears doubling and writes the settings
  // directly. In "320x240 refused", for example, the requests go 320x240 at 60, then at rate 0,
  // then 640x480 at rate 0, which is accepted, leaving width 640, rate 0 and doubling on. In
  // "everything refused" the rate is already 0, so the first two requests are identical; the
  // result is -1 and the settings still read 640 and doubled.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_->Reset();
    backend_->RefuseFullScreen(c.refuse);
    SetDoubled320x240Mode(0);
    g_screenSettings.Width = c.width;
    g_screenSettings.Height = c.height;
    g_screenSettings.ColorDepth = c.depth;
    g_screenSettings.RefreshRate = c.refresh;
    const size_t logged = Log().size();
    EXPECT_EQ(ApplyDisplayMode(), c.result);
    ExpectRequests(backend_->FullScreenRequests(), c.requests);
    EXPECT_EQ(g_screenSettings.Width, c.widthAfter);
    EXPECT_EQ(g_screenSettings.RefreshRate, c.refreshAfter);
    EXPECT_EQ(g_screenSettings.Doubled320x240, c.doubledAfter);
    const std::string added = Log().substr(logged);
    // The success line appears exactly when the result is 0.
    EXPECT_EQ(added.find("成功しました\r\n") != std::string::npos, c.result == 0);
    // The failure line appears only when at least one request was made and the result is non-zero;
    // the 24-bit case makes no request and so writes neither line.
    EXPECT_EQ(added.find("画面モードの変更に失敗しました\r\n") != std::string::npos, !c.requests.empty() && c.result != 0);
  }
  // The settings are put back by hand; TearDown zeroes the rate and the colour depth.
  backend_->Reset();
  g_screenSettings.Width = 640;
  g_screenSettings.Height = 480;
  g_screenSettings.ColorDepth = 16;
}

TEST_F(GraphicsLifecycleTest, ModeThatCannotBeShownFallsBackToTheOldOneAndLastToAFatalEnd) {
  // Under the threadsafe style the child re-runs the test from its start up to the EXPECT_EXIT, so
  // the full-screen start and the first change are repeated in the child before the call that ends
  // it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StartFullScreen();
  backend_->RefuseFullScreen([](const DisplayMode& m) { return m.width == 800; });
  // 800 x 600 is refused, and the old 640 x 480 comes back with graphics still running.
  ASSERT_EQ(ChangeScreenMode(800, 600, -1, 0, -1), 0);
  EXPECT_EQ(IsGraphicsInitialised(), 1);
  EXPECT_EQ(g_screenSettings.Width, 640);
  EXPECT_EQ(g_screenSettings.Height, 480);
  EXPECT_EQ(g_screenRasterImg.Width, 640);
  ExpectInOrder({"画面モード変更処理を開始します\r\n", "画面モードの変更に失敗しました\r\n",
                 "画面モードの変更処理を開始します 640 x 480  16 bit \r\n", "成功しました\r\n",
                 "画面モード変更処理は正常に終了しました\r\n"});

  backend_->RefuseFullScreen([](const DisplayMode&) { return true; });
  // The process must exit with code 255; the empty pattern accepts any output on stderr.
  EXPECT_EXIT(ChangeScreenMode(1024, 768, -1, 0, -1), ::testing::ExitedWithCode(255), "");
  ExpectInOrder({"予期せぬ画面モード変更不能現象が起きました2\r\n", "ＣＯＭを終了... 完了\r\n"});
}

// A start that fails half-way gives back what it took: no clock answers for a graphics
// system that is not running, and the display system stops with the window.
TEST_F(GraphicsLifecycleTest, FailedStartLeavesNothingStarted) {
  // Every mode is refused before the start, so the full-screen mode request made during the start
  // fails.
  backend_->RefuseFullScreen([](const DisplayMode&) { return true; });
  SetWindowModeFlag(0);
  EXPECT_EQ(InitMediaLibrary(), -1);
  EXPECT_EQ(IsGraphicsInitialised(), 0);
  EXPECT_EQ(GetDirectDrawObject(), nullptr);
  EXPECT_FALSE(backend_->started());
  ExpectInOrder({"画面モードの変更に失敗しました\r\n", "ＣＯＭを終了... 完了\r\n"});
}

TEST_F(GraphicsLifecycleTest, RestoreRebuildsTheSoftwarePathAndKeepsEveryGraph) {
  StartFullScreen();
  const int graph = MakeBlankGraph(4, 4);
  Scribble(graph);
  const std::vector<uint8_t> pixels = ViewBytes(graph);
  RestoreDesktopDisplayMode();  // the window lost the focus
  // The recorded requests are cleared so that only the rebuild's requests are checked.
  backend_->Reset();

  EXPECT_EQ(RestoreGraphicsDevice(), 0);
  EXPECT_EQ(IsGraphicsInitialised(), 1);
  EXPECT_EQ(GetRenderingPathInUse(), 0);
  EXPECT_NE(GetDirectDrawObject(), nullptr);
  // The scribbled pixels are unchanged, so the rebuild keeps the graph's image.
  EXPECT_EQ(ViewBytes(graph), pixels);
  EXPECT_EQ(g_drawState.SoftDrawTargetImage, &g_screenRasterImg);
  ExpectRequests(backend_->FullScreenRequests(), {{640, 480, 16, 0}});
  EXPECT_TRUE(MainNative()->fullScreen);
}

// A rebuild that cannot give the library its path back used to go on with no device and
// no display mode: a window that draws nothing. It ends the program instead.
TEST_F(GraphicsLifecycleTest, RestoreThatCannotRebuildEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StartFullScreen();
  // With every mode refused, the rebuild cannot set a display mode and must end the process.
  backend_->RefuseFullScreen([](const DisplayMode&) { return true; });
  EXPECT_EXIT(RestoreGraphicsDevice(), ::testing::ExitedWithCode(255), "");
  ExpectInOrder({"画面モードの変更に失敗しました\r\n", "グラフィックデバイスの再構築に失敗したため終了します\r\n",
                 "ウインドウを閉じようとしています\r\n"});
}

TEST_F(GraphicsLifecycleTest, VerticalBlankIntervalFollowsTheDisplayRateOrStaysUnmeasured) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  const struct {
    int rate;
    double interval;
  } rates[] = {{0, 1e6 / 60}, {75, 1e6 / 75}, {60, 1e6 / 60}};
  for (const auto& r : rates) {
    // Only the desktop mode's rate changes between rounds, and each measurement follows it.
    backend_->SetDesktopMode(DisplayMode{1280, 1024, 32, r.rate});
    ASSERT_EQ(MeasureVerticalBlank(), 0);
    EXPECT_NEAR(static_cast<double>(GetVerticalBlankInterval()), r.interval, 1.0) << r.rate << " Hz";
  }

  // With blanks whose gaps alternate between 10 and 20 ms, the measurement succeeds but reports
  // -1.
  ScriptUnsettledBlanks();
  ASSERT_EQ(MeasureVerticalBlank(), 0);
  EXPECT_EQ(GetVerticalBlankInterval(), -1);
}

// The wait sleeps until the margin before the next blank has come (3 ms before it with a
// known interval, 4 ms after the last blank without one), in as few whole-millisecond
// sleeps as reach it, then waits for the blank itself.
TEST_F(GraphicsLifecycleTest, VerticalBlankWaitSleepsUntilItsMarginThenWaitsForTheBlank) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  plat::SetManualClockStep(0);
  const struct Case {
    const char* name;
    bool measured;
    uint64_t sinceBlankMs;
    uint64_t sleeps;
    int blanksLater;  // which blank after the last one the wait ends at
  } cases[] = {
      {"early", true, 5, 2, 1},      // 5 ms + 8 ms + 1 ms reach the margin of 13.67 ms
      {"inside the margin", true, 15, 0, 1},
      {"a blank missed", true, 20, 0, 2},
      {"unmeasured, early", false, 1, 1, 1},  // 1 ms + 3 ms reach the margin of 4 ms
      {"unmeasured, past the margin", false, 5, 0, 1},
  };
  // For "inside the margin", 15 ms is already past the 13.67 ms margin, so there is no sleep and
  // the wait ends at the next blank. For "a blank missed", 20 ms is past the 16.67 ms blank, so
  // the wait ends at the second one. For "unmeasured, past the margin", 5 ms is past the 4 ms
  // margin, so there is no sleep.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.measured) {
      ASSERT_EQ(MeasureVerticalBlank(), 0);
      ASSERT_NE(GetVerticalBlankInterval(), -1);
    } else {
      ScriptUnsettledBlanks();
      ASSERT_EQ(MeasureVerticalBlank(), 0);
      ASSERT_EQ(GetVerticalBlankInterval(), -1);
    }
    // On a blank exactly.
    WaitVerticalBlank();
    // The counter after the first wait marks the blank that the later blanks are counted from.
    const uint64_t blank = plat::PerfCounter();
    plat::AdvanceManualClock(c.sinceBlankMs * 1'000'000);
    // Only the sleeps made by the second wait are counted.
    const uint64_t sleeps = SleepCalls();
    WaitVerticalBlank();
    EXPECT_EQ(SleepCalls() - sleeps, c.sleeps);
    uint64_t expected = blank;
    // The expected end is found by stepping from that blank at 60 Hz once per blank the case
    // names.
    for (int i = 0; i < c.blanksLater; ++i) expected = plat::NextVerticalBlankAfter(expected, 60);
    EXPECT_EQ(plat::PerfCounter(), expected);
    // The last blank time is the counter in nanoseconds divided by 1000, which gives microseconds.
    EXPECT_EQ(GetLastVerticalBlankTime(), expected / 1000);
  }
}

}  // namespace
