// The failure test of the stage: the base monitor's check after every turn step.
#pragma once

// True when a boss defeats the player, or when no unit of the unit list has HP left (an
// empty list is game over).
bool IsGameOver();
