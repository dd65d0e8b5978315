// Stand-ins for the battle functions of battle_placeholders.h, each the simplest valid
// answer until its module replaces it.
#include "game/battle/battle_placeholders.h"

#include <iterator>

#include "game/battle/boss.h"
#include "game/battle/field_grid.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/figure_sprites.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"

EnemyList g_enemyList;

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

// Stands for StartStage of the stage flow: the map's load alone.
void StartStage(FieldGrid& grid, int32_t map) { LoadMapData(grid, map); }

// Stands for ResetStageController of the stage flow: the state words and the links only.
void ResetStageController(StageController& controller, FieldGrid& grid, Game& game) {
  controller.state = controller.previousState = 2;
  controller.grid = &grid;
  controller.game = &game;
}

// Stands for GetRecommendedLevel of the stage results.
int32_t GetRecommendedLevel(int32_t) { return 0; }

// Stands for the release of the class pictures of the unit classes: none are made yet.
void FreeClassPictures() {}
