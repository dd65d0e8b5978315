// Stand-ins for the battle functions of battle_placeholders.h, each the simplest valid
// answer until its module replaces it.
#include "game/battle/battle_placeholders.h"

#include <iterator>

#include "game/battle/boss.h"
#include "game/battle/field_grid.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/figure_sprites.h"
#include "game/shell/game.h"

EnemyList g_enemyList;
SpecialObjectList g_specialObjectList;
ItemState g_itemState{{1, 1, 1, 1, 1, 1, 1}, {}, 0, 0, 100, 107};

// Stands for AddEnemy of the enemy records: the record and its sprite, hidden as on an unlit cell.
EnemyList::iterator AddEnemy(FieldGrid& grid, int32_t kind, int32_t facing, int32_t column, int32_t row) {
  EnemyRecord enemy;
  enemy.kind = kind;
  enemy.facing = facing;
  enemy.column = column;
  enemy.row = row;
  g_enemyList.push_back(enemy);
  AddEnemyAnimation(enemy);
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kEnemyLayer, column, row, &found);
  if (found) sprite->visible = 0;
  return std::prev(g_enemyList.end());
}

// Stands for FindEnemyAtCell of the enemy records.
EnemyList::iterator FindEnemyAtCell(int32_t column, int32_t row, bool* found) {
  for (auto it = g_enemyList.begin(); it != g_enemyList.end(); ++it) {
    if (it->column == column && it->row == row) {
      if (found != nullptr) *found = true;
      return it;
    }
  }
  if (found != nullptr) *found = false;
  return g_enemyList.end();
}

// Stands for RemoveEnemyAtCell of the enemy records: the record and its sprite go.
void RemoveEnemyAtCell(FieldGrid& grid, bool countAsDefeat, int32_t column, int32_t row) {
  bool found = false;
  const auto enemy = FindEnemyAtCell(column, row, &found);
  if (!found) return;
  uint8_t spriteFound = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kEnemyLayer, column, row, &spriteFound);
  if (spriteFound) EraseAnimation(*g_fieldList, sprite);
  g_enemyList.erase(enemy);
}

// Stands for TakeFlaggedSpecialObject of the special objects and items.
SpecialObjectPosition TakeFlaggedSpecialObject() {
  for (auto it = g_specialObjectList.begin(); it != g_specialObjectList.end(); ++it) {
    if (it->pending) {
      it->pending = 0;
      return it;
    }
  }
  return g_specialObjectList.end();
}

// Stands for OpenGoalStairs of the special objects and items: no stairs open yet.
void OpenGoalStairs(int32_t, int32_t, int32_t) {}

// Stands for GoalReached of the special objects and items: a unit on open stairs.
bool GoalReached() {
  for (const SpecialObject& object : g_specialObjectList) {
    if (object.kind != 4 || object.state != 1) continue;
    for (const UnitRecord& unit : g_unitList) {
      if (unit.column == object.column && unit.row == object.row) return true;
    }
  }
  return false;
}

// Stands for CheckItem of the special objects and items.
int32_t CheckItem(int32_t id) {
  if (id < 100 || id > 106) return -1;
  return g_itemState.heldCounts[id - 100];
}

// Stands for PickUpItem of the special objects and items: the count only.
void PickUpItem(int32_t id) {
  if (CheckItem(id) < 0) return;
  g_itemState.heldCounts[id - 100] += 1;
  if (id == kDurableItem) {
    g_itemState.heldCounts[id - 100] = 1;
    g_itemState.durableGauge = 100;
  }
}

// Stands for WearDurableItem of the special objects and items.
int32_t WearDurableItem(int32_t amount) {
  if (CheckItem(kDurableItem) <= 0) return 0;
  g_itemState.durableGauge -= amount;
  if (g_itemState.durableGauge <= 0) {
    g_itemState.heldCounts[kDurableItem - 100] = 0;
    return -1;
  }
  if (g_itemState.durableGauge > 100) g_itemState.durableGauge = 100;
  return 0;
}

// Stands for AnyBossDefeated of the boss list: the first boss of the list that says so.
bool AnyBossDefeated() {
  for (Boss* boss : g_game.stage.bosses) {
    if (boss->CheckDefeated()) return true;
  }
  return false;
}

// Stands for IsGameOver of the boss list: a boss that defeats the player, or no unit with HP
// left.
bool IsGameOver() {
  for (Boss* boss : g_game.stage.bosses) {
    if (boss->DefeatsPlayer()) return true;
  }
  for (const UnitRecord& unit : g_unitList) {
    if (unit.hp > 0) return false;
  }
  return true;
}

// Stands for RunStageState of the stage state machine: the stage scene goes on.
int32_t RunStageState(StageController&) { return 3; }

// Stands for the release of the class pictures of the unit classes: none are made yet.
void FreeClassPictures() {}
