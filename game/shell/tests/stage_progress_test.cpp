/*
 * Tests the map-progress rules on a fresh Game owned by each test. They cover how winning a map
 * raises highestMap, how map numbers fall into stage groups, and how clear counts and clearing
 * classes are kept per map number. Out-of-range numbers are reported in message boxes that carry
 * the number after a newline. When the shown number is 255 it is left off, so AddClearCount(256),
 * which shows the map less one, prints none.
 */
#include "game/shell/stage_progress.h"

#include <gtest/gtest.h>

#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/tests/support/shell_fixture.h"

namespace {

using shelltest::TakeBoxes;

class StageProgressTest : public shelltest::ShellTest {
 protected:
  Game game_;
};

TEST_F(StageProgressTest, UnlockRule) {
  struct Case {
    int won, highest, after;
  } cases[] = {
      {1, 1, 2},    {5, 5, 6},    {5, 9, 9},    // replaying an earlier map unlocks nothing
      {17, 17, 18}, {18, 18, 18},               // the chain stops at 18
      {19, 13, 14}, {19, 12, 12}, {19, 14, 14},  // 19 only from exactly 13
      {22, 17, 18}, {22, 16, 16}, {20, 17, 17}, {21, 17, 17},
  };
  for (const Case& c : cases) {
    game_.highestMap = c.highest;
    UnlockNextMap(c.won, game_);
    EXPECT_EQ(game_.highestMap, c.after) << "won " << c.won << " with highest " << c.highest;
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(StageProgressTest, StageGroups) {
  // Indexed by map - 1. Map 19 sits in group 3 among the 4s, and map 1 alone is group 0.
  const int expected[] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 3, 4, 4, 4};
  for (int map = 1; map <= 22; ++map) EXPECT_EQ(ConvMapToStage(map), expected[map - 1]) << map;
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(ConvMapToStage(0), -1);
  EXPECT_EQ(ConvMapToStage(23), -1);
  EXPECT_EQ(ConvMapToStage(255), -1);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|error:ConvMapToStage無効なマップ番号です\n0",
                                                   "Message|error:ConvMapToStage無効なマップ番号です\n23",
                                                   "Message|error:ConvMapToStage無効なマップ番号です"}));
}

TEST_F(StageProgressTest, ClearCountsOfMapsOutsideTheChainAreReported) {
  AddClearCount(game_, 1);
  AddClearCount(game_, 22);
  AddClearCount(game_, 22);
  EXPECT_EQ(GetClearCount(game_, 1), 1);
  EXPECT_EQ(GetClearCount(game_, 22), 2);
  EXPECT_EQ(GetClearCount(game_, 2), 0);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(g_errorFlag, 0);

  // The message names the map less one, and 255 stands for none.
  AddClearCount(game_, 0);
  AddClearCount(game_, 256);
  AddClearCount(game_, 23);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|ステージ番号エラー\n-1", "Message|ステージ番号エラー",
                                                   "Message|ステージ番号エラー\n22"}));
  EXPECT_EQ(g_errorFlag, 0);
  // Bad numbers added nothing: the only counts are the two on map 22 and the one on map 1.
  for (int count : game_.clearCount) EXPECT_LE(count, 2);

  // Reading an out-of-range count is reported too, and unlike adding it sets g_errorFlag.
  EXPECT_EQ(GetClearCount(game_, 23), 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|ステージ番号エラー\n22"});
  EXPECT_EQ(g_errorFlag, 1);
}

// A count stops at its most: a count from an edited save never wraps at the next win.
TEST_F(StageProgressTest, ClearCountsStopAtTheirMost) {
  // Pairs of {stored count, count after one win}. A count at its most stays there, INT32_MAX is
  // pulled down to kMostCounted instead of wrapping, and -3 becomes 1.
  const int32_t counts[][2] = {{kMostCounted - 1, kMostCounted}, {kMostCounted, kMostCounted},
                               {INT32_MAX, kMostCounted},        {-3, 1}};
  for (const auto& c : counts) {
    // Index 4 is map 5.
    game_.clearCount[4] = c[0];
    AddClearCount(game_, 5);
    EXPECT_EQ(GetClearCount(game_, 5), c[1]) << c[0];
  }
}

TEST_F(StageProgressTest, ClearingClassIsKeptByMapNumber) {
  // Every map starts at none, so map 2 can be checked to answer none.
  for (int32_t map = 1; map <= kMapCount; ++map) SetClearingClass(game_, map, kNoClearingClass);
  SetClearingClass(game_, 1, 3);
  SetClearingClass(game_, 22, 0);
  EXPECT_EQ(GetClearingClass(game_, 1), 3);
  EXPECT_EQ(GetClearingClass(game_, 22), 0);
  EXPECT_EQ(GetClearingClass(game_, 2), kNoClearingClass);
  // The class of map m is stored at clearingClass[m - 1].
  EXPECT_EQ(game_.clearingClass[0], 3);
  EXPECT_TRUE(TakeBoxes().empty());

  // Numbers outside the maps touch nothing and answer none.
  SetClearingClass(game_, 0, 1);
  SetClearingClass(game_, 23, 1);
  EXPECT_EQ(GetClearingClass(game_, 23), kNoClearingClass);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|ステージ番号エラー\n-1", "Message|ステージ番号エラー\n22",
                                                   "Message|ステージ番号エラー\n22"}));
  EXPECT_EQ(GetClearingClass(game_, 1), 3);
  EXPECT_EQ(GetClearingClass(game_, 22), 0);
  EXPECT_EQ(g_errorFlag, 0);
}

TEST_F(StageProgressTest, SetStageKeepsToTheUnlockedMaps) {
  game_.highestMap = 5;
  game_.stage.mapNumber = 3;
  for (int map : {0, 5, 1}) {
    SetStage(game_, map);
    EXPECT_EQ(game_.stage.mapNumber, map);
  }
  EXPECT_TRUE(TakeBoxes().empty());
  // SetStage accepts 0 up to highestMap. Each refused number is reported, and mapNumber stays at
  // the last accepted value, 1.
  SetStage(game_, 6);
  SetStage(game_, -1);
  SetStage(game_, 255);
  EXPECT_EQ(game_.stage.mapNumber, 1);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|StageSetError!\n6", "Message|StageSetError!\n-1",
                                                   "Message|StageSetError!"}));
}

}  // namespace
