// The figures' idle sprites on the field: units, enemies and bosses.
#include "game/presentation/figure_sprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/sprite_sets.h"
#include "game/presentation/tests/support/sheet_world.h"
#include "game/shell/game.h"
#include "game/shell/image_table.h"

namespace {

using fieldtest::kSheetCellHeight;
using fieldtest::kSheetCellWidth;
using fieldtest::SheetWorldTest;

// A boss with only the fields the sprite loader reads. Its overrides do nothing, so only
// LoadBossSprites acts on it.
class TestBoss : public Boss {
 public:
  TestBoss(int32_t kind, int32_t facing, int32_t col, int32_t row) {
    this->kind = kind;
    this->facing = facing;
    this->col = col;
    this->row = row;
  }
  int32_t Act() override { return 0; }
  bool CheckDefeated() override { return false; }
  void Init(FileHandle) override {}
  bool Update() override { return true; }
  void Charge() override {}
};

// Gives the image-table file name for the animation's key, or an empty string when the key is not
// registered.
std::string FileOf(const Animation& a) {
  const ImageRecordPosition record = FindImageRecord(a.pictureKind, a.pictureIndex, a.variant);
  return record == g_imageTable.end() ? "" : *record->fileName;
}

class FigureSpritesTest : public SheetWorldTest {
 protected:
  // Some tests set the map number, so it is reset here and the next test starts on map 0.
  void TearDown() override {
    g_game.stage.mapNumber = 0;
    SheetWorldTest::TearDown();
  }
  // The sprite's place on its cell: the anchor at the bottom of the cell's diamond.
  static void ExpectOnCell(const Animation& a, int32_t column, int32_t row) {
    const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
    EXPECT_EQ(a.column, column);
    EXPECT_EQ(a.row, row);
    EXPECT_EQ(a.x, point.x);
    EXPECT_EQ(a.y, point.y + 8);
  }
};

// Each of the five classes has idle, run and attack sheets named after one stem, each with a fixed
// cut.
TEST(SpriteSetTables, CharacterPoses) {
  const char* const stems[] = {"george", "michael", "aleksandr", "dolgorukii", "sable"};
  for (int32_t c = 0; c < kCharaClassCount; ++c) {
    const SpriteSetDescriptor* poses = g_charaSpriteSets[c];
    EXPECT_EQ(std::string(poses[0].fileName), "chara/" + std::string(stems[c]) + "_nomal.png") << c;
    EXPECT_EQ(std::string(poses[1].fileName), "chara/" + std::string(stems[c]) + "_run.png") << c;
    EXPECT_EQ(std::string(poses[2].fileName), "chara/" + std::string(stems[c]) + "_attack.png") << c;
    EXPECT_EQ((std::vector<int32_t>{poses[0].xDivisions, poses[0].yDivisions, poses[0].framesPerFacing}),
              (std::vector<int32_t>{4, 2, 1}));
    EXPECT_EQ((std::vector<int32_t>{poses[1].xDivisions, poses[1].yDivisions, poses[1].framesPerFacing}),
              (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ((std::vector<int32_t>{poses[2].xDivisions, poses[2].yDivisions, poses[2].framesPerFacing}),
              (std::vector<int32_t>{8, 8, 8}));
    // Classes 0 and 1 stand still; the others breathe through four pictures.
    const std::vector<int32_t> idle = c < 2 ? std::vector<int32_t>{1, -1, 0} : std::vector<int32_t>{1, 2, 3, 4, -1, 0};
    // The check reads only as many offsets as the expected list holds, which ends at the -1 mark
    // and the word after it.
    EXPECT_EQ(std::vector<int32_t>(poses[0].offsets, poses[0].offsets + idle.size()), idle) << c;
    EXPECT_EQ(std::vector<int32_t>(poses[1].offsets, poses[1].offsets + 5), (std::vector<int32_t>{0, 1, 2, 3, -1}));
    // The last picture is held for eight more steps.
    EXPECT_EQ(poses[2].offsets[7], 7);
    EXPECT_EQ(poses[2].offsets[15], 7);
    EXPECT_EQ(poses[2].offsets[16], -1);
    // Pose slots past the third are left empty: a null file name and zeroed offsets.
    for (int32_t empty = 3; empty < kCharaPosesPerClass; ++empty) {
      EXPECT_EQ(poses[empty].fileName, nullptr);
      EXPECT_EQ(poses[empty].offsets[0], 0);
    }
  }
}

TEST(SpriteSetTables, CopiesHoldEveryWord) {
  // The dragon's second pose fills its offsets without an end mark: all 22 words travel.
  SpriteSetDescriptor copy{"x", 9, 9, 9, {-1}};
  CopySpriteSetDescriptor(copy, g_bossSpriteSets[5][1]);
  EXPECT_EQ(copy.fileName, g_bossSpriteSets[5][1].fileName);
  EXPECT_EQ(copy.yDivisions, 10);
  // The dragon's second pose has 0 frames per facing, and the copy keeps that zero.
  EXPECT_EQ(copy.framesPerFacing, 0);
  EXPECT_EQ(std::vector<int32_t>(copy.offsets, copy.offsets + kSpriteSetOffsetCount),
            std::vector<int32_t>(g_bossSpriteSets[5][1].offsets, g_bossSpriteSets[5][1].offsets + 22));
}

// Units go on layer 9 under kind 2, indexed by class. With one frame per facing, the idle frame
// equals the facing.
TEST_F(FigureSpritesTest, UnitsStandOnTheIdlePictureOfTheirFacing) {
  struct Case {
    int32_t unitClass, facing, column, row;
  };
  const Case cases[] = {{3, 2, 4, 6}, {0, 0, 0, 0}, {4, 3, 14, 14}};
  for (const Case& c : cases) {
    WriteSheet(g_charaSpriteSets[c.unitClass][0]);
    UnitRecord unit;
    unit.unitClass = c.unitClass;
    unit.facing = c.facing;
    unit.column = c.column;
    unit.row = c.row;
    LoadCharaSprites(unit);
    uint8_t found = 0;
    // FindCellSprite looks up the layer-9 sprite on the unit's cell and reports through found
    // whether there is one.
    const Animation& a = *FindCellSprite(*g_fieldList, 9, c.column, c.row, &found);
    ASSERT_TRUE(found) << c.unitClass;
    EXPECT_EQ(a.pictureKind, 2);
    EXPECT_EQ(a.pictureIndex, c.unitClass);
    EXPECT_EQ(a.variant, 0);
    EXPECT_EQ(a.frame, c.facing);
    EXPECT_EQ(a.facing, c.facing);
    EXPECT_EQ(a.depth, CellDepth(9, c.column, c.row));
    EXPECT_EQ(a.width, kSheetCellWidth);
    EXPECT_EQ(a.height, kSheetCellHeight);
    ExpectOnCell(a, c.column, c.row);
    EXPECT_EQ(FileOf(a), g_charaSpriteSets[c.unitClass][0].fileName);
  }
  // "chara/dolgorukii_nomal.png" cut 4 x 2.
  const ImageRecordPosition record = FindImageRecord(2, 3, 0);
  EXPECT_EQ(record->xDivisions, 4);
  EXPECT_EQ(record->yDivisions, 2);
  // After three inserts the field list is still in ascending depth order.
  EXPECT_TRUE(std::is_sorted(g_fieldList->begin(), g_fieldList->end(),
                             [](const Animation& a, const Animation& b) { return a.depth < b.depth; }));
}

// Enemies use layer 8 and kind 3, indexed by their kind. Each case moves one column right, so no
// two sprites share a cell.
TEST_F(FigureSpritesTest, EnemiesAndTheDragon) {
  struct Case {
    int32_t kind, facing, frame;
  };
  // The dragon (25) shows its one picture whatever its facing.
  const Case cases[] = {{0, 3, 3}, {17, 1, 1}, {25, 2, 0}, {26, 2, 2}};
  int32_t column = 2;
  for (const Case& c : cases) {
    WriteSheet(g_sharedSpriteSets[c.kind][0]);
    EnemyRecord enemy;
    enemy.kind = c.kind;
    enemy.facing = c.facing;
    enemy.column = column;
    enemy.row = 5;
    AddEnemyAnimation(enemy);
    uint8_t found = 0;
    const Animation& a = *FindCellSprite(*g_fieldList, 8, column, 5, &found);
    ASSERT_TRUE(found) << c.kind;
    EXPECT_EQ(a.pictureKind, 3);
    EXPECT_EQ(a.pictureIndex, c.kind);
    EXPECT_EQ(a.variant, 0);
    EXPECT_EQ(a.frame, c.frame) << c.kind;
    EXPECT_EQ(a.facing, c.facing);
    EXPECT_EQ(a.depth, CellDepth(8, column, 5));
    ExpectOnCell(a, column, 5);
    EXPECT_EQ(FileOf(a), g_sharedSpriteSets[c.kind][0].fileName);
    ++column;
  }
}

// Bosses go on layer 7 under kind 11, sit 100 past their cell's depth and are drawn at brightness
// 100.
TEST_F(FigureSpritesTest, BossesDimmedAndRaisedOverTheirCell) {
  struct Case {
    int32_t kind, facing, frame;
  };
  // The sleeping Dorugo has one picture for every facing; the dragon's frames per
  // facing of 0 put every facing on picture 0.
  const Case cases[] = {{0, 3, 3}, {2, 3, 0}, {3, 1, 1}, {5, 3, 0}};
  // Map 5 is none of the maps where bosses wait hidden, so every boss here is visible.
  g_game.stage.mapNumber = 5;
  int32_t column = 1;
  for (const Case& c : cases) {
    WriteSheet(g_bossSpriteSets[c.kind][0]);
    if (c.kind == 5) WriteSheet("enemy/attack/dragon/fog.png", 1, 1);
    LoadBossSprites(TestBoss(c.kind, c.facing, column, 7));
    uint8_t found = 0;
    const Animation& a = *FindCellSprite(*g_fieldList, 7, column, 7, &found);
    ASSERT_TRUE(found) << c.kind;
    EXPECT_EQ(a.pictureKind, 11);
    EXPECT_EQ(a.pictureIndex, c.kind);
    EXPECT_EQ(a.variant, 0);
    EXPECT_EQ(a.frame, c.frame) << c.kind;
    EXPECT_EQ(a.facing, c.facing);
    EXPECT_EQ(a.depth, CellDepth(7, column, 7) + 100);
    EXPECT_EQ(a.brightness, 100);
    EXPECT_EQ(a.visible, 1);
    ExpectOnCell(a, column, 7);
    EXPECT_EQ(FileOf(a), g_bossSpriteSets[c.kind][0].fileName);
    // The bosses stand on columns 1, 3, 5 and 7, so the dragon, placed last, is on column 7 where
    // the fog is looked up.
    column += 2;
  }
  // Dark brings the fog onto its cell: see-through, looping, never holding the gate.
  uint8_t found = 0;
  const Animation& fog = *FindCellSprite(*g_fieldList, 10, 7, 7, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(fog.pictureKind, 13);
  EXPECT_EQ(fog.pictureIndex, 28);
  EXPECT_EQ(fog.alpha, 153);
  // The list holds four bosses and the fog, and StepField leaves all five in place over four
  // steps.
  EXPECT_EQ(g_fieldList->size(), 5u);
  for (int step = 0; step < 4; ++step) EXPECT_EQ(StepField(), kGateIdleStepped);
  EXPECT_EQ(g_fieldList->size(), 5u);
}

TEST_F(FigureSpritesTest, BossesWaitHiddenOnTheLateMaps) {
  // Kind 0 stands for the other bosses and kind 4 for the Princess on each map.
  for (int32_t kind : {0, 4}) WriteSheet(g_bossSpriteSets[kind][0]);
  struct Case {
    int32_t map;
    bool othersShown;
  };
  // Only a Princess (kind 4) shows on map 17 and from map 20 on.
  const Case cases[] = {{16, true}, {17, false}, {18, true}, {19, true}, {20, false}, {21, false}, {22, false}};
  for (const Case& c : cases) {
    g_game.stage.mapNumber = c.map;
    LoadBossSprites(TestBoss(0, 0, 3, 3));
    LoadBossSprites(TestBoss(4, 0, 5, 5));
    // Both bosses are found by layer 7 and their cells. Only the kind-0 boss changes visibility
    // from map to map.
    EXPECT_EQ(FindCellSprite(*g_fieldList, 7, 3, 3)->visible, c.othersShown ? 1 : 0) << c.map;
    EXPECT_EQ(FindCellSprite(*g_fieldList, 7, 5, 5)->visible, 1) << c.map;
    ClearAnimationList(*g_fieldList);
  }
}

TEST_F(FigureSpritesTest, KindsWithoutAPictureShowNothing) {
  // The Dammy (6) has no picture; kinds and classes outside the tables read none.
  LoadBossSprites(TestBoss(6, 0, 3, 3));
  LoadBossSprites(TestBoss(7, 0, 3, 3));
  LoadBossSprites(TestBoss(-1, 0, 3, 3));
  EnemyRecord enemy;
  // Enemy kind 27 lies past the shared table, and class 5 lies past the five character classes.
  enemy.kind = 27;
  AddEnemyAnimation(enemy);
  UnitRecord unit;
  unit.unitClass = 5;
  LoadCharaSprites(unit);
  EXPECT_TRUE(g_fieldList->empty());
  EXPECT_TRUE(g_imageTable.empty());
}

}  // namespace
