// Battle functions the shell's monitors and scenes call whose own modules are still to
// come: the enemy list, the boss scans, the units and the stage flow. Each goes once its
// module lands.
#pragma once

#include <cstdint>

#include "game/battle/enemy.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/special_object.h"

struct FieldGrid;
struct Game;
struct StageController;

extern EnemyList g_enemyList;

EnemyList::iterator AddEnemy(FieldGrid& grid, int32_t kind, int32_t facing, int32_t column, int32_t row);
EnemyList::iterator FindEnemyAtCell(int32_t column, int32_t row, bool* found);
void RemoveEnemyAtCell(FieldGrid& grid, bool countAsDefeat, int32_t column, int32_t row);

bool AnyBossDefeated();
bool IsGameOver();

// One frame of the stage scene; the next scene number.
int32_t RunStageState(StageController& controller);
// Loads the map and sets the field's view origin for it.
void StartStage(FieldGrid& grid, int32_t map);
// A new stage: counters, selection, phase and state back to their start, a new monitor.
void ResetStageController(StageController& controller, FieldGrid& grid, Game& game);
// The level a map is meant to be played at.
int32_t GetRecommendedLevel(int32_t map);

// Picture 0 of the class's picture array (its portrait), -1 when none is loaded.
int32_t GetClassPortrait(int32_t unitClass);

// Frees the five class picture arrays that the class reader made.
void FreeClassPictures();
