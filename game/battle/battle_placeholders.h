// Battle functions the shell's monitors and scenes call whose own modules are still to
// come: the stage flow. Each goes once its module lands.
#pragma once

#include <cstdint>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/special_object.h"

struct FieldGrid;
struct Game;
struct StageController;

// One frame of the stage scene; the next scene number.
int32_t RunStageState(StageController& controller);
// Loads the map and sets the field's view origin for it.
void StartStage(FieldGrid& grid, int32_t map);
// A new stage: counters, selection, phase and state back to their start, a new monitor.
void ResetStageController(StageController& controller, FieldGrid& grid, Game& game);
// The level a map is meant to be played at.
int32_t GetRecommendedLevel(int32_t map);
