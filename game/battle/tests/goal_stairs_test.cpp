// Goal stairs: opening them at random or on a cell, with the stairs' scene, and the goal
// reached by a unit on open stairs.
#include "game/battle/goal_stairs.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/battle/tests/support/object_world.h"
#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "media/qzlib.h"

namespace {

using objecttest::ObjectWorldTest;
using shelltest::TakeBoxes;

constexpr int32_t kStairsEvent = 29;

class GoalStairsTest : public ObjectWorldTest {
 protected:
  // Closed stairs with their hidden sprite.
  static SpecialObject& Stairs(int32_t column, int32_t row, int32_t state = 0) {
    AddSprite(kObjectLayer, column, row).visible = state == 1;
    return PutObject(4, 0, column, row, state);
  }
  static std::vector<int32_t> States() {
    std::vector<int32_t> out;
    for (const SpecialObject& o : g_specialObjectList) out.push_back(o.state);
    return out;
  }
  static bool SceneFired() { return g_game.novel.eventFlags[kStairsEvent] != 0; }
  // A seed whose first draw of GetRandom(n) is r.
  static uint32_t SeedDrawing(int32_t n, int32_t r) {
    for (uint32_t seed = 1;; ++seed) {
      SeedRandom(seed);
      if (GetRandom(n) == r) return seed;
    }
  }
};

TEST_F(GoalStairsTest, AnyClosedStairsOpenByTheDraw) {
  PutObject(1, 0, 1, 1);
  Stairs(2, 2);
  Stairs(3, 3, 1);
  Stairs(4, 4);
  // Two closed stairs: the draw r = 1 opens the second closed one in list order.
  SeedRandom(SeedDrawing(1, 1));
  OpenGoalStairs(1, -1, -1);
  EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(ObjectSprite(4, 4)->visible, 1);
  EXPECT_EQ(ObjectSprite(2, 2)->visible, 0);
  EXPECT_TRUE(SceneFired());
  EXPECT_EQ(g_game.novel.eventNumber, kStairsEvent);

  // A single closed stairs still takes a draw.
  const uint32_t seed = 77;
  SeedRandom(seed);
  GetRandom(0);
  const uint32_t next = NextRandomWord();
  SeedRandom(seed);
  OpenGoalStairs(0, -1, -1);
  EXPECT_EQ(States(), (std::vector<int32_t>{0, 1, 1, 1}));
  EXPECT_EQ(NextRandomWord(), next);

  // All open: nothing opens, no scene, no draw.
  g_game.novel.eventFlags[kStairsEvent] = 0;
  SeedRandom(seed);
  const uint32_t first = NextRandomWord();
  SeedRandom(seed);
  OpenGoalStairs(1, -1, -1);
  EXPECT_FALSE(SceneFired());
  EXPECT_EQ(NextRandomWord(), first);
}

TEST_F(GoalStairsTest, StairsOnACell) {
  struct Case {
    const char* what;
    int32_t column, row;
    bool withSprite;
    std::vector<int32_t> states;
    bool scene;
  } cases[] = {
      {"closed stairs on the cell open", 5, 5, true, {1, 0}, true},
      {"the first closed stairs of the cell", 6, 6, true, {0, 1}, true},
      {"no closed stairs there: only the scene", 7, 7, true, {0, 0}, true},
      {"stairs without a sprite stay closed, and no scene", 5, 5, false, {0, 0}, false},
  };
  for (const Case& c : cases) {
    g_specialObjectList.clear();
    g_fieldList->clear();
    g_game.novel.eventFlags[kStairsEvent] = 0;
    if (c.withSprite) {
      Stairs(5, 5);
      Stairs(6, 6);
    } else {
      PutObject(4, 0, 5, 5);
      PutObject(4, 0, 6, 6);
    }
    OpenGoalStairs(1, c.column, c.row);
    EXPECT_EQ(States(), c.states) << c.what;
    EXPECT_EQ(SceneFired(), c.scene) << c.what;
  }
  // Without the flag no scene plays.
  g_game.novel.eventFlags[kStairsEvent] = 0;
  OpenGoalStairs(0, 7, 7);
  EXPECT_FALSE(SceneFired());
}

TEST_F(GoalStairsTest, TheGoalIsAUnitOnOpenStairs) {
  EXPECT_FALSE(GoalReached());
  PutObject(5, 0, 3, 3);
  Stairs(2, 2);
  Stairs(4, 4);
  g_unitList.push_back(MakeUnitKey(3, 3));  // on the regeneration point
  g_unitList.push_back(MakeUnitKey(4, 4));  // on closed stairs
  EXPECT_FALSE(GoalReached());
  OpenGoalStairs(0, 2, 2);  // open, but nobody on them
  EXPECT_FALSE(GoalReached());
  OpenGoalStairs(0, 4, 4);
  EXPECT_TRUE(GoalReached());
  g_unitList.pop_back();
  EXPECT_FALSE(GoalReached());
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
