// Battle functions the shell's monitors and scenes call whose own modules are still to
// come: the boss scans. Each goes once its module lands.
#pragma once

#include <cstdint>

#include "game/battle/enemy.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"

struct FieldGrid;
struct StageController;

bool AnyBossDefeated();
bool IsGameOver();

