// Battle functions the shell's monitors and scenes call whose own modules are still to
// come: the stage state machine. Each goes once its module lands.
#pragma once

#include <cstdint>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/special_object.h"

struct FieldGrid;
struct StageController;

// One frame of the stage scene; the next scene number.
int32_t RunStageState(StageController& controller);
