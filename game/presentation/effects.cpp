/*
 * Builds effect animations of picture kind 13 from one table of 36 entries indexed by effect id.
 * SpawnEffect and SpawnAttackAnimation each check their id, pick an entry and a base frame, and
 * pass them to BuildEffect. BuildEffect registers the sheet, appends an Animation to the list,
 * fills its frame sequence and sorts the list. QueueEffectEnd then queues a wait as long as the
 * sequence, followed by an end, so the step code removes the effect after its frames; the fog and
 * the goal banners get no end. A refused id shows a message through RefuseWithError and sets
 * g_errorFlag.
 */
#include "game/presentation/effects.h"

#include "game/presentation/motion_queue.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"

namespace {

// Every effect sheet is registered and its animation built under this picture kind; the picture
// index is the effect id or the attack id.
constexpr int32_t kEffectPictureKind = 13;
constexpr int32_t kEffectLayer = 10;
// The second picture of an element hit plays under the figures.
constexpr int32_t kSecondElementLayer = 3;
// An offset that FillEffectSequence counts as one step of start delay instead of adding a frame.
constexpr int32_t kDelayMark = -2;
constexpr int32_t kLoopMark = -3;
// Alpha given to the fog effect (id 28) once it is built.
constexpr int32_t kFogAlpha = 153;
// The banners' top-left corner stands this far from the screen's.
constexpr int32_t kBannerMargin = 5;
// Ids 10..12, the damage pictures, which SpawnEffect refuses; attacks reach them through
// kAttackRows instead.
constexpr int32_t kFirstDamageEffect = 10;
constexpr int32_t kLastDamageEffect = 12;

// A 4 by 4 sheet with base word 1 playing offsets 0..15; SpawnEffect's base is then 0, so it plays
// frames 0..15.
constexpr EffectDescriptor Sixteen(const char* file, int32_t layer) {
  return {{file, 4, 4, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1}}, layer};
}

// Four frames from the sheet; SpawnEffect starts at baseWord - 1, so power_up with base word 8
// plays frames 7..10.
constexpr EffectDescriptor Four(const char* file, int32_t xDivisions, int32_t yDivisions, int32_t baseWord) {
  return {{file, xDivisions, yDivisions, baseWord, {0, 1, 2, 3, -1}}, kEffectLayer};
}

constexpr EffectDescriptor Wide(const char* file) {
  return {{file, 16, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1}}, kEffectLayer};
}

// One picture shown for good.
constexpr EffectDescriptor Held(const char* file) { return {{file, 1, 1, 1, {0, 0, kLoopMark, -1}}, kEffectLayer}; }

// Message shown when SpawnEffect is asked for ids 10..12.
constexpr char kDamageEffectText[] = "ダメージ系のエフェクトは別関数で指定してね";
// Message for an attack id outside 1012..1028 or one marked invalid in kAttackRows.
constexpr char kBadAttackText[] = "指定した攻撃アニメーションは不正です";
constexpr char kNoTargetText[] = "エフェクト先の座標指定がありません";

// The attack animations by attack id from 1012 on: the effect entry and the base frame
// in frame base words.
constexpr int32_t kFirstAttackId = 1012;
constexpr int32_t kLastAttackId = 1028;
constexpr int32_t kAttackNothing = -1;  // an attack that shows no picture
// Rows refused with kBadAttackText, just like an id out of range.
constexpr int32_t kAttackInvalid = -2;
// Only the row of 1018 has it; SpawnAttackAnimation replaces that base with one chosen from the
// facing.
constexpr int32_t kBaseByDirection = -1;
constexpr int32_t kDirectionalAttack = 1018;
struct AttackRow {
  int32_t entry;
  int32_t baseWords;
};
// Indexed by attack id minus 1012: 1015 reads entry 12 with two base words.
constexpr AttackRow kAttackRows[kLastAttackId - kFirstAttackId + 1] = {
    {kAttackNothing, 0}, {kAttackNothing, 0}, {kAttackNothing, 0},  // 1012..1014
    {12, 2},  {12, 0},  {11, 0}, {10, kBaseByDirection}, {10, 3}, {10, 0},  // 1015..1020
    {kAttackInvalid, 0}, {kAttackInvalid, 0}, {kAttackInvalid, 0}, {kAttackInvalid, 0},  // 1021..1024
    {kAttackInvalid, 0}, {kAttackInvalid, 0}, {kAttackInvalid, 0},  // 1025..1027
    {12, 1},  // 1028
};

// Shows the text with the number and 255, then raises g_errorFlag; each caller returns right after
// without building anything.
void RefuseWithError(int32_t number, const char* text) {
  ShowMessage(number, 255, text);
  g_errorFlag = 1;
}

// Registers the entry's picture, appends its animation on the cell at the depth given
// and fills its sequence; the list stays sorted.
Animation& BuildEffect(const EffectDescriptor& entry, AnimationList& list, int32_t pictureIndex, int32_t depth,
                       int32_t base, int32_t column, int32_t row) {
  const SpriteSetDescriptor& sheet = entry.sheet;
  // The sheet is registered with variant -1 under the picture index passed in, and the animation
  // starts on frame `base`.
  RegisterImage(sheet.fileName, sheet.xDivisions, sheet.yDivisions, kEffectPictureKind, pictureIndex, -1);
  list.push_back(ConstructAnimation(depth, entry.layer, kEffectPictureKind, base, pictureIndex, -1, column, row));
  Animation& effect = list.back();
  // Set before FillEffectSequence, which reads repeatCount and may move sequencePosition.
  effect.repeatCount = 1;
  effect.sequencePosition = 0;
  effect.looping = 0;
  FillEffectSequence(effect, sheet, base);
  // An empty job of kind 0; StepAnimation pops the last job when a queued wait ends.
  effect.jobs.push_back(AnimationJob{0, 0, 0, {}});
  SortAnimationList(list);
  return effect;
}

// The effect removes itself once its frames have played.
void QueueEffectEnd(Animation& effect) {
  // QueueMotionWait keeps frames - 1 steps: a sixteen-frame effect ends its wait on step 15, and
  // the end finishes it on step 16.
  QueueMotionWait(effect, static_cast<int32_t>(effect.frameSequence.size()));
  QueueMotionEnd(effect);
}

}  // namespace

// Position is the effect id, so the header's ids 17, 28 and 29..35 depend on this order. The four
// power_up rows differ only in base word: 1, 4, 8 and 12.
const EffectDescriptor g_effectTable[kEffectCount] = {
    Sixteen("effect/aqua_1.png", kEffectLayer),
    Sixteen("effect/aqua_2.png", kSecondElementLayer),
    Sixteen("effect/darkness_1.png", kEffectLayer),
    Sixteen("effect/darkness_2.png", kSecondElementLayer),
    Sixteen("effect/fire_1.png", kEffectLayer),
    Sixteen("effect/fire_2.png", kSecondElementLayer),
    Sixteen("effect/light_1.png", kEffectLayer),
    Sixteen("effect/light_2.png", kSecondElementLayer),
    Sixteen("effect/plant_1.png", kEffectLayer),
    Sixteen("effect/plant_2.png", kSecondElementLayer),
    Four("effect/damage.png", 4, 4, 4),
    Four("effect/damage2.png", 4, 4, 4),
    Four("effect/damage3.png", 4, 4, 4),
    Four("effect/power_up.png", 4, 4, 1),
    Four("effect/power_up.png", 4, 4, 4),
    Four("effect/power_up.png", 4, 4, 8),
    Four("effect/power_up.png", 4, 4, 12),
    Wide("effect/fire_wide.png"),
    Wide("effect/fire_wide.png"),
    Four("effect/regene.png", 4, 1, 1),
    Four("trap/stop.png", 4, 1, 1),
    Four("trap/laser_1.png", 4, 1, 1),
    Four("trap/laser_2.png", 4, 1, 1),
    Four("trap/arrow.png", 4, 1, 1),
    Four("trap/tarai.png", 4, 1, 1),
    Four("trap/MPsplash.png", 4, 1, 1),
    {{"effect/num.png", 10, 2, 1, {0, kLoopMark, -1}}, kEffectLayer},
    {{"effect/pop_up.png", 1, 8, 1, {0, kLoopMark, -1}}, kEffectLayer},
    Held("enemy/attack/dragon/fog.png"),
    Held("UI/boss_toka_no_are/boss_1.png"),
    Held("UI/boss_toka_no_are/boss_2.png"),
    Held("UI/boss_toka_no_are/boss_3.png"),
    Held("UI/boss_toka_no_are/boss_4.png"),
    Held("UI/boss_toka_no_are/boss_5.png"),
    Held("UI/boss_toka_no_are/senmetsu.png"),
    Held("UI/boss_toka_no_are/toubatsu.png"),
};

void CopyEffectDescriptor(EffectDescriptor& destination, const EffectDescriptor& source) { destination = source; }

void FillEffectSequence(Animation& animation, const SpriteSetDescriptor& sheet, int32_t base) {
  uint32_t delaySteps = 0;
  // Appends to whatever sequence the animation already holds; the scan stops at -1 or after
  // kSpriteSetOffsetCount offsets.
  for (int32_t i = 0; i < kSpriteSetOffsetCount && sheet.offsets[i] != -1; ++i) {
    if (sheet.offsets[i] == kDelayMark) {
      delaySteps += 1;
    } else {
      animation.frameSequence.push_back(sheet.offsets[i] + base);
    }
  }
  if (delaySteps > 0) {
    // Two -2 marks give delay 1, and the position is left as the caller set it, so the first entry
    // also plays after the delay.
    animation.delay = delaySteps - 1;
    return;
  }
  // The first entry is the frame the animation was built on.
  animation.sequencePosition = 1;
  // A one-entry sequence is already past its end at position 1, so one repeat is spent to start
  // again at 0. With no repeats left, the position stays past the end and the first step clears
  // the sequence.
  if (animation.sequencePosition >= animation.frameSequence.size() && animation.repeatCount > 0) {
    animation.repeatCount -= 1;
    animation.sequencePosition = 0;
  }
}

void SpawnEffect(int32_t id, AnimationList& list, int32_t column, int32_t row) {
  if (id < 0 || id >= kEffectCount) return;
  // Refused with the error, unlike an id outside the table, which returns without a word.
  if (id >= kFirstDamageEffect && id <= kLastDamageEffect) {
    RefuseWithError(id, kDamageEffectText);
    return;
  }
  const EffectDescriptor& entry = g_effectTable[id];
  // The wide fire stands on its cell but is drawn at the depth of the cell left and
  // below it, over the figures it sweeps.
  const int32_t depth =
      id == kEffectFireWide ? CellDepth(entry.layer, column - 1, row + 1) : CellDepth(entry.layer, column, row);
  // The base is the entry's base word minus one, so a Sixteen or Wide entry starts at frame 0.
  Animation& effect = BuildEffect(entry, list, id, depth, entry.sheet.framesPerFacing - 1, column, row);
  if (id == kEffectFog) effect.alpha = kFogAlpha;
  // Ids 29..35 are placed by the animation's own size: a 64 by 32 picture gets x 37 and y 37.
  if (id >= kFirstGoalBannerEffect) {
    effect.x = effect.width / 2 + kBannerMargin;
    effect.y = effect.height + kBannerMargin;
  }
  // Only ids 0..27 queue their end; the fog and the goal banners (28..35) stay on the list.
  if (id < kEffectFog) QueueEffectEnd(effect);
}

void SpawnAttackAnimation(int32_t attackId, int32_t column, int32_t row, int32_t secondColumn, int32_t secondRow) {
  if (attackId < kFirstAttackId || attackId > kLastAttackId) {
    RefuseWithError(attackId, kBadAttackText);
    return;
  }
  const AttackRow& attack = kAttackRows[attackId - kFirstAttackId];
  // Rows 1012..1014 return here with no picture and no error.
  if (attack.entry == kAttackNothing) return;
  if (attack.entry == kAttackInvalid) {
    RefuseWithError(attackId, kBadAttackText);
    return;
  }
  const EffectDescriptor& entry = g_effectTable[attack.entry];
  // The entry's frame base word, which is 4 for the damage pictures.
  const int32_t word = entry.sheet.framesPerFacing;
  // For 1015 (entry 12, two words) the base is 8 and the frames are 8..11; for 1028 the base is 4.
  int32_t base = attack.baseWords * word;
  if (attackId == kDirectionalAttack) {
    // The picture row follows the direction toward the second cell, which callers leave
    // at (-1, -1): from any cell of the map that is the fourth facing.
    if (secondColumn != -1 || secondRow != -1) {
      RefuseWithError(255, kNoTargetText);
      return;
    }
    const int32_t facing = FacingOfDirection(DirectionBetweenCells(column, row, secondColumn, secondRow, 8));
    // With damage.png's word of 4, facings 0 and 1 give base 4, facings 2 and 3 give base 8, and
    // any other facing gives 0.
    base = facing == 0 || facing == 1 ? word : facing == 2 || facing == 3 ? 2 * word : 0;
  }
  // Always the field list, at the depth of the first cell, with the attack id as the picture
  // index.
  Animation& effect =
      BuildEffect(entry, *g_fieldList, attackId, CellDepth(entry.layer, column, row), base, column, row);
  QueueEffectEnd(effect);
}
