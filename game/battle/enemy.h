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
using EnemyPosition = EnemyList::iterator;

// One row of the enemy parameters, the values of one enemy kind.
struct EnemyParameter {
  char name[64];
  int32_t hp;
  int32_t secondValue;
  int32_t attack;
  int32_t defence;
  int32_t fifthValue;
  int32_t actionsPerTurn;
  int32_t attackShape;
  int32_t moveShape;
  int32_t rowNumber;  // the row's place in the section, 0-based: the enemy kind
};

using EnemyParameterList = std::list<EnemyParameter>;

extern EnemyList g_enemyList;
// The rows read so far, at most one per row number; kept for the whole run.
extern EnemyParameterList g_enemyParameterList;
// Where the parameter rows of "data/config.csv" start, and how many rows the section
// holds before its empty line (the enemy kinds 0..count - 1); the config reader records
// both.
extern int32_t g_parameterSectionStart;
extern int32_t g_parameterRowCount;

struct FieldGrid;

// Row n of the parameter section, read from the file; all zero but its row number when
// the file or the row is missing.
EnemyParameter GetParameter(int32_t n);
// Places an enemy of the kind on the cell and lists it last; its position.
EnemyPosition AddEnemy(FieldGrid& grid, int32_t kind, int32_t facing, int32_t column, int32_t row);
// Fills the record from the kind's cached row (caching the given row first) and places
// its sprite, hidden until the cell is lit.
EnemyRecord& ConstructEnemy(EnemyRecord& record, const EnemyParameter& parameter, int32_t kind, int32_t facing,
                            int32_t column, int32_t row);
// The search key: a blank record holding only the cell.
EnemyRecord MakeEnemyKey(int32_t column, int32_t row);

// The first enemy on the cell, or the list's end; `found` (when given) tells which.
EnemyPosition FindEnemyAtCell(int32_t column, int32_t row, bool* found);
// Takes the enemy on the cell off the field; with countAsDefeat its kind is marked
// defeated and counted as a kill of the stage.
void RemoveEnemyAtCell(FieldGrid& grid, bool countAsDefeat, int32_t column, int32_t row);
bool AnyEnemyFlagged();
// Every enemy gains the amount, up to its HP maximum.
void HealAllEnemies(int32_t amount);
