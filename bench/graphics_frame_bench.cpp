// The draw calls and the present as the game uses them, with the library started on an
// SDL window of the offscreen driver, on 16-bit and 32-bit screens, one core, the
// vertical-blank wait off:
// - the front end's cost: DrawGraphAt of a 16 x 16 keyed sprite against SoftDrawGraph
//   of the same record, timed in turns within one run (the counter "ratio");
// - a stage-like frame: clear, a 640 x 480 background, 100 sprites of 32 x 32 (in turn
//   mode 0 keyed, mode 1 and mode 2 at parameter 128, a third of them under a bright
//   colour), 30 filled 64 x 16 boxes in mode 1 and 10 box outlines;
// - the present into the window surface, against memcpy of the screen image's bytes and
//   of the window surface's bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/raster/soft_draw.h"

namespace {

struct Scene {
  int depth = 0;
  int background = -1;
  int sprite16 = -1;
  int sprite32 = -1;
};

Scene g_scene;

// A graph of noise colours inside an ellipse and the colour key outside it.
int MakeSprite(int width, int height, bool keyed) {
  BaseImage image{};
  CreateBaseImage32(width, height, &image);
  uint32_t seed = 12345u + static_cast<uint32_t>(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const double dx = (x + 0.5) / width * 2 - 1, dy = (y + 0.5) / height * 2 - 1;
      const bool inside = !keyed || dx * dx + dy * dy < 1.0;
      const uint32_t v = inside ? ((seed >> 8) & 0x00F0F0F0u) | 0x080808u : 0x00FF00FFu;
      std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
    }
  }
  const int handle = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  ReleaseBaseImage(&image);
  return handle;
}

// The library on the wanted screen depth, started afresh when the depth changes.
void UseDepth(int depth) {
  if (g_scene.depth == depth) return;
  if (g_scene.depth != 0) {
    EndMediaLibrary();
  } else {
    std::atexit([] { EndMediaLibrary(); });
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SetDebugOutputEnabled(false);
  EnableLogOutput(0);
  const std::string name = "QzFrameBench-" + std::to_string(::getpid());
  SetMainWindowClassName(name.c_str());
  SetWindowModeFlag(1);
  SelectRenderingPath(0);
  g_screenSettings.ColorDepth = depth;
  if (InitMediaLibrary() != 0) std::abort();
  SetVBlankWaitOnPresent(0);
  SetDrawTarget(-2);
  SetTransparentColor(255, 0, 255);
  g_scene = Scene{depth, MakeSprite(640, 480, false), MakeSprite(16, 16, true), MakeSprite(32, 32, true)};
  PresentScreen(nullptr);  // the window surface made once
}

void ResetBlend() {
  SelectBlendMode(0, 0);
  SetBrightRgb(255, 255, 255);
}

void BM_SpriteDrawFrontEnd(benchmark::State& state) {
  UseDepth(static_cast<int>(state.range(0)));
  ResetBlend();
  const GraphRecord* record = LookupGraphRecord(g_scene.sprite16);
  constexpr int kDraws = 2000;
  double frontEnd = 0, direct = 0;
  for (auto _ : state) {
    const uint64_t t0 = plat::PerfCounter();
    for (int i = 0; i < kDraws; ++i) DrawGraphAt((i * 37) % 620, (i * 23) % 460, g_scene.sprite16, 1);
    const uint64_t t1 = plat::PerfCounter();
    for (int i = 0; i < kDraws; ++i) SoftDrawGraph((i * 37) % 620, (i * 23) % 460, record, 1);
    const uint64_t t2 = plat::PerfCounter();
    frontEnd += static_cast<double>(t1 - t0);
    direct += static_cast<double>(t2 - t1);
  }
  const double draws = static_cast<double>(state.iterations()) * kDraws;
  state.counters["DrawGraphAt_ns"] = frontEnd / draws;
  state.counters["SoftDrawGraph_ns"] = direct / draws;
  state.counters["ratio"] = frontEnd / direct;
}
BENCHMARK(BM_SpriteDrawFrontEnd)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_StageFrame(benchmark::State& state) {
  UseDepth(static_cast<int>(state.range(0)));
  const uint32_t boxColour = ComposeColorValue(40, 80, 160);
  const uint32_t outlineColour = ComposeColorValue(255, 255, 255);
  for (auto _ : state) {
    ResetBlend();
    ClearDrawTarget(nullptr);
    DrawGraphAt(0, 0, g_scene.background, 0);
    for (int i = 0; i < 100; ++i) {
      const int mode = i % 3;
      SelectBlendMode(mode, mode == 0 ? 0 : 128);
      if (i % 3 == (i / 3) % 3) {
        SetBrightRgb(255, 180, 120);
      } else {
        SetBrightRgb(255, 255, 255);
      }
      DrawGraphAt((i * 61) % 600, (i * 43) % 440, g_scene.sprite32, 1);
    }
    SetBrightRgb(255, 255, 255);
    SelectBlendMode(1, 128);
    for (int i = 0; i < 30; ++i) {
      const int x = (i * 97) % 570, y = (i * 53) % 460;
      DrawBoxShape(x, y, x + 64, y + 16, boxColour, 1);
    }
    SelectBlendMode(0, 0);
    for (int i = 0; i < 10; ++i) DrawBoxShape(i * 60, i * 40, i * 60 + 50, i * 40 + 30, outlineColour, 0);
    benchmark::DoNotOptimize(g_screenRasterImg.Pixels[0]);
  }
  ResetBlend();
}
BENCHMARK(BM_StageFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_Present(benchmark::State& state) {
  UseDepth(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (PresentScreen(nullptr) != 0) state.SkipWithError("the present failed");
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_Present)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// memcpy of a 640 x 480 image of the given bytes per pixel.
void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = 640u * 480u * static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
