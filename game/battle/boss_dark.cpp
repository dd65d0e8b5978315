// Dark: beaten when a unit reaches the goal it places at a corner of the map. Each time it
// acts it draws one of eight patterns; several take a wind-up in one frame and their
// effect in a later one.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/battle/boss_support.h"
#include "game/battle/data_rows.h"
#include "game/battle/bosses.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/object_animations.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/stage_scripts.h"

// Pattern state that outlives a single frame: the chosen pattern, the step counters of the two
// strike patterns, the scatter cells and the drain flag. It is global, so every Dark object shares
// one set.
DarkPatternState g_darkPatterns;

namespace {

constexpr int kLineSize = 128;
constexpr int32_t kPlayState = 1;
constexpr int32_t kPatternCount = 8;
constexpr int32_t kGoalKind = 4;
constexpr int32_t kGoalObjectAnimation = 18;
constexpr int32_t kStrikeSound = 1028;
constexpr int32_t kSpellSound = 1027;
constexpr int32_t kStrikeAnimation = 1028;
constexpr int32_t kStrikeEvent = 83;
constexpr int32_t kDrainEvent = 84;
constexpr int32_t kScatterEvent = 85;
constexpr int32_t kScatterHitEvent = 86;
constexpr int32_t kHealEvent = 87;
constexpr int32_t kIdleEvent = 88;
constexpr int32_t kSummonEvent = 89;
constexpr int32_t kDarkenEvent = 90;
constexpr int32_t kScatterCells = 3;
constexpr int32_t kSummonCount = 3;
constexpr int32_t kSummonKind = 21;
// The cells drawn for a pattern, together, are limited so that a map without such a cell
// in reach cannot hold the game.
constexpr int32_t kDrawLimit = 1000;
// A floor cell that is dark and holds nothing.
constexpr uint32_t kEmptyDarkFloor = kCellFloor | kCellUnlit;

void Fire(int32_t event) { PlayEventScenario(event, g_game.novel); }

void PassNumber(int64_t value) { SetNovelArgs(g_game.novel, "d", value); }

// A cell drawn over the bounds' extent (not their position), drawn again until it passes
// the test, counting every draw against the limit. False once the limit is passed.
template <typename Test>
bool DrawCell(int32_t& tries, Test test, DarkPatternCell& cell) {
  const FieldGrid& grid = g_fieldGrid;
  for (;;) {
    // The limit is checked before each draw. Callers pass the same counter for every cell of a
    // pattern, so the 1000 draws cover all of the pattern's cells together, not each cell.
    if (tries >= kDrawLimit) return false;
    ++tries;
    const int32_t col = GetRandom(grid.maximumColumn - grid.minimumColumn);
    const int32_t row = GetRandom(grid.maximumRow - grid.minimumRow);
    // Draws that fall below the minimum column or row fail this test and are drawn again, but they
    // still count against the limit.
    const bool inside = col >= grid.minimumColumn && col <= grid.maximumColumn && row >= grid.minimumRow &&
                        row <= grid.maximumRow;
    if (inside && test(GetCellValue(grid, col, row))) {
      cell = {col, row};
      return true;
    }
  }
}

}  // namespace

Dark::Dark(int32_t facing, FileHandle file, int32_t col, int32_t row) : Boss(facing, col, row) { Init(file); }

void Dark::Init(FileHandle file) {
  char line[kLineSize] = "";
  // On a failed read the line stays empty, so sscanf fills nothing and every value below keeps its
  // zero.
  if (ReadFileLine(line, kLineSize, file) < 0) line[0] = 0;
  char text[kLineSize] = "";
  int32_t values[4] = {};  // attack, second attack, heal, drain
  int32_t last = 0, dropped = 0;
  double pace = 0;
  // Columns in order: name, a skipped text field, two skipped numbers, attack, second attack,
  // speed, heal, drain, last value and one more number.
  std::sscanf(line, "%127[^,],%*[^,],%*d,%*d,%d,%d,%lf,%d,%d,%d,%d", text, &values[0], &values[1], &pace,
              &values[2], &values[3], &last, &dropped);
  CopyTextField(name, sizeof name, text);
  attack = values[0];
  secondAttack = values[1];
  speed = pace;
  healAmount = values[2];
  drainAmount = values[3];
  lastValue = last;

  FieldGrid& grid = g_fieldGrid;
  // The bounds are refreshed here because the goal corner below is taken from them.
  ComputeGridBounds(grid);
  const int32_t corner = GetRandom(2);
  const int32_t goalCol = corner == 0 ? grid.minimumColumn : grid.maximumColumn;
  // Corner 0 gives (minimumColumn, minimumRow) and corner 1 gives (maximumColumn, minimumRow);
  // only a corner of 2 would give (maximumColumn, maximumRow).
  const int32_t goalRow = corner == 2 ? grid.maximumRow : grid.minimumRow;
  AddSpeObj(grid, kGoalKind, 0, goalCol, goalRow);
  OpenGoalStairs(1, goalCol, goalRow);
  uint8_t found = 0;
  // The goal object's own sprite on the object layer is hidden, and the goal animation is drawn on
  // its cell instead.
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, goalCol, goalRow, &found);
  if (found) sprite->visible = 0;
  AddObjectAnimation(kGoalObjectAnimation, goalCol, goalRow);
}

bool Dark::CheckDefeated() {
  if (!GoalReached()) return false;
  // The first unit's class is recorded for the map before the win is reported.
  RecordClearingClass(g_game.stage.mapNumber);
  return true;
}

namespace {

// The wind-up: Dark's attack toward its own cell, or toward the first unit.
void WindUp(const Dark& dark, bool towardFirstUnit) {
  // With towardFirstUnit true and no units left, no animation plays.
  if (!towardFirstUnit) {
    AnimateBossToward(dark, dark.col, dark.row);
  } else if (const UnitRecord* first = FirstUnit()) {
    AnimateBossToward(dark, first->column, first->row);
  }
}

void StrikeFirstUnit(const Dark& dark) {
  UnitRecord* first = FirstUnit();
  if (first == nullptr) return;
  SpawnAttackAnimation(kStrikeAnimation, first->column, first->row, -1, -1);
  int32_t dealt = 0;
  StrikeUnit(dark, *first, dark.attack, 0, &dealt);
  Fire(kStrikeEvent);
  PassNumber(dealt);
}

bool SingleStrike(const Dark& dark) {
  int32_t& step = g_darkPatterns.strikeStep;
  // Two calls make up this pattern. Step 0 winds up and returns true so Act keeps the pattern;
  // step 1 strikes and resets to 0.
  if (step == 0) {
    RequestSoundEffect(kStrikeSound);
    WindUp(dark, true);
    step = 1;
    return true;
  }
  StrikeFirstUnit(dark);
  step = 0;
  return false;
}

bool DoubleStrike(const Dark& dark) {
  int32_t& step = g_darkPatterns.doubleStrikeStep;
  const int32_t now = step;
  // The step cycles through 0, 1, 2, 3: even steps wind up and odd steps strike. Only the call
  // made at step 3 returns false, so one run is wind-up, strike, wind-up, strike over four frames.
  step = (now + 1) % 4;
  if (now % 2 == 0) {
    RequestSoundEffect(kStrikeSound);
    WindUp(dark, true);
  } else {
    StrikeFirstUnit(dark);
  }
  return now != 3;
}

bool ScatteredStrikes(const Dark& dark) {
  std::list<DarkPatternCell>& cells = g_darkPatterns.cells;
  // An empty list marks the first frame, which only draws the cells. The strike comes on the next
  // call, and clearing the list afterwards makes the next run start over.
  if (cells.empty()) {
    RequestSoundEffect(kStrikeSound);
    Fire(kScatterEvent);
    WindUp(dark, false);
    int32_t tries = 0;
    for (int32_t i = 0; i < kScatterCells; ++i) {
      DarkPatternCell cell{};
      // Earlier cells are not excluded, so the same cell can be drawn twice and then struck twice.
      if (!DrawCell(tries, [](uint32_t flags) { return (flags & kCellFloor) != 0; }, cell)) {
        // No floor in reach: the pattern ends without striking.
        cells.clear();
        return false;
      }
      cells.push_back(cell);
    }
    return true;
  }
  for (const DarkPatternCell& cell : cells) {
    LightCell(g_fieldGrid, 0, cell.col, cell.row);
    SpawnAttackAnimation(kStrikeAnimation, cell.col, cell.row, -1, -1);
    const uint32_t flags = GetCellValue(g_fieldGrid, cell.col, cell.row);
    if (flags & kCellUnit) {
      Fire(kScatterHitEvent);
      const UnitPosition unit = FindUnitAtCell(cell.col, cell.row);
      int32_t dealt = 0;
      if (unit != g_unitList.end()) StrikeUnit(dark, *unit, dark.secondAttack, 0, &dealt);
      // The number is passed even when no unit record was found, and it is then 0.
      PassNumber(dealt);
    } else if (flags & kCellEnemy) {
      StrikeEnemyAt(dark.secondAttack, cell.col, cell.row);
    }
  }
  cells.clear();
  return false;
}

bool Summon(const Dark& dark) {
  RequestSoundEffect(kSpellSound);
  // Bounds are refreshed before DrawCell reads them.
  ComputeGridBounds(g_fieldGrid);
  WindUp(dark, false);
  int32_t tries = 0;
  for (int32_t i = 0; i < kSummonCount; ++i) {
    DarkPatternCell cell{};
    // Only a cell whose flags are exactly floor and unlit passes; any other bit set fails it. If a
    // draw fails, the enemies already added stay, but the summon event never fires.
    if (!DrawCell(tries, [](uint32_t flags) { return flags == kEmptyDarkFloor; }, cell)) return false;
    AddEnemy(g_fieldGrid, kSummonKind, GetRandom(3), cell.col, cell.row);
  }
  Fire(kSummonEvent);
  return false;
}

bool Darken(const Dark& dark) {
  RequestSoundEffect(kSpellSound);
  Fire(kDarkenEvent);
  WindUp(dark, false);
  ComputeGridBounds(g_fieldGrid);
  UnlistAllCells(g_fieldGrid);
  return false;
}

bool Heal(const Dark& dark) {
  RequestSoundEffect(kSpellSound);
  Fire(kHealEvent);
  WindUp(dark, false);
  HealAllEnemies(dark.healAmount);
  return false;
}

bool Drain(const Dark& dark) {
  uint8_t& windUpNext = g_darkPatterns.drainWindUpNext;
  // After a drain the flag is back at 1. Each later drain therefore takes two frames: first the
  // wind-up, which returns true, then the effect.
  if (windUpNext) {
    RequestSoundEffect(kSpellSound);
    windUpNext = 0;
    WindUp(dark, false);
    return true;
  }
  windUpNext = 1;
  Fire(kDrainEvent);
  PassNumber(dark.drainAmount);
  for (UnitRecord& unit : g_unitList) {
    // The subtraction is done in 64 bits and clamped at 0: mp 30 with drain 50 gives 0, not -20.
    unit.mp = static_cast<int32_t>(std::max<int64_t>(int64_t{unit.mp} - dark.drainAmount, 0));
  }
  return false;
}

bool RunPattern(const Dark& dark, int32_t pattern) {
  switch (pattern) {
    case 0:
      return SingleStrike(dark);
    case 1:
      return DoubleStrike(dark);
    case 2:
      return ScatteredStrikes(dark);
    case 3:
      return Summon(dark);
    case 4:
      return Darken(dark);
    case 5:
      return Heal(dark);
    case 6:
      return Drain(dark);
    // Pattern 7 and any other value only fire the idle event and end at once.
    default:
      Fire(kIdleEvent);
      return false;
  }
}

}  // namespace

int32_t Dark::Act() {
  int32_t& current = g_darkPatterns.current;
  // A negative value means no pattern is running. A new one is drawn here, even on a frame that
  // ends just below without playing it.
  if (current < 0) current = GetRandom(kPatternCount - 1);
  // Outside the play state the pattern is dropped before it acts. Its step counters, scatter cells
  // and drain flag are left as they are.
  if (g_game.stage.state != kPlayState) {
    current = -1;
    return 0;
  }
  // Returning 1 keeps the current pattern, so the next frame continues it rather than drawing a
  // new one.
  if (RunPattern(*this, current)) return 1;
  current = -1;
  return 0;
}
