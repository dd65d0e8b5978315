// Stand-ins for the shell functions of shell_placeholders.h, each the simplest valid answer
// until its module replaces it.
#include "game/shell/shell_placeholders.h"

// Stands for the unit-status scene: nothing happens yet.
void RunUnitStatusScene(Game&) {}
