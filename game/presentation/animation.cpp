#include "game/presentation/animation.h"

#include <cstdlib>

#include "game/battle/field_grid.h"
#include "game/shell/image_table.h"
#include "media/qzlib.h"

namespace {

// The anchor of a picture on a cell: the bottom of the cell's diamond.
constexpr int32_t kCellAnchorDrop = 8;

void PlaceOnCell(Animation& animation, int32_t column, int32_t row) {
  if (column == -1 && row == -1) {
    animation.x = -1;
    animation.y = -1;
    return;
  }
  const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
  animation.x = point.x;
  animation.y = point.y + kCellAnchorDrop;
}

}  // namespace

Animation ConstructAnimation(int32_t depth, int32_t layer, int32_t pictureKind, int32_t frame, int32_t pictureIndex,
                             int32_t variant, int32_t column, int32_t row) {
  Animation animation;
  animation.depth = depth;
  animation.pictureKind = pictureKind;
  animation.frame = frame;
  animation.pictureIndex = pictureIndex;
  animation.variant = variant;
  animation.column = column;
  animation.row = row;
  animation.layer = layer;
  ClearAnimationQueues(animation);
  PlaceOnCell(animation, column, row);
  // A record cut into more pictures than the frame number gives its cell size; a frame
  // beyond the grid (an added piece) has a size of its own.
  const ImageRecordPosition record = FindImageRecord(pictureKind, pictureIndex, variant);
  if (record != g_imageTable.end() && record->pictureCount > frame) {
    animation.width = record->cellWidth;
    animation.height = record->cellHeight;
  } else {
    int width = -1, height = -1;
    if (QueryGraphExtent(GetImageHandle(record, frame), &width, &height) == 0) {
      animation.width = width;
      animation.height = height;
    }
  }
  return animation;
}

Animation ConstructCellAnimation(int32_t depth, int32_t column, int32_t row) {
  Animation animation;
  animation.width = 0;
  animation.height = 0;
  animation.depth = depth;
  animation.layer = kCellMarkerLayer;
  animation.pictureKind = kNoPictureKind;
  animation.column = column;
  animation.row = row;
  ClearAnimationQueues(animation);
  PlaceOnCell(animation, column, row);
  return animation;
}

Animation MakeAnimationKey(int32_t layer, int32_t column, int32_t row) {
  Animation key;
  key.width = 0;
  key.height = 0;
  key.pictureKind = kNoPictureKind;
  key.layer = layer;
  key.column = column;
  key.row = row;
  key.depth = CellDepth(layer, column, row);
  return key;
}

void OffsetAnimation(Animation& animation, int32_t dx, int32_t dy) {
  animation.x += dx;
  animation.y += dy;
  for (MotionRecord& motion : animation.motions) {
    if (motion.type != kMotionMove) continue;
    motion.word1 += dx;
    motion.word2 += dy;
    motion.word3 += dx;
    motion.word4 += dy;
  }
}

bool MatchesAnimationKey(const Animation& key, const Animation& listed) {
  if (listed.layer != key.layer) return false;
  if (key.column != -1 || key.row != -1) return listed.column == key.column && listed.row == key.row;
  return listed.depth == key.depth || (listed.x == key.x && listed.y == key.y);
}

int32_t CellDepth(int32_t layer, int32_t column, int32_t row) {
  // Each column to the right adds the depth of a whole column under the depth-only layer
  // (12 + (|R| + 1) × (M − k + 1) for column k), so that every cell of a column lies
  // deeper than every cell right of it. The sum is taken in closed form; unsigned
  // arithmetic wraps as the 32-bit result does for coordinates far off the grid.
  const int64_t maximumColumn = g_fieldGrid.maximumColumn;
  const uint64_t rows = static_cast<uint64_t>(std::llabs(int64_t{g_fieldGrid.maximumRow})) + 1;
  uint64_t depth = static_cast<uint64_t>(int64_t{layer}) +
                   (static_cast<uint64_t>(std::llabs(int64_t{row})) + 1) *
                       (static_cast<uint64_t>(std::llabs(maximumColumn - column)) + 1);
  if (column < maximumColumn) {
    const uint64_t right = static_cast<uint64_t>(maximumColumn - column);
    const uint64_t columnSum = right % 2 == 0 ? right / 2 * (right + 1) : (right + 1) / 2 * right;
    depth += kDepthColumnLayer * right + rows * columnSum;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(depth));
}

int32_t DirectionBetweenCells(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow,
                              int32_t defaultCode) {
  // Indexed by the sign of the column step and of the row step, each -1, 0 or 1.
  static constexpr int32_t kCodes[3][3] = {
      {6, 3, 4},   // column falls: row falls, stays, grows
      {1, -1, 2},  // column stays
      {5, 0, 7},   // column grows
  };
  const int column = (toColumn > fromColumn) - (toColumn < fromColumn);
  const int row = (toRow > fromRow) - (toRow < fromRow);
  const int32_t code = kCodes[column + 1][row + 1];
  return code == -1 ? defaultCode : code;
}

int32_t FacingOfDirection(int32_t code) {
  static constexpr int32_t kFacings[8] = {0, 1, 2, 3, 2, 1, 3, 0};
  return code >= 0 && code <= 7 ? kFacings[code] : code;
}

void ClearAnimationQueues(Animation& animation) {
  animation.frameSequence.clear();
  animation.jobs.clear();
  animation.motions.clear();
  animation.sequencePosition = 0;
  animation.repeatCount = 0;
}
