// What is done to an enemy: the hits of the player's attacks, traps and counters. Only
// the hit itself is declared here so far.
#pragma once

#include <cstdint>

struct EnemyRecord;
struct FieldGrid;
struct UnitRecord;

// The damage dealt to the enemy from the attacker's cell (the unit's, or the given one).
// True when the enemy fell, or when its counter status felled the attacking unit.
bool ApplyHitAtCell(UnitRecord* unit, EnemyRecord& enemy, int32_t damage, FieldGrid& grid, uint8_t turnFlag,
                    int32_t attackerColumn, int32_t attackerRow);
