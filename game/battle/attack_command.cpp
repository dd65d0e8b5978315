#include "game/battle/attack_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/battle/class_skills.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/passability.h"
#include "game/battle/range_shapes.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/game.h"
#include "game/shell/mouse.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

uint8_t g_attackDoneLatch = 0;
CellPoint g_previewedCell{255, 255};
int32_t g_previewCounter = 0;

namespace {

constexpr int32_t kNoCell = 255;
constexpr int32_t kStruckSound = 1001;
constexpr int32_t kFirstStrikeEvent = 1;
constexpr int32_t kEnemyFellEvent = 5;
constexpr int32_t kPreviewColour = 4;
constexpr int32_t kStrikingSkillClass = 3;

// What a class's blow sounds like and the two effects it leaves on each swept cell.
struct ClassBlow {
  int32_t sound;
  int32_t firstEffect, secondEffect;
};
constexpr ClassBlow kClassBlows[kUnitClassCount] = {
    {1002, 6, 7}, {1004, 4, 5}, {1003, 0, 1}, {1005, 8, 9}, {1006, 2, 3}};

// The keys that point the preview at a neighbour of the unit: Z, S, X, C.
struct AimKey {
  int32_t code;
  int32_t dx, dy;
};
constexpr AimKey kAimKeys[] = {{44, 0, -1}, {31, 1, 0}, {45, -1, 0}, {46, 0, 1}};

// The last struck cell, whose objects are triggered on the frame after the strike.
CellPoint g_lastTarget{kNoCell, kNoCell};

bool IsListed(const UnitRecord* unit) {
  return std::any_of(g_unitList.begin(), g_unitList.end(), [&](const UnitRecord& u) { return &u == unit; });
}

// The facing of a unit that strikes from (uc, ur) toward (c, r); its own cell keeps it.
int32_t AttackFacing(int32_t uc, int32_t ur, int32_t c, int32_t r, int32_t current) {
  if (ur < r) return 2;
  if (uc < c && ur == r) return 0;
  if (uc <= c && ur > r) return 1;
  if (uc > c) return 3;
  return current;
}

// Removes the first marker of that kind on the cell; false when there is none.
bool RemoveMarker(int32_t kind, int32_t column, int32_t row) {
  uint8_t found = 0;
  AnimationPosition marker = FindCellSprite(*g_fieldList, kCellMarkerLayer, column, row, &found);
  while (found) {
    if (marker->variant == kind) {
      EraseAnimation(*g_fieldList, marker);
      return true;
    }
    marker = FindCellMarker(column, row, &found, std::next(marker));
  }
  return false;
}

void RemoveSweepPreview() {
  for (auto it = g_fieldList->begin(); it != g_fieldList->end();) {
    if (it->layer == kCellMarkerLayer && it->variant == kMarkerSweepPreview) {
      const auto next = std::next(it);
      EraseAnimation(*g_fieldList, it);
      it = next;
    } else {
      ++it;
    }
  }
}

// Preview markers on the cells a blow on the target would sweep: the unit turned toward
// the target first, as the strike turns it.
void ShowSweepPreview(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row) {
  UnitRecord turned = MakeUnitKey(unit.column, unit.row);
  turned.facing = AttackFacing(unit.column, unit.row, column, row, unit.facing);
  std::vector<CellPair> cells;
  CollectSweepCells(turned, grid, column, row, cells);
  for (const CellPair& cell : cells) {
    if (!IsCellInGrid(cell.column, cell.row)) continue;
    AddAnimationAtCell(kMarkerSweepPreview, cell.column, cell.row);
    uint8_t found = 0;
    AnimationPosition marker = FindCellSprite(*g_fieldList, kCellMarkerLayer, cell.column, cell.row, &found);
    while (found) {
      if (marker->variant == kMarkerSweepPreview) marker->pictureIndex = kPreviewColour;
      marker = FindCellMarker(cell.column, cell.row, &found, std::next(marker));
    }
  }
}

bool IsShapeCell(const UnitRecord& unit, int32_t column, int32_t row) {
  return std::any_of(unit.attackShape.begin(), unit.attackShape.end(), [&](const CellOffset& offset) {
    return int64_t{unit.column} + offset.dx == column && int64_t{unit.row} + offset.dy == row;
  });
}

std::string EnemyName(const EnemyRecord& enemy) { return {enemy.name, strnlen(enemy.name, sizeof enemy.name)}; }

// A hit that felled the enemy is announced with its name.
void AnnounceFall(const std::string& name) {
  NovelEngine& engine = g_game.novel;
  PlayEventScenario(kEnemyFellEvent, engine);
  SetNovelArgs(engine, "s", name.c_str());
}

// The damage of the unit's blow: its attack times its multiplier, halved for the skill
// that strikes with half its strength. Kept within int32.
int32_t BlowStrength(const UnitRecord& unit, bool halved) {
  const double strength = std::trunc(unit.attack * unit.damageMultiplier * (halved ? 0.5 : 1.0));
  if (std::isnan(strength)) return 0;
  return static_cast<int32_t>(std::clamp(strength, double{INT32_MIN}, double{INT32_MAX}));
}

// Share of the enemy's current HP, never below 0.
int32_t ShareOfHp(const EnemyRecord& enemy, int32_t percent) {
  const double share = std::trunc(enemy.hp * (percent / 100.0));
  return share > 0 ? static_cast<int32_t>(std::min(share, double{INT32_MAX})) : 0;
}

}  // namespace

void ShowAttackRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row) {
  RemoveSweepPreview();
  g_previewedCell = {kNoCell, kNoCell};
  AddAnimationAtCell(kMarkerRange, column, row);
  for (const CellOffset& offset : unit.attackShape) {
    const int32_t c = column + offset.dx, r = row + offset.dy;
    if (CanTargetCell(grid, c, r)) AddAnimationAtCell(kMarkerRange, c, r);
  }
}

void HideAttackRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row) {
  RemoveMarker(kMarkerRange, column, row);
  for (const CellOffset& offset : unit.attackShape) {
    const int32_t c = column + offset.dx, r = row + offset.dy;
    if (c >= 0 && r >= 0 && CanTargetCell(grid, c, r)) RemoveMarker(kMarkerRange, c, r);
  }
}

CellPoint PickAttackTarget(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row) {
  if (!IsShapeCell(unit, column, row) || !CanTargetCell(grid, column, row)) return {kNoCell, kNoCell};
  if (column != g_previewedCell.x || row != g_previewedCell.y) {
    RemoveSweepPreview();
    ShowSweepPreview(unit, grid, column, row);
    g_previewCounter += 1;
    g_previewedCell = {column, row};
  }
  if (!LeftButtonPressedNow()) return {kNoCell, kNoCell};
  return {column, row};
}

bool RunAttackTargeting(UnitRecord& unit, Game& game, int32_t mode) {
  StageController& stage = game.stage;
  FieldGrid& grid = game.grid != nullptr ? *game.grid : g_fieldGrid;
  if (g_attackDoneLatch) {
    std::vector<CellPair> cells;
    CollectSweepCells(unit, grid, g_lastTarget.x, g_lastTarget.y, cells);
    for (const CellPair& cell : cells) {
      // An object may take the unit off the field (a trap); the others then stay as
      // they are.
      if (!IsListed(&unit)) break;
      TriggerSpecialObject(grid, cell.column, cell.row, unit, 0);
    }
    MoveFlaggedEnemies(grid);
    stage.stageEndChecksOn = 1;
    g_attackDoneLatch = 0;
    return true;
  }

  CellPoint target{kNoCell, kNoCell};
  if (g_hoverColumn != kNoCell && g_hoverRow != kNoCell) {
    target = PickAttackTarget(unit, grid, g_hoverColumn, g_hoverRow);
  }
  if (LeftButtonPressedNow() && target.x != kNoCell && target.y != kNoCell) {
    HideAttackRange(unit, grid, unit.column, unit.row);
    RemoveSweepPreview();
    g_previewedCell = {kNoCell, kNoCell};
    ExecuteAttack(unit, grid, mode, target.x, target.y);
    RequestSoundEffect(kStruckSound);
    g_lastTarget = target;
    if (!IsListed(&unit)) {
      // Felled by a counter: nothing is left to trigger for it, and the stage's checks
      // must see the loss.
      stage.stageEndChecksOn = 1;
      return true;
    }
    // No stage-end or failure decision while the attack plays.
    stage.stageEndChecksOn = 0;
    g_attackDoneLatch = 1;
    return false;
  }

  char keys[256];
  GetAllKeyStates(keys);
  const auto key =
      std::find_if(std::begin(kAimKeys), std::end(kAimKeys), [&](const AimKey& k) { return keys[k.code] != 0; });
  if (key != std::end(kAimKeys)) {
    // A key only points the preview: the same frame holds no click here.
    PickAttackTarget(unit, grid, unit.column + key->dx, unit.row + key->dy);
  }
  g_lastTarget = {g_hoverColumn, g_hoverRow};
  return false;
}

void ExecuteAttack(UnitRecord& unit, FieldGrid& grid, int32_t mode, int32_t column, int32_t row) {
  const bool classOk = unit.unitClass >= 0 && unit.unitClass < kUnitClassCount;
  if (classOk) RequestSoundEffect(kClassBlows[unit.unitClass].sound);
  if (g_grazePattern.empty()) GetGrazePattern();
  unit.actionsLeft -= 1;
  unit.mp -= 2;
  unit.facing = AttackFacing(unit.column, unit.row, column, row, unit.facing);
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, unit.column, unit.row, &found);
  if (found) AnimateCharaAttack(*sprite, unit, column, row);

  std::vector<CellPair> swept;
  CollectSweepCells(unit, grid, column, row, swept);
  const bool halfStrike = g_classSkillActive && unit.unitClass == kStrikingSkillClass;
  NovelEngine& engine = g_game.novel;
  int32_t hits = 0;

  for (const CellPair& cell : swept) {
    const int32_t c = cell.column, r = cell.row;
    if (!IsCellInGrid(c, r)) continue;
    LightCell(grid, 0, c, r);
    if (classOk) {
      SpawnEffect(kClassBlows[unit.unitClass].firstEffect, *g_fieldList, c, r);
      SpawnEffect(kClassBlows[unit.unitClass].secondEffect, *g_fieldList, c, r);
    }
    if ((GetCellValue(grid, c, r) & kCellEnemy) == 0) continue;
    if (halfStrike) {
      MarkCellAndHoldSprites(c, r);
      DamageForCell(0, BlowStrength(unit, true), &unit, grid, 1, c, r);
      if (!IsListed(&unit)) return;
      continue;
    }
    bool enemyFound = false;
    const EnemyPosition enemy = FindEnemyAtCell(c, r, &enemyFound);
    if (hits == 0) PlayEventScenario(kFirstStrikeEvent, engine);
    hits += 1;
    const std::string name = enemyFound ? EnemyName(*enemy) : std::string();
    MarkCellAndHoldSprites(c, r);
    bool fell = false;
    if (mode == kPlainAttack) {
      fell = DamageForCell(0, BlowStrength(unit, false), &unit, grid, 1, c, r);
    } else if (mode >= 0 && mode <= 100 && enemyFound) {
      fell = ApplyHitAtCell(&unit, *enemy, ShareOfHp(*enemy, mode), grid, 1, -1, -1);
    }
    // A counter that felled the unit also answers true: the attack ends there.
    if (!IsListed(&unit)) return;
    if (fell) AnnounceFall(name);
  }

  const bool grazes = halfStrike || mode == kPlainAttack || (mode >= 0 && mode <= 100);
  if (!grazes) return;
  for (const CellPair& cell : swept) {
    for (const CellOffset& offset : g_grazePattern) {
      const int32_t c = cell.column + offset.dx, r = cell.row + offset.dy;
      if (!IsCellInGrid(c, r) || (GetCellValue(grid, c, r) & kCellEnemy) == 0) continue;
      const bool isSwept =
          std::any_of(swept.begin(), swept.end(), [&](const CellPair& s) { return s.column == c && s.row == r; });
      if (isSwept) continue;
      bool enemyFound = false;
      const EnemyPosition enemy = FindEnemyAtCell(c, r, &enemyFound);
      if (!enemyFound) continue;
      const std::string name = EnemyName(*enemy);
      MarkCellAndHoldSprites(c, r);
      bool fell = false;
      if (halfStrike || mode == kPlainAttack) {
        const int64_t over = int64_t{BlowStrength(unit, halfStrike)} - enemy->defence;
        fell = ApplyHitAtCell(&unit, *enemy, static_cast<int32_t>(std::max<int64_t>(over, 0) / 2), grid, 1, -1, -1);
      } else {
        fell = DamageForCell(3, mode, &unit, grid, 1, c, r);
      }
      if (!IsListed(&unit)) return;
      if (fell) AnnounceFall(name);
    }
  }
}
