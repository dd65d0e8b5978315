// Stand-in for the boss maker that the map loader calls, until its own module replaces
// it.
#include "game/battle/boss.h"
#include "game/shell/game.h"

// Stands for the boss maker: no boss is made.
BossList::iterator AddBoss(int32_t, int32_t, int32_t, int32_t) { return g_game.stage.bosses.end(); }
