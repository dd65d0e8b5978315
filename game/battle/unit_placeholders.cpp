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

// Stands for the class table's portraits: none are loaded yet.
int32_t GetClassPortrait(int32_t) { return -1; }
