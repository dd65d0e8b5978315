// Stand-ins for the config readers and the boss-list operations that the config and map
// loaders call, until their own modules replace them. The readers pass over their
// section's lines, so the positions found after them are the file's own.
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/items.h"
#include "game/battle/unit.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"

// Stands for the item table reader: the count, then that many whole lines (the first is
// the rest of the count's line).
void ReadItemTable(FileHandle file) {
  int32_t count = 0;
  ReadFileFormatted(file, "%d,", &count);
  char line[128];
  for (int32_t i = 0; i < count; ++i) {
    if (ReadWholeLine(line, sizeof line, file) < 0) break;
  }
}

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
  for (Boss* boss : g_game.stage.bosses) delete boss;
  g_game.stage.bosses.clear();
}
