// Stand-in for the hit on an enemy, which comes with the enemies' actions: with it a
// counter hit leaves the enemy standing.
#include "game/battle/enemy_actions.h"

// Stands for the hit on an enemy's cell.
bool ApplyHitAtCell(UnitRecord*, EnemyRecord&, int32_t, FieldGrid&, uint8_t, int32_t, int32_t) { return false; }
