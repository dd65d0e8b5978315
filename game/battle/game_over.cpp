/*
 * The boss test comes first; a unit stands only with HP above zero.
 */
#include "game/battle/game_over.h"

#include <algorithm>

#include "game/battle/boss.h"
#include "game/battle/unit.h"

bool IsGameOver() {
  if (AnyBossDefeatsPlayer()) return true;
  return std::none_of(g_unitList.begin(), g_unitList.end(), [](const UnitRecord& unit) { return unit.hp > 0; });
}
