// The move command: the unit's move range shown as markers, the destination taken from a
// click or the Z, S, X and C keys, and the move itself, which lights the destination,
// darkens the cell left behind, and stops short when an enemy hidden in the dark stands
// on the destination: it attacks instead. A special object may also move a unit.
#pragma once

#include <cstdint>

#include "game/battle/field_grid.h"

struct Game;
struct UnitRecord;

// Set on the frame of a move; the next call of RunMoveCommand clears it and reports the
// command done.
extern uint8_t g_moveDoneLatch;

// Range markers (kind 1) on (column, row) and on every cell of the unit's move shape
// around it that the unit may enter, each of those drawn as a diamond this frame.
void ShowMoveRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row);
// Takes those markers off again; a missing marker on (column, row) is reported.
void HideMoveRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row);
// The cell when it lies in the unit's move shape (taken in shape order) and the unit may
// enter it; else (-1, -1).
CellPoint PickMoveDestination(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row);
// The unit's move onto the cell, or the attack of the enemy hidden there.
void Move(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row);
// A move forced by a special object: silent, the sprite placed at once, the destination
// listed among the timed cells.
void MoveUnitByObject(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row);
// One frame of the command; true on the frame after the move was made.
bool RunMoveCommand(UnitRecord& unit, Game& game);
