// Map-object and trap animations on their cells.
#include "game/presentation/object_animations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/motion_queue.h"
#include "game/presentation/tests/support/sheet_world.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::PlayField;
using fieldtest::SheetWorldTest;
using shelltest::TakeBoxes;

// Each test starts on the 15 by 15 floor of SheetWorldTest, which fails the test on any unread
// message box.
class ObjectAnimationsTest : public SheetWorldTest {
 protected:
  // Writing the row's sheet first lets its picture load without leaving an error box behind.
  void WriteRow(int32_t number) { WriteSheet(g_objectSheets[number].sheet); }
  // An object of the list with the work value.
  SpecialObjectPosition Object(int32_t workValue) {
    // The new object's iterator is what AddObjectAnimationByIter reads the work value from.
    objects_.push_back(SpecialObject{});
    objects_.back().workValue = workValue;
    return std::prev(objects_.end());
  }
  SpecialObjectList objects_;
};

TEST(ObjectSheets, Rows) {
  EXPECT_STREQ(g_objectSheets[5].sheet.fileName, "obj\\obj_2.png");
  EXPECT_EQ(g_objectSheets[8].sheet.xDivisions, 2);
  EXPECT_EQ(g_objectSheets[17].sheet.xDivisions, 8);
  EXPECT_STREQ(g_objectSheets[18].sheet.fileName, "chara/lune_nomal.png");
  for (int32_t n = 10; n <= 13; ++n) EXPECT_STREQ(g_objectSheets[n].sheet.fileName, "obj/vesk_map_obj_switch.png");
  // Every row shares layer 5 and a single row with one frame per facing, which
  // StartFramesAndSequences relies on.
  for (int32_t n = 0; n < kObjectSheetCount; ++n) {
    EXPECT_EQ(g_objectSheets[n].layer, 5) << n;
    EXPECT_EQ(g_objectSheets[n].sheet.yDivisions, 1) << n;
    EXPECT_EQ(g_objectSheets[n].sheet.framesPerFacing, 1) << n;
  }
}

TEST_F(ObjectAnimationsTest, StartFramesAndSequences) {
  struct Case {
    int32_t number;
    int32_t column;
    int32_t workValue;  // of the object
    int32_t frame;
    std::vector<int32_t> sequence;
    uint32_t position;
    int32_t repeat;
  };
  // Fields: row, column, work value, starting frame, sequence, sequence position, repeat. Rows 0,
  // 4 and 17 end in -3 and start at position 1; rows 14 and 15 pick their frame from the work
  // value, for example 1 giving frame 1 and -1 giving frame 3 on row 14.
  const Case cases[] = {
      {0, 3, 0, 0, {0, 1, 2, 3, -3}, 1, 1},
      {4, 3, 0, 0, {0, 1, 2, 3, -3}, 1, 1},
      {5, 3, 0, 1, {1}, 0, 0},
      {6, 3, 0, 1, {1}, 0, 0},
      {7, 3, 0, 0, {0}, 0, 0},
      {8, 14, 0, 1, {1}, 0, 0},  // the laser's end in the last column
      {8, 13, 0, 0, {0}, 0, 0},
      {12, 3, 0, 2, {2}, 0, 0},
      {13, 3, 0, 0, {0}, 0, 0},
      {14, 3, 1, 1, {1}, 0, 0},  // a faucet with its direction
      {14, 3, -1, 3, {3}, 0, 0},
      {15, 3, 0, 0, {0}, 0, 0},
      {15, 3, -1, 2, {2}, 0, 0},
      {16, 3, 0, 0, {0, 1, 2, 3}, 1, 1},
      {17, 3, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, -3}, 1, 1},
      {18, 3, 0, 0, {0}, 0, 0},
  };
  for (const Case& c : cases) {
    WriteRow(c.number);
    AddObjectAnimationByIter(c.number, c.column, 4, Object(c.workValue));
    // The list is cleared at the end of each case, so exactly one animation is present.
    ASSERT_EQ(g_fieldList->size(), 1u) << c.number;
    const Animation& a = g_fieldList->front();
    EXPECT_EQ(*FindImageRecord(6, c.number, -1)->fileName, g_objectSheets[c.number].sheet.fileName);
    EXPECT_EQ((std::vector<int32_t>{a.pictureKind, a.pictureIndex, a.variant, a.layer, a.depth, a.visible}),
              (std::vector<int32_t>{6, c.number, -1, 5, CellDepth(5, c.column, 4), 1}));
    EXPECT_EQ(a.frame, c.frame) << c.number << " " << c.workValue;
    EXPECT_EQ(a.frameSequence, c.sequence) << c.number;
    EXPECT_EQ(a.sequencePosition, c.position) << c.number;
    EXPECT_EQ(a.repeatCount, c.repeat) << c.number;
    EXPECT_EQ(a.brightness, 255);
    EXPECT_EQ(a.delay, 0u);
    EXPECT_TRUE(a.motions.empty());
    // Clearing lets the next case find its animation at the front.
    ClearAnimationList(*g_fieldList);
  }
}

TEST_F(ObjectAnimationsTest, ATrapOnAnUnlitCellDimsAndLoops) {
  WriteRow(0);
  Cell(6, 6).flags |= kCellUnlit;
  AddObjectAnimation(0, 6, 6);
  const Animation& a = g_fieldList->front();
  EXPECT_EQ(a.brightness, 100);
  // The sequence starts at position 1, so the first step shows 1, and after 3 the -3 wraps back to
  // 0.
  const fieldtest::Played played = PlayField(a, 10);
  EXPECT_EQ(played.frames, (std::vector<int32_t>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(a.looping, 1);
  // A looping trap does not hold the gate, so the step reports idle.
  EXPECT_EQ(StepField(), kGateIdleStepped);

  // Off the map's bounds a cell reads 0: nothing dims there.
  Cell(12, 6).flags |= kCellUnlit;
  // With the maximum column at 10, column 12 is outside the map and its unlit flag is not read.
  g_fieldGrid.maximumColumn = 10;
  WriteRow(16);
  AddObjectAnimation(16, 12, 6);
  EXPECT_EQ(FindCellSprite(*g_fieldList, 5, 12, 6)->brightness, 255);
}

TEST_F(ObjectAnimationsTest, DarknessLoopsThroughEightPictures) {
  WriteRow(17);
  AddObjectAnimation(17, 2, 2);
  // Seventeen steps cover two full loops of eight pictures and one more.
  const fieldtest::Played played = PlayField(g_fieldList->front(), 17);
  EXPECT_EQ(played.frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1}));
}

TEST_F(ObjectAnimationsTest, FaucetsWithoutTheirObject) {
  for (int32_t n : {14, 15}) {
    WriteRow(n);
    AddObjectAnimation(n, 0, 5);
    // Taking the box also keeps TearDown from failing on it.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|蛇口のアニメーション指定はイテレータの方を使ってね"});
    const Animation& a = *FindCellSprite(*g_fieldList, 5, 0, 5);
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(a.frameSequence, std::vector<int32_t>{0});
    ClearAnimationList(*g_fieldList);
  }
  // Other numbers need no object.
  WriteRow(9);
  AddObjectAnimation(9, 0, 5);
  EXPECT_EQ(g_fieldList->size(), 1u);
  // Numbers outside the table show nothing.
  AddObjectAnimation(19, 1, 5);
  AddObjectAnimationByIter(-1, 1, 5, Object(0));
  EXPECT_EQ(g_fieldList->size(), 1u);
}

TEST_F(ObjectAnimationsTest, TheFieldStaysSorted) {
  WriteRow(9);
  AddSprite(2, 0, 0);
  // The last column sorts ahead of the earlier sprite and the middle cell.
  AddObjectAnimation(9, 14, 0);
  AddObjectAnimation(9, 7, 7);
  std::vector<int32_t> depths;
  for (const Animation& a : *g_fieldList) depths.push_back(a.depth);
  EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end()));
  EXPECT_EQ(g_fieldList->front().column, 14);
}

}  // namespace
