// Stand-ins for the battle functions of battle_placeholders.h, each the simplest valid
// answer until its module replaces it.
#include "game/battle/battle_placeholders.h"

#include "game/battle/boss.h"
#include "game/battle/unit.h"
#include "game/shell/game.h"

// Stands for AnyBossDefeated of the boss list: the first boss of the list that says so.
bool AnyBossDefeated() {
  for (Boss* boss : g_game.stage.bosses) {
    if (boss->CheckDefeated()) return true;
  }
  return false;
}

// Stands for IsGameOver of the boss list: a boss that defeats the player, or no unit with HP
// left.
bool IsGameOver() {
  for (Boss* boss : g_game.stage.bosses) {
    if (boss->DefeatsPlayer()) return true;
  }
  for (const UnitRecord& unit : g_unitList) {
    if (unit.hp > 0) return false;
  }
  return true;
}
