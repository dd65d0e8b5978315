/*
 * Tests single animations: how they are constructed, the CellDepth rule against a recursive
 * restatement, direction codes and facings between cells, and how a key matches a cell or a free
 * animation. Further tests cover OffsetAnimation on queued motions and show that copies share no
 * queues. As the first test reads back, ConstructAnimation takes depth, layer, picture kind,
 * frame, picture index, variant, column and row in that order.
 */
#include "game/presentation/animation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/presentation/motion_queue.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::FieldWorldTest;
using shelltest::TakeBoxes;

class AnimationTest : public FieldWorldTest {};

// a.bmp at 30×20, cut 3 by 2, gives 10×10 pictures for kind 4, index 7, variant 1. Width and
// height come from the picture the frame names: 10×10 for frame 5 and 9×15 for the added frame 6.
// On a cell the point is the cell's x and its y + 8. A picture index without a record gives -1 for
// both sizes and no message box.
TEST_F(AnimationTest, ConstructionPlacesAndSizesThePicture) {
  WritePicture("a.bmp", 30, 20);
  const ImageRecordPosition record = RegisterImage("a.bmp", 3, 2, 4, 7, 1);
  ASSERT_TRUE(AddRecordSubPicture(2, 9, record));  // picture 6: 9 x 15

  const Animation onCell = ConstructAnimation(55, 8, 4, 5, 7, 1, 3, 2);
  EXPECT_EQ(onCell.depth, 55);
  EXPECT_EQ(onCell.layer, 8);
  EXPECT_EQ(onCell.pictureKind, 4);
  EXPECT_EQ(onCell.frame, 5);
  EXPECT_EQ(onCell.pictureIndex, 7);
  EXPECT_EQ(onCell.variant, 1);
  EXPECT_EQ(onCell.column, 3);
  EXPECT_EQ(onCell.row, 2);
  EXPECT_EQ(onCell.x, Cell(3, 2).x);
  EXPECT_EQ(onCell.y, Cell(3, 2).y + 8);
  EXPECT_EQ(onCell.width, 10);
  EXPECT_EQ(onCell.height, 10);
  EXPECT_EQ(onCell.alpha, 255);
  EXPECT_EQ(onCell.brightness, 255);
  EXPECT_EQ(onCell.visible, 1);
  EXPECT_EQ(onCell.finished, 0);
  EXPECT_EQ(onCell.delay, 0u);
  EXPECT_EQ(onCell.blocking, 0);

  const Animation piece = ConstructAnimation(1, 0, 4, 6, 7, 1, -1, -1);
  EXPECT_EQ(piece.width, 9);
  EXPECT_EQ(piece.height, 15);
  EXPECT_EQ(piece.x, -1);  // free: the caller places it
  EXPECT_EQ(piece.y, -1);

  const Animation unknown = ConstructAnimation(1, 0, 4, 0, 99, 1, -1, -1);
  EXPECT_EQ(unknown.width, -1);
  EXPECT_EQ(unknown.height, -1);
  EXPECT_TRUE(TakeBoxes().empty());

  // ConstructCellAnimation(depth, column, row) makes a marker: the marker layer, zero size, and
  // the same cell point.
  const Animation marker = ConstructCellAnimation(12, 14, 0);
  EXPECT_EQ(marker.layer, kCellMarkerLayer);
  EXPECT_EQ(marker.width, 0);
  EXPECT_EQ(marker.height, 0);
  EXPECT_EQ(marker.x, Cell(14, 0).x);
  EXPECT_EQ(marker.y, Cell(14, 0).y + 8);
}

// The depth as the rule states it, recursing once per column to the right.
int32_t DepthByRule(int32_t layer, int32_t column, int32_t row, int32_t m, int32_t r) {
  const int32_t extra = column < m ? DepthByRule(12, column + 1, r, m, r) : 0;
  return layer + (std::abs(row) + 1) * (std::abs(m - column) + 1) + extra;
}

TEST_F(AnimationTest, CellDepth) {
  g_fieldGrid.maximumColumn = 14;
  g_fieldGrid.maximumRow = 14;
  EXPECT_EQ(CellDepth(2, 14, 0), 3);
  EXPECT_EQ(CellDepth(9, 13, 3), 44);
  EXPECT_EQ(CellDepth(6, 14, 0), 7);
  for (auto [m, r] : {std::pair{14, 14}, {6, 9}, {0, 0}, {9, 3}}) {
    g_fieldGrid.maximumColumn = m;
    g_fieldGrid.maximumRow = r;
    for (int32_t layer = 0; layer <= 12; ++layer) {
      for (int32_t column = -12; column <= 17; ++column) {
        for (int32_t row = -3; row <= 16; ++row) {
          ASSERT_EQ(CellDepth(layer, column, row), DepthByRule(layer, column, row, m, r))
              << layer << " " << column << "," << row << " M " << m << " R " << r;
        }
      }
    }
    // The parked cell (255, 255) must follow the same rule for every maximum.
    EXPECT_EQ(CellDepth(6, 255, 255), DepthByRule(6, 255, 255, m, r));
  }
  // Every cell of a column lies deeper than every cell of a column to its right.
  g_fieldGrid.maximumColumn = g_fieldGrid.maximumRow = 14;
  for (int32_t column = 0; column < 14; ++column) {
    // Layer 0, row 0 gives a column its smallest depth, and layer 12, row 14 the largest for the
    // next column, so columns never interleave.
    EXPECT_GT(CellDepth(0, column, 0), CellDepth(12, column + 1, 14)) << column;
  }
}

// From (5, 5) the codes are: 0 for column +1, 1 for row -1, 2 for row +1, 3 for column -1, 4 for
// column -1 with row +1, 5 for column +1 with row -1, 6 for both -1 and 7 for both +1. The same
// cell returns the fallback 42. Only the signs count, as (14, 5) and (0, 9) show. Facings fold
// codes 4..7 onto 0..3, and codes 8 and 9 pass through.
TEST(AnimationGeometry, DirectionsAndFacings) {
  struct Case {
    int32_t toColumn, toRow, code;
  } cases[] = {
      {6, 5, 0}, {5, 4, 1}, {5, 6, 2}, {4, 5, 3}, {4, 6, 4}, {6, 4, 5}, {4, 4, 6}, {6, 6, 7}, {5, 5, 42},
      {14, 5, 0}, {0, 9, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectionBetweenCells(5, 5, c.toColumn, c.toRow, 42), c.code);
  const int32_t facings[] = {0, 1, 2, 3, 2, 1, 3, 0, 8, 9};
  for (int32_t code = 0; code < 10; ++code) EXPECT_EQ(FacingOfDirection(code), facings[code]) << code;
}

// A key whose column or row is not -1 matches by layer, column and row, ignoring depth. A key with
// both -1, as a default Animation has here, matches by layer and either the same depth or the same
// point.
TEST(AnimationKeys, CellKeysMatchByCellFreeKeysByDepthOrPoint) {
  Animation listed = ConstructCellAnimation(30, 4, 5);
  listed.layer = 8;
  listed.x = 100;
  listed.y = 50;
  Animation free = listed;
  free.column = free.row = -1;

  Animation cellKey;
  cellKey.layer = 8;
  cellKey.column = 4;
  cellKey.row = 5;
  cellKey.depth = 999;
  EXPECT_TRUE(MatchesAnimationKey(cellKey, listed));
  cellKey.layer = 7;
  EXPECT_FALSE(MatchesAnimationKey(cellKey, listed));
  cellKey.layer = 8;
  cellKey.row = -1;  // half free is still a cell key
  EXPECT_FALSE(MatchesAnimationKey(cellKey, listed));

  struct Case {
    int32_t layer, depth, x, y;
    bool match;
  } cases[] = {
      {8, 30, 0, 0, true},     // same depth
      {8, 31, 100, 50, true},  // same point, other depth
      {8, 31, 100, 51, false},
      {7, 30, 100, 50, false},
  };
  for (const Case& c : cases) {
    Animation key;
    key.layer = c.layer;
    key.depth = c.depth;
    key.x = c.x;
    key.y = c.y;
    EXPECT_EQ(MatchesAnimationKey(key, free), c.match) << c.depth << " " << c.x << "," << c.y;
    // A free key finds a sprite on a cell just the same.
    EXPECT_EQ(MatchesAnimationKey(key, listed), c.match);
  }
}

// MakeAnimationKey fills depth from CellDepth but leaves point and size at 0, so it matches by
// cell.
TEST_F(AnimationTest, SearchKeys) {
  MakeFloor(0, 0, 9, 9);
  const Animation key = MakeAnimationKey(8, 2, 3);
  EXPECT_EQ(key.layer, 8);
  EXPECT_EQ(key.column, 2);
  EXPECT_EQ(key.row, 3);
  EXPECT_EQ(key.depth, CellDepth(8, 2, 3));
  EXPECT_EQ(key.x, 0);
  EXPECT_EQ(key.y, 0);
  EXPECT_EQ(key.width, 0);
  EXPECT_EQ(key.height, 0);
  EXPECT_EQ(key.blocking, 0);
}

// A move's first four words are its start and end points and shift with the picture: (10, 20) to
// (50, 60) becomes (13, 16) to (53, 56). The fade's words and the wait's -1 are left alone.
TEST(AnimationMotion, OffsetShiftsThePictureAndItsMovesOnly) {
  Animation animation;
  animation.x = 10;
  animation.y = 20;
  QueueMotionMove(animation, 1, 8, 50, 60);
  QueueMotionFade(animation, 4, 0, 200);
  QueueMotionWait(animation, 5);
  OffsetAnimation(animation, 3, -4);
  EXPECT_EQ(animation.x, 13);
  EXPECT_EQ(animation.y, 16);
  const MotionRecord& move = animation.motions.front();
  EXPECT_EQ(move.word1, 13);
  EXPECT_EQ(move.word2, 16);
  EXPECT_EQ(move.word3, 53);
  EXPECT_EQ(move.word4, 56);
  const MotionRecord& fade = *std::next(animation.motions.begin());
  EXPECT_EQ(fade.word1, 1);
  EXPECT_EQ(fade.word2, 200);
  EXPECT_EQ(fade.word3, 50);
  EXPECT_EQ(fade.word4, 0);
  EXPECT_EQ(animation.motions.back().word1, -1);
}

// Stepping the copy moves it and uses one of its job's two cells. The source keeps 15 frames left
// on its 16-frame move, and its sequence and job are unchanged. ClearAnimationQueues then empties
// the copy's motions, jobs and frame sequence and resets its position and repeat count, still
// without touching the source.
TEST(AnimationCopies, AreIndependent) {
  Animation source;
  source.layer = 9;
  source.x = 0;
  QueueMotionMove(source, 1, 16, 32, 0);
  source.frameSequence = {4, 5, 6};
  source.repeatCount = 1;
  source.jobs.push_back(AnimationJob{0, 1, 0, {{1, 2}, {3, 4}}});

  Animation copy = source;
  for (int i = 0; i < 8; ++i) StepAnimation(copy);
  EXPECT_NE(copy.x, 0);
  EXPECT_EQ(source.x, 0);
  ASSERT_EQ(source.motions.size(), 1u);
  EXPECT_EQ(source.motions.front().framesLeft, 15);
  EXPECT_EQ(source.frameSequence.size(), 3u);
  EXPECT_EQ(source.jobs.front().cells.size(), 2u);
  EXPECT_EQ(copy.jobs.front().cells.size(), 1u);

  ClearAnimationQueues(copy);
  EXPECT_TRUE(copy.motions.empty());
  EXPECT_TRUE(copy.jobs.empty());
  EXPECT_TRUE(copy.frameSequence.empty());
  EXPECT_EQ(copy.sequencePosition, 0u);
  EXPECT_EQ(copy.repeatCount, 0);
  EXPECT_EQ(source.motions.size(), 1u);
}

}  // namespace
