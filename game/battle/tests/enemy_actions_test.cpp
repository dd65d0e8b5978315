// What enemies do and what is done to them: attacks in range, moves into the dark with
// seeded draws, the stone kind, the hits with their counters and kills, the damage modes
// and the end-of-turn step.
#include "game/battle/enemy_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/battle/tests/support/stage_world.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/game.h"
#include "game/shell/monitor.h"

namespace {

using battletest::StageWorldTest;
using shelltest::TakeBoxes;

constexpr int32_t kStone = 13;

class EnemyActionsTest : public StageWorldTest {
 protected:
  void SetUp() override {
    StageWorldTest::SetUp();
    monitor_ = std::make_unique<Monitor>(&g_game, 0);
    g_game.stage.monitor = monitor_.get();
  }
  void TearDown() override {
    g_game.stage.monitor = nullptr;
    StageWorldTest::TearDown();
  }
  std::unique_ptr<Monitor> monitor_;
};

TEST_F(EnemyActionsTest, FacingTowardACell) {
  struct Case {
    int32_t column, row, expected;
  } cases[] = {
      {5, 6, 2}, {4, 6, 2}, {9, 9, 2},  // any higher row
      {6, 5, 0}, {4, 5, 3},             // its own row
      {5, 5, 1},                        // its own cell keeps the facing
      {4, 4, 3}, {5, 4, 1}, {6, 4, 1},  // a lower row
  };
  for (const Case& c : cases) EXPECT_EQ(EnemyFacingToward(5, 5, c.column, c.row, 1), c.expected) << c.column << c.row;
}

TEST_F(EnemyActionsTest, AnAttackInRangeHitsTheFirstUnitOfTheShapeAndShowsTheKindsAttack) {
  struct Case {
    int32_t kind;
    std::vector<int32_t> sounds;  // the attack's own sound
  } cases[] = {{0, {1020}}, {2, {}}, {7, {1018}}, {14, {1012}}, {25, {1028}}};
  for (const Case& c : cases) {
    UnitRecord& near = PlaceUnit(5, 4);  // (0, -1) comes before (0, 1) in the shape
    UnitRecord& far = PlaceUnit(5, 6);
    EnemyRecord& enemy = PlaceEnemy(c.kind, 5, 5);
    EXPECT_EQ(EnemyAttackInRange(g_fieldGrid, enemy), 0);
    EXPECT_EQ(enemy.actionCounter, 0);
    EXPECT_EQ(near.hp, 40 - 8) << c.kind;
    EXPECT_EQ(far.hp, 40);
    EXPECT_EQ((std::pair{enemy.targetColumn, enemy.targetRow}), (std::pair{5, 4}));
    EXPECT_EQ(enemy.facing, 1);
    EXPECT_EQ(TakeSounds(), c.sounds) << c.kind;
    g_enemyList.clear();
    g_unitList.clear();
    CellOf(5, 4).flags &= ~kCellUnit;
    CellOf(5, 6).flags &= ~kCellUnit;
  }
}

TEST_F(EnemyActionsTest, AnEnemyWithNowhereToGoAndNothingInRangeSpendsItsActionOnTheTry) {
  EnemyRecord& enemy = PlaceEnemy(0, 5, 5);  // every neighbour lit
  EXPECT_FALSE(EnemyMoveStep(g_fieldGrid, enemy, 1));
  EXPECT_EQ(enemy.actionCounter, 0);
  EXPECT_EQ((std::pair{enemy.column, enemy.row}), (std::pair{5, 5}));
  // Without the attack nothing is spent.
  enemy.actionCounter = 1;
  EXPECT_FALSE(EnemyMoveStep(g_fieldGrid, enemy, 0));
  EXPECT_EQ(enemy.actionCounter, 1);
}

TEST_F(EnemyActionsTest, TheRandomPickReplaysTheDrawsAndTakesOnlyAnAllowedCell) {
  // A 3 x 3 field in a 4 x 3 floor; the 5 x 5 shape around (1, 1) reaches lit cells, a
  // blocked cell, a unit's cell, another enemy's cell (on a trap, which lets enemies
  // pass), unlit floor past the bounds and cells off the floor. Only (2, 2) is allowed.
  for (FieldCell& cell : g_fieldGrid.cells) cell.flags = 0;
  MakeFloor(0, 0, 3, 2);
  g_fieldGrid.maximumColumn = 2;
  for (int32_t row = 0; row <= 2; ++row) Darken(3, row);
  PlaceUnit(0, 1);
  PlaceEnemy(1, 1, 0);
  PutObject(3, 0, 1, 0);
  Darken(0, 0);
  CellOf(0, 0).flags |= kCellBlocked;
  Darken(2, 2);
  for (uint32_t seed : {1u, 7u, 99u}) {
    EnemyRecord& enemy = PlaceEnemy(0, 1, 1);
    enemy.moveShape.clear();
    for (int32_t dx = -2; dx <= 2; ++dx) {
      for (int32_t dy = -2; dy <= 2; ++dy) enemy.moveShape.push_back({dx, dy});
    }
    // Draws of 0..24 until the entry of (dx 1, dy 1), then the generator's next word.
    SeedRandom(seed);
    while (GetRandom(24) != 3 * 5 + 3) {
    }
    const int32_t next = GetRandom(1000);
    SeedRandom(seed);
    EXPECT_FALSE(EnemyMoveStep(g_fieldGrid, enemy, 1));
    EXPECT_EQ(GetRandom(1000), next) << seed;
    EXPECT_EQ((std::pair{enemy.column, enemy.row}), (std::pair{2, 2})) << seed;
    EXPECT_EQ(CellOf(2, 2).flags & kCellEnemy, kCellEnemy);
    EXPECT_EQ(CellOf(1, 1).flags & kCellEnemy, 0u);
    g_enemyList.pop_back();
    CellOf(2, 2).flags &= ~kCellEnemy;
  }
}

TEST_F(EnemyActionsTest, AMoveIntoTheDarkHidesTheSpriteAndSpendsAnAction) {
  DarkenAll();
  EnemyRecord& enemy = PlaceEnemy(0, 5, 5);
  SpriteAt(kEnemyLayer, 5, 5)->visible = 1;
  EXPECT_FALSE(MoveEnemyTo(g_fieldGrid, enemy, 4, 5));
  EXPECT_EQ((std::vector<int32_t>{enemy.column, enemy.row, enemy.facing, enemy.actionCounter}),
            (std::vector<int32_t>{4, 5, 3, 0}));
  Animation* sprite = SpriteAt(kEnemyLayer, 4, 5);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->visible, 0);
  EXPECT_EQ(CellOf(4, 5).flags & kCellEnemy, kCellEnemy);
  EXPECT_EQ(CellOf(5, 5).flags & kCellEnemy, 0u);
}

TEST_F(EnemyActionsTest, TheStoneKindNeverMovesAndTakesNoDamage) {
  DarkenAll();
  UnitRecord& unit = PlaceUnit(5, 4);
  EnemyRecord& stone = PlaceEnemy(kStone, 5, 5);
  // It attacks whatever the flag says, and answers false either way.
  EXPECT_FALSE(EnemyMoveStep(g_fieldGrid, stone, 0));
  EXPECT_EQ(unit.hp, 40 - 20);
  EXPECT_EQ((std::pair{stone.column, stone.row}), (std::pair{5, 5}));
  EXPECT_FALSE(EnemyMoveStep(g_fieldGrid, stone, 1));  // no action left: nothing
  EXPECT_EQ(unit.hp, 20);
  TakeArguments();

  EXPECT_FALSE(ApplyHitAtCell(&unit, stone, 500, g_fieldGrid, 1, -1, -1));
  EXPECT_EQ(stone.hp, 30);
  EXPECT_EQ(TakeArguments(), (std::vector<std::string>{"kind13", "0"}));
  EXPECT_EQ(g_game.novel.eventFlags[2], 1);
}

TEST_F(EnemyActionsTest, AHitCountsAsADefeatOnlyWhenAUnitStruck) {
  struct Case {
    bool byUnit;
    int32_t damage;
    bool fell;
  } cases[] = {{true, 29, false}, {true, 30, true}, {false, 999, true}};
  for (const Case& c : cases) {
    UnitRecord& unit = PlaceUnit(1, 1);
    EnemyRecord& enemy = PlaceEnemy(4, 5, 5);
    monitor_->requestBits = 0;
    EXPECT_EQ(ApplyHitAtCell(c.byUnit ? &unit : nullptr, enemy, c.damage, g_fieldGrid, 1, -1, -1), c.fell);
    EXPECT_EQ(monitor_->requestBits, kMonitorEnemyHit | (c.fell ? kMonitorEnemyFell : 0));
    EXPECT_EQ(TakeArguments(), (std::vector<std::string>{"kind4", std::to_string(c.damage)}));
    EXPECT_EQ(g_enemyList.empty(), c.fell);
    EXPECT_EQ(CellOf(5, 5).flags & kCellEnemy, c.fell ? 0u : kCellEnemy);
    const bool counted = c.fell && c.byUnit;
    EXPECT_EQ(g_game.stage.killCounts.size(), counted ? 1u : 0u);
    EXPECT_EQ(g_game.enemyKindsMet[4], counted ? 1 : 0);
    if (!c.fell) {
      // Struck by a unit with an action left: it answers the next attacks.
      EXPECT_EQ(enemy.status[kEnemyAttackedStatus], 1);
      EXPECT_TRUE(HasHitReaction(enemy));
    }
    g_enemyList.clear();
    g_unitList.clear();
    g_game.stage.killCounts.clear();
    g_game.enemyKindsMet[4] = 0;
    CellOf(5, 5).flags &= ~kCellEnemy;
  }
}

TEST_F(EnemyActionsTest, AHitTurnsTheEnemyTowardTheAttackersCell) {
  struct Case {
    bool byUnit;
    int32_t column, row;  // the attacker cell given
    uint8_t turnFlag;
    int32_t towardColumn, towardRow;  // where it should turn; (-1, -1): not at all
  } cases[] = {
      {true, 2, 5, 1, 5, 8},     // the unit's own cell wins
      {false, 2, 5, 1, 2, 5},    // else the cell given
      {false, -1, -1, 1, 5, 5},  // else its own
      {false, 2, 5, 0, -1, -1},
  };
  for (const Case& c : cases) {
    UnitRecord& unit = PlaceUnit(5, 8);
    EnemyRecord& enemy = PlaceEnemy(0, 5, 5);
    Animation* sprite = SpriteAt(kEnemyLayer, 5, 5);
    Animation expected = *sprite;
    if (c.towardColumn != -1) TurnToFaceCell(expected, c.towardColumn, c.towardRow);
    ApplyHitAtCell(c.byUnit ? &unit : nullptr, enemy, 1, g_fieldGrid, c.turnFlag, c.column, c.row);
    EXPECT_EQ(sprite->frame, expected.frame) << c.byUnit << c.column << int(c.turnFlag);
    TakeArguments();
    g_enemyList.clear();
    g_unitList.clear();
    g_fieldList->clear();
    CellOf(5, 5).flags = CellOf(5, 8).flags = kCellFloor;
  }
}

TEST_F(EnemyActionsTest, ACounterThatFellsTheAttackerEndsTheHitWithTheEnemyStanding) {
  UnitRecord& unit = PlaceUnit(5, 4);
  unit.hp = 8;
  EnemyRecord& enemy = PlaceEnemy(0, 5, 5);
  enemy.status[kEnemyCounterStatus] = 2;
  EXPECT_TRUE(ApplyHitAtCell(&unit, enemy, 40, g_fieldGrid, 1, -1, -1));
  EXPECT_TRUE(g_unitList.empty());
  EXPECT_EQ(CellOf(5, 4).flags & kCellUnit, 0u);
  ASSERT_EQ(g_enemyList.size(), 1u);
  EXPECT_EQ(enemy.hp, 30 - 40);
  EXPECT_EQ(monitor_->requestBits, 0);
  TakeArguments();
}

TEST_F(EnemyActionsTest, AnEnemyFelledByTheCounterOfTheUnitItAttacksIsNotTouchedAgain) {
  // The unit under counter status sends the 40 it takes back: the enemy of 30 HP falls
  // inside its own attack. Under the sanitizers any later read of its record shows.
  for (int entry = 0; entry < 2; ++entry) {
    UnitRecord& unit = PlaceUnit(5, 4);
    unit.hp = 200;
    unit.status[1] = 3;
    EnemyRecord& enemy = PlaceEnemy(0, 5, 5);
    enemy.attack = 40;
    if (entry == 0) {
      EXPECT_EQ(EnemyAttackInRange(g_fieldGrid, enemy), 0);
    } else {
      EXPECT_TRUE(EnemyMoveStep(g_fieldGrid, enemy, 1));  // lit all round: it attacks
    }
    EXPECT_TRUE(g_enemyList.empty());
    EXPECT_EQ(unit.hp, 160);
    TakeArguments();
    g_unitList.clear();
    CellOf(5, 4).flags &= ~kCellUnit;
  }
}

TEST_F(EnemyActionsTest, FlaggedEnemiesStepOnceEvenWhenOneFallsOnItsWay) {
  DarkenAll();
  // The first steps onto a trap the player set and falls; the second steps on.
  EnemyRecord& first = PlaceEnemy(0, 2, 2);
  EnemyRecord& second = PlaceEnemy(1, 10, 10);
  for (EnemyRecord* e : {&first, &second}) {
    e->hitReaction = 1;
    e->moveShape = {{1, 0}};
  }
  PutObject(3, 7, 3, 2, 100);
  MoveFlaggedEnemies(g_fieldGrid);
  ASSERT_EQ(g_enemyList.size(), 1u);
  EXPECT_EQ((std::pair{second.column, second.row}), (std::pair{11, 10}));
  EXPECT_EQ(second.actionCounter, 0);
  EXPECT_TRUE(g_game.stage.killCounts.empty());
  EXPECT_EQ(TakeArguments(), (std::vector<std::string>{"kind0", "100", "設置した罠", "kind0"}));
}

TEST_F(EnemyActionsTest, AFlaggedStoneFelledInsideItsOwnAttackLeavesTheOthersToStep) {
  // A stone without HP answers false from its step, though the unit's counter has taken
  // it off the list; the enemy after it still steps.
  DarkenAll();
  UnitRecord& unit = PlaceUnit(2, 1);
  unit.status[1] = 1;
  EnemyRecord& stone = PlaceEnemy(kStone, 2, 2);
  stone.hp = 0;
  EnemyRecord& other = PlaceEnemy(1, 10, 10);
  for (EnemyRecord* e : {&stone, &other}) e->hitReaction = 1;
  other.moveShape = {{0, 1}};
  MoveFlaggedEnemies(g_fieldGrid);
  ASSERT_EQ(g_enemyList.size(), 1u);
  EXPECT_EQ((std::pair{other.column, other.row}), (std::pair{10, 11}));
  EXPECT_EQ(unit.hp, 20);
  TakeArguments();
}

TEST_F(EnemyActionsTest, DamageForCellModes) {
  struct Case {
    int32_t mode, amount, damage;
  } cases[] = {
      {0, 7, 5},   {0, 1, 0},               // amount less defence 2, not below 0
      {1, 7, 2},   {1, 2, 0},               // half of that
      {2, 7, 7},   {2, -3, 0},              // the amount itself
      {3, 50, 15}, {3, 1, 0},  {3, -5, 0},  // that percentage of the 30 HP, truncated
  };
  for (const Case& c : cases) {
    EnemyRecord& enemy = PlaceEnemy(0, 5, 5);
    EXPECT_FALSE(DamageForCell(c.mode, c.amount, nullptr, g_fieldGrid, 0, 5, 5));
    EXPECT_EQ(enemy.hp, 30 - c.damage) << c.mode << " " << c.amount;
    TakeArguments();
    g_enemyList.clear();
  }
  PlaceEnemy(0, 5, 5);
  EXPECT_FALSE(DamageForCell(4, 7, nullptr, g_fieldGrid, 0, 5, 5));
  EXPECT_EQ(g_enemyList.front().hp, 30);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|DamageForCell:不正なMODE値です\n4"});
}

TEST_F(EnemyActionsTest, TheEndOfTurnRefillsActionsAndCountsTheStatusesDown) {
  EnemyRecord& enemy = PlaceEnemy(0, 5, 5);
  enemy.actionCounter = 0;
  enemy.hp = 25;
  enemy.firstMultiplier = enemy.secondMultiplier = 2.5;
  enemy.status[1] = 3;
  enemy.status[2] = 1;
  enemy.status[3] = 1;
  enemy.status[4] = 2;
  enemy.status[5] = 2;
  UpdateEnemyStatusEffects();
  EXPECT_EQ(enemy.actionCounter, 1);
  EXPECT_EQ((std::vector<int32_t>(enemy.status + 1, enemy.status + 6)), (std::vector<int32_t>{2, 0, 0, 1, 1}));
  EXPECT_EQ(enemy.firstMultiplier, 1.0);
  EXPECT_EQ(enemy.secondMultiplier, 2.5);
  EXPECT_EQ(enemy.hp, 45);  // past its maximum of 30
  UpdateEnemyStatusEffects();
  EXPECT_EQ(enemy.secondMultiplier, 1.0);
  EXPECT_EQ(enemy.hp, 65);
  EXPECT_EQ(enemy.status[5], 0);
}

}  // namespace
