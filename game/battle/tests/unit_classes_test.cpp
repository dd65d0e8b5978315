// The reader of the class rows and their pictures.
#include "game/battle/unit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/battle/tests/support/battle_world.h"

namespace {

using battletest::BattleWorldTest;
using fieldtest::kSheetCellHeight;
using fieldtest::kSheetCellWidth;
using shelltest::TakeBoxes;

// Twenty two-byte characters: 40 bytes.
const std::string kLongName =
    "あいうえおかきくけこさしすせそたちつてと";

std::string ClassRows(const std::string& firstRow) {
  return "name,picture,x,y,hp,mp,attack,-,reduction,actions,attack shape,move shape\n" + firstRow + "\n" +
         kLongName + ",c1.png,1,1,30,10,5,0,1.0,1,1,1\n"
         "アーチャー,missing.png,2,2,25,18,7,0,1.0,1,2,0\n"
         "メイジ,c3.png,0,2,20,30,4,0,1.0,1,0,0\n"
         "シーフ,c4.png\n"
         "parameters\n";
}

class UnitClassesTest : public BattleWorldTest {
 protected:
  void SetUp() override {
    BattleWorldTest::SetUp();
    WriteSheet("c0.png", 4, 2);
    WriteSheet("c1.png", 1, 1);
    WriteSheet("c3.png", 1, 2);
    WriteSheet("c4.png", 1, 1);
  }
  // Reads the classes from the start of the file; the position after them.
  static int32_t ReadClasses() {
    const FileHandle file = OpenFileForRead("data/config.csv", 0);
    EXPECT_NE(file, 0u);
    ReadUnitClasses(file);
    char line[64] = "";
    ReadFileLine(line, sizeof line, file);
    EXPECT_STREQ(line, "parameters");
    const int32_t after = FileTellThunk(file);
    FileCloseThunk(file);
    return after;
  }
};

TEST_F(UnitClassesTest, RowsFillTheTableAndCutTheSheets) {
  // A stale entry: what its row does not give becomes 0.
  g_unitClassTable[4].hp = 77;
  g_unitClassTable[4].attackShape = 2;
  g_unitClassTable[4].defence = 5;  // the curves' value, not a column
  WriteConfig(ClassRows("ソルジャー,c0.png,4,2,29,16,6,99,1.5,2,0,1"));
  ReadClasses();
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message| ./Img/missing.png 読み込みエラー",
                                                   "Message| ./Img/c3.png 読み込みエラー",
                                                   "Message| ./Img/c4.png 読み込みエラー"}));

  const UnitClassEntry& soldier = g_unitClassTable[0];
  EXPECT_STREQ(soldier.name, "ソルジャー");
  EXPECT_EQ((std::array<int32_t, 6>{soldier.hp, soldier.mp, soldier.attack, soldier.actionsPerTurn,
                                    soldier.attackShape, soldier.moveShape}),
            (std::array<int32_t, 6>{29, 16, 6, 2, 0, 1}));
  EXPECT_EQ(soldier.damageReduction, 1.5);
  EXPECT_EQ(soldier.pictureCount, 8);
  EXPECT_EQ((std::array<int32_t, 2>{soldier.pictureWidth, soldier.pictureHeight}),
            (std::array<int32_t, 2>{kSheetCellWidth, kSheetCellHeight}));
  ASSERT_EQ(soldier.pictureHandles.size(), 8u);
  for (int32_t handle : soldier.pictureHandles) {
    int width = 0;
    int height = 0;
    ASSERT_EQ(QueryGraphExtent(handle, &width, &height), 0);
    EXPECT_EQ(width, kSheetCellWidth);
    // Made on the class pictures' colour key, which is then put back.
    EXPECT_EQ(LookupGraphRecord(handle)->Original->TransparentColor, 0x4F843Eu);
  }
  EXPECT_EQ(g_graphSettings.TransparentColor, 0xFF0080u);

  // A name longer than its slot is cut whole characters short of it.
  EXPECT_EQ(std::strlen(g_unitClassTable[1].name), 30u);
  EXPECT_EQ(std::string(g_unitClassTable[1].name), kLongName.substr(0, 30));
  EXPECT_NE(g_unitClassTable[1].pictureHandles.at(0), -1);

  // A picture that does not load, or divisions of 0, keep handles of -1.
  EXPECT_EQ(g_unitClassTable[2].pictureHandles, (std::vector<int32_t>{-1, -1, -1, -1}));
  EXPECT_EQ(g_unitClassTable[3].pictureHandles, (std::vector<int32_t>{-1}));

  // A row cut short: its missing fields are 0; the defence stays the curves'.
  const UnitClassEntry& thief = g_unitClassTable[4];
  EXPECT_STREQ(thief.name, "シーフ");
  EXPECT_EQ((std::array<int32_t, 4>{thief.hp, thief.attackShape, thief.defence, thief.pictureCount}),
            (std::array<int32_t, 4>{0, 0, 5, 0}));
}

TEST_F(UnitClassesTest, ReadingAgainDeletesThePreviousPictures) {
  WriteConfig(ClassRows("ソルジャー,c0.png,4,2,29,16,6,99,1.5,2,0,1"));
  ReadClasses();
  const std::vector<int32_t> before = g_unitClassTable[0].pictureHandles;
  WriteConfig(ClassRows("ソルジャー,c1.png,1,1,29,16,6,99,1.5,2,0,1"));
  ReadClasses();
  TakeBoxes();
  for (int32_t handle : before) EXPECT_EQ(QueryGraphExtent(handle, nullptr, nullptr), -1);
  ASSERT_EQ(g_unitClassTable[0].pictureHandles.size(), 1u);
  EXPECT_EQ(g_unitClassTable[0].pictureCount, 1);
  EXPECT_EQ(QueryGraphExtent(g_unitClassTable[0].pictureHandles[0], nullptr, nullptr), 0);
}

TEST_F(UnitClassesTest, LongHeaderIsSkippedWhole) {
  WriteConfig(std::string(200, 'h') + ClassRows("ソルジャー,c0.png,4,2,29,16,6,99,1.5,2,0,1"));
  ReadClasses();
  TakeBoxes();
  EXPECT_STREQ(g_unitClassTable[0].name, "ソルジャー");
}

}  // namespace
