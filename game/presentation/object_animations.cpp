/*
 * Puts map objects on the field list as animations of picture kind 6, one sheet per object number
 * in g_objectSheets. AddObject copies the sheet's entry and adds StartFrame's offset to its base.
 * It then registers the sheet one picture high, appends the animation on the cell, dims it on an
 * unlit cell and fills its frame sequence through FillEffectSequence before sorting the list. The
 * two faucets need their special object to choose their frame, and only AddObjectAnimationByIter
 * passes one.
 */
#include "game/presentation/object_animations.h"

#include <optional>

#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"

namespace {

constexpr int32_t kObjectPictureKind = 6;
constexpr int32_t kLoop = -3;
constexpr int32_t kDimBrightness = 100;
// The faucets' work value while they have no direction.
constexpr int32_t kNoDirection = -1;

constexpr char kFaucetText[] = "蛇口のアニメーション指定はイテレータの方を使ってね";

// Sheets one picture high, one frame per facing.
constexpr EffectDescriptor Looping(const char* file) {
  // Four frames 0..3 from a 4 by 1 strip, followed by the loop mark.
  return {{file, 4, 1, 1, {0, 1, 2, 3, kLoop, -1}}, kObjectLayer};
}

constexpr EffectDescriptor Still(const char* file, int32_t xDivisions) {
  // One offset, so the sequence holds just the start frame.
  return {{file, xDivisions, 1, 1, {0, -1}}, kObjectLayer};
}

// The first frame by picture number; the faucets' is decided by their object.
int32_t StartFrame(int32_t number, int32_t column, std::optional<SpecialObjectPosition> object) {
  // A faucet object whose work value is -1 has no direction.
  const bool hasDirection = object && (*object)->workValue != kNoDirection;
  switch (number) {
    case 5:  // item box
    case 6:  // steps
      return 1;
    case kObjectLaser:  // the beam's end in the last column
      return column == g_fieldGrid.maximumColumn ? 1 : 0;
    case 12:  // torch switch
      return 2;
    case kObjectFaucetFirst:
      // With a direction the first faucet starts at offset 1, without one at 3, and with no object
      // at 0; the second faucet gives 0, 2 and 0.
      return object ? (hasDirection ? 1 : 3) : 0;
    case kObjectFaucetSecond:
      return object ? (hasDirection ? 0 : 2) : 0;
    default:
      return 0;
  }
}

void AddObject(int32_t number, int32_t column, int32_t row, std::optional<SpecialObjectPosition> object) {
  if (number < 0 || number >= kObjectSheetCount) return;
  EffectDescriptor entry;
  CopyEffectDescriptor(entry, g_objectSheets[number]);
  const SpriteSetDescriptor& sheet = entry.sheet;
  // Every sheet here has base word 1, so the frame is the offset alone: the torch switch (12)
  // starts on frame 2 and an item box (5) on frame 1.
  const int32_t frame = sheet.framesPerFacing - 1 + StartFrame(number, column, object);
  RegisterImage(sheet.fileName, sheet.xDivisions, 1, kObjectPictureKind, number, -1);
  g_fieldList->push_back(ConstructAnimation(CellDepth(kObjectLayer, column, row), kObjectLayer, kObjectPictureKind,
                                            frame, number, -1, column, row));
  Animation& sprite = g_fieldList->back();
  sprite.pictureKind = kObjectPictureKind;
  sprite.pictureIndex = number;
  sprite.variant = -1;
  sprite.visible = 1;
  // Set before FillEffectSequence, which reads repeatCount.
  sprite.repeatCount = 1;
  sprite.sequencePosition = 0;
  sprite.looping = 0;
  // Outside the bounds a cell reads 0, so only unlit cells of the map dim the object.
  if (GetCellValue(g_fieldGrid, column, row) & kCellUnlit) sprite.brightness = kDimBrightness;
  // A Still sheet gives the one-entry sequence [frame]; position 1 passes its end, so the one
  // repeat is spent and the position goes back to 0.
  FillEffectSequence(sprite, sheet, frame);
  SortAnimationList(*g_fieldList);
}

}  // namespace

// Position is the object number; numbers 10..13 share the switch sheet and 14 and 15 share the
// faucet sheet.
const EffectDescriptor g_objectSheets[kObjectSheetCount] = {
    Looping("effect/trap_itai.png"),
    Looping("effect/trap_MP.png"),
    Looping("effect/trap_stop.png"),
    Looping("effect/warp.png"),
    Looping("effect/item_regene.png"),
    Still("obj\\obj_2.png", 4),
    Still("obj/vesk_map_obj_steps.png", 4),
    Still("obj/vesk_map_obj_bridge.png", 4),
    Still("trap/vesk_map_obj_laser.png", 2),
    Still("obj/vesk_map_obj_torch.png", 4),
    Still("obj/vesk_map_obj_switch.png", 4),
    Still("obj/vesk_map_obj_switch.png", 4),
    Still("obj/vesk_map_obj_switch.png", 4),
    Still("obj/vesk_map_obj_switch.png", 4),
    Still("obj/vesk_map_obj_jaguchi.png", 4),
    Still("obj/vesk_map_obj_jaguchi.png", 4),
    {{"obj/vesk_map_obj_pole.png", 4, 1, 1, {0, 1, 2, 3, -1}}, kObjectLayer},
    {{"obj/vesk_map_obj_darkness.png", 8, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, kLoop, -1}}, kObjectLayer},
    Still("chara/lune_nomal.png", 4),
};

void AddObjectAnimationByIter(int32_t number, int32_t column, int32_t row, SpecialObjectPosition object) {
  // The special object reaches StartFrame, so a faucet can pick its frame from the object's work
  // value.
  AddObject(number, column, row, object);
}

void AddObjectAnimation(int32_t number, int32_t column, int32_t row) {
  // The faucet is still built after the text, but with no object its start offset is 0.
  if (number == kObjectFaucetFirst || number == kObjectFaucetSecond) LogAndShowText(kFaucetText);
  AddObject(number, column, row, std::nullopt);
}
