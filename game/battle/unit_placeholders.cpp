// Stand-ins for the unit rules until they are built.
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
