// The stage flow played headless through the stage scene's frame step: victory on the
// stairs with its result window, game over, the retire menu, the turn end, scenarios and
// map changes, and the result window's formulas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/battle/attack_command.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/stage_flow.h"
#include "game/battle/tests/support/stage_harness.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/monitor.h"
#include "game/shell/scenes.h"
#include "game/shell/tests/support/shell_fixture.h"

namespace battletest {
namespace {

constexpr int32_t kStairs = 4;

class StageFlowTest : public StageHarnessTest {
 protected:
  // The floor under a unit of class 0 at (5, 5), 40 HP and 10 MP, level 1.
  UnitRecord& Hero() {
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
    ComputeGridBounds(g_fieldGrid);
    UnitRecord& unit = PlaceClassUnit(0, 5, 5);
    unit.level = 1;
    unit.name = "hero";
    return unit;
  }
  static int32_t State() { return Stage().state; }
  static std::vector<int32_t> ButtonIds() {
    std::vector<int32_t> ids;
    for (const Button& b : g_buttonList) ids.push_back(b.id);
    return ids;
  }
  // The menu opened on the hero by a click on its cell.
  void OpenMenu() {
    ClickCell(5, 5);
    ASSERT_EQ(Stage().commandMode, kModeMenuOpen);
  }
};

TEST(StageResultTest, RecommendedLevelsAndFirstClearBonuses) {
  const struct {
    int32_t map, level, bonus;
  } cases[] = {{1, 0, 25},  {2, 1, 25},   {3, 1, 25},   {4, 2, 25},     {5, 2, 125},  {6, 3, 100},
               {9, 4, 625}, {10, 5, 400}, {11, 7, 400}, {13, 9, 3125},  {16, 13, 1600}, {17, 15, 1600},
               {18, 15, 1600}, {19, 9, 3125}, {22, 15, 1600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_EQ(GetRecommendedLevel(c.map), c.level);
    EXPECT_EQ(FirstClearBonus(c.map), c.bonus);
  }
}

TEST_F(StageFlowTest, StageExperienceFollowsTheMapAndItsClears) {
  Hero();
  const struct {
    int32_t map, clears, expected;
  } cases[] = {
      {2, 0, 75},  // (25 + 25) × 1 × 1 × 1 + 25
      {2, 1, 50},  // cleared before: no bonus
      {1, 0, 25},  // recommended level 0: the bonus alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    Stage().mapNumber = c.map;
    g_game.clearCount[c.map - 1] = c.clears;
    EXPECT_EQ(ComputeStageExperience(Stage()), c.expected);
  }
}

TEST_F(StageFlowTest, StageWonOnTheStairsShowsItsResultAndClosesOnTheSecondClick) {
  Hero();
  PutObject(kStairs, 0, 6, 5, 1);
  PlaceEnemy(1, 12, 12);  // keeps the stairs from being opened at random; never reached
  Stage().killCounts = {{1, 2}};
  OpenMenu();
  EXPECT_EQ(ButtonIds(), (std::vector<int32_t>{1, 2, 4, 7, 6, 5}));
  ASSERT_TRUE(ClickButton(kButtonMove));
  EXPECT_EQ(Stage().commandMode, kModeMove | kModeTargeting);
  ASSERT_TRUE(RunUntil([] { return Stage().waitFrames == 0; }));
  ClickCell(6, 5);
  // The stage's end and clear scenes play on the way.
  ASSERT_TRUE(RunUntil([this] { return PlayOutScenario() && State() == kStageWon; }));
  EXPECT_EQ(shelltest::TakeBoxes(), std::vector<std::string>{});
  EXPECT_EQ(ResultLines(Stage()), (std::vector<std::string>{
                                      "hero Lv.1",
                                      "獲得基本経験値   10",  // 2 kills × trunc(1 × 5 × 1)
                                      "獲得ボーナス経験値75",
                                      "獲得経験値 85",
                                      "解禁上限レベル 1→3",
                                      "次の解禁まで　 5",  // 85 = 30 + 30 + 25 of the 30 of level 3
                                      "敵討伐数　　　 2/3",
                                      "使用ターン数　 0",
                                      "合計クリア回数 0",
                                  }));
  // The first click plays the level-up scenes, the second closes the window.
  ClickCell(6, 5);
  ASSERT_TRUE(PlayOutScenario());
  ASSERT_TRUE(RunUntil([] { return State() == kStageWon; }));
  RunUntilGateOpens();
  left_ = 1;
  const int32_t scene = Frame();
  left_ = 0;
  EXPECT_EQ(scene, kSceneStageSelect);
  EXPECT_EQ(g_game.clearCount[1], 1);
  EXPECT_EQ(g_levelCap[0], 3);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("save")));
}

}  // namespace
}  // namespace battletest
