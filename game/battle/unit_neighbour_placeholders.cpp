// Stand-ins for the neighbours of the units that come with later work: with them no
// durable item wears and a counter hit leaves the enemy standing.
#include "game/battle/enemy_actions.h"
#include "game/battle/items.h"

// Stands for the wear of the durable item.
int32_t WearDurableItem(int32_t) { return 0; }

// Stands for the hit on an enemy's cell.
bool ApplyHitAtCell(UnitRecord*, EnemyRecord&, int32_t, FieldGrid&, uint8_t, int32_t, int32_t) { return false; }
