// Class skills: the buffs of class 0 and their sums, the area of class 1 with a counter
// that fells the unit part way, the trap of class 2, the strike and self-hurt of class 3,
// the regeneration of class 4, and a unit gone before its skill.
#include "game/battle/class_skills.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/attack_command.h"
#include "game/battle/magic.h"
#include "game/battle/map_object.h"
#include "game/battle/tests/support/command_world.h"
#include "game/shell/game.h"

namespace {

using battletest::CommandWorldTest;
using shelltest::TakeBoxes;

// Fixture over the command world: each test places one unit of the class under test on (5, 5),
// arms its skill and drives ExecuteClassSkill.
class ClassSkillsTest : public CommandWorldTest {
 protected:
  // The unit of the class on (5, 5), chosen for its skill.
  static UnitRecord& Choose(int32_t unitClass) {
    // Setting the acting unit and the active flag together is what ExecuteClassSkill reads, so
    // tests call this before any skill step.
    UnitRecord& unit = PlaceClassUnit(unitClass, 5, 5);
    g_actingUnit = &unit;
    g_classSkillActive = 1;
    return unit;
  }
  static bool Requested(int32_t sound) {
    // TakeSounds drains the queue, so a second check in the same step would see nothing.
    const std::vector<int32_t> sounds = TakeSounds();
    return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
  }
};

TEST_F(ClassSkillsTest, ClassZeroTwiceAddsTheTurnsAndKeepsTheMultipliers) {
  UnitRecord& unit = Choose(0);
  unit.defence = 4;
  // Drains earlier arguments so ArgumentLine shows only what each cast adds.
  TakeArguments();
  for (int32_t mpAfter : {4, 0}) {  // 10 - 6, then floored at 0
    // Re-armed on each pass because every cast clears the flag, as checked below.
    g_classSkillActive = 1;
    EXPECT_TRUE(ExecuteClassSkill(g_fieldGrid));
    EXPECT_EQ(unit.mp, mpAfter);
    EXPECT_EQ(ArgumentLine(), "攻撃|1|防御|1|ダメージ軽減率|10|");
    EXPECT_TRUE(Requested(1008));
    EXPECT_EQ(g_classSkillActive, 0);
    EXPECT_EQ(g_unitsChanged, 1);
  }
  // Two casts leave the unit with no actions.
  EXPECT_EQ(unit.actionsLeft, 0);
  // After two casts each buff reads 6 turns, while the multipliers below stay at one cast's values
  // instead of compounding.
  EXPECT_EQ((std::vector<int32_t>{unit.status[kAttackUpStatus], unit.status[kDefenceUpStatus],
                                  unit.status[kReductionUpStatus]}),
            (std::vector<int32_t>{6, 6, 6}));
  EXPECT_EQ((std::vector<double>{unit.damageMultiplier, unit.secondMultiplier, unit.damageReduction}),
            (std::vector<double>{1.1, 1.25, 1.1}));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ClassSkillsTest, ClassOneStrikesTheThreeByThreeAreaUntilACounterFellsIt) {
  struct Case {
    int32_t hp;
    bool counter;  // the first enemy of the area hits back with 8
    bool stands;
    int32_t firstHp, diagonalHp;
  } cases[] = {
      {40, false, true, 26, 26},  // (10 - 2) / 2 on each, the diagonal one included
      {5, true, false, 26, 30},   // felled at the first: the rest is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    // Lists and timed cells are cleared per case so the second case does not find the first case's
    // enemies, object or listed cells.
    g_unitList.clear();
    g_enemyList.clear();
    g_specialObjectList.clear();
    g_fieldGrid.timedCells.clear();
    DarkenAll();
    UnitRecord& unit = Choose(1);
    unit.hp = c.hp;
    EnemyRecord& first = PlaceEnemy(2, 4, 4);
    // Status slot 1 is what makes this enemy hit back with 8; against 5 HP that fells the unit
    // before the diagonal enemy is reached.
    first.status[1] = c.counter ? 1 : 0;
    EnemyRecord& diagonal = PlaceEnemy(2, 6, 6);
    EnemyRecord& outside = PlaceEnemy(2, 7, 7);
    // The object at (6, 4) lies inside the area; it is marked pending only when the unit survives
    // the sweep.
    SpecialObject& object = PutObject(3, 0, 6, 4);
    EXPECT_TRUE(ExecuteClassSkill(g_fieldGrid));
    EXPECT_EQ(first.hp, c.firstHp);
    EXPECT_EQ(diagonal.hp, c.diagonalHp);
    EXPECT_EQ(outside.hp, 30);
    EXPECT_EQ(object.pending, c.stands ? 1 : 0);
    EXPECT_EQ(g_unitList.size(), c.stands ? 1u : 0u);
    EXPECT_TRUE(Requested(1007));
    if (c.stands) {
      EXPECT_EQ(unit.mp, 4);
      EXPECT_EQ(unit.actionsLeft, 1);
      // The whole 3 x 3 area around (5, 5) is lit and listed, while (7, 7) just outside stays
      // dark.
      for (int32_t r = 4; r <= 6; ++r) {
        for (int32_t col = 4; col <= 6; ++col) {
          EXPECT_TRUE(Lit(col, r)) << col << "," << r;
          EXPECT_TRUE(IsCellListed(g_fieldGrid, col, r)) << col << "," << r;
        }
      }
      EXPECT_FALSE(Lit(7, 7));
    }
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ClassSkillsTest, ClassTwoSetsItsTrapOnTheHoveredCell) {
  UnitRecord& unit = Choose(2);
  // With no hovered cell the skill does nothing and reports false.
  EXPECT_FALSE(ExecuteClassSkill(g_fieldGrid));
  EXPECT_TRUE(g_specialObjectList.empty());
  Hover(7, 6, false);
  EXPECT_TRUE(ExecuteClassSkill(g_fieldGrid));
  ASSERT_EQ(g_specialObjectList.size(), 1u);
  const SpecialObject& trap = g_specialObjectList.front();
  // The trap is an object of kind 3, subkind 7, on the hovered cell.
  EXPECT_EQ((std::vector<int32_t>{trap.kind, trap.subkind, trap.column, trap.row}), (std::vector<int32_t>{3, 7, 7, 6}));
  EXPECT_TRUE(CellOf(7, 6).flags & kCellObject);
  EXPECT_EQ(unit.mp, 7);
  EXPECT_EQ(unit.actionsLeft, 1);
  EXPECT_EQ(g_classSkillActive, 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ClassSkillsTest, ClassThreeStrikesAtHalfThenHurtsItselfAndLosesAnActionOnlyStanding) {
  struct Case {
    int32_t hp, hpAfter, actionsAfter;
  } cases[] = {{40, 20, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    g_unitList.clear();
    g_enemyList.clear();
    UnitRecord& unit = Choose(3);
    unit.hp = c.hp;
    // Starting at 0 MP shows the strike's cost is returned: the unit ends at 0 again.
    unit.mp = 0;
    EnemyRecord& enemy = PlaceEnemy(2, 6, 5);
    ShowAttackRange(unit, g_fieldGrid, 5, 5);
    Release();
    // Nothing hovered yet, so the first call only waits.
    EXPECT_FALSE(ExecuteClassSkill(g_fieldGrid));
    // Hovering with the press flag set makes the strike land, yet the skill is not finished, so it
    // still answers false.
    Hover(6, 5, true);
    EXPECT_FALSE(ExecuteClassSkill(g_fieldGrid));
    EXPECT_EQ(enemy.hp, 27);  // trunc(10 x 0.5) - 2
    Release();
    TakeArguments();
    // The release completes the skill: 40 HP halves to 20 and an action is lost, but 1 HP drops to
    // 0 and the action is kept.
    EXPECT_TRUE(ExecuteClassSkill(g_fieldGrid));
    EXPECT_EQ(unit.hp, c.hpAfter);
    EXPECT_EQ(unit.actionsLeft, c.actionsAfter);
    EXPECT_EQ(unit.mp, 0);                // the strike's 2 given back
    EXPECT_EQ(ArgumentLine(), "20|20|");  // the skill's own scene, then the damage taken
    EXPECT_EQ(g_classSkillActive, 0);
    // Clears the enemy's cell so the next case can place a fresh one there.
    RemoveEnemyAtCell(g_fieldGrid, false, 6, 5);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ClassSkillsTest, ClassFourRegeneratesAndAGoneUnitDoesNothing) {
  UnitRecord& unit = Choose(4);
  EXPECT_TRUE(ExecuteClassSkill(g_fieldGrid));
  EXPECT_EQ(unit.status[kRegenerationStatus], 5);
  // Regeneration for 5 turns costs 5 MP and, unlike class zero, leaves the unit's action.
  EXPECT_EQ(unit.mp, 5);
  EXPECT_EQ(unit.actionsLeft, 1);

  g_classSkillActive = 1;
  // With the unit list emptied the acting unit is gone; the skill still answers true and clears
  // the flag.
  g_unitList.clear();
  EXPECT_TRUE(ExecuteClassSkill(g_fieldGrid));
  EXPECT_EQ(g_classSkillActive, 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
