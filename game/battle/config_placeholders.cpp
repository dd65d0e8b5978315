// Stand-ins for the class reader and the boss-list operations that the config and map
// loaders call, until their own modules replace them. The class reader passes over its
// section's lines, so the positions found after it are the file's own.
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/special_object.h"
#include "game/battle/unit.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"

// Stands for the class reader: the header line and the five class rows, read and left.
void ReadUnitClasses(FileHandle file) {
  char line[128];
  for (int i = 0; i < 6; ++i) ReadWholeLine(line, i == 0 ? 64 : 128, file);
}

// Stands for the boss maker: no boss is made.
BossList::iterator AddBoss(int32_t, int32_t, int32_t, int32_t) { return g_game.stage.bosses.end(); }

// Stands for the map load's clearing of the lists and the bosses.
void ClearBossList() {
  g_unitList.clear();
  g_enemyList.clear();
  g_specialObjectList.clear();
  for (Boss* boss : g_game.stage.bosses) delete boss;
  g_game.stage.bosses.clear();
}
