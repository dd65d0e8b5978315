// The goal stairs: special objects of kind 4, closed (state 0, sprite hidden) or open
// (state 1, sprite shown). The stage monitors and a boss open them; the stage ends when a
// playable unit stands on open stairs.
#pragma once

#include <cstdint>

// Opens closed stairs: with (-1, -1) one of them drawn at random, else the first closed
// stairs on the cell. With the scenario flag the stairs' scene follows, in the cell form
// also when no closed stairs stood there.
void OpenGoalStairs(uint8_t scenarioFlag, int32_t column, int32_t row);
// Whether a playable unit stands on open stairs.
bool GoalReached();
