// What an enemy does and what is done to it: one move or one attack per action, the
// answer of a hit enemy, the hits of the player's attacks, traps and counters, and the
// end-of-turn step that refills the actions and counts the timed statuses down.
//
// A hit may take an enemy off the list, and a counter inside an enemy's own attack may
// take the attacker: once a call may have removed an enemy, its record is not touched
// again.
#pragma once

#include <cstdint>

struct EnemyRecord;
struct FieldGrid;
struct UnitRecord;

// Status slots of an enemy record.
constexpr int32_t kEnemyCounterStatus = 1;
constexpr int32_t kEnemyFirstMultiplierStatus = 2;
constexpr int32_t kEnemyAttackedStatus = 3;
constexpr int32_t kEnemySecondMultiplierStatus = 4;
constexpr int32_t kEnemyRegenerationStatus = 5;

// The facing of an enemy at (fromColumn, fromRow) that turns toward the cell: 2 for a
// higher row; on its own row 0 for a higher column and 3 for a lower one; for a lower row
// 3 for a lower column, else 1. Its own cell keeps `current`.
int32_t EnemyFacingToward(int32_t fromColumn, int32_t fromRow, int32_t column, int32_t row, int32_t current);

// Spends an action and attacks the first unit's cell of the attack shape: 0 when it
// attacked, -1 when no unit was in range.
int32_t EnemyAttackInRange(FieldGrid& grid, EnemyRecord& enemy);
// The enemy attacks the unit on the cell; true when the unit fell. A unit's counter may
// take the enemy off the list meanwhile.
bool EnemyAttacksCell(FieldGrid& grid, EnemyRecord& enemy, int32_t column, int32_t row);
// One move into the dark along the move shape, or with attackAllowed an attack when
// there is nowhere to go. True when it attacked or when the special object it stepped on
// reported true; in both cases the enemy may be gone.
bool EnemyMoveStep(FieldGrid& grid, EnemyRecord& enemy, uint8_t attackAllowed);
// Moves the enemy onto the cell, spending an action; the trigger's result of a special
// object there, else false.
bool MoveEnemyTo(FieldGrid& grid, EnemyRecord& enemy, int32_t column, int32_t row);
bool HasHitReaction(const EnemyRecord& enemy);
// After an attack of the player: every enemy with a hit reaction steps once, without
// attacking.
void MoveFlaggedEnemies(FieldGrid& grid);

// The damage dealt to the enemy from the attacker's cell (the unit's; else the given one,
// or the enemy's own for (-1, -1)). True when the enemy fell, or when its counter status
// felled the attacking unit.
bool ApplyHitAtCell(UnitRecord* unit, EnemyRecord& enemy, int32_t damage, FieldGrid& grid, uint8_t turnFlag,
                    int32_t attackerColumn, int32_t attackerRow);
// The hit on the enemy of the cell with the damage of mode 0 (amount less defence), 1
// (half that), 2 (the amount) or 3 (that percentage of its HP); ApplyHitAtCell's result.
// Any other mode is reported and false.
bool DamageForCell(int32_t mode, int32_t amount, UnitRecord* unit, FieldGrid& grid, uint8_t turnFlag, int32_t column,
                   int32_t row);
// End of turn: actions refilled, timed statuses counted down.
void UpdateEnemyStatusEffects();
