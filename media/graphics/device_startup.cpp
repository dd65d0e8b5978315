// Device start-up and shutdown, the display-mode change and the vertical-blank timing.
#include "media/graphics/device_startup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "media/core/log.h"
#include "media/core/timing.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/meshes.h"
#include "media/graphics/shaders.h"
#include "media/platform/clock.h"
#include "media/platform/vblank_clock.h"
#include "media/platform/window.h"

namespace {

struct DeviceBlock {
  bool DisplayHeld = false;  // the display system, held as the device library
  std::unique_ptr<plat::VerticalBlankClock> Clock;
  // The display shows a mode of ours: ApplyDisplayMode set it, and the shutdown puts the
  // desktop's back. Kept apart from the window-mode flag, which a switch to window mode
  // has already turned over when the shutdown runs.
  bool DisplayModeApplied = false;
  int64_t VerticalBlankInterval = -1;  // microseconds
  uint64_t LastVerticalBlank = 0;      // microseconds
};

DeviceBlock g_device;

uint64_t Now() { return GetMicroTime(0); }

// The log's indent one level deeper until the routine returns.
class IndentedLog {
 public:
  IndentedLog() { LogIndentIncrease(); }
  ~IndentedLog() { LogIndentDecrease(); }
  IndentedLog(const IndentedLog&) = delete;
  IndentedLog& operator=(const IndentedLog&) = delete;
};

bool ShowMode(int width, int height, int depth, int refresh) {
  const plat::DisplayMode mode{width, height, depth, refresh};
  return plat::ChangeDisplayMode(GetMainWindowHandle(), &mode);
}

}  // namespace

int StartGraphicsDevice() {
  // 1. The device library.
  if (!g_device.DisplayHeld) {
    if (!plat::HoldDisplaySystem()) return WriteLog("d3d9.dll の読み込みに失敗しました\n");
    g_device.DisplayHeld = true;
  }
  // 2.
  if (CreateDirectDrawObject() != 0) {
    plat::ReleaseDisplaySystem();
    g_device.DisplayHeld = false;
    return -1;
  }
  // 3. The device path, unless device rendering was refused before the start.
  g_screenSettings.RenderingPathInUse = 0;
  if (IsDeviceRenderingAllowed() && StartDevicePath() == 0) return 0;
  // 4. The software path: what the device steps made is given back already. A borderless
  // full screen whose display mode the device path has shown keeps it.
  if (!QueryWindowMode() && !g_device.DisplayModeApplied && ApplyDisplayMode() == -1) return -1;
  MeasureVerticalBlank();
  return 0;
}

int ShutdownDevice() {
  ReleaseAllMeshBuffers();
  ReleaseVertexDeclarations();
  ReleaseShaderObjects();
  if (g_device.DisplayModeApplied) {
    if (GetMainWindowHandle() != nullptr) plat::ChangeDisplayMode(GetMainWindowHandle(), nullptr);
    g_device.DisplayModeApplied = false;
  }
  ReleaseDeviceObjects();
  // The state cache's copies of textures and targets name objects that died with the device.
  ForgetDeviceStateObjects();
  g_device.Clock.reset();
  if (g_device.DisplayHeld) {
    plat::ReleaseDisplaySystem();
    g_device.DisplayHeld = false;
  }
  FreeDisplayModeList();
  return 0;
}

int CreateDirectDrawObject() {
  g_device.Clock.reset();
  WriteLog("DirectDraw オブジェクトの取得を行います....  ");
  g_device.Clock = std::make_unique<plat::VerticalBlankClock>();
  WriteLog("成功\n");
  WriteLog("引き続き初期化処理... ");
  WriteLog("初期化に成功しました\n");
  return 0;
}

void* GetVerticalBlankClock() { return g_device.Clock.get(); }

int ApplyDisplayMode() {
  ScreenSettings& s = g_screenSettings;
  WriteLogFormat("画面モードの変更処理を開始します %u x %u  %u bit ", static_cast<unsigned>(s.Width),
                 static_cast<unsigned>(s.Height), static_cast<unsigned>(s.ColorDepth));
  IndentedLog indent;
  if (s.ColorDepth != 16 && s.ColorDepth != 32) return -1;

  WriteLog("画面解像度を変更します... ");
  bool shown = ShowMode(s.Width, s.Height, s.ColorDepth, s.RefreshRate);
  if (!shown) {
    s.RefreshRate = 0;
    shown = ShowMode(s.Width, s.Height, s.ColorDepth, 0);
  }
  if (!shown && s.Width == 320 && s.Height == 240) {
    s.Width = 640;
    s.Height = 480;
    SetDoubled320x240Mode(1);
    shown = ShowMode(s.Width, s.Height, s.ColorDepth, 0);
    if (shown) SetWindowStyleForMode();
  }
  if (!shown) return WriteLog("画面モードの変更に失敗しました\n");
  g_device.DisplayModeApplied = true;
  WriteLog("成功しました\n");
  return 0;
}

int MeasureVerticalBlank() {
  g_device.VerticalBlankInterval = -1;
  if (plat::VerticalBlankClock* clock = g_device.Clock.get(); clock != nullptr) {
    // Blanks that keep to the display's refresh period are not waited for: a measurement
    // could only find that period, after a dozen blanks (a fifth of a second of the
    // library's start), or fail to settle on a loaded machine. The last blank is the
    // latest one begun, where the closing wait would have noted the next one.
    if (const uint64_t period = clock->KnownPeriod(); period != 0) {
      g_device.VerticalBlankInterval = static_cast<int64_t>(period / 1000);
      const uint64_t latest = clock->LatestBlank();
      const uint64_t sinceBlank = plat::PerfCounter() - latest;
      g_device.LastVerticalBlank = Now() - sinceBlank / 1000;
      return 0;
    }
    clock->WaitForVerticalBlank();
    uint64_t previousBlank = Now();
    int64_t previousGap = 0, sum = 0;
    int run = 0;
    for (int round = 0; round < 60; ++round) {
      clock->WaitForVerticalBlank();
      const uint64_t blank = Now();
      const int64_t gap = static_cast<int64_t>(blank - previousBlank);
      previousBlank = blank;
      if (std::llabs(gap - previousGap) < 1000) {
        ++run;
        sum += gap;
      } else {
        run = 0;
        sum = 0;
      }
      previousGap = gap;
      if (run == 10) {
        g_device.VerticalBlankInterval = sum / 10;
        break;
      }
      plat::Sleep(5);
    }
  }
  WaitVerticalBlank();
  return 0;
}

void WaitVerticalBlank() {
  plat::VerticalBlankClock* clock = g_device.Clock.get();
  if (clock == nullptr) return;
  const int64_t margin = g_device.VerticalBlankInterval != -1 ? g_device.VerticalBlankInterval - 3000 : 4000;
  auto elapsed = [] { return static_cast<int64_t>(Now() - g_device.LastVerticalBlank); };
  if (elapsed() >= margin) {
    clock->WaitForVerticalBlank();
    g_device.LastVerticalBlank = Now();
    plat::Sleep(0);
    return;
  }
  plat::Sleep(0);
  // The clock's wait for the blank sleeps to it rather than spinning, so the time up to
  // the margin is slept in one piece (whole milliseconds, then the rest): a wake-up every
  // millisecond of every frame costs a tenth of the program's processor time here.
  while (elapsed() < margin) plat::Sleep(static_cast<uint32_t>(std::max<int64_t>((margin - elapsed()) / 1000, 1)));
  clock->WaitForVerticalBlank();
  g_device.LastVerticalBlank = Now();
}

int64_t GetVerticalBlankInterval() { return g_device.VerticalBlankInterval; }

uint64_t GetLastVerticalBlankTime() { return g_device.LastVerticalBlank; }
