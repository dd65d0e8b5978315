// One frame of a full stage's field list, as the game runs it: a field step of about 500
// animations (225 floor tiles, 60 decorations, 30 objects, 40 enemies, 5 units, 80 range
// markers, 60 looping effects, 8 enemies walking, so that the step re-sorts the list)
// and the drawing of the list (image look-ups and draw calls). The pictures come through
// the image table from files, behind 60 other records as a stage's configuration leaves
// them. The library runs on the software path on a 16-bit screen, one core:
// - BM_FieldStep: the step with its re-sort alone;
// - BM_FieldFrameNoPixels: the step and the drawing with an empty draw area, so every
//   draw call runs its front end and draws no pixel;
// - BM_FieldFrameSoftware: the step and the drawing with its pixels.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/motion_queue.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "media/qzlib.h"

namespace {

constexpr int kWalkers = 8;

// A 24-bit BMP of noise colours.
void WritePicture(const std::string& name, int width, int height) {
  std::filesystem::create_directories(std::filesystem::path("Img/" + name).parent_path());
  const int rowBytes = (width * 3 + 3) & ~3;
  std::string out = "BM";
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
  u32(54 + pixelBytes);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(width));
  u32(static_cast<uint32_t>(height));
  u16(1);
  u16(24);
  for (int i = 0; i < 6; ++i) u32(i == 1 ? pixelBytes : 0);
  uint32_t seed = static_cast<uint32_t>(width * 131 + height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < rowBytes; ++x) {
      seed = seed * 1103515245u + 12345u;
      out.push_back(static_cast<char>(x < width * 3 ? ((seed >> 16) & 0xF0) | 0x08 : 0));
    }
  }
  std::FILE* file = std::fopen(("Img/" + name).c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
}

struct Stage {
  bool started = false;
  std::vector<Animation*> walkers;
};

Stage g_stage;

void AddTo(AnimationList& list, Animation animation) { list.push_back(std::move(animation)); }

// The library, the pictures and the field of a full stage, made once.
void StartStage() {
  if (g_stage.started) return;
  g_stage.started = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char dir[] = "/tmp/qz-battle-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) std::abort();
  std::filesystem::current_path(dir);
  EnableLogOutput(0);
  SetMainWindowClassName(("QzBattleBench-" + std::to_string(::getpid())).c_str());
  SetWindowModeFlag(1);
  SelectRenderingPath(0);
  if (InitMediaLibrary() != 0) std::abort();
  std::atexit([] {
    FreeAllImages();
    EndMediaLibrary();
  });
  SetVBlankWaitOnPresent(0);
  SetDrawTarget(-2);
  MakeBasicColours();

  // Records a stage's configuration registers before the field's own.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "ui/piece" + std::to_string(i) + ".bmp";
    WritePicture(name, 16, 16);
    RegisterImage(name.c_str(), 1, 1, 9 + i % 4, 20 + i, -1);
  }
  WritePicture("map/floor.bmp", 320, 160);
  RegisterImage("map/floor.bmp", 10, 10, 4, 1, -1);
  WritePicture("map/decoration.bmp", 256, 192);
  RegisterImage("map/decoration.bmp", 8, 4, 4, 2, -1);
  WritePicture("map/object.bmp", 256, 64);
  RegisterImage("map/object.bmp", 8, 2, 5, 1, -1);
  WritePicture("effect/effect.bmp", 512, 64);
  RegisterImage("effect/effect.bmp", 8, 1, 7, 1, -1);
  for (int i = 0; i < 25; ++i) {
    const std::string name = "enemy/nomal/e" + std::to_string(i) + ".bmp";
    WritePicture(name, 192, 96);
    RegisterImage(name.c_str(), 4, 2, 3, i, 0);
  }
  for (int i = 0; i < 5; ++i) {
    const std::string name = "chara/c" + std::to_string(i) + ".bmp";
    WritePicture(name, 192, 96);
    RegisterImage(name.c_str(), 4, 2, 2, i, 0);
  }

  ResetGrid(g_fieldGrid);
  for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  ComputeGridBounds(g_fieldGrid);
  AnimationList& field = *g_fieldList;
  int n = 0;
  for (int row = 0; row < kGridSize; ++row) {
    for (int column = 0; column < kGridSize; ++column, ++n) {
      PlaceCellPicture(kFloorLayer, 4, n % 100, 1, 0, column, row);
      if (n % 4 == 1) PlaceCellPicture(kDecorationLayer, 4, n % 32, 2, 0, column, row);  // 56 of them
      if (n % 8 == 3) PlaceCellPicture(kObjectLayer, 5, n % 16, 1, 0, column, row);      // 28
    }
  }
  for (int i = 0; i < 40; ++i) {
    const int32_t column = (i * 7) % kGridSize, row = (i * 11 + i / kGridSize) % kGridSize;
    Animation enemy = ConstructAnimation(CellDepth(kEnemyLayer, column, row), kEnemyLayer, 3, i % 4, i % 25, 0,
                                         column, row);
    enemy.facing = i % 4;
    if (i < kWalkers) {
      // A walk that never ends: a cell boundary every other step, so the list is re-sorted
      // at every field step.
      QueueMotionMove(enemy, 999'999'999, 2'000'000'000 - (i % 2), enemy.x + 1000, enemy.y);
      enemy.jobs.push_back(AnimationJob{0, 1, 0, {}});
    }
    AddTo(field, std::move(enemy));
  }
  for (int i = 0; i < 5; ++i) {
    AddTo(field, ConstructAnimation(CellDepth(kUnitLayer, 2 + i, 12), kUnitLayer, 2, i, i, 0, 2 + i, 12));
  }
  for (int i = 0; i < 80; ++i) AddAnimationAtCell(kMarkerRange, i % kGridSize, i / kGridSize);
  for (int i = 0; i < 60; ++i) {
    const int32_t column = (i * 5) % kGridSize, row = (i * 3) % kGridSize;
    Animation effect = ConstructAnimation(CellDepth(10, column, row), 10, 7, 0, 1, -1, column, row);
    effect.frameSequence = {0, 1, 2, 3, 4, 5, 6, 7, -3};
    effect.repeatCount = 1;
    AddTo(field, std::move(effect));
  }
  SortAnimationList(field);
  for (Animation& animation : field) {
    if (!animation.motions.empty()) g_stage.walkers.push_back(&animation);
  }
}

// The walkers' next cells, so that the walk goes on for as long as the run lasts.
void FeedWalkers() {
  for (Animation* walker : g_stage.walkers) {
    std::deque<CellPair>& cells = walker->jobs.front().cells;
    if (cells.empty()) cells.assign({{walker->column, (walker->row + 1) % kGridSize}, {walker->column, walker->row}});
  }
}

int32_t FieldStep() {
  FeedWalkers();
  g_playClock += 5;
  return StepAnimations();
}

void BM_FieldStep(benchmark::State& state) {
  StartStage();
  for (auto _ : state) benchmark::DoNotOptimize(FieldStep());
  state.counters["animations"] = static_cast<double>(g_fieldList->size());
}
BENCHMARK(BM_FieldStep)->Unit(benchmark::kMicrosecond);

void BM_FieldFrameNoPixels(benchmark::State& state) {
  StartStage();
  SetDrawClipRect(0, 0, 0, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FieldStep());
    DrawAnimationList(*g_fieldList);
  }
  SetDrawClipRect(0, 0, 640, 480);
  state.counters["animations"] = static_cast<double>(g_fieldList->size());
}
BENCHMARK(BM_FieldFrameNoPixels)->Unit(benchmark::kMicrosecond);

void BM_FieldFrameSoftware(benchmark::State& state) {
  StartStage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FieldStep());
    DrawAnimationList(*g_fieldList);
  }
  state.counters["animations"] = static_cast<double>(g_fieldList->size());
}
BENCHMARK(BM_FieldFrameSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace
