// The attack command: the sweep cells, the strike with its hits and grazes by mode, the
// attack's facing, the preview that keys may move, the click that strikes, the objects
// triggered a frame later, and a counter that fells the attacker part way.
#include "game/battle/attack_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "game/battle/class_skills.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/range_shapes.h"
#include "game/battle/tests/support/command_world.h"
#include "game/battle/unit.h"
#include "game/presentation/effects.h"
#include "game/shell/game.h"

namespace {

using battletest::CommandWorldTest;
using shelltest::TakeBoxes;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

class AttackCommandTest : public CommandWorldTest {
 protected:
  static Cells Sweep(const UnitRecord& unit, int32_t column, int32_t row) {
    std::vector<CellPair> cells;
    CollectSweepCells(unit, g_fieldGrid, column, row, cells);
    Cells out;
    for (const CellPair& c : cells) out.emplace_back(c.column, c.row);
    return out;
  }
  // The effect ids shown on the cell, in list order.
  static std::vector<int32_t> EffectsAt(int32_t column, int32_t row) {
    std::vector<int32_t> ids;
    for (const Animation& a : *g_fieldList) {
      if (a.pictureKind == 13 && a.column == column && a.row == row) ids.push_back(a.pictureIndex);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static int32_t ListedCounter(int32_t column, int32_t row) {
    const auto entry = FindCellInList(g_fieldGrid.timedCells, column, row);
    return entry == g_fieldGrid.timedCells.end() ? 0 : entry->counter;
  }
};

TEST_F(AttackCommandTest, SweepCellsFollowTheTable) {
  struct Case {
    int32_t column, row, facing, targetColumn, targetRow;
    bool hole;  // (7, 4) is no cell of the map
    Cells cells;
  } cases[] = {
      {5, 5, 0, 7, 5, false, {{7, 5}, {7, 4}, {7, 6}}},  // in the attacker's row
      {5, 5, 0, 7, 5, true, {{7, 5}, {7, 6}}},           // a neighbour off the map is left out
      {5, 5, 1, 5, 7, false, {{5, 7}, {4, 7}, {6, 7}}},  // in its column
      {5, 5, 0, 6, 4, false, {{6, 4}, {7, 4}, {6, 3}}},  // facing 0, above and to the right
      {5, 5, 0, 6, 6, false, {{6, 6}, {6, 5}, {5, 6}}},  // facing 0, elsewhere
      {5, 5, 1, 4, 6, false, {{4, 6}, {4, 7}, {3, 6}}},
      {5, 5, 2, 4, 6, false, {{4, 6}, {5, 6}, {4, 5}}},  // facing 2, below and to the left
      {5, 5, 2, 6, 6, false, {{6, 6}, {6, 5}, {5, 6}}},  // facing 2, elsewhere
      {5, 5, 3, 6, 4, false, {{6, 4}, {6, 5}, {7, 4}}},
      {5, 5, 7, 6, 6, false, {{6, 6}}},          // no facing: the target alone
      {3, 0, 0, 5, 0, false, {{5, 0}, {5, 1}}},  // the top edge: only the cell below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.targetColumn << "," << c.targetRow << " facing " << c.facing);
    CellOf(7, 4).flags = c.hole ? 0 : kCellFloor;
    UnitRecord unit;
    unit.column = c.column;
    unit.row = c.row;
    unit.facing = c.facing;
    EXPECT_EQ(Sweep(unit, c.targetColumn, c.targetRow), c.cells);
  }
}

TEST_F(AttackCommandTest, AStrikeHitsTheSweptEnemiesGrazesTheirNeighboursAndLightsTheLine) {
  DarkenAll();
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  unit.mp = 2;
  EnemyRecord& struck = PlaceEnemy(2, 6, 5);
  EnemyRecord& grazed = PlaceEnemy(2, 7, 5);
  EnemyRecord& armoured = PlaceEnemy(2, 6, 3);
  armoured.defence = 20;
  PlaceEnemy(2, 6, 6).hp = 5;
  TakeArguments();
  TakeSounds();

  ExecuteAttack(unit, g_fieldGrid, kPlainAttack, 6, 5);
  EXPECT_EQ(unit.mp, 0);
  EXPECT_EQ(unit.actionsLeft, 1);
  EXPECT_EQ(unit.facing, 0);
  EXPECT_EQ(struck.hp, 22);    // 10 - 2
  EXPECT_EQ(grazed.hp, 26);    // (10 - 2) / 2
  EXPECT_EQ(armoured.hp, 30);  // its defence leaves the graze nothing
  EXPECT_EQ(g_enemyList.size(), 3u);
  // Each hit in turn, the fall announced with its name, then the grazes.
  EXPECT_EQ(ArgumentLine(), "kind2|8|kind2|8|kind2|kind2|4|kind2|0|");
  const std::vector<int32_t> sounds = TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 1002), sounds.end());
  for (const auto& [c, r] : Cells{{6, 4}, {6, 5}, {6, 6}}) {
    SCOPED_TRACE(testing::Message() << c << "," << r);
    EXPECT_TRUE(Lit(c, r));
    EXPECT_EQ(ListedCounter(c, r), 2);
    EXPECT_EQ(EffectsAt(c, r), (std::vector<int32_t>{6, 7}));
  }
  EXPECT_EQ(ListedCounter(7, 5), 0);
  // The empty swept cell stays lit through two turn ends and goes dark at the third.
  CountDownListedCells(g_fieldGrid);
  CountDownListedCells(g_fieldGrid);
  EXPECT_TRUE(Lit(6, 4));
  CountDownListedCells(g_fieldGrid);
  EXPECT_FALSE(Lit(6, 4));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(AttackCommandTest, TheStrengthFollowsTheModeAndTheHalvingSkill) {
  struct Case {
    int32_t mode;
    int32_t unitClass;
    uint8_t skill;
    double multiplier;
    int32_t struckHp, grazedHp;
  } cases[] = {
      {kPlainAttack, 0, 0, 1.0, 22, 26},
      {kPlainAttack, 0, 0, 1.2, 20, 25},  // trunc(10 x 1.2) = 12
      {50, 0, 0, 1.0, 15, 15},            // half of the HP each, through the graze too
      {0, 0, 0, 1.0, 30, 30},
      {101, 0, 0, 1.0, 30, 30},  // nothing at all
      {50, 3, 1, 1.0, 27, 29},   // the class-3 skill: 5 - 2, and (5 - 2) / 2
      {50, 3, 0, 1.0, 15, 15},   // class 3 without its skill strikes as the mode says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " class " << c.unitClass << " skill " << int{c.skill});
    g_unitList.clear();
    g_enemyList.clear();
    g_classSkillActive = c.skill;
    UnitRecord& unit = PlaceClassUnit(c.unitClass, 5, 5);
    unit.damageMultiplier = c.multiplier;
    EnemyRecord& struck = PlaceEnemy(2, 6, 5);
    EnemyRecord& grazed = PlaceEnemy(2, 7, 5);
    ExecuteAttack(unit, g_fieldGrid, c.mode, 6, 5);
    EXPECT_EQ(struck.hp, c.struckHp);
    EXPECT_EQ(grazed.hp, c.grazedHp);
    RemoveEnemyAtCell(g_fieldGrid, false, 6, 5);
    RemoveEnemyAtCell(g_fieldGrid, false, 7, 5);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(AttackCommandTest, TheAttackFacesByItsOwnRule) {
  struct Case {
    int32_t dx, dy, facing;
  } cases[] = {{1, 1, 2},  {0, 1, 2},   {-1, 1, 2}, {1, 0, 0}, {1, -1, 1},
               {0, -1, 1}, {-1, -1, 3}, {-1, 0, 3}, {0, 0, 1}};  // the own cell keeps its facing
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  for (const Case& c : cases) {
    unit.facing = 1;
    ExecuteAttack(unit, g_fieldGrid, kPlainAttack, 5 + c.dx, 5 + c.dy);
    EXPECT_EQ(unit.facing, c.facing) << c.dx << "," << c.dy;
  }
}

TEST_F(AttackCommandTest, KeysMoveThePreviewAClickStrikesAndTheObjectsFollowAFrameLater) {
  DarkenAll();
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  CellOf(5, 6).flags |= kCellBlocked;
  EnemyRecord& enemy = PlaceEnemy(2, 6, 5);
  SpecialObject& object = PutObject(3, 0, 6, 4);
  ShowAttackRange(unit, g_fieldGrid, 5, 5);
  EXPECT_EQ(Markers(kMarkerRange), (Cells{{4, 5}, {5, 4}, {5, 5}, {6, 5}}));

  // Hovering previews the sweep; a key points it elsewhere; neither strikes.
  Hover(6, 5, false);
  EXPECT_FALSE(RunAttackTargeting(unit, g_game, kPlainAttack));
  EXPECT_EQ(Markers(kMarkerSweepPreview), (Cells{{6, 4}, {6, 5}, {6, 6}}));
  Release();
  Key(battletest::kUsbX, true);
  EXPECT_FALSE(RunAttackTargeting(unit, g_game, kPlainAttack));
  EXPECT_FALSE(RunAttackTargeting(unit, g_game, kPlainAttack));
  Key(battletest::kUsbX, false);
  EXPECT_EQ(Markers(kMarkerSweepPreview), (Cells{{4, 4}, {4, 5}, {4, 6}}));
  EXPECT_EQ(g_previewCounter, 2);
  EXPECT_EQ(unit.mp, 10);
  EXPECT_EQ(g_attackDoneLatch, 0);

  // The click strikes; the stage's checks wait and the object is not yet set off.
  Hover(6, 5, true);
  EXPECT_FALSE(RunAttackTargeting(unit, g_game, kPlainAttack));
  EXPECT_EQ(unit.mp, 8);
  EXPECT_EQ(enemy.hp, 22);
  EXPECT_EQ(g_attackDoneLatch, 1);
  EXPECT_EQ(g_game.stage.stageEndChecksOn, 0);
  EXPECT_TRUE(Markers(kMarkerRange).empty());
  EXPECT_TRUE(Markers(kMarkerSweepPreview).empty());
  EXPECT_EQ(object.pending, 0);
  EXPECT_EQ((std::pair{enemy.column, enemy.row}), (std::pair{6, 5}));
  const std::vector<int32_t> sounds = TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 1001), sounds.end());

  // The next frame: the swept objects are set off and the hit enemy answers with a step
  // into the dark.
  Release();
  EXPECT_TRUE(RunAttackTargeting(unit, g_game, kPlainAttack));
  EXPECT_EQ(object.pending, 1);
  EXPECT_EQ(g_game.stage.stageEndChecksOn, 1);
  EXPECT_EQ(g_attackDoneLatch, 0);
  EXPECT_EQ((std::pair{enemy.column, enemy.row}), (std::pair{7, 5}));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(AttackCommandTest, ThePreviewShowsTheCellsTheStrikeWillSweep) {
  // Diagonal targets, whose sweep depends on the facing the strike turns the unit to.
  for (const auto& [c, r] : Cells{{6, 4}, {6, 6}, {4, 6}, {4, 4}}) {
    SCOPED_TRACE(testing::Message() << c << "," << r);
    g_unitList.clear();
    g_fieldGrid.timedCells.clear();
    UnitRecord& unit = PlaceClassUnit(0, 5, 5);
    GetAttackPattern(unit.attackShape, 1);
    unit.facing = 3;
    ShowAttackRange(unit, g_fieldGrid, 5, 5);
    Hover(c, r, false);
    EXPECT_FALSE(RunAttackTargeting(unit, g_game, kPlainAttack));
    const Cells preview = Markers(kMarkerSweepPreview);
    EXPECT_EQ(preview.size(), 3u);
    Hover(c, r, true);
    EXPECT_FALSE(RunAttackTargeting(unit, g_game, kPlainAttack));
    Cells swept;
    for (const TimedCell& cell : g_fieldGrid.timedCells) swept.emplace_back(cell.column, cell.row);
    std::sort(swept.begin(), swept.end());
    EXPECT_EQ(swept, preview);
    Release();
    EXPECT_TRUE(RunAttackTargeting(unit, g_game, kPlainAttack));
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(AttackCommandTest, ACounterThatFellsTheAttackerEndsTheAttack) {
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  unit.hp = 5;
  EnemyRecord& counter = PlaceEnemy(2, 6, 5);
  counter.status[1] = 1;  // its counter status: 8 back at the attacker
  EnemyRecord& next = PlaceEnemy(2, 6, 6);
  EnemyRecord& grazed = PlaceEnemy(2, 7, 5);
  ShowAttackRange(unit, g_fieldGrid, 5, 5);
  Hover(6, 5, true);
  EXPECT_TRUE(RunAttackTargeting(unit, g_game, kPlainAttack));
  EXPECT_TRUE(g_unitList.empty());
  EXPECT_EQ(counter.hp, 22);
  EXPECT_EQ(next.hp, 30);
  EXPECT_EQ(grazed.hp, 30);
  EXPECT_EQ(g_attackDoneLatch, 0);
  EXPECT_EQ(g_game.stage.stageEndChecksOn, 1);
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
