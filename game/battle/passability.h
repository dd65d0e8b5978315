// The cell tests that decide what may happen on a cell: entering it, reaching it, the
// light scan passing onto it, and whether the special object on it stands upright.
//
// Each reads the cell's flags; on a cell with a special object the object alone decides,
// whatever else stands there. The tests without a grid read the stage's own grid.
#pragma once

#include <cstdint>

struct FieldGrid;

// Whether a playable unit may move onto the cell.
bool CanUnitEnterCell(int32_t column, int32_t row);
// Whether an enemy may move onto the cell.
bool CanEnemyEnterCell(int32_t column, int32_t row);
// Whether an attack, a skill or a spell may reach the cell.
bool CanTargetCell(const FieldGrid& grid, int32_t column, int32_t row);
// Whether the light scan of the field may pass onto the cell.
bool CanScanThroughCell(const FieldGrid& grid, int32_t column, int32_t row);
// Whether the special object on the cell stays shown when its cell is darkened.
bool IsStandingObjectAt(int32_t column, int32_t row);
