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
using UnitPosition = UnitList::iterator;

extern UnitList g_unitList;

constexpr int32_t kUnitClassCount = 5;

// One row of the playable class table, read from the character rows of "data/config.csv"
// at every stage load: the class's name, its picture sheet cut into handles, its base
// values, its damage-reduction multiplier, its actions per turn and the ids of its attack
// and move shapes. The level curves overwrite HP, MP, attack and defence with the values
// of the level last computed for the class.
struct UnitClassEntry {
  char name[32];
  std::vector<int32_t> pictureHandles;  // x divisions × y divisions, -1 where none loaded
  int32_t pictureCount;
  int32_t pictureWidth, pictureHeight;  // one picture: the whole image over the divisions
  int32_t hp, mp, attack, defence;
  double damageReduction;
  int32_t actionsPerTurn;
  int32_t attackShape, moveShape;
};

extern UnitClassEntry g_unitClassTable[kUnitClassCount];

// Reads the five class rows from the open config file after the line before them (see
// SkipLineBeforeClasses), loading each class's pictures from "./Img/" (the previous
// load's handles are deleted first).
void ReadUnitClasses(FileHandle file);
// Passes over the line at the file's position unless it is a class row. The format's own
// reader drops one line there, which in its layout is the rest of the last item's line;
// a config may instead hold a line of column names there, or neither, and each layout
// reads all five classes.
void SkipLineBeforeClasses(FileHandle file);
// Deletes the class pictures, at the program's end.
void FreeClassPictures();

struct EnemyRecord;
struct FieldGrid;

constexpr int32_t kMaxUnitLevel = 17;

// A unit of the class at level 1 on the cell, with its shapes and spells, its sprite
// placed on the field. The caller lists it.
UnitRecord CreateUnit(int32_t unitClass, int32_t facing, int32_t column, int32_t row);
// The search key: a blank record holding only the cell.
UnitRecord MakeUnitKey(int32_t column, int32_t row);
// The first unit on the cell, or the list's end.
UnitPosition FindUnitAtCell(int32_t column, int32_t row);
// Takes the unit and its sprite off the cell, which is lit and loses its unit flag.
void RemoveUnitAtCell(FieldGrid& grid, int32_t column, int32_t row);
// Whether the unit has the MP for its class skill.
bool CanUseClassSkill(const UnitRecord& unit);
// The unit's attack as the attack command uses it.
int32_t GetUnitAttack(const UnitRecord& unit);

// Experience needed to rise from the level.
int32_t ExperienceRequirement(int32_t level);
// Runs the four level curves of the unit's class for the level, into the class entry and
// the unit (HP, MP, attack and defence, current and maximum or base).
void ApplyLevelCurves(UnitRecord& unit, int32_t level);
// False, with nothing changed, for a level outside 1..17.
bool SetUnitLevel(UnitRecord& unit, int32_t level);
// Adds the experience and rises a level for every requirement it meets; each rise also
// raises the level cap of the unit's class. At level 17 a met requirement is still taken.
void GainExperience(UnitRecord& unit, int32_t amount);

// The one damage path of units: the sprite turns to the attacker's cell, the damage is
// reduced by defence and the class's reduction (unless raw), announced, shown and taken;
// a unit under counter status hits the attacker back. `dealt` (may be null) gets the
// damage taken. True when the unit has fallen (HP 0, to which it is clamped).
bool DamageUnit(UnitRecord& unit, int32_t amount, EnemyRecord* attacker, uint8_t raw, uint8_t announce,
                int32_t fromColumn, int32_t fromRow, int32_t* dealt);

// At map load: empties the unit, enemy and special-object lists and deletes every boss
// (each boss's destructor takes what it owns).
void ClearBossList();
