// Units on the field: creation from the class table, lookup and removal, the class-skill
// test, the damage path and the clearing of the stage's lists.
#include "game/battle/unit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/tests/support/battle_world.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game.h"

namespace {

using battletest::BattleWorldTest;
using shelltest::TakeBoxes;

// Writes a sheet for every class and gives class 2 known values, which
// CreateUnitTakesTheClassValues expects: HP 40, MP 12, attack 9, defence 3, reduction 1.25, two
// actions.
class UnitTest : public BattleWorldTest {
 protected:
  void SetUp() override {
    BattleWorldTest::SetUp();
    for (int32_t c = 0; c < kUnitClassCount; ++c) WriteUnitSheet(c);
    UnitClassEntry& knight = g_unitClassTable[2];
    std::strcpy(knight.name, "ナイト");
    knight.hp = 40;
    knight.mp = 12;
    knight.attack = 9;
    knight.defence = 3;
    knight.damageReduction = 1.25;
    knight.actionsPerTurn = 2;
    knight.attackShape = 1;
    knight.moveShape = 0;
  }
  // A unit of the class listed on the cell, as the map loader places it.
  static UnitRecord& PlaceUnit(int32_t unitClass, int32_t column, int32_t row) {
    // Unlike the stage fixture's PlaceUnit, this keeps the class values and only sets the unit
    // flag, leaving the unlit flag as it was.
    g_unitList.push_back(CreateUnit(unitClass, 0, column, row));
    Cell(column, row).flags |= kCellUnit;
    return g_unitList.back();
  }
  // Reports whether the search found a sprite, without touching the sprite itself.
  static bool HasSprite(int32_t layer, int32_t column, int32_t row) {
    uint8_t found = 0;
    FindCellSprite(*g_fieldList, layer, column, row, &found);
    return found != 0;
  }
};

TEST_F(UnitTest, CreateUnitTakesTheClassValues) {
  // Arguments are class, facing, column and row, as the expected column 4, row 5 and facing 3
  // show; the level starts at 1.
  const UnitRecord unit = CreateUnit(2, 3, 4, 5);
  EXPECT_EQ((std::array<int32_t, 5>{unit.column, unit.row, unit.unitClass, unit.facing, unit.level}),
            (std::array<int32_t, 5>{4, 5, 2, 3, 1}));
  EXPECT_EQ((std::array<int32_t, 8>{unit.hp, unit.maxHp, unit.mp, unit.maxMp, unit.attack, unit.baseAttack,
                                    unit.defence, unit.baseDefence}),
            (std::array<int32_t, 8>{40, 40, 12, 12, 9, 9, 3, 3}));
  EXPECT_EQ(unit.experience, 0);
  EXPECT_EQ(unit.actionsLeft, 2);
  EXPECT_EQ(unit.bonusActions, 0);
  EXPECT_EQ(unit.damageReduction, 1.25);
  EXPECT_EQ((std::array<double, 4>{unit.statusMultipliers[0], unit.statusMultipliers[1], unit.damageMultiplier,
                                   unit.secondMultiplier}),
            (std::array<double, 4>{1.0, 1.0, 1.0, 1.0}));
  EXPECT_EQ((std::array<int32_t, 2>{unit.words[0], unit.words[1]}), (std::array<int32_t, 2>{-1, -1}));
  EXPECT_EQ(unit.name, g_unitClassTable[2].name);
  // Only the sizes of the shapes are checked: attack shape 1 gives 8 cells and move shape 0 gives
  // 4.
  EXPECT_EQ(unit.attackShape.size(), 8u);
  EXPECT_EQ(unit.moveShape.size(), 4u);
  ASSERT_EQ(unit.spells.size(), 6u);
  EXPECT_EQ(unit.spells.front().id, 200);
  // Its idle sprite stands on the cell, looking its way.
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, 4, 5, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(sprite->facing, 3);
}

TEST_F(UnitTest, FindAndRemoveByCell) {
  PlaceUnit(2, 4, 5);
  PlaceUnit(0, 6, 6);
  EXPECT_EQ(FindUnitAtCell(7, 7), g_unitList.end());
  ASSERT_NE(FindUnitAtCell(6, 6), g_unitList.end());
  EXPECT_EQ(FindUnitAtCell(6, 6)->unitClass, 0);

  // The cell is darkened first, so the check below shows that removal clears the unlit flag along
  // with the unit flag.
  Cell(4, 5).flags |= kCellUnlit;
  RemoveUnitAtCell(g_fieldGrid, 4, 5);
  EXPECT_EQ(g_unitList.size(), 1u);
  EXPECT_EQ(FindUnitAtCell(4, 5), g_unitList.end());
  EXPECT_FALSE(HasSprite(kUnitLayer, 4, 5));
  EXPECT_TRUE(HasSprite(kUnitLayer, 6, 6));
  // The cell is lit, listed, and holds no unit.
  EXPECT_EQ(Cell(4, 5).flags & (kCellUnit | kCellUnlit), 0u);
  EXPECT_TRUE(IsCellListed(g_fieldGrid, 4, 5));

  // A cell without a unit: nothing else changes.
  RemoveUnitAtCell(g_fieldGrid, 9, 9);
  EXPECT_EQ(g_unitList.size(), 1u);
}

TEST_F(UnitTest, ClassSkillNeedsItsCost) {
  // MP equal to the class's cost passes and one less fails; class 3 costs 0, so it fails only at
  // MP -1.
  const int32_t cost[kUnitClassCount] = {6, 6, 3, 0, 5};
  for (int32_t c = 0; c < kUnitClassCount; ++c) {
    UnitRecord unit;
    unit.unitClass = c;
    unit.mp = cost[c];
    EXPECT_TRUE(CanUseClassSkill(unit)) << c;
    unit.mp = cost[c] - 1;
    EXPECT_FALSE(CanUseClassSkill(unit)) << c;
  }
}

TEST_F(UnitTest, DamageAfterDefenceAndReduction) {
  struct Case {
    const char* name;
    int32_t hp, defence;
    double reduction;
    int32_t amount;
    bool raw;
    int32_t dealt;
    bool fell;
  } cases[] = {
      {"under the defence: 0", 20, 5, 1.0, 3, false, 0, false},
      {"reduction 1.5 turns 7 into 4", 20, 0, 1.5, 7, false, 4, false},
      {"defence first, then reduction", 20, 2, 1.5, 9, false, 4, false},
      {"a multiplier below 1 reduces nothing", 20, 0, 0.5, 7, false, 7, false},
      {"an enormous multiplier leaves nothing", 20, 0, 1e300, 7, false, 0, false},
      {"raw damage passes defence and reduction", 20, 10, 2.0, 7, true, 7, false},
      {"exactly the HP fells the unit", 7, 0, 1.0, 7, false, 7, true},
      {"more than the HP clamps it at 0", 5, 1, 1.0, 30, false, 29, true},
  };
  // Worked cases: 9 minus defence 2 gives 7, and 7 / 1.5 = 4.67 is cut to 4; with HP 5, 30 minus
  // defence 1 reports 29 dealt while HP stops at 0.
  for (const Case& c : cases) {
    g_unitList.clear();
    g_overlayList->clear();
    UnitRecord& unit = PlaceUnit(2, 4, 5);
    unit.hp = c.hp;
    unit.defence = c.defence;
    unit.damageReduction = c.reduction;
    int32_t dealt = -1;
    // Returns whether the unit fell; the last pointer receives the damage after defence and
    // reduction, before HP is clamped.
    EXPECT_EQ(DamageUnit(unit, c.amount, nullptr, c.raw, 0, 4, 4, &dealt), c.fell) << c.name;
    EXPECT_EQ(dealt, c.dealt) << c.name;
    EXPECT_EQ(unit.hp, c.fell ? 0 : c.hp - c.dealt) << c.name;
    // The number shows even when it is 0.
    ASSERT_EQ(g_overlayList->size(), std::to_string(c.dealt).size()) << c.name;
    EXPECT_EQ(g_overlayList->back().frame, c.dealt % 10) << c.name;
  }
}

// The first hit fires event 9, loads "scn/" plus its name table entry and passes the damage "6" as
// an argument; a later hit appends "3" as a second argument.
TEST_F(UnitTest, DamageTurnsTheSpriteAndAnnouncesTheFirstHit) {
  WriteSheet("nextpagewait.png", 1, 1);
  NovelEngine& engine = g_game.novel;
  std::strcpy(engine.nameTable[9], "hit.txt");
  ResetNovel(engine);
  UnitRecord& unit = PlaceUnit(2, 4, 5);
  unit.defence = 0;
  unit.damageReduction = 1.0;

  EXPECT_FALSE(DamageUnit(unit, 6, nullptr, 0, 1, 5, 5, nullptr));
  EXPECT_EQ(engine.eventFlags[9], 1);
  EXPECT_EQ(engine.eventNumber, 9);
  EXPECT_STREQ(engine.scriptName, "scn/hit.txt");
  ASSERT_EQ(engine.argumentCount, 1);
  EXPECT_STREQ(engine.arguments[0], "6");
  // The hit pose toward the attacker's cell.
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, 4, 5, &found);
  ASSERT_TRUE(found);
  EXPECT_FALSE(sprite->frameSequence.empty());
  // Later hits pass their damage too.
  DamageUnit(unit, 3, nullptr, 0, 1, 5, 5, nullptr);
  ASSERT_EQ(engine.argumentCount, 2);
  EXPECT_STREQ(engine.arguments[1], "3");
  // Resets the novel and blanks name table entry 9, so no later test fires the hit event.
  ResetNovel(engine);
  std::memset(engine.nameTable[9], 0, sizeof engine.nameTable[9]);
  TakeBoxes();
}

TEST_F(UnitTest, CounterStatusAnswersWhetherTheUnitFell) {
  WriteEnemySheet(0);
  EnemyRecord attacker;
  attacker.column = 5;
  attacker.row = 5;
  std::strcpy(attacker.name, "スライム");
  // With status[1] at 2, a 5-point hit on 20 HP leaves 15 and returns false, while one on 4 HP
  // fells the unit and returns true.
  for (const auto& [hp, fell] : {std::pair{20, false}, std::pair{4, true}}) {
    g_unitList.clear();
    UnitRecord& unit = PlaceUnit(2, 4, 5);
    unit.hp = hp;
    unit.defence = 0;
    unit.damageReduction = 1.0;
    unit.status[1] = 2;
    EXPECT_EQ(DamageUnit(unit, 5, &attacker, 0, 0, 5, 5, nullptr), fell) << hp;
    EXPECT_EQ(unit.hp, fell ? 0 : hp - 5);
  }
}

// Counts its own destruction through the shared counter, so the test can see ClearBossList delete
// each boss.
class CountedBoss : public Boss {
 public:
  explicit CountedBoss(int* deleted) : deleted_(deleted) {}
  ~CountedBoss() override { ++*deleted_; }
  int32_t Act() override { return 0; }
  bool CheckDefeated() override { return false; }
  void Init(FileHandle) override {}
  bool Update() override { return true; }
  void Charge() override {}

 private:
  int* deleted_;
};

TEST_F(UnitTest, ClearBossListEmptiesTheListsAndDeletesTheBosses) {
  PlaceUnit(2, 4, 5);
  g_enemyList.emplace_back();
  int deleted = 0;
  g_game.stage.bosses.push_back(new CountedBoss(&deleted));
  g_game.stage.bosses.push_back(new CountedBoss(&deleted));
  ClearBossList();
  EXPECT_TRUE(g_unitList.empty());
  EXPECT_TRUE(g_enemyList.empty());
  EXPECT_TRUE(g_game.stage.bosses.empty());
  // Both bosses were deleted, not only removed from the list.
  EXPECT_EQ(deleted, 2);
}

}  // namespace
