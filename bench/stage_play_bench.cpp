// The game on its sample data, in a folder that links to it (so the "log" and "save" of a
// run stay there): the library on the path this program was built for (STAGE_BENCH_DEVICE
// 0: the software path, 1: the device path), a headless window at 640 x 480 and SDL's
// dummy sound.
// - BM_LoadMapData/N: LoadMapData of map N with its pictures and the config read anew.
// - BM_StageFrame: one frame of the game in the stage scene of the busiest map (the most
//   units, enemies, special objects, bosses and field animations; the program counts
//   them and names the map in its counters) in play: the map loaded as the unit-status
//   scene loads it, its scenarios passed over, the player's phase waiting for a click.
//   A frame is RunGameFrame: input, the scene with the field and overlay lists, the
//   status panel, the present and the pump. The vertical-blank wait of the present is
//   switched off (it sleeps and costs no time of the processor); the time measured is
//   the main thread's processor time, the real time beside it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/scenes.h"
#include "game/shell/stage_progress.h"
#include "media/platform/path.h"
#include "media/qzlib.h"

namespace {

constexpr int kMapCount = 22;

bool g_started = false;
bool g_startFailed = false;
std::string g_folder;

// The library and the game, started once for the whole run.
bool StartOnce() {
  if (g_started) return !g_startFailed;
  g_started = true;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The device build weighs the GL device on whatever GL this machine has, a software
  // rasterizer too.
  ::setenv("QZ_GL_SOFTWARE", "1", 0);
  char dir[] = "/tmp/corvane-stage-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return !(g_startFailed = true);
  for (const char* folder : {"data", "Img", "scn", "sound"}) {
    std::error_code error;
    std::filesystem::create_directory_symlink(std::string(CORVANE_DATA_DIR) + "/" + folder,
                                              std::string(dir) + "/" + folder, error);
  }
  std::filesystem::current_path(dir);
  g_folder = dir;
  // The folder goes at the end with its links (not what they point at).
  std::atexit([] {
    std::error_code error;
    std::filesystem::current_path("/", error);
    std::filesystem::remove_all(g_folder, error);
  });
  SetMainWindowClassName(("CorvaneStageBench-" + std::to_string(::getpid())).c_str());
  SelectRenderingPath(STAGE_BENCH_DEVICE);
  SetVBlankWaitOnPresent(0);  // before the start: the device presents at once
  if (StartGame() != 0 || GetRenderingPathInUse() != STAGE_BENCH_DEVICE) return !(g_startFailed = true);
  SetVBlankWaitOnPresent(0);  // the graphics start switched it on again
  std::atexit([] { ShutdownGame(); });
  return true;
}

void Load(int32_t map) {
  g_game.stage.mapNumber = map;  // as the stage start sets it before the load
  LoadMapData(g_fieldGrid, map);
}

// What a map puts in play.
size_t Busyness() {
  return g_unitList.size() + g_enemyList.size() + g_specialObjectList.size() + g_game.stage.bosses.size() +
         g_game.fieldList.size();
}

void BM_LoadMapData(benchmark::State& state) {
  if (!StartOnce()) {
    state.SkipWithError("the library did not start");
    return;
  }
  const auto map = static_cast<int32_t>(state.range(0));
  const plat::PathCacheStats before = plat::GetPathCacheStats();
  for (auto _ : state) Load(map);
  const plat::PathCacheStats after = plat::GetPathCacheStats();
  state.counters["listings_read"] = benchmark::Counter(static_cast<double>(after.listingsRead - before.listingsRead), benchmark::Counter::kAvgIterations);
  state.counters["lookups"] = benchmark::Counter(static_cast<double>(after.lookups - before.lookups), benchmark::Counter::kAvgIterations);
  {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    state.counters["rss_mb"] = static_cast<double>(resident) * 4096.0 / 1048576.0;
  }
  state.counters["units"] = static_cast<double>(g_unitList.size());
  state.counters["enemies"] = static_cast<double>(g_enemyList.size());
  state.counters["objects"] = static_cast<double>(g_specialObjectList.size());
  state.counters["bosses"] = static_cast<double>(g_game.stage.bosses.size());
  state.counters["animations"] = static_cast<double>(g_game.fieldList.size());
  if (g_errorFlag != 0) state.SkipWithError("the map left the game without valid data");
}
BENCHMARK(BM_LoadMapData)->DenseRange(1, kMapCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// The map with the most in play; the first of equals.
int32_t BusiestMap(size_t& count) {
  int32_t busiest = 1;
  count = 0;
  for (int32_t map = 1; map <= kMapCount; ++map) {
    Load(map);
    if (Busyness() > count) {
      count = Busyness();
      busiest = map;
    }
  }
  return busiest;
}

void BM_StageFrame(benchmark::State& state) {
  if (!StartOnce()) {
    state.SkipWithError("the library did not start");
    return;
  }
  size_t count = 0;
  const int32_t map = BusiestMap(count);
  // The stage entry of the unit-status scene, with every map open and the first
  // character at level 1; the map's scenarios are left out.
  g_game.highestMap = kMapCount;
  g_game.chosenCharacter = 0;
  g_game.chosenLevel = 1;
  SetStage(g_game, map);
  FieldGrid& grid = g_game.grid != nullptr ? *g_game.grid : g_fieldGrid;
  StartStage(grid, map);
  ResetStageController(g_game.stage, grid, g_game);
  for (UnitRecord& unit : g_unitList) SetUnitLevel(unit, g_game.chosenLevel);
  g_game.scene = kSceneStage;
  g_game.previousScene = kSceneUnitStatus;
  // Into play: the stage's opening frames (banners, the first phase) run their course.
  for (int i = 0; i < 300; ++i) {
    if (!RunGameFrame()) {
      state.SkipWithError("the game ended while the stage opened");
      return;
    }
  }
  if (g_game.scene != kSceneStage) {
    state.SkipWithError("the stage scene was left");
    return;
  }
  for (auto _ : state) {
    if (!RunGameFrame()) {
      state.SkipWithError("the game ended during the frames");
      return;
    }
  }
  state.counters["map"] = map;
  state.counters["in_play"] = static_cast<double>(count);
  state.counters["stage_state"] = g_game.stage.state;
  state.counters["animations"] = static_cast<double>(g_game.fieldList.size());
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
