/*
 * Runs the enemies' side of a fight: their moves, their attacks on units, the damage they take and
 * the turn tick of their status counters. A move step draws at random among the move-shape cells
 * an enemy may enter and hands the cell to MoveEnemyTo; with none open it may attack through
 * EnemyAttackInRange and EnemyAttacksCell, which end in DamageUnit. Damage on a cell goes from
 * DamageForCell, which turns an amount into damage by mode, to ApplyHitAtCell, which reports the
 * hit, deals any counter and removes a felled enemy. MoveEnemyTo and EnemyAttackInRange each spend
 * one action, which UpdateEnemyStatusEffects refills.
 */
#include "game/battle/enemy_actions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/passability.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/presentation/effects.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/monitor.h"
#include "game/shell/stage_scripts.h"

namespace {

// The enemy kind that never moves and takes no damage.
constexpr int32_t kStoneKind = 13;
constexpr int32_t kHitEvent = 2;
constexpr int32_t kNoNumber = 255;
constexpr int32_t kRegenerationAmount = 20;

// How an enemy kind's attack shows on its target: two effects in order, or an attack
// picture with its sound (the attack number is also the sound effect's id).
struct AttackLook {
  // Each constructor below leaves the other form at -1, so ShowAttack uses exactly one form per
  // kind.
  int32_t firstEffect, secondEffect;  // -1: none
  int32_t attack;                     // -1: none
};
constexpr AttackLook Effects(int32_t first, int32_t second) { return {first, second, -1}; }
constexpr AttackLook Attack(int32_t n) { return {-1, -1, n}; }
// By kind, 0..26.
// clang-format off
constexpr AttackLook kAttackLooks[] = {
    Attack(1020),  Attack(1020), Effects(5, 4), Attack(1020),  Attack(1020),  // 0..4
    Effects(5, 4), Attack(1019), Attack(1018),  Effects(9, 8), Attack(1020),  // 5..9
    Attack(1020),  Attack(1018), Attack(1015),  Attack(1019),  Attack(1012),  // 10..14
    Attack(1016),  Attack(1020), Attack(1015),  Attack(1020),  Attack(1020),  // 15..19
    Effects(3, 2), Attack(1018), Attack(1020),  Effects(3, 2), Attack(1018),  // 20..24
    Attack(1028),  Effects(3, 2),                                             // 25, 26
};
// clang-format on
static_assert(std::size(kAttackLooks) == 27);

// Saturates a 64-bit result to the int32 range instead of letting it wrap: hp INT32_MAX plus 20
// stays INT32_MAX.
int64_t Clamp32(int64_t value) { return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX); }

// The enemy's sprite on its cell, or none.
Animation* EnemySprite(const EnemyRecord& enemy) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kEnemyLayer, enemy.column, enemy.row, &found);
  return found ? &*sprite : nullptr;
}

void ShowAttack(int32_t kind, int32_t column, int32_t row) {
  // Kinds outside 0..26 show nothing. Kind 7 plays attack picture 1018 with sound 1018; kind 2
  // spawns effect 5, then effect 4.
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kAttackLooks))) return;
  const AttackLook& look = kAttackLooks[kind];
  if (look.attack >= 0) {
    SpawnAttackAnimation(look.attack, column, row, -1, -1);
    RequestSoundEffect(look.attack);
    return;
  }
  SpawnEffect(look.firstEffect, *g_fieldList, column, row);
  SpawnEffect(look.secondEffect, *g_fieldList, column, row);
}

bool InBounds(const FieldGrid& grid, int32_t column, int32_t row) {
  return column >= grid.minimumColumn && column <= grid.maximumColumn && row >= grid.minimumRow &&
         row <= grid.maximumRow;
}

// Enemies walk only into the dark, and never onto a cell where a unit or another enemy
// stands: two figures on one cell would lose one of them to every search by cell (an
// object on the cell decides its passability by itself, so this is tested here too).
bool EnemyMayEnter(const FieldGrid& grid, int32_t column, int32_t row) {
  const uint32_t flags = GetCellValue(grid, column, row);
  return CanEnemyEnterCell(column, row) && InBounds(grid, column, row) && (flags & kCellUnlit) != 0 &&
         (flags & (kCellUnit | kCellEnemy)) == 0;
}

}  // namespace

int32_t EnemyFacingToward(int32_t fromColumn, int32_t fromRow, int32_t column, int32_t row, int32_t current) {
  // Codes as in the record: 0 higher column, 1 lower row, 2 higher row, 3 lower column. Any higher
  // row gives 2 whatever the column; on the same row the column decides; a lower row gives 3 when
  // the column is lower, else 1. From (5,5): (9,6) gives 2, (4,3) gives 3, (5,3) gives 1.
  if (row > fromRow) return 2;
  if (row == fromRow) {
    if (column > fromColumn) return 0;
    if (column < fromColumn) return 3;
    return current;
  }
  return column < fromColumn ? 3 : 1;
}

int32_t EnemyAttackInRange(FieldGrid& grid, EnemyRecord& enemy) {
  // The action is spent before the search, so an enemy with no unit in reach still loses it and
  // answers -1.
  enemy.actionCounter -= 1;
  // Offsets are tried in shape order; the first in-grid cell flagged for a unit is attacked, and 0
  // comes back even if no listed unit stands there.
  for (const CellOffset& offset : enemy.attackShape) {
    const int64_t column = int64_t{enemy.column} + offset.dx;
    const int64_t row = int64_t{enemy.row} + offset.dy;
    if (column < 0 || column >= kGridSize || row < 0 || row >= kGridSize) continue;
    const auto c = static_cast<int32_t>(column), r = static_cast<int32_t>(row);
    if ((GetCellValue(grid, c, r) & kCellUnit) == 0) continue;
    EnemyAttacksCell(grid, enemy, c, r);
    return 0;
  }
  return -1;
}

bool EnemyAttacksCell(FieldGrid& grid, EnemyRecord& enemy, int32_t column, int32_t row) {
  const UnitPosition unit = FindUnitAtCell(column, row);
  if (unit == g_unitList.end()) return false;
  MarkCellAndHoldSprites(enemy.column, enemy.row);
  enemy.targetColumn = column;
  enemy.targetRow = row;
  enemy.facing = EnemyFacingToward(enemy.column, enemy.row, column, row, enemy.facing);
  ShowAttack(enemy.kind, column, row);
  if (Animation* sprite = EnemySprite(enemy)) FaceUnitToward(*sprite, enemy, column, row);
  // The unit's counter may take this enemy off the list: nothing reads it after the hit.
  return DamageUnit(*unit, enemy.attack, &enemy, 0, 1, enemy.column, enemy.row, nullptr);
}

bool EnemyMoveStep(FieldGrid& grid, EnemyRecord& enemy, uint8_t attackAllowed) {
  // Stone enemies never move: with actions left they only try their attack range, and the step
  // always answers false.
  if (enemy.kind == kStoneKind) {
    if (enemy.actionCounter >= 1) EnemyAttackInRange(grid, enemy);
    return false;
  }
  const std::vector<CellOffset>& shape = enemy.moveShape;
  auto allowed = [&](const CellOffset& offset) {
    const int64_t column = int64_t{enemy.column} + offset.dx;
    const int64_t row = int64_t{enemy.row} + offset.dy;
    if (column < 0 || column >= kGridSize || row < 0 || row >= kGridSize) return false;
    return EnemyMayEnter(grid, static_cast<int32_t>(column), static_cast<int32_t>(row));
  };
  // With no enterable cell the step attacks instead, only when allowed, and answers true only when
  // a unit cell was in reach.
  if (std::none_of(shape.begin(), shape.end(), allowed)) {
    return attackAllowed && EnemyAttackInRange(grid, enemy) == 0;
  }
  // At least one offset is allowed here (an empty shape took the branch above), so the draw
  // repeats until it lands on one; a draw past the shape's end is thrown away.
  const int n = static_cast<int>(shape.size());
  size_t k = 0;
  do {
    k = static_cast<size_t>(GetRandom(n - 1));
  } while (k >= shape.size() || !allowed(shape[k]));
  return MoveEnemyTo(grid, enemy, enemy.column + shape[k].dx, enemy.row + shape[k].dy);
}

bool MoveEnemyTo(FieldGrid& grid, EnemyRecord& enemy, int32_t column, int32_t row) {
  if (IsCellInGrid(column, row)) grid.cells[row * kGridSize + column].flags |= kCellEnemy;
  if (IsCellInGrid(enemy.column, enemy.row)) grid.cells[enemy.row * kGridSize + enemy.column].flags &= ~kCellEnemy;
  enemy.facing = EnemyFacingToward(enemy.column, enemy.row, column, row, enemy.facing);
  // The sprite is found by the enemy's old cell and the facing computed from it, so both come
  // before the record's cell is updated below.
  if (Animation* sprite = EnemySprite(enemy)) {
    // Entering a dark cell hides the sprite; moving onto a lit one leaves its visibility as it
    // was.
    if (GetCellValue(grid, column, row) & kCellUnlit) sprite->visible = 0;
    PlaceAnimationAtCell(*sprite, column, row);
  }
  enemy.actionCounter -= 1;
  enemy.column = column;
  enemy.row = row;
  // Only an object on the new cell can make the move answer true, through what it does to the
  // enemy.
  if ((GetCellValue(grid, column, row) & kCellObject) == 0) return false;
  return TriggerSpecialObjectForEnemy(enemy, grid, column, row);
}

bool HasHitReaction(const EnemyRecord& enemy) { return enemy.hitReaction != 0 && enemy.actionCounter >= 1; }

void MoveFlaggedEnemies(FieldGrid& grid) {
  auto it = std::find_if(g_enemyList.begin(), g_enemyList.end(), HasHitReaction);
  while (it != g_enemyList.end()) {
    EnemyRecord& enemy = *it;
    // Only this enemy can have gone when the step answers false (a counter inside its own
    // attack); the next one is found before the step.
    const EnemyPosition next = std::next(it);
    if (EnemyMoveStep(grid, enemy, 0)) {
      // A true step came through MoveEnemyTo and spent an action, so restarting from the list's
      // head ends once the flagged enemies' actions run out.
      it = std::find_if(g_enemyList.begin(), g_enemyList.end(), HasHitReaction);
    } else {
      it = std::find_if(next, g_enemyList.end(), HasHitReaction);
    }
  }
}

bool ApplyHitAtCell(UnitRecord* unit, EnemyRecord& enemy, int32_t damage, FieldGrid& grid, uint8_t turnFlag,
                    int32_t attackerColumn, int32_t attackerRow) {
  // The hit is turned toward the attacking unit's cell; without a unit, toward the given cell,
  // where -1, -1 means the enemy's own cell.
  if (unit != nullptr) {
    attackerColumn = unit->column;
    attackerRow = unit->row;
  } else if (attackerColumn == -1 && attackerRow == -1) {
    attackerColumn = enemy.column;
    attackerRow = enemy.row;
  }
  NovelEngine& engine = g_game.novel;
  // The stone kind takes no damage: the hit is still reported, with 0, and its HP is left as it
  // is.
  if (enemy.kind == kStoneKind) {
    PlayEventScenario(kHitEvent, engine);
    SetNovelArgs(engine, "sd", static_cast<const char*>(enemy.name), 0);
    ShowDamageNumber(0, enemy.column, enemy.row);
  } else {
    enemy.hp = static_cast<int32_t>(Clamp32(int64_t{enemy.hp} - damage));
    PlayEventScenario(kHitEvent, engine);
    SetNovelArgs(engine, "sd", static_cast<const char*>(enemy.name), damage);
    if (turnFlag) {
      if (Animation* sprite = EnemySprite(enemy)) TurnToFaceCell(*sprite, attackerColumn, attackerRow);
    }
    ShowDamageNumber(damage, enemy.column, enemy.row);
  }

  // Only a unit's hit marks the enemy attacked and can draw a counter; the counter takes the
  // enemy's full attack, no defence taken off, and comes before the enemy's own fall is checked.
  if (unit != nullptr) {
    enemy.status[kEnemyAttackedStatus] = 1;
    if (enemy.status[kEnemyCounterStatus] > 0) {
      unit->hp = static_cast<int32_t>(Clamp32(int64_t{unit->hp} - enemy.attack));
      if (unit->hp < 1) {
        // The attacker falls to the counter: the hit ends with it, the enemy standing.
        RemoveUnitAtCell(grid, unit->column, unit->row);
        return true;
      }
    } else if (enemy.actionCounter >= 1 && enemy.hp > 0) {
      // With HP and actions left and no counter status, the enemy answers the hit with moves in
      // MoveFlaggedEnemies.
      enemy.hitReaction = 1;
    }
  }

  RaiseMonitorBits(kMonitorEnemyHit);
  // True means this enemy or the attacking unit fell; a defeat is counted as a kill only when a
  // unit dealt it.
  if (enemy.hp >= 1) return false;
  RaiseMonitorBits(kMonitorEnemyFell);
  RemoveEnemyAtCell(grid, unit != nullptr, enemy.column, enemy.row);
  return true;
}

bool DamageForCell(int32_t mode, int32_t amount, UnitRecord* unit, FieldGrid& grid, uint8_t turnFlag, int32_t column,
                   int32_t row) {
  // An invalid mode is reported and an empty cell ignored; both deal nothing and answer false.
  if (mode < 0 || mode > 3) {
    ShowMessage(mode, kNoNumber, "DamageForCell:不正なMODE値です");
    return false;
  }
  bool found = false;
  const EnemyPosition position = FindEnemyAtCell(column, row, &found);
  if (!found) return false;
  EnemyRecord& enemy = *position;
  const int64_t afterDefence = std::max<int64_t>(int64_t{amount} - enemy.defence, 0);
  int64_t damage = 0;
  // Modes: 0 amount less defence, 1 half of that, 2 the raw amount (negative gives 0), 3 that
  // percent of current HP, truncated. Amount 30 on defence 10 deals 20 in mode 0 and 10 in mode 1;
  // mode 3 with 50 on 75 HP deals 37.
  switch (mode) {
    case 0:
      damage = afterDefence;
      break;
    case 1:
      damage = afterDefence / 2;
      break;
    case 2:
      damage = std::max(amount, 0);
      break;
    default: {
      const double product = std::trunc(enemy.hp * (amount / 100.0));
      damage = product > 0 ? static_cast<int64_t>(std::min(product, double{INT32_MAX})) : 0;
      break;
    }
  }
  return ApplyHitAtCell(unit, enemy, static_cast<int32_t>(Clamp32(damage)), grid, turnFlag, -1, -1);
}

void UpdateEnemyStatusEffects() {
  for (EnemyRecord& enemy : g_enemyList) {
    // Every enemy's actions are refilled at the tick, whatever its status.
    enemy.actionCounter = enemy.actionsPerTurn;
    // Slot 0 is left alone. A counter of 3 goes 2, 1, then 0 over three ticks, and regeneration
    // adds 20 on each of them, the last included.
    for (int32_t slot = 1; slot <= kEnemyRegenerationStatus; ++slot) {
      int32_t& counter = enemy.status[slot];
      if (counter == 0) continue;
      // Regeneration may lift HP past the maximum.
      if (slot == kEnemyRegenerationStatus) {
        enemy.hp = static_cast<int32_t>(Clamp32(int64_t{enemy.hp} + kRegenerationAmount));
      }
      if (counter > 1) {
        counter -= 1;
        continue;
      }
      counter = 0;
      // A multiplier whose turns run out goes back to the neutral 1.0.
      if (slot == kEnemyFirstMultiplierStatus) enemy.firstMultiplier = 1.0;
      if (slot == kEnemySecondMultiplierStatus) enemy.secondMultiplier = 1.0;
    }
  }
}
