// Stand-ins for the gimmicks that the map loader sets up after its special objects, until
// their own module replaces them.
#include "game/battle/map_gimmicks.h"

// Stands for the switch numbering: the switches keep the state their rows give them.
void PrepareStageObjects() {}

// Stands for the lasers' and faucets' set-up: their lines and pictures wait for it.
void PlaceLasersAndFaucets(Game&) {}
