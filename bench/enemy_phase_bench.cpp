// The enemy phase of a full stage, which computes every enemy's actions in one frame:
// `RunEnemyPhase` over a 15 x 15 map with 60 enemies of three actions each, half of them
// on lit cells, one unit in the middle with four dark enemies beside it. The field list
// holds the map's floor tiles and the figures' sprites, so every step re-sorts a list of
// the size that play has. The library runs headless on the software path.
// - lit_struck 0: as the stage shows them: a lit enemy walks once into the dark and then
//   only strikes what is in range, as every dark enemy does; 1: the lit half were struck
//   by the unit this turn, so they walk with all three of their actions.
// - pictures_held 0: the effect pictures are loaded when the first strike shows them, as
//   at the start of an enemy phase (the image table frees a picture with its last
//   effect); 1: they are held loaded, so only the phase's own work is timed.
// The field is rebuilt outside the timing before every phase.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/field_grid.h"
#include "game/battle/stage_controller.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/monitor.h"
#include "game/shell/novel_engine.h"
#include "media/graphics/tests/support/image_fixtures.h"
#include "media/qzlib.h"

namespace {

constexpr int kEnemies = 60;
constexpr int kActions = 3;
constexpr int32_t kUnitColumn = 7, kUnitRow = 7;
constexpr int32_t kDamageEvent = 9;
constexpr int32_t kUnitHp = 1'000'000'000;
constexpr int32_t kEnemyAttack = 8;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// "Img/<file>" (backslashes as folders) cut into x by y pictures of 20 x 30 pixels.
void WriteSheet(const char* file, int32_t xDivisions, int32_t yDivisions) {
  if (file == nullptr) return;
  std::string local = file;
  std::replace(local.begin(), local.end(), '\\', '/');
  fixtures::PngFixture png;
  png.width = static_cast<uint32_t>(std::max(xDivisions, 1) * 20);
  png.height = static_cast<uint32_t>(std::max(yDivisions, 1) * 30);
  for (uint32_t y = 0; y < png.height; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < png.width; ++x) row.insert(row.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x40});
    png.rows.push_back(std::move(row));
  }
  WriteFile("Img/" + local, fixtures::EncodePng(png));
}

void WriteSheet(const SpriteSetDescriptor& sheet) { WriteSheet(sheet.fileName, sheet.xDivisions, sheet.yDivisions); }

// The library, the pictures, the enemy parameters and the scenario that a unit's first
// damage plays, made once in a temporary folder.
void StartLibrary() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A quiet folder of the build tree, as a game's folder is: the library keeps the
  // listings of folders that do not change (those of a busy /tmp it reads again and again).
  std::filesystem::create_directories(ENEMY_PHASE_DATA_DIR);
  std::filesystem::current_path(ENEMY_PHASE_DATA_DIR);
  EnableLogOutput(0);
  SetMainWindowClassName(("QzEnemyPhaseBench-" + std::to_string(::getpid())).c_str());
  SetWindowModeFlag(1);
  SelectRenderingPath(0);
  if (InitMediaLibrary() != 0) std::abort();
  std::atexit([] {
    ClearAnimationList(*g_fieldList);
    ClearAnimationList(*g_overlayList);
    FreeNovelResources(g_game.novel);
    FreeAllImages();
    EndMediaLibrary();
  });
  SetVBlankWaitOnPresent(0);
  SetDrawTarget(-2);
  MakeBasicColours();

  for (const EffectDescriptor& row : g_effectTable) WriteSheet(row.sheet);
  for (const auto& set : g_sharedSpriteSets) {
    for (const SpriteSetDescriptor& pose : set) WriteSheet(pose);
  }
  for (const auto& set : g_charaSpriteSets) {
    for (const SpriteSetDescriptor& pose : set) WriteSheet(pose);
  }
  WriteSheet("nextpagewait.png", 1, 1);
  WriteSheet("map/floor.png", 10, 10);
  RegisterImage("map/floor.png", 10, 10, 4, 1, -1);

  // Parameter row n is enemy kind n: HP 30, attack 8, defence 2, three actions, the four
  // neighbours as attack and move shapes.
  std::string config = "parameters\r\n";
  for (int32_t kind = 0; kind < kSharedSpriteSetCount; ++kind) {
    config += "kind" + std::to_string(kind) + ",30,0," + std::to_string(kEnemyAttack) + ",2,0," + std::to_string(kActions) + ",0,0\r\n";
  }
  WriteFile("data/config.csv", config);
  g_parameterSectionStart = static_cast<int32_t>(std::string("parameters\r\n").size());

  NovelEngine& engine = g_game.novel;
  std::snprintf(engine.nameTable[kDamageEvent], kNovelNameSize, "damage.txt");
  WriteFile("scn/damage.txt", "damage\r\n\r\n@pop\r\n@return\r\n");
  g_unitClassTable[0].hp = 40;
  g_unitClassTable[0].mp = 10;
  g_unitClassTable[0].actionsPerTurn = 2;

  // A game's folders are older than the run: the library keeps their listings.
  const timespec past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (entry.is_directory()) utimensat(AT_FDCWD, entry.path().c_str(), past, 0);
  }
  utimensat(AT_FDCWD, ".", past, 0);

  StageController& stage = g_game.stage;
  stage.monitor = new Monitor(&g_game, 0);  // the game deletes it at its end
  stage.grid = &g_fieldGrid;
  stage.game = &g_game;
  stage.mapNumber = 1;
}

// The field before the phase: floor tiles, the unit and the 60 enemies, half of them lit,
// each with its three actions, the draws seeded.
void BuildField(bool litHalfStruck) {
  ClearAnimationList(*g_fieldList);
  ClearAnimationList(*g_overlayList);
  g_enemyList.clear();
  g_unitList.clear();
  ResetNovel(g_game.novel);
  ResetGrid(g_fieldGrid);
  for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor | kCellUnlit;
  ComputeGridBounds(g_fieldGrid);
  int n = 0;
  for (int32_t row = 0; row < kGridSize; ++row) {
    for (int32_t column = 0; column < kGridSize; ++column, ++n) {
      PlaceCellPicture(kFloorLayer, 4, n % 100, 1, 1, column, row);
    }
  }

  UnitRecord unit = CreateUnit(0, 0, kUnitColumn, kUnitRow);
  unit.hp = unit.maxHp = kUnitHp;
  unit.defence = 0;
  unit.damageReduction = 1.0;
  g_unitList.push_back(unit);
  g_fieldGrid.cells[kUnitRow * kGridSize + kUnitColumn].flags = kCellFloor | kCellUnit;

  // The four cells beside the unit first (dark: they strike it), then every cell in a
  // fixed scattered order, taking one in three.
  std::vector<std::pair<int32_t, int32_t>> cells = {
      {kUnitColumn + 1, kUnitRow}, {kUnitColumn - 1, kUnitRow}, {kUnitColumn, kUnitRow + 1}, {kUnitColumn, kUnitRow - 1}};
  for (int i = 0; static_cast<int>(cells.size()) < kEnemies; ++i) {
    const int32_t cell = (i * 97 + 13) % kGridCellCount;
    const std::pair<int32_t, int32_t> at{cell % kGridSize, cell / kGridSize};
    if (i % 3 != 0 || at == std::pair{kUnitColumn, kUnitRow}) continue;
    if (std::find(cells.begin(), cells.end(), at) == cells.end()) cells.push_back(at);
  }
  // The four beside the unit and the others of the first half stand in the dark; the
  // second half is lit.
  for (int i = 0; i < kEnemies; ++i) {
    const auto [column, row] = cells[i];
    EnemyRecord& enemy = *AddEnemy(g_fieldGrid, i % kSharedSpriteSetCount, i % 4, column, row);
    enemy.actionCounter = kActions;
    if (i < kEnemies / 2) continue;
    LightCell(g_fieldGrid, 1, column, row);
    if (litHalfStruck) enemy.status[kEnemyAttackedStatus] = 1;
  }
  SortAnimationList(*g_fieldList);
  std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 1);
  SeedRandom(4242);
  StageController& stage = g_game.stage;
  stage.phase = stage.previousPhase = kPhaseEnemies;
  g_skipTurnEnd = 0;
}

// Keeps the effect pictures loaded, as an effect still playing would: a key of their own
// in the image table that no list holds.
void HoldEffectPictures() {
  static bool held = false;
  if (held) return;
  held = true;
  constexpr int32_t kEffectPictureKind = 13;  // the kind under which effects register
  constexpr int32_t kHolderIndex = 9999;
  for (const EffectDescriptor& row : g_effectTable) {
    const SpriteSetDescriptor& sheet = row.sheet;
    if (sheet.fileName != nullptr) {
      RegisterImage(sheet.fileName, sheet.xDivisions, sheet.yDivisions, kEffectPictureKind, kHolderIndex, -1);
    }
  }
  RegisterImage("effect/num.png", 10, 2, kEffectPictureKind, kHolderIndex, -1);
}

void BM_EnemyPhase(benchmark::State& state) {
  StartLibrary();
  const bool struck = state.range(0) != 0;
  if (state.range(1) != 0) HoldEffectPictures();
  int64_t strikes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BuildField(struck);
    state.ResumeTiming();
    benchmark::DoNotOptimize(RunEnemyPhase(g_game.stage));
    state.PauseTiming();
    for (const EnemyRecord& enemy : g_enemyList) {
      if (enemy.actionCounter != 0) std::abort();  // the phase ends in the one frame
    }
    strikes += (kUnitHp - g_unitList.front().hp) / kEnemyAttack;
    state.ResumeTiming();
  }
  state.counters["field animations"] = static_cast<double>(g_fieldList->size());
  state.counters["strikes on the unit"] = benchmark::Counter(static_cast<double>(strikes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EnemyPhase)
    ->ArgNames({"lit_struck", "pictures_held"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
