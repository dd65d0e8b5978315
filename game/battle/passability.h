// The cell tests that decide what may happen on a cell: entering it, reaching it, the
// light scan passing onto it, and whether the special object on it stands upright.
#pragma once

#include <cstdint>

struct FieldGrid;

// Whether the light scan of the field may pass onto the cell.
bool CanScanThroughCell(const FieldGrid& grid, int32_t column, int32_t row);
// Whether the special object on the cell stays shown when its cell is darkened.
bool IsStandingObjectAt(int32_t column, int32_t row);
