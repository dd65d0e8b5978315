// Drawing of sprites and of the animation lists.
#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/shell/image_table.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kOpaque = 255;
constexpr int32_t kUnchanged = 255;

}  // namespace

void Sprite::Draw(int32_t graph) const {
  if (!visible) return;
  if (alpha != kOpaque) SelectBlendMode(1, alpha);
  if (brightness != kUnchanged) SetBrightRgb(brightness, brightness, brightness);
  DrawGraphAt(x - width / 2, y - height, graph, 1);
  if (alpha != kOpaque) SelectBlendMode(0, -1);
  if (brightness != kUnchanged) SetBrightRgb(255, 255, 255);
}

void DrawAnimationList(AnimationList& list) {
  for (const Animation& animation : list) {
    if (animation.layer == kCellMarkerLayer) {
      // A marker is a diamond in its colour: its own alpha, brightness and visible flag
      // play no part.
      DrawCellDiamond(g_fieldGrid, animation.pictureIndex, animation.column, animation.row);
      continue;
    }
    uint8_t found = 0;
    const ImageRecordPosition record =
        FindImageRecord(animation.pictureKind, animation.pictureIndex, animation.variant, &found);
    animation.Draw(found ? GetImageHandle(record, animation.frame) : -1);
  }
}
