// Stand-ins for the makers that the map loader calls for the units of a map and for the
// gimmicks set up after its special objects, until their own modules replace them.
#include "game/battle/map_gimmicks.h"
#include "game/battle/unit.h"

// Stands for the unit maker: a record holding only what the map gives.
UnitRecord CreateUnit(int32_t unitClass, int32_t facing, int32_t column, int32_t row) {
  UnitRecord unit;
  unit.unitClass = unitClass;
  unit.facing = facing;
  unit.column = column;
  unit.row = row;
  unit.level = 1;
  return unit;
}

// Stands for the level curves: the level alone.
bool SetUnitLevel(UnitRecord& unit, int32_t level) {
  if (level > 17) return false;
  unit.level = level;
  return true;
}

// Stands for the switch numbering: the switches keep the state their rows give them.
void PrepareStageObjects() {}

// Stands for the lasers' and faucets' set-up: their lines and pictures wait for it.
void PlaceLasersAndFaucets(Game&) {}
