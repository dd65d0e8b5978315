// Effect spawners: spells, element hits, traps, healing, the dragon's fog and the
// stage-goal banners are effect animations of picture kind 13 that play a frame sequence
// from an effect picture on a cell and then remove themselves (the fog and the banners
// loop until their owner removes them). One table of 36 entries describes them.
#pragma once

#include <cstdint>

#include "game/presentation/animation_list.h"
#include "game/presentation/sprite_sets.h"

// An effect entry: a sprite-set descriptor whose frames-per-facing word is the frame base
// word, and whose offsets may hold -2 (one step of start delay) and -3 (the loop point);
// then the layer of the effect's animation. The map-object sheets take the same form.
struct EffectDescriptor {
  SpriteSetDescriptor sheet;
  int32_t layer;
};

constexpr int32_t kEffectCount = 36;
// Ids of the table with a meaning of their own.
constexpr int32_t kEffectFireWide = 17;
constexpr int32_t kEffectFog = 28;
constexpr int32_t kFirstGoalBannerEffect = 29;

extern const EffectDescriptor g_effectTable[kEffectCount];

void CopyEffectDescriptor(EffectDescriptor& destination, const EffectDescriptor& source);

// Shows entry `id` on the cell in the list. The damage pictures 10..12 are refused with
// the error; an id outside the table shows nothing.
void SpawnEffect(int32_t id, AnimationList& list, int32_t column, int32_t row);
// Shows the damage pictures of an enemy's or boss's attack on the cell in the field list.
// Ids 1012..1014 show nothing; any id outside the attack table is refused with the error.
void SpawnAttackAnimation(int32_t attackId, int32_t column, int32_t row, int32_t secondColumn, int32_t secondRow);

// Fills the animation's frame sequence from an entry's offsets plus a base frame, up to
// the -1 mark or the 22 offsets: -2 entries are counted, not added, and give the start
// delay; without them the sequence starts at its second entry, which follows the frame
// the animation was built on.
void FillEffectSequence(Animation& animation, const SpriteSetDescriptor& sheet, int32_t base);
