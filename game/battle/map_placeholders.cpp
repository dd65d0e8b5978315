// Stand-ins for the makers that the map loader calls for the units, enemies and special
// objects of a map and for the gimmicks set up after them, until their own modules
// replace them.
#include "game/battle/enemy.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/special_object.h"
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

// Stands for the enemy placement: no enemy is placed.
EnemyList::iterator AddEnemy(FieldGrid&, int32_t, int32_t, int32_t, int32_t) { return g_enemyList.end(); }

// Stands for the special-object placement: no object is placed.
void AddSpeObj(FieldGrid&, int32_t, int32_t, int32_t, int32_t) {}

// Stands for the object lookup: with no object placed, none is of kind 3, subkind 6.
bool IsObjectKind3Sub6At(int32_t, int32_t) { return false; }

// Stands for the switch numbering: with no object placed there is nothing to number.
void PrepareStageObjects() {}

// Stands for the lasers' and faucets' set-up: with no object placed there is none.
void PlaceLasersAndFaucets(Game&) {}
