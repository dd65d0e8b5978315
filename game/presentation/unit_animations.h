// Unit move and attack animations: when a playable unit moves or attacks, an enemy turns
// toward its target or is placed on a new cell, a boss attacks, or a figure is hit, its
// Animation is rebuilt here: a facing, the picture sheet registered in the image table, a
// frame sequence and the motions that play it. Every builder blocks the animation gate
// until its animation has played.
#pragma once

#include <cstdint>

#include "game/presentation/animation.h"

class Boss;
struct EnemyRecord;
struct UnitRecord;

// The unit's run along a straight cell path to the target; its cell and depth follow it
// cell by cell.
void AnimateUnitMove(Animation& animation, const UnitRecord& unit, int32_t column, int32_t row);
// Puts the animation on the cell at once, at the enemy layer's depth there.
void PlaceAnimationAtCell(Animation& animation, int32_t column, int32_t row);
// The unit's attack toward the target cell, in the eight directions.
void AnimateCharaAttack(Animation& animation, const UnitRecord& unit, int32_t column, int32_t row);
// The enemy's idle picture toward the target, once.
void FaceUnitToward(Animation& animation, const EnemyRecord& enemy, int32_t column, int32_t row);
// The boss's attack toward the target; the dragon attacks the same way in every
// direction. A boss kind without an attack sheet (the Dammy, kind 6) shows nothing.
void AnimateBossAttack(Animation& animation, const Boss& boss, int32_t column, int32_t row);
// The hit pose toward the cell, held for 16 steps. Only units' sprites and pictures that
// are not damage digits turn.
void TurnToFaceCell(Animation& animation, int32_t column, int32_t row);
