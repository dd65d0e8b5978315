// Stand-ins for the battle functions of battle_placeholders.h, each the simplest valid
// answer until its module replaces it.
#include "game/battle/battle_placeholders.h"

#include "game/battle/stage_controller.h"
#include "game/shell/data_files.h"

// Stands for RunStageState of the stage state machine: the stage scene goes on.
int32_t RunStageState(StageController&) { return 3; }

// Stands for StartStage of the stage flow: the map's load alone.
void StartStage(FieldGrid& grid, int32_t map) { LoadMapData(grid, map); }

// Stands for ResetStageController of the stage flow: the state words and the links only.
void ResetStageController(StageController& controller, FieldGrid& grid, Game& game) {
  controller.state = controller.previousState = 2;
  controller.grid = &grid;
  controller.game = &game;
}

// Stands for GetRecommendedLevel of the stage results.
int32_t GetRecommendedLevel(int32_t) { return 0; }
