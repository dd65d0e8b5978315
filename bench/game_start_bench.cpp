// The game's start on its sample data, as a player waits for it: the library's start
// (headless window, the software path, SDL's dummy sound), the game font, the sound
// effects, the scenario engine and InitGame, then the first frame of the title screen
// (the new-game reset with its configuration, the background, the title music and the
// menu). The intro's timed motions are left out: the first scene is the title.
// The game keeps its state in globals and starts once per process, so one start is
// measured per run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/scenes.h"
#include "media/core/window.h"

namespace {

double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_StartToFirstTitleFrame(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (::chdir(CORVANE_DATA_DIR) != 0) {
    state.SkipWithError("the sample data folder is missing");
    return;
  }
  SetMainWindowClassName("CorvaneStartBench");
  for (auto _ : state) {
    const auto begin = NowMs();
    if (StartGame() != 0) {
      state.SkipWithError("the library did not start");
      return;
    }
    g_game.scene = kSceneTitle;
    const auto started = NowMs();
    RunGameFrame();
    const auto framed = NowMs();
    state.PauseTiming();
    // The two halves: the start (library and game) and the first title frame.
    state.counters["start_ms"] = started - begin;
    state.counters["frame_ms"] = framed - started;
    const bool onTitle = g_game.previousScene == kSceneTitle;
    ShutdownGame();
    state.ResumeTiming();
    if (!onTitle) state.SkipWithError("the title screen did not come");
  }
}
BENCHMARK(BM_StartToFirstTitleFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
