// The enemy record: one enemy standing on the field (or the encyclopedia's display enemy
// off it), an element of the global enemy list. The fields stand in their record order; a
// blank record holding only a cell is the search key.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "game/battle/unit.h"

struct FieldGrid;

struct EnemyRecord {
  int32_t column = 0, row = 0;
  int32_t kind = 0;  // the parameter row number, which is also the sprite-set index
  char name[64]{};
  int32_t hp = 0, secondValue = 0;
  int32_t fifthValue = 0;
  int32_t maxHp = 0, maxSecondValue = 0;
  int32_t actionsPerTurn = 0;
  int32_t actionCounter = 0;  // actions left in this turn
  int32_t attack = 0, baseAttack = 0;
  int32_t defence = 0, baseDefence = 0;
  // Set when the enemy survives a hit with actions left: it then moves once in answer to
  // each attack of the player.
  uint8_t hitReaction = 0;
  double firstMultiplier = 0;   // 1.0 in a placed enemy
  double secondMultiplier = 0;  // 1.0 in a placed enemy
  double thirdReal = 0;
  uint8_t leader = 0;  // the enemy leader of the stages won by defeating it
  int32_t facing = 0;  // 0 higher column, 1 lower row, 2 higher row, 3 lower column
  // Slot 1 counter status, 2 the first multiplier's turns, 3 attacked by a unit, 4 the
  // second multiplier's turns, 5 regeneration.
  int32_t status[6]{};
  std::vector<CellOffset> moveShape;
  std::vector<CellOffset> attackShape;
  int32_t targetColumn = 0, targetRow = 0;  // the cell of its last attack
};

using EnemyList = std::list<EnemyRecord>;

extern EnemyList g_enemyList;

// Where the enemy parameter rows of "data/config.csv" start, as the config reader last
// found it; the rows are read from there on demand.
extern int32_t g_parameterSectionStart;

// Places an enemy of the kind on the cell and answers its position in the enemy list.
EnemyList::iterator AddEnemy(FieldGrid& grid, int32_t kind, int32_t facing, int32_t column, int32_t row);
