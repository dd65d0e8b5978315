// Map-object and trap animations: every special map object is drawn through an Animation
// on its cell in the field list (layer 5), built from a table of nineteen picture sheets
// indexed by the object's picture number; its first frame follows the object's state, and
// objects on unlit cells start dimmed.
#pragma once

#include <cstdint>

#include "game/battle/map_object.h"
#include "game/presentation/effects.h"

constexpr int32_t kObjectSheetCount = 19;
// Picture numbers that read their object.
constexpr int32_t kObjectLaser = 8;
constexpr int32_t kObjectFaucetFirst = 14;
constexpr int32_t kObjectFaucetSecond = 15;

// The same form as the effect entries; the layer word is 5 in every row.
extern const EffectDescriptor g_objectSheets[kObjectSheetCount];

// Adds the object's Animation on the cell; the faucets' first frame reads the object's
// direction. A picture number outside the table shows nothing.
void AddObjectAnimationByIter(int32_t number, int32_t column, int32_t row, SpecialObjectPosition object);
// The same without the object: the faucets are refused with a message and still added on
// their first picture.
void AddObjectAnimation(int32_t number, int32_t column, int32_t row);
