// The device path's image draw against the software kernel, the library started on an
// SDL window of the offscreen driver with the recording device, its recording off, on a
// 32-bit screen, the drawing thread on one core:
// - DrawGraphAt of a one-piece 32 x 32 keyed sprite, the same draw again and again with
//   no state change: the front end, draw settings that find nothing to send, and six
//   vertices appended to the batch (the batch drawn whenever it fills);
// - SoftDrawGraph of the same keyed sprite, as the software path holds it, onto a
//   640 x 480 32-bit image of the software path's own kind.
// Each is timed on its own, in the drawing thread's processor time; the last entry sets the two figures of the run side by side
// ("ratio" = device / software).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/platform/debug_output.h"
#include "media/platform/recording_device.h"
#include "media/raster/raster_image.h"
#include "media/raster/soft_draw.h"

namespace {

struct Scene {
  bool started = false;
  int sprite = -1;          // the device path's graph
  GraphRecord softSprite;   // the same picture as the software path keeps it
  RASTERIMG softPicture{};  // its original's image
  RASTERIMG softScreen{};   // a 32-bit screen image of the software path
};

Scene g_scene;

// A 32 x 32 picture of noise colours inside an ellipse and the colour key outside it.
BaseImage KeyedPicture() {
  BaseImage image{};
  CreateBaseImage32(32, 32, &image);
  uint32_t seed = 12345u;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      seed = seed * 1103515245u + 12345u;
      const double dx = (x + 0.5) / 16 - 1, dy = (y + 0.5) / 16 - 1;
      const uint32_t v = dx * dx + dy * dy < 1.0 ? ((seed >> 8) & 0x00F0F0F0u) | 0x080808u : 0x00FF00FFu;
      std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
    }
  }
  return image;
}

void Start() {
  if (g_scene.started) return;
  std::atexit([] {
    ReleaseRasterImgView(&g_scene.softSprite.RasterView);
    ReleaseRasterImgView(&g_scene.softPicture);
    ReleaseRasterImgView(&g_scene.softScreen);
    EndMediaLibrary();
  });
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SetDebugOutputEnabled(false);
  EnableLogOutput(0);
  const std::string name = "QzDeviceDrawBench-" + std::to_string(::getpid());
  SetMainWindowClassName(name.c_str());
  SetWindowModeFlag(1);
  plat::gfx::RecordingOptions options;
  options.record = false;
  plat::gfx::UseRecordingDevice(options);
  if (InitMediaLibrary() != 0 || GetRenderingPathInUse() != 1 || QueryColorDepth() != 32) std::abort();
  SetVBlankWaitOnPresent(0);
  SetDrawTarget(-2);
  SetTransparentColor(255, 0, 255);
  SelectBlendMode(0, 0);
  SetBrightRgb(255, 255, 255);

  BaseImage picture = KeyedPicture();
  g_scene.sprite = CreateGraphFromImage(&picture, nullptr, 0, 0, 0);
  if (g_scene.sprite == -1 || LookupGraphRecord(g_scene.sprite)->DrawPieces.size() != 1) std::abort();
  // The software path's graph of the picture: a 32-bit image keyed by the transparent
  // colour, and the graph's view of it.
  const uint32_t key = ColorValueForFormat(RasterImgPixelFormat(1, 0, 0), 255, 0, 255, 255);
  if (InitRasterImg(&g_scene.softPicture, 32, 32, -1, key, 1, 0, 0, 0, nullptr) != 0 ||
      CopyBaseImageToRasterImg(&picture, nullptr, &g_scene.softPicture, 0, 0, 32, 32, 0, 0, 1) != 0 ||
      CreateRasterImgView(&g_scene.softScreen, 640, 480, 1) != 0) {
    std::abort();
  }
  DeriveRasterImgView(&g_scene.softSprite.RasterView, &g_scene.softPicture, 0, 0, 32, 32);
  g_scene.softSprite.Width = g_scene.softSprite.Height = 32;
  ReleaseBaseImage(&picture);
  // The drawing thread on one core of its own; the library's sound thread runs elsewhere.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  g_scene.started = true;
}

constexpr int kDraws = 4000;

// The drawing thread's own processor time in nanoseconds: other work on a busy machine
// does not count.
double ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

int X(int i) { return (i * 37) % 600; }
int Y(int i) { return (i * 23) % 440; }

double g_deviceNs = 0, g_softwareNs = 0;

void BM_DeviceDrawGraphAt(benchmark::State& state) {
  Start();
  DrawGraphAt(0, 0, g_scene.sprite, 1);  // the state of the draw sent once
  double ns = 0;
  for (auto _ : state) {
    const double t0 = ThreadNs();
    for (int i = 0; i < kDraws; ++i) DrawGraphAt(X(i), Y(i), g_scene.sprite, 1);
    ns += ThreadNs() - t0;
  }
  FlushVertexBatch();
  g_deviceNs = ns / (static_cast<double>(state.iterations()) * kDraws);
  state.counters["ns_per_draw"] = g_deviceNs;
}
BENCHMARK(BM_DeviceDrawGraphAt)->Unit(benchmark::kMicrosecond);

void BM_SoftDrawGraph(benchmark::State& state) {
  Start();
  RasterImgView* deviceTarget = g_drawState.SoftDrawTargetImage;
  g_drawState.SoftDrawTargetImage = &g_scene.softScreen;
  double ns = 0;
  for (auto _ : state) {
    const double t0 = ThreadNs();
    for (int i = 0; i < kDraws; ++i) SoftDrawGraph(X(i), Y(i), &g_scene.softSprite, 1);
    ns += ThreadNs() - t0;
  }
  g_drawState.SoftDrawTargetImage = deviceTarget;
  benchmark::DoNotOptimize(g_scene.softScreen.Pixels[0]);
  g_softwareNs = ns / (static_cast<double>(state.iterations()) * kDraws);
  state.counters["ns_per_draw"] = g_softwareNs;
}
BENCHMARK(BM_SoftDrawGraph)->Unit(benchmark::kMicrosecond);

// The two figures of this run side by side.
void BM_DeviceAgainstSoftware(benchmark::State& state) {
  for (auto _ : state) {
  }
  if (g_deviceNs == 0 || g_softwareNs == 0) {
    state.SkipWithError("run the two draws first");
    return;
  }
  state.counters["device_ns"] = g_deviceNs;
  state.counters["software_ns"] = g_softwareNs;
  state.counters["ratio"] = g_deviceNs / g_softwareNs;
}
BENCHMARK(BM_DeviceAgainstSoftware)->Iterations(1);

}  // namespace
