// The attack command: the unit strikes a cell of its attack shape. Hovering a cell of the
// shape previews the cells the blow will sweep; a click strikes: the unit turns and plays
// its attack, each swept cell is lit for two turns and shows the class's hit effects,
// enemies on swept cells are hit and those beside them grazed; on the next frame the
// special objects of the swept cells are triggered and the enemies that answer a hit
// take their step.
//
// An enemy's counter can fell the attacking unit part way through: once it has left the
// unit list the attack stops and the unit's record is not touched again.
#pragma once

#include <cstdint>

#include "game/battle/field_grid.h"

struct Game;
struct UnitRecord;

// The marker kind of the sweep preview (range markers are kind 1).
constexpr int32_t kMarkerSweepPreview = 3;
// A plain attack; modes 0..100 strike with that share of the enemy's own HP, and modes
// above 100 deal nothing.
constexpr int32_t kPlainAttack = -1;

// Set on the frame of the strike; the next call of RunAttackTargeting clears it and
// reports the command done.
extern uint8_t g_attackDoneLatch;
// The cell the sweep preview stands on, (255, 255) for none, and how often it moved.
extern CellPoint g_previewedCell;
extern int32_t g_previewCounter;

// Range markers (kind 1) on (column, row) and on every cell of the unit's attack shape
// around it that an attack may reach. A new range starts without a preview.
void ShowAttackRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row);
// Takes the centre marker and the shape's markers off again.
void HideAttackRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row);
// Moves the sweep preview onto the cell when it lies in the unit's attack shape and may
// be reached. The cell when, besides, the left button went down this frame; (255, 255)
// otherwise.
CellPoint PickAttackTarget(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row);
// One frame of the command: true on the frame after the strike, or at once when the unit
// fell during its own strike.
bool RunAttackTargeting(UnitRecord& unit, Game& game, int32_t mode);
// The strike on the target cell.
void ExecuteAttack(UnitRecord& unit, FieldGrid& grid, int32_t mode, int32_t column, int32_t row);
