// Shell functions the scenes call whose own modules are still to come: the unit-status
// scene. Each goes once its module lands.
#pragma once

struct Game;

// Scene 8, the unit-status screen.
void RunUnitStatusScene(Game& game);
