// Range shapes: the cells a unit or an enemy moves to or attacks, as offsets from its own
// cell, chosen by a small shape id; the spell table every unit carries; and the graze
// shape, the cells beside a struck cell that an attack grazes.
#pragma once

#include <cstdint>
#include <vector>

#include "game/battle/unit.h"

constexpr int32_t kShapeCount = 3;

// The shared graze list, filled by the first GetGrazePattern.
extern std::vector<CellOffset> g_grazePattern;

// Empties the list and appends the shape's offsets; an unknown id leaves it empty, with
// the message.
void GetAttackPattern(std::vector<CellOffset>& list, int32_t shape);
void GetMovePattern(std::vector<CellOffset>& list, int32_t shape);
// Appends the six spell entries.
void GetSpellPattern(std::vector<UnitSpell>& list);
// Appends the graze shape to the shared graze list.
void GetGrazePattern();
