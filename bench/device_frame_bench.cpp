// A stage-like frame (testing/stage_frame.h: clear, a 640 x 480 background, 300 sprites
// of 32 x 32 from one sheet in modes 0 keyed, 1 and 2 at parameter 128, a third under a
// bright colour, 30 filled boxes in mode 1, 10 outlines) and an unpaced present, in the
// main thread's processor time per frame, on an SDL window of the offscreen driver:
// - the library's side (draw API, state cache, batch) on the recording device with its
//   recording and its pixel fills off, against the same frame on the software path on a
//   32-bit screen;
// - the GL device (the default start-up; llvmpipe under Mesa) against a bare GL frame:
//   the vertices the library gave the device for that frame (caught once on the
//   recording device), in as many draw calls, through one fixed program, after a clear,
//   and the same present. On llvmpipe the rasteriser itself runs on the processor, so the GL device is
//   not weighed against the software path.
// The last entry sets the figures of the run side by side: "library_vs_software" (target
// at most 0.1) and "gl_vs_bare" (target at most 1.5).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/device_seam.h"
#include "media/platform/debug_output.h"
#include "media/platform/gl_device.h"
#include "media/platform/recording_device.h"
#include "media/platform/recording_objects.h"
#include "testing/stage_frame.h"

namespace {

namespace gfx = plat::gfx;

enum class Path { kNone, kRecording, kSoftware, kGl };

struct Run {
  Path path = Path::kNone;
  qztest::StageFramePictures pictures;
  std::vector<gfx::BareGlDraw> frameDraws;  // the frame as it reached the device
  double recordingNs = 0, softwareNs = 0, glNs = 0, bareNs = 0;
  int starts = 0;
};

Run g_run;

double ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void Frame() {
  qztest::DrawStageFrame(g_run.pictures);
  PresentWholeScreen();
}

// The draws of one frame as the recording device saw them, with the vertex format each
// was drawn in.
void CatchFrameDraws() {
  gfx::RecordingDevice* rec = gfx::GetRecordingDevice();
  rec->state().options.record = true;
  rec->state().options.fillPixels = true;
  rec->ClearCalls();
  Frame();
  // A format the device holds from before the frame is not set again: it follows from
  // the stride of the batch's vertex kinds.
  uint32_t fvf = 0;
  for (const gfx::RecordedCall& c : rec->Calls()) {
    if (c.op == "SetFVF") fvf = static_cast<uint32_t>(c.args[0]);
    if (c.op != "DrawPrimitiveUP") continue;
    if (fvf == 0) fvf = c.args[2] == 20 ? 0x44u : c.args[2] == 28 ? 0x144u : 0x2C4u;
    g_run.frameDraws.push_back({fvf, static_cast<uint32_t>(c.args[0]), static_cast<uint32_t>(c.args[1]),
                                static_cast<uint32_t>(c.args[2]), c.data});
  }
  rec->ClearCalls();
  rec->state().options.record = false;
  rec->state().options.fillPixels = false;
}

// The library started afresh on the path.
bool Use(Path path) {
  if (g_run.path == path) return true;
  if (g_run.path != Path::kNone) {
    EndMediaLibrary();
  } else {
    std::atexit([] { EndMediaLibrary(); });
  }
  g_run.path = path;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The GL device is weighed on whatever GL this machine has, a software rasterizer too.
  setenv("QZ_GL_SOFTWARE", "1", 0);
  plat::SetDebugOutputEnabled(false);
  EnableLogOutput(0);
  const std::string name = "QzDeviceFrameBench-" + std::to_string(::getpid()) + "-" + std::to_string(g_run.starts++);
  SetMainWindowClassName(name.c_str());
  SetWindowModeFlag(1);
  SelectRenderingPath(path == Path::kSoftware ? 0 : 1);
  SetVBlankWaitOnPresent(0);  // the device is made unpaced
  g_screenSettings.ColorDepth = path == Path::kSoftware ? 32 : 0;
  if (path == Path::kRecording) {
    gfx::RecordingOptions options;
    options.record = false;
    options.fillPixels = false;  // the device's own work is not the library's
    gfx::UseRecordingDevice(options);
  } else {
    gfx::UseGlDevice();
  }
  if (InitMediaLibrary() != 0 || QueryColorDepth() != 32) return false;
  if (GetRenderingPathInUse() != (path == Path::kSoftware ? 0 : 1)) return false;
  SetVBlankWaitOnPresent(0);
  SetDrawTarget(-2);
  g_run.pictures = qztest::MakeStageFramePictures();
  if (path == Path::kRecording && g_run.frameDraws.empty()) CatchFrameDraws();
  Frame();  // textures made, programs generated, the window's image made
  return true;
}

double TimeFrames(benchmark::State& state, const std::function<void()>& frame) {
  double ns = 0;
  for (auto _ : state) {
    const double t0 = ThreadNs();
    frame();
    ns += ThreadNs() - t0;
  }
  const double perFrame = ns / static_cast<double>(state.iterations());
  state.counters["cpu_us_per_frame"] = perFrame / 1e3;
  return perFrame;
}

void BM_FrameLibraryOnRecordingDevice(benchmark::State& state) {
  if (!Use(Path::kRecording)) return state.SkipWithError("no start on the recording device");
  g_run.recordingNs = TimeFrames(state, Frame);
}
BENCHMARK(BM_FrameLibraryOnRecordingDevice)->Unit(benchmark::kMicrosecond);

void BM_FrameSoftwarePath32(benchmark::State& state) {
  if (!Use(Path::kSoftware)) return state.SkipWithError("no start on the software path");
  g_run.softwareNs = TimeFrames(state, Frame);
}
BENCHMARK(BM_FrameSoftwarePath32)->Unit(benchmark::kMicrosecond);

void BM_FrameGlDevice(benchmark::State& state) {
  if (!Use(Path::kGl)) return state.SkipWithError("no GL context: the start took the software path");
  g_run.glNs = TimeFrames(state, Frame);
}
BENCHMARK(BM_FrameGlDevice)->Unit(benchmark::kMicrosecond);

void BM_FrameBareGl(benchmark::State& state) {
  if (!Use(Path::kGl)) return state.SkipWithError("no GL context: the start took the software path");
  gfx::BareGlFrame bare(g_deviceObjects.Device);
  if (!bare.Ready()) return state.SkipWithError("the bare GL frame could not be set up");
  FlushVertexBatch();
  bare.Draw(g_run.frameDraws);
  g_run.bareNs = TimeFrames(state, [&] { bare.Draw(g_run.frameDraws); });
  state.counters["draw_calls"] = static_cast<double>(g_run.frameDraws.size());
}
BENCHMARK(BM_FrameBareGl)->Unit(benchmark::kMicrosecond);

void BM_Figures(benchmark::State& state) {
  for (auto _ : state) {
    int figures = 2;
    benchmark::DoNotOptimize(figures);
  }
  const double libraryVsSoftware = g_run.softwareNs > 0 ? g_run.recordingNs / g_run.softwareNs : 0.0;
  const double glVsBare = g_run.bareNs > 0 ? g_run.glNs / g_run.bareNs : 0.0;
  state.counters["library_vs_software"] = libraryVsSoftware;
  state.counters["gl_vs_bare"] = glVsBare;
}
BENCHMARK(BM_Figures)->Iterations(1);

}  // namespace
