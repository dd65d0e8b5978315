// Stand-ins for the cell tests until the special objects exist: with no object on any
// cell, no object can be seen through and none stands upright.
#include "game/battle/passability.h"

bool CanScanThroughCell(const FieldGrid&, int32_t, int32_t) { return false; }

bool IsStandingObjectAt(int32_t, int32_t) { return false; }
