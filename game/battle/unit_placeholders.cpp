// Stand-ins for the unit rules until they are built.
#include "game/battle/battle_placeholders.h"
#include "game/battle/unit.h"

// Stands for the playable class table.
UnitClassEntry g_unitClassTable[kUnitClassCount];

// Stands for MakeUnitKey.
UnitRecord MakeUnitKey(int32_t column, int32_t row) {
  UnitRecord key;
  key.column = column;
  key.row = row;
  return key;
}

// Stands for CreateUnit: the class and cell with the class table's HP and MP.
UnitRecord CreateUnit(int32_t unitClass, int32_t facing, int32_t column, int32_t row) {
  UnitRecord unit = MakeUnitKey(column, row);
  unit.unitClass = unitClass;
  unit.facing = facing;
  unit.level = 1;
  if (unitClass >= 0 && unitClass < kUnitClassCount) {
    unit.hp = unit.maxHp = g_unitClassTable[unitClass].hp;
    unit.mp = unit.maxMp = g_unitClassTable[unitClass].mp;
  }
  return unit;
}

// Stands for SetUnitLevel of the level curves: the level alone.
bool SetUnitLevel(UnitRecord& unit, int32_t level) {
  if (level < 1 || level > 17) return false;
  unit.level = level;
  return true;
}

// Stands for the class table's portraits: none are loaded yet.
int32_t GetClassPortrait(int32_t) { return -1; }
