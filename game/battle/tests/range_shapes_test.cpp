// Range shapes, the spell table and the graze shape.
#include "game/battle/range_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/shell/tests/support/shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::TakeBoxes;
using Offsets = std::vector<std::pair<int32_t, int32_t>>;

// Converts offsets to plain pairs so gtest can compare and print them.
Offsets Pairs(const std::vector<CellOffset>& list) {
  Offsets out;
  for (const CellOffset& o : list) out.emplace_back(o.dx, o.dy);
  return out;
}

// Shape 2 by its rule: the 5 x 5 square without its centre, columns -2..1 walked
// downward, the last column upward.
Offsets SquareShape() {
  Offsets out;
  for (int32_t dx = -2; dx <= 1; ++dx) {
    for (int32_t dy = -2; dy <= 2; ++dy) {
      if (dx != 0 || dy != 0) out.emplace_back(dx, dy);
    }
  }
  for (int32_t dy = 2; dy >= -2; --dy) out.emplace_back(2, dy);
  return out;
}

class RangeShapesTest : public ShellTest {};

// The lists start with a leftover (7, 7) to show each getter clears before filling. The attack and
// move getters give the same three shapes: four neighbours, eight neighbours, and the 24-cell
// square.
TEST_F(RangeShapesTest, AttackAndMoveShapesAreTheSameThree) {
  const Offsets expected[kShapeCount] = {
      {{-1, 0}, {0, -1}, {0, 1}, {1, 0}},
      {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}},
      SquareShape(),
  };
  for (int32_t id = 0; id < kShapeCount; ++id) {
    std::vector<CellOffset> attack{{7, 7}};  // whatever was there goes
    std::vector<CellOffset> move{{7, 7}};
    GetAttackPattern(attack, id);
    GetMovePattern(move, id);
    EXPECT_EQ(Pairs(attack), expected[id]) << id;
    EXPECT_EQ(Pairs(move), expected[id]) << id;
  }
  EXPECT_EQ(expected[2].size(), 24u);
  EXPECT_TRUE(TakeBoxes().empty());
}

// A second call on the same list replaces the 24 offsets of shape 2 with the four of shape 0
// rather than appending.
TEST_F(RangeShapesTest, SecondCallReplacesTheFirstShape) {
  std::vector<CellOffset> list;
  GetAttackPattern(list, 2);
  GetAttackPattern(list, 0);
  EXPECT_EQ(Pairs(list), (Offsets{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}));
}

// For an unknown id the list is emptied and one box is raised. Its text carries the id for 3 and
// -1 but not for 255, and the attack and move messages differ.
TEST_F(RangeShapesTest, UnknownIdLeavesTheListEmptyWithItsMessage) {
  struct Case {
    bool attack;
    int32_t id;
    const char* box;
  } cases[] = {
      {true, 3, "Message|無効な攻撃パターンです\n3"},
      {true, -1, "Message|無効な攻撃パターンです\n-1"},
      {true, 255, "Message|無効な攻撃パターンです"},
      {false, 3, "Message|無効な移動パターンです\n3"},
      {false, 255, "Message|無効な移動パターンです"},
  };
  for (const Case& c : cases) {
    std::vector<CellOffset> list{{1, 1}};
    if (c.attack) {
      GetAttackPattern(list, c.id);
    } else {
      GetMovePattern(list, c.id);
    }
    EXPECT_TRUE(list.empty()) << c.id;
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.box}) << c.id;
  }
}

// GetSpellPattern appends six spells (ids 200 to 205) after the one already there. GetGrazePattern
// appends too: a second call gives eight offsets, the four neighbours twice.
TEST_F(RangeShapesTest, SpellsAndGrazeAppend) {
  std::vector<UnitSpell> spells{{1, 1, 1}};
  GetSpellPattern(spells);
  std::vector<std::vector<int32_t>> got;
  for (const UnitSpell& s : spells) got.push_back({s.id, s.requiredLevel, s.mpCost});
  EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{
                     {1, 1, 1}, {200, 2, 2}, {201, 3, 4}, {202, 5, 3}, {203, 7, 4}, {204, 9, 4}, {205, 13, 4}}));

  // The graze list is global, so it is cleared before and after so this test's entries do not
  // reach other tests.
  g_grazePattern.clear();
  GetGrazePattern();
  EXPECT_EQ(Pairs(g_grazePattern), (Offsets{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}));
  GetGrazePattern();
  EXPECT_EQ(g_grazePattern.size(), 8u);
  g_grazePattern.clear();
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
