// The level curves, the experience requirement and the rises of GainExperience.
#include <gtest/gtest.h>

#include <array>

#include "game/battle/unit.h"
#include "game/shell/game.h"

namespace {

using Values = std::array<int32_t, 4>;  // HP, MP, attack, defence

// UnitValues reads the maxima, while Current reads the current HP and MP and the base attack and
// defence, so a case checks that SetUnitLevel fills both sets.
Values UnitValues(const UnitRecord& u) { return {u.maxHp, u.maxMp, u.attack, u.defence}; }
Values Current(const UnitRecord& u) { return {u.hp, u.mp, u.baseAttack, u.baseDefence}; }
Values ClassValues(int32_t c) {
  const UnitClassEntry& e = g_unitClassTable[c];
  return {e.hp, e.mp, e.attack, e.defence};
}

// Only class and level are set; every other field keeps its default.
UnitRecord UnitOfClass(int32_t unitClass, int32_t level = 1) {
  UnitRecord unit;
  unit.unitClass = unitClass;
  unit.level = level;
  return unit;
}

class UnitLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Zeroes the class table and sets every cap to 1, so curves start from empty entries and the
  // GainExperience cases count cap rises from 1.
  static void Reset() {
    for (UnitClassEntry& c : g_unitClassTable) c = UnitClassEntry{};
    for (int32_t& cap : g_levelCap) cap = 1;
  }
};

TEST_F(UnitLevelsTest, CurvesGiveTheWorkedValuesToUnitAndClass) {
  struct Case {
    int32_t unitClass, level;
    Values values;
  } cases[] = {
      {0, 1, {29, 16, 6, 0}},
      {0, 17, {355, 82, 73, 19}},  // HP lands exactly on 355
      {1, 16, {228, 193, 52, 15}},  // HP lands exactly on 228
      {2, 8, {123, 65, 39, 9}},
      {3, 10, {143, 26, 83, 14}},
      {4, 5, {28, 47, 22, 7}},
  };
  for (const Case& c : cases) {
    UnitRecord unit = UnitOfClass(c.unitClass);
    ASSERT_TRUE(SetUnitLevel(unit, c.level));
    EXPECT_EQ(unit.level, c.level);
    EXPECT_EQ(UnitValues(unit), c.values) << c.unitClass << " " << c.level;
    EXPECT_EQ(Current(unit), c.values) << c.unitClass << " " << c.level;
    // SetUnitLevel writes the same values into the class entry as well as the unit.
    EXPECT_EQ(ClassValues(c.unitClass), c.values) << c.unitClass << " " << c.level;
  }
}

TEST_F(UnitLevelsTest, LevelsOutsideOneToSeventeenAreRefused) {
  // A refused level leaves the unit's level, its HP and the class entry untouched; 17 is accepted
  // on the same unit.
  for (int32_t level : {18, 0, -3}) {
    UnitRecord unit = UnitOfClass(0, 5);
    unit.hp = 12;
    EXPECT_FALSE(SetUnitLevel(unit, level)) << level;
    EXPECT_EQ(unit.level, 5);
    EXPECT_EQ(unit.hp, 12);
    EXPECT_EQ(ClassValues(0), (Values{0, 0, 0, 0}));
  }
  UnitRecord unit = UnitOfClass(0, 5);
  EXPECT_TRUE(SetUnitLevel(unit, 17));
}

TEST(ExperienceRequirement, TableOfLevels) {
  const int32_t need[] = {30, 30, 30, 30, 70, 140, 140, 140, 380, 570, 570, 570, 1290, 1720, 1720, 1720, 3320};
  // Levels start at 1, hence need[level - 1].
  for (int32_t level = 1; level <= 17; ++level) EXPECT_EQ(ExperienceRequirement(level), need[level - 1]) << level;
}

TEST_F(UnitLevelsTest, GainExperienceRisesAndTakesEachRequirement) {
  struct Case {
    const char* name;
    int32_t level, experience, amount;
    int32_t newLevel, newExperience;
  } cases[] = {
      {"short of the requirement", 1, 0, 29, 1, 29},
      {"exactly one level", 1, 0, 30, 2, 0},
      {"several levels at once", 4, 10, 20 + 70 + 140 + 5, 7, 5},
      {"the level-17 requirement is taken", 17, 100, 3320, 17, 100},
      {"16 to 17, then 17's requirement taken", 16, 0, 1720 + 3320 + 1, 17, 1},
  };
  // Worked case: level 4 with 10 + 235 = 245 pays 30 to reach 5 (215), 70 to reach 6 (145), and
  // 140 to reach 7 (5), then stops short of 140.
  for (const Case& c : cases) {
    Reset();
    UnitRecord unit = UnitOfClass(3, c.level);
    unit.experience = c.experience;
    GainExperience(unit, c.amount);
    EXPECT_EQ(unit.level, c.newLevel) << c.name;
    EXPECT_EQ(unit.experience, c.newExperience) << c.name;
    // Each rise raises the class's level cap and runs the curves.
    EXPECT_EQ(g_levelCap[3], 1 + c.newLevel - c.level) << c.name;
    if (c.newLevel != c.level) {
      UnitRecord fresh = UnitOfClass(3);
      SetUnitLevel(fresh, c.newLevel);
      EXPECT_EQ(UnitValues(unit), UnitValues(fresh)) << c.name;
    } else {
      // Without a rise the curves never run, so maxHp keeps its default of 0.
      EXPECT_EQ(unit.maxHp, 0) << c.name;
    }
  }
  // A cap already at the highest level stays there, as the level does: the save holds
  // no cap above 17.
  Reset();
  // A cap already at 17 is not raised further, even though the level climbs.
  g_levelCap[3] = 17;
  UnitRecord unit = UnitOfClass(3, 1);
  GainExperience(unit, 1000);
  EXPECT_GT(unit.level, 1);
  EXPECT_EQ(g_levelCap[3], 17);
}

}  // namespace
