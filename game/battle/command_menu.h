// The command menu of the player phase: where its pop-up menus open, and whether a right
// click may cancel the menu.
#pragma once

#include <cstdint>

#include "game/battle/field_grid.h"

// Set while a right click may close the command menu; a pick-up that leaves more than
// three items held clears it until an item has been discarded.
extern uint8_t g_commandCancelAllowed;

// Where a pop-up menu opens beside the mouse: 70 pixels to its right in the left half of
// the screen, else 70 to its left; 10 below it in the upper half, else 130 above.
CellPoint PopUpPointNearMouse();
