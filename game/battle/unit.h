// The unit record: one playable character on the field, an element of the global unit
// list that the stage flow, the commands, the bosses, the monitors and the scenario
// starters share. The fields stand in their record order; a blank record (all zero,
// lists empty) is the search key that holds only a cell.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "media/qzlib.h"

// One entry of the spell table as a unit carries it.
struct UnitSpell {
  int32_t id;
  int32_t requiredLevel;  // class level needed to cast it
  int32_t mpCost;
};

// A cell relative to the unit's own.
struct CellOffset {
  int32_t dx, dy;
};

struct UnitRecord {
  int32_t reserved0[2]{};
  int32_t column = 0, row = 0;
  int32_t unitClass = 0;  // 0..4
  int32_t hp = 0, mp = 0;
  // Timed status effects, 0 when none; the second is the counter status (damage goes
  // back to the attacker while it is above 0).
  int32_t status[7]{};
  int32_t facing = 0;  // 0..3
  std::vector<UnitSpell> spells;
  std::vector<CellOffset> moveShape;
  std::vector<CellOffset> attackShape;
  const char* name = nullptr;  // the class name
  int32_t level = 0;           // 1..17
  int32_t experience = 0;      // towards the next level
  int32_t maxHp = 0, maxMp = 0;
  double statusMultipliers[2]{};  // 1.0 in a made unit
  int32_t reserved1 = 0;
  int32_t attack = 0, baseAttack = 0;
  int32_t defence = 0, baseDefence = 0;
  double damageMultiplier = 0;  // 1.0 in a made unit; attacks deal attack × it
  double secondMultiplier = 0;  // 1.0 in a made unit
  double damageReduction = 0;   // from the class
  int32_t bonusActions = 0;
  int32_t actionsLeft = 0;      // the class's actions per turn + bonus actions
  uint8_t done = 0;             // set by the wait command until the next turn
  int32_t words[2]{};           // -1 in a made unit
};

using UnitList = std::list<UnitRecord>;

extern UnitList g_unitList;

// One row of the playable class table; the level curves keep its HP and MP at the values
// of the level last computed for the class.
struct UnitClassEntry {
  int32_t hp = 0, mp = 0;
};

constexpr int32_t kUnitClassCount = 5;
extern UnitClassEntry g_unitClassTable[kUnitClassCount];

// A blank record holding only the cell: the key of the searches by cell.
UnitRecord MakeUnitKey(int32_t column, int32_t row);

// Reads the class section of the open config file: a header line and the five class
// rows, with each class's pictures.
void ReadUnitClasses(FileHandle file);
// A unit of the class at level 1 on the cell, filled from the class table.
UnitRecord CreateUnit(int32_t unitClass, int32_t facing, int32_t column, int32_t row);
// False for a level above 17, which changes nothing; else the unit takes the level and
// its values follow.
bool SetUnitLevel(UnitRecord& unit, int32_t level);
