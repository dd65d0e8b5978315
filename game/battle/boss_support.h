// What the boss classes share of the field: their sprite's attack toward a cell, the
// first unit, the strikes on a unit or an enemy, and the record of the clearing class.
#pragma once

#include <cstdint>

class Boss;
struct UnitRecord;

// The boss's attack animation toward the cell, when its sprite stands on the field.
void AnimateBossToward(const Boss& boss, int32_t col, int32_t row);
// The first unit of the unit list; null when the list is empty.
UnitRecord* FirstUnit();
// The boss's attack on the unit from the boss's cell (not raw); true when it fell.
bool StrikeUnit(const Boss& boss, UnitRecord& unit, int32_t amount, uint8_t announce, int32_t* dealt = nullptr);
// The enemy on the cell takes the amount less its defence (0 at least), turning toward
// its own cell.
void StrikeEnemyAt(int32_t amount, int32_t col, int32_t row);
// The first unit's class as the clearing class of the map; nothing without units.
void RecordClearingClass(int32_t map);
