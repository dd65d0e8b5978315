/*
 * Places, finds and removes the enemies of the battle field, keeping three things in step: the
 * global enemy list, the kCellEnemy flag of the grid cell and the enemy's sprite in the field's
 * enemy layer. AddEnemy flags the cell, reads the kind's row and builds the record through
 * ConstructEnemy, which caches the row in the parameter list and takes the stats from the cached
 * copy. Every lookup is a linear search by cell, so the first listed enemy on a cell is the one
 * found.
 */
#include "game/battle/enemy.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/battle/field_grid.h"
#include "game/battle/kill_counts.h"
#include "game/battle/range_shapes.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/figure_sprites.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"

namespace {

constexpr int32_t kEnemyPictureKind = 3;
constexpr int32_t kNoNumber = 255;

FieldCell* GridCell(FieldGrid& grid, int32_t column, int32_t row) {
  return IsCellInGrid(column, row) ? &grid.cells[row * kGridSize + column] : nullptr;
}

// Linear search by row number; ConstructEnemy adds a row only when its number is absent, so at
// most one matches.
EnemyParameterList::iterator FindParameterRow(int32_t rowNumber) {
  return std::find_if(g_enemyParameterList.begin(), g_enemyParameterList.end(),
                      [&](const EnemyParameter& p) { return p.rowNumber == rowNumber; });
}

}  // namespace

EnemyPosition AddEnemy(FieldGrid& grid, int32_t kind, int32_t facing, int32_t column, int32_t row) {
  // The encyclopedia's enemy stands off the field and leaves the grid alone.
  if (FieldCell* cell = GridCell(grid, column, row)) cell->flags |= kCellEnemy;
  // The row is read from the file on every placement, but only the first copy of each row number
  // is kept.
  const EnemyParameter parameter = GetParameter(kind);
  EnemyRecord record;
  ConstructEnemy(record, parameter, kind, facing, column, row);
  g_enemyList.push_back(record);
  return std::prev(g_enemyList.end());
}

EnemyRecord& ConstructEnemy(EnemyRecord& record, const EnemyParameter& parameter, int32_t kind, int32_t facing,
                            int32_t column, int32_t row) {
  record = EnemyRecord{};
  record.firstMultiplier = 1.0;
  record.secondMultiplier = 1.0;
  record.thirdReal = 0.0;
  record.column = column;
  record.row = row;
  record.kind = kind;
  record.facing = facing;

  // A later row with a number already cached is dropped, so the values first cached win over the
  // ones passed in.
  if (FindParameterRow(parameter.rowNumber) == g_enemyParameterList.end()) g_enemyParameterList.push_back(parameter);
  const auto cached = FindParameterRow(parameter.rowNumber);
  const EnemyParameter* shapes = &parameter;
  if (cached == g_enemyParameterList.end()) {
    ShowMessage(kind, kNoNumber, "敵のパラメータ取得エラー");
    g_errorFlag = 1;
  } else if (cached->rowNumber == kind) {
    const EnemyParameter& p = *cached;
    std::memcpy(record.name, p.name, sizeof record.name);
    // The name is copied whole and then cut at its last byte, so a name filling all 64 bytes still
    // ends inside the buffer.
    record.name[sizeof record.name - 1] = 0;
    record.hp = record.maxHp = p.hp;
    record.secondValue = record.maxSecondValue = p.secondValue;
    record.attack = record.baseAttack = p.attack;
    record.defence = record.baseDefence = p.defence;
    record.fifthValue = p.fifthValue;
    record.actionsPerTurn = record.actionCounter = p.actionsPerTurn;
    shapes = &p;
  }
  GetMovePattern(record.moveShape, shapes->moveShape);
  GetAttackPattern(record.attackShape, shapes->attackShape);

  AddEnemyAnimation(record);
  // Every cell starts unlit; lighting it shows the sprites on it.
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kEnemyLayer, column, row, &found);
  if (found) sprite->visible = 0;
  return record;
}

EnemyRecord MakeEnemyKey(int32_t column, int32_t row) {
  EnemyRecord key;
  key.column = column;
  key.row = row;
  return key;
}

EnemyPosition FindEnemyAtCell(int32_t column, int32_t row, bool* found) {
  const EnemyRecord key = MakeEnemyKey(column, row);
  const EnemyPosition position = std::find_if(g_enemyList.begin(), g_enemyList.end(), [&](const EnemyRecord& e) {
    return e.column == key.column && e.row == key.row;
  });
  if (found != nullptr) *found = position != g_enemyList.end();
  return position;
}

void RemoveEnemyAtCell(FieldGrid& grid, bool countAsDefeat, int32_t column, int32_t row) {
  const EnemyPosition position = FindEnemyAtCell(column, row, nullptr);
  if (position == g_enemyList.end()) return;
  const EnemyRecord& enemy = *position;
  if (countAsDefeat) {
    if (enemy.kind >= 0 && enemy.kind < kEnemyKindCount) g_game.enemyKindsMet[enemy.kind] = 1;
    CountKill(g_game.stage, enemy);
  }
  RemoveImageKey(kEnemyPictureKind, enemy.kind, -1);
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kEnemyLayer, column, row, &found);
  if (found) EraseAnimation(*g_fieldList, sprite);
  // The enemy reference dangles once the record is erased, so the grid flag below is cleared
  // through the cell passed in.
  g_enemyList.erase(position);
  if (FieldCell* cell = GridCell(grid, column, row)) cell->flags &= ~kCellEnemy;
}

bool AnyEnemyFlagged() {
  return std::any_of(g_enemyList.begin(), g_enemyList.end(), [](const EnemyRecord& e) { return e.leader != 0; });
}

void HealAllEnemies(int32_t amount) {
  for (EnemyRecord& enemy : g_enemyList) {
    // Summed in 64 bits before capping; an enemy already above its maximum, as regeneration
    // allows, is brought down to it: hp 90, max 100, amount 30 gives 100.
    enemy.hp = static_cast<int32_t>(std::min<int64_t>(int64_t{enemy.hp} + amount, enemy.maxHp));
  }
}
