// Battle functions the shell's monitors and scenes call whose own modules are still to
// come: the enemy list, the special objects and goal stairs, the items, the boss scans and
// the stage state machine. Each goes once its module lands.
#pragma once

#include <cstdint>

#include "game/battle/enemy.h"
#include "game/battle/special_object.h"

struct FieldGrid;
struct StageController;

extern EnemyList g_enemyList;
extern SpecialObjectList g_specialObjectList;

constexpr int32_t kItemKindCount = 7;
constexpr int32_t kDurableItem = 106;

struct ItemState {
  int32_t heldCounts[kItemKindCount];  // items 100..106
  char names[kItemKindCount][32];
  uint8_t pickDone;
  uint8_t ready;
  int32_t durableGauge;
  int32_t chosenItem;
};

extern ItemState g_itemState;

EnemyList::iterator AddEnemy(FieldGrid& grid, int32_t kind, int32_t facing, int32_t column, int32_t row);
EnemyList::iterator FindEnemyAtCell(int32_t column, int32_t row, bool* found);
void RemoveEnemyAtCell(FieldGrid& grid, bool countAsDefeat, int32_t column, int32_t row);

SpecialObjectPosition TakeFlaggedSpecialObject();
void OpenGoalStairs(int32_t scenarioFlag, int32_t column, int32_t row);
bool GoalReached();

int32_t CheckItem(int32_t id);
void PickUpItem(int32_t id);
int32_t WearDurableItem(int32_t amount);

bool AnyBossDefeated();
bool IsGameOver();

// One frame of the stage scene; the next scene number.
int32_t RunStageState(StageController& controller);

// Frees the five class picture arrays that the class reader made.
void FreeClassPictures();
