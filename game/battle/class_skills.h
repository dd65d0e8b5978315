// Class skills and sweep cells: each class 0..4 has one skill (the command menu's 特技),
// paid in MP and carried out on the acting unit; and the rule that widens a blow on one
// cell to a line of three across the line from the attacker.
#pragma once

#include <cstdint>
#include <vector>

#include "game/presentation/animation.h"

struct FieldGrid;
struct UnitRecord;

// Set by the command menu when 特技 is chosen; cleared when the skill is carried out.
extern uint8_t g_classSkillActive;

// Carries out the acting unit's skill; true once it is done (or the unit has gone, in
// which case nothing is done).
bool ExecuteClassSkill(FieldGrid& grid);

// Appends the target cell and up to two neighbours across the line from the attacker,
// each only on a cell of the map.
void CollectSweepCells(const UnitRecord& attacker, const FieldGrid& grid, int32_t column, int32_t row,
                       std::vector<CellPair>& cells);
