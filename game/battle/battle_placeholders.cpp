// Stand-ins for the battle functions of battle_placeholders.h, each the simplest valid
// answer until its module replaces it.
#include "game/battle/battle_placeholders.h"


// Stands for RunStageState of the stage state machine: the stage scene goes on.
int32_t RunStageState(StageController&) { return 3; }
