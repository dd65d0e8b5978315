// A 640 x 480 movie at 25 frames a second, MPEG-1 in a program stream or H.264 in MP4,
// each with a stereo sound track, loaded as a picture and playing in a loop while the
// game's frames draw its graph 60 times a second on the software path (16-bit screen,
// the library started on an SDL window of the offscreen driver, sound on SDL's dummy
// output). Reported: the process's CPU time over the wall time, as a share of one core
// (the counter "core_%"; target: 15 or less), with every thread counted (the movie's
// reading, decoding and sound threads, the frame transfer on the main thread), and the
// frames the graph showed a second ("shown/s"). For comparison, the same draws of the
// movie's graph while the movie is stopped.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/tests/support/movie_fixtures.h"
#include "media/sound/movie_handle.h"
#include "testing/temp_dir.h"

namespace {

constexpr double kRunSeconds = 6;
constexpr double kDrawPeriodMs = 1000.0 / 60;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double WallSeconds() { return double(plat::PerfCounter()) / 1e9; }

struct Library {
  Library() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::SetDebugOutputEnabled(false);
    EnableLogOutput(0);
    const std::string name = "QzMovieBench-" + std::to_string(::getpid());
    SetMainWindowClassName(name.c_str());
    SetWindowModeFlag(1);
    SelectRenderingPath(0);
    g_screenSettings.ColorDepth = 16;
    if (InitMediaLibrary() != 0) std::abort();
    SetVBlankWaitOnPresent(0);
    SetDrawTarget(-2);
  }
  ~Library() { EndMediaLibrary(); }
  qztest::TempDir dir;
};

// The graph loader's frame transfer, counted.
int g_shown = 0;
void CountAndTransfer(MovieRecord* movie, int graph) {
  ++g_shown;
  GraphLoadCallback(movie, graph);
}

Library& TheLibrary() {
  static Library library;
  return library;
}

void PlayMovie(benchmark::State& state, moviefix::Container container, bool playing) {
  Library& library = TheLibrary();
  moviefix::MovieRecipe recipe;
  recipe.container = container;
  recipe.width = 640;
  recipe.height = 480;
  recipe.frames = 50;
  const std::string bytes = moviefix::EncodeMovie(recipe);
  if (bytes.empty()) {
    state.SkipWithError("the movie could not be made");
    return;
  }
  const std::string path = library.dir.File(std::string("movie.") + moviefix::ContainerExtension(container));
  qztest::WriteWholeFile(path, bytes);
  const std::string name = library.dir.WindowsPath() + "\\movie." + moviefix::ContainerExtension(container);
  const int graph = LoadImageAsGraph(name.c_str(), 0);
  if (graph == -1) {
    state.SkipWithError("the movie did not open");
    return;
  }
  const int movie = LookupGraphRecord(graph)->Movie;
  if (playing) {
    GetMovieRecord(movie)->WantsToPlay = 1;
    GetMovieRecord(movie)->PlaybackMode = 3;
    ResumeAllMovies();
  }
  g_shown = 0;
  SetMovieFrameCallback(movie, &CountAndTransfer, graph);
  for (auto _ : state) {
    const int shown0 = g_shown;
    const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
    double next = wall0 * 1000;
    while (WallSeconds() - wall0 < kRunSeconds) {
      // A draw of the graph first brings the movie's frame up to date.
      DrawGraphAt(0, 0, graph, 0);
      next += kDrawPeriodMs;
      const double wait = next - WallSeconds() * 1000;
      if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(wait * 1000)));
    }
    const double cpu = CpuSeconds() - cpu0, wall = WallSeconds() - wall0;
    state.SetIterationTime(wall);
    state.counters["core_%"] = 100 * cpu / wall;
    state.counters["shown/s"] = (g_shown - shown0) / wall;
  }
  DeleteGraphHandle(graph);
}

void BM_Mpeg1Playing(benchmark::State& state) { PlayMovie(state, moviefix::Container::MpegProgram, true); }
void BM_H264Playing(benchmark::State& state) { PlayMovie(state, moviefix::Container::Mp4, true); }
void BM_Mpeg1Stopped(benchmark::State& state) { PlayMovie(state, moviefix::Container::MpegProgram, false); }
BENCHMARK(BM_Mpeg1Playing)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_H264Playing)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Mpeg1Stopped)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
