// Map gimmicks: the traps by subkind for a unit that steps on them or acts on them, warps,
// lasers, item boxes and regeneration points, what enemies set off, the torch, bridge and
// faucet switches, and the linking and setting-up of the objects at map load.
#include "game/battle/map_gimmicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/tests/support/stage_world.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"

namespace {

using battletest::StageWorldTest;
using shelltest::TakeBoxes;

constexpr int32_t kTrap = 3;
constexpr int32_t kSwitch = 6;

class MapGimmicksTest : public StageWorldTest {
 protected:
  static bool Removed(int32_t column, int32_t row) {
    return (CellOf(column, row).flags & kCellObject) == 0 && SpriteAt(kObjectLayer, column, row) == nullptr;
  }
  static int32_t FrameAt(int32_t column, int32_t row) { return SpriteAt(kObjectLayer, column, row)->frame; }
  static bool LitRow(int32_t row) {
    for (int32_t column = 0; column < kGridSize; ++column) {
      if (!Lit(column, row)) return false;
    }
    return true;
  }
  static bool LitColumn(int32_t column) {
    for (int32_t row = 0; row < kGridSize; ++row) {
      if (!Lit(column, row)) return false;
    }
    return true;
  }
  static int32_t FlowPictures() {
    int32_t count = 0;
    for (const Animation& a : *g_fieldList) {
      count += a.layer == 4 && a.pictureKind == kFlowPictureKind && a.pictureIndex == kFlowPictureIndex;
    }
    return count;
  }
};

TEST_F(MapGimmicksTest, TrapsByTheirSubkind) {
  struct Case {
    int32_t subkind, map, state;
    uint8_t trapFlag;
    int32_t actionsBefore;
    int32_t hp, mp, actions, stop;
    std::vector<int32_t> sounds;
    int32_t event;  // the scene that played, 0 for none
    bool removed;
    std::vector<std::string> arguments;
  } cases[] = {
      // Damage trap: (g + 1) x g x 5 / 2 with g the stage group of the map.
      {0, 1, 0, 1, 2, 40, 10, 2, 0, {1021}, 23, false, {}},
      {0, 6, 0, 1, 2, 25, 10, 2, 0, {1021}, 23, false, {}},
      {0, 14, 0, 1, 2, 0, 10, 2, 0, {1021}, 23, false, {}},
      // MP trap: 2 x g, not below 0.
      {1, 1, 0, 1, 2, 40, 10, 2, 0, {1024}, 24, false, {}},
      {1, 6, 0, 1, 2, 40, 6, 2, 0, {1024}, 24, false, {}},
      {1, 14, 0, 1, 2, 40, 2, 2, 0, {1024}, 24, false, {}},
      // Stop trap: an action, or the stop status when none is left.
      {3, 1, 0, 1, 2, 40, 10, 1, 0, {1023}, 25, false, {}},
      {3, 1, 0, 1, 0, 40, 10, 0, 1, {1023}, 25, false, {}},
      // Standing block: (g - 1) x g x 5 + 2 and g MP; it goes, stepped on or acted on.
      {5, 1, 0, 1, 2, 38, 10, 2, 0, {}, 12, true, {"2", "0"}},
      {5, 6, 0, 1, 2, 28, 8, 2, 0, {}, 12, true, {"12", "2"}},
      {5, 6, 0, 0, 2, 28, 8, 2, 0, {}, 12, true, {"12", "2"}},
      // Open damage trap: its state, announced.
      {7, 6, 15, 1, 2, 25, 10, 2, 0, {}, 9, false, {"15"}},
      // Torch switch: it goes when stepped on, stays when acted on.
      {8, 5, 0, 1, 2, 40, 10, 2, 0, {1031}, 27, true, {}},
      {8, 5, 0, 0, 2, 40, 10, 2, 0, {1031}, 27, false, {}},
      // Acted on, the other traps do nothing.
      {0, 6, 0, 0, 2, 40, 10, 2, 0, {}, 0, false, {}},
      {1, 6, 0, 0, 2, 40, 10, 2, 0, {}, 0, false, {}},
      {3, 6, 0, 0, 2, 40, 10, 2, 0, {}, 0, false, {}},
      {7, 6, 15, 0, 2, 40, 10, 2, 0, {}, 0, false, {}},
  };
  for (const Case& c : cases) {
    const std::string label =
        std::to_string(c.subkind) + " map " + std::to_string(c.map) + " flag " + std::to_string(c.trapFlag);
    g_game.stage.mapNumber = c.map;
    UnitRecord& unit = PlaceUnit(5, 5);
    unit.actionsLeft = c.actionsBefore;
    SpecialObject& trap = PutObject(kTrap, c.subkind, 5, 5, c.state);
    SpriteAt(kObjectLayer, 5, 5)->visible = 0;
    TriggerSpecialObject(g_fieldGrid, 5, 5, unit, c.trapFlag);
    EXPECT_EQ((std::vector<int32_t>{unit.hp, unit.mp, unit.actionsLeft, unit.status[6]}),
              (std::vector<int32_t>{c.hp, c.mp, c.actions, c.stop}))
        << label;
    EXPECT_EQ(TakeSounds(), c.sounds) << label;
    EXPECT_EQ(g_game.novel.eventNumber, c.event) << label;
    EXPECT_EQ(TakeArguments(), c.arguments) << label;
    EXPECT_EQ(Removed(5, 5), c.removed) << label;
    if (!c.removed) {
      EXPECT_EQ(trap.pending, 1);
      EXPECT_EQ(SpriteAt(kObjectLayer, 5, 5)->visible, c.trapFlag) << label;
    }
    g_unitList.clear();
    g_specialObjectList.clear();
    g_fieldList->clear();
    g_game.novel.eventNumber = 0;
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    CellOf(5, 5).flags = kCellFloor;
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MapGimmicksTest, UnknownItemsAndTrapsEndTheGame) {
  UnitRecord& unit = PlaceUnit(5, 5);
  PutObject(kTrap, 6, 5, 5);
  TriggerSpecialObject(g_fieldGrid, 5, 5, unit, 1);
  PutObject(2, kDurableItemId, 6, 6);  // the worn item lies in no box
  TriggerSpecialObject(g_fieldGrid, 6, 6, unit, 1);
  CellOf(7, 7).flags |= kCellObject;  // the flag without an object
  TriggerSpecialObject(g_fieldGrid, 7, 7, unit, 1);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<std::string>{"Message|指定されたワナは有りません", "Message|指定されたアイテムは有りません",
                                      "Message|オブジェクトが見つかりません"}));
  EXPECT_EQ(g_errorFlag, 1);
  // A cell without the flag is left alone.
  TriggerSpecialObject(g_fieldGrid, 8, 8, unit, 1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MapGimmicksTest, ItemBoxesAndRegenerationPointsAreTakenUp) {
  UnitRecord& unit = PlaceUnit(5, 5);
  PutObject(2, 101, 5, 5);
  TriggerSpecialObject(g_fieldGrid, 5, 5, unit, 1);
  EXPECT_EQ(g_itemState.held[1], 2);
  EXPECT_TRUE(Removed(5, 5));
  g_itemState.durableGauge = 40;
  PutObject(5, 0, 6, 6);
  TriggerSpecialObject(g_fieldGrid, 6, 6, unit, 1);
  EXPECT_EQ(g_itemState.durableGauge, 100);
  EXPECT_TRUE(Removed(6, 6));
}

TEST_F(MapGimmicksTest, AWarpMovesTheUnitToItsPartnerOnlyWhenPaired) {
  UnitRecord& unit = PlaceUnit(2, 2);
  SpecialObject& lone = PutObject(kTrap, 4, 2, 2);
  lone.partnerColumn = lone.partnerRow = 2;
  TriggerSpecialObject(g_fieldGrid, 2, 2, unit, 1);
  EXPECT_EQ((std::vector<int32_t>{unit.column, unit.row, unit.actionsLeft}), (std::vector<int32_t>{2, 2, 2}));
  EXPECT_EQ(g_game.novel.eventNumber, 0);

  lone.partnerColumn = lone.partnerRow = 8;
  SpecialObject& other = PutObject(kTrap, 4, 8, 8);
  other.partnerColumn = other.partnerRow = 2;
  Darken(8, 8);
  TriggerSpecialObject(g_fieldGrid, 2, 2, unit, 1);
  // One action more for the warp, one spent by the move it makes: the ride is free.
  EXPECT_EQ((std::vector<int32_t>{unit.column, unit.row, unit.actionsLeft}), (std::vector<int32_t>{8, 8, 2}));
  EXPECT_EQ(g_game.novel.eventNumber, 26);
  EXPECT_TRUE(IsCellListed(g_fieldGrid, 8, 8));
  EXPECT_TRUE(Lit(8, 8));
  EXPECT_FALSE(Lit(2, 2));
  EXPECT_EQ(CellOf(8, 8).flags & kCellUnit, kCellUnit);
  EXPECT_EQ(CellOf(2, 2).flags & kCellUnit, 0u);
  // The sprite stands on the partner at once, without a run.
  const Animation* sprite = SpriteAt(kUnitLayer, 8, 8);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->depth, CellDepth(kUnitLayer, 8, 8));
  EXPECT_TRUE(sprite->motions.empty());
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(MapGimmicksTest, ALaserSweepsItsLineOncePerUnit) {
  struct Case {
    uint8_t trapFlag;
    int32_t units;
    std::vector<std::string> arguments;
  } cases[] = {
      // Stepped on, each hit enemy gets the laser's scene.
      {1, 1, {"kind0", "999", "レーザー", "kind0", "kind13", "0", "レーザー", "kind13"}},
      // The sweep runs again for the second unit: the stone is hit twice.
      {1,
       2,
       {"kind0", "999", "レーザー", "kind0", "kind13", "0", "レーザー", "kind13", "kind13", "0", "レーザー", "kind13"}},
      {0, 1, {"kind0", "999", "kind13", "0"}},
      // No unit, no sweep.
      {1, 0, {}},
  };
  for (const Case& c : cases) {
    DarkenAll();
    for (int32_t n = 0; n < c.units; ++n) PlaceUnit(10 + n, 10);
    UnitRecord actor = CreateUnit(0, 0, 4, 0);
    PlaceEnemy(0, 3, 4);
    PlaceEnemy(13, 9, 4);
    SpecialObject& laser = PutObject(kTrap, 2, 0, 4);
    laser.workValue = -1;
    TriggerSpecialObject(g_fieldGrid, 0, 4, actor, c.trapFlag);
    EXPECT_EQ(TakeArguments(), c.arguments) << int(c.trapFlag) << c.units;
    EXPECT_EQ(LitRow(4), c.units > 0);
    EXPECT_EQ(g_enemyList.size(), c.units > 0 ? 1u : 2u);
    EXPECT_TRUE(g_game.stage.killCounts.empty());
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{1025});
    EXPECT_EQ(g_game.novel.eventFlags[27], 1);
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    g_unitList.clear();
    g_enemyList.clear();
    g_specialObjectList.clear();
    g_fieldList->clear();
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  }
}

TEST_F(MapGimmicksTest, ALaserOnNobodyOnlyLightsAndAnOpenLineDrawsEachSweep) {
  DarkenAll();
  PlaceUnit(10, 10);
  PlaceUnit(11, 10);
  UnitRecord& actor = g_unitList.front();
  SpecialObject& laser = PutObject(kTrap, 2, 6, 6);  // direction 0: row or column by draw
  SeedRandom(31);
  const int32_t first = GetRandom(1), second = GetRandom(1);
  SeedRandom(31);
  TriggerSpecialObject(g_fieldGrid, 6, 6, actor, 1);
  EXPECT_EQ(LitRow(6), first == 0 || second == 0);
  EXPECT_EQ(LitColumn(6), first == 1 || second == 1);
  EXPECT_TRUE(TakeArguments().empty());
  EXPECT_EQ(laser.pending, 1);
}

TEST_F(MapGimmicksTest, WhatAnEnemySetsOff) {
  struct Case {
    int32_t kind, subkind, state;
    bool result;
    bool enemyLeft;
    std::vector<std::string> arguments;
  } cases[] = {
      {2, 100, 0, false, true, {}},                  // an item box
      {kTrap, 0, 0, false, true, {}},                // a hidden damage trap
      {kTrap, 7, 10, false, true, {"kind0", "10"}},  // a trap the player set, survived
      {kTrap, 7, 45, true, false, {"kind0", "45", "設置した罠", "kind0"}},
      // A laser sweep stops at the first enemy: the one on the laser itself.
      {kTrap, 2, 0, true, false, {"kind0", "999"}},
  };
  for (const Case& c : cases) {
    PlaceUnit(10, 10);
    EnemyRecord& enemy = PlaceEnemy(0, 0, 4);
    PlaceEnemy(1, 5, 4);
    SpecialObject& object = PutObject(c.kind, c.subkind, 0, 4, c.state);
    object.workValue = -1;
    EXPECT_EQ(TriggerSpecialObjectForEnemy(enemy, g_fieldGrid, 0, 4), c.result) << c.subkind;
    EXPECT_EQ(g_enemyList.size(), c.enemyLeft ? 2u : 1u) << c.subkind;
    EXPECT_EQ(TakeArguments(), c.arguments) << c.subkind;
    EXPECT_EQ(object.pending, 1);
    EXPECT_TRUE(g_game.stage.killCounts.empty());
    g_unitList.clear();
    g_enemyList.clear();
    g_specialObjectList.clear();
    g_fieldList->clear();
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  }
}

TEST_F(MapGimmicksTest, TorchSwitchTables) {
  // Per map and switch state, what the first four torches do: 0 leave, 1 toggle, 2 light.
  struct Case {
    int32_t map, state;
    const char* actions;
  } cases[] = {
      {1, 0, "1110"},  {1, 1, "0110"},  {1, 2, "0101"},  {1, 3, "0100"},  {20, 0, "1110"},
      {20, 3, "0100"}, {9, 0, "1110"},  {9, 1, "1101"},  {9, 2, "1011"},  {9, 3, "1100"},
      {13, 0, "2000"}, {13, 1, "0200"}, {13, 2, "0020"}, {13, 3, "0002"}, {5, 0, "0000"},
  };
  for (const Case& c : cases) {
    for (int32_t startLit = 0; startLit <= 1; ++startLit) {
      g_game.stage.mapNumber = c.map;
      std::vector<SpecialObject*> torches;
      for (int32_t i = 0; i < 5; ++i) {
        torches.push_back(&PutObject(kSwitch, 0, 2 + i, 1, startLit, 9));
        SpriteAt(kObjectLayer, 2 + i, 1)->frame = startLit ? 2 : 0;
      }
      PutObject(kTrap, 8, 0, 0, c.state, 12);
      SpriteAt(kObjectLayer, 0, 0)->frame = 2;
      SwitchTorches(c.map, c.state, 0, 0);
      for (int32_t i = 0; i < 5; ++i) {
        const char action = i < 4 ? c.actions[i] : '0';
        const bool lit = startLit ? action != '1' : action != '0';
        EXPECT_EQ(torches[size_t(i)]->state, lit ? 1 : 0) << c.map << " " << c.state << " " << i;
        EXPECT_EQ(FrameAt(2 + i, 1), lit ? 2 : 0);
        // Map 9 shows only the torches it touched alight.
        if (c.map == 9 && action != '0') {
          EXPECT_EQ(SpriteAt(kObjectLayer, 2 + i, 1)->visible, lit ? 1 : 0);
        }
      }
      EXPECT_EQ(FrameAt(0, 0), c.map == 5 ? 2 : 3);
      g_specialObjectList.clear();
      g_fieldList->clear();
    }
  }
  // Fewer than four torches end the walk.
  g_game.stage.mapNumber = 1;
  PutObject(kSwitch, 0, 2, 1, 0, 9);
  SwitchTorches(1, 0, 0, 0);
  EXPECT_EQ(g_specialObjectList.front().state, 1);
}

TEST_F(MapGimmicksTest, BridgeSwitches) {
  // Map 8: the piece of the switch's state rises, the others stay.
  for (int32_t i = 0; i < 5; ++i) PutObject(1, 0, i, 3, 0, 7);
  PutObject(kSwitch, 4, 0, 0, 2, 10);
  PlaceBridges(8, 2, 0, 0);
  std::vector<int32_t> states;
  for (const SpecialObject& o : g_specialObjectList) states.push_back(o.state);
  EXPECT_EQ(states, (std::vector<int32_t>{0, 0, 1, 0, 0, 2}));
  EXPECT_EQ(SpriteAt(kObjectLayer, 2, 3)->visible, 1);
  EXPECT_EQ(FrameAt(2, 3), 1);
  EXPECT_EQ(FrameAt(0, 0), 1);

  // Elsewhere the first eight toggle, whatever the state; a ninth stays.
  g_specialObjectList.clear();
  g_fieldList->clear();
  for (int32_t i = 0; i < 9; ++i) PutObject(1, 0, i, 3, i % 2, 7);
  PlaceBridges(6, 3, 0, 5);
  states.clear();
  for (const SpecialObject& o : g_specialObjectList) states.push_back(o.state);
  EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(SpriteAt(kObjectLayer, 1, 3)->visible, 0);
  EXPECT_EQ(FrameAt(1, 3), 0);
  EXPECT_TRUE(TakeBoxes().empty());

  // Fewer than eight: the ones there toggle, and the count is reported.
  g_specialObjectList.clear();
  for (int32_t i = 0; i < 5; ++i) PutObject(1, 0, i, 7, 0, 7);
  PlaceBridges(6, 0, 0, 5);
  EXPECT_EQ(g_specialObjectList.back().state, 1);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|橋の数が8つありません\n5"});
}

TEST_F(MapGimmicksTest, LasersAndFaucetsAreSetGoingFromTheEdgeTheyStandOn) {
  PutObject(kTrap, 2, 0, 4, 0, -1);     // on the first column: its row
  PutObject(kTrap, 2, 6, 14, 0, -1);    // on the last row: its column
  PutObject(kTrap, 2, 6, 6, 0, -1);     // on no edge
  PutObject(kSwitch, 5, 14, 3, 0, -1);  // running, on the last column
  PutObject(kSwitch, 6, 7, 0, 0, -1);   // closed, on the first row
  PutObject(kSwitch, 5, 7, 7, 0, -1);   // on no edge
  PutObject(kSwitch, 0, 5, 3, 0, 9);    // a torch in the running flow
  PlaceLasersAndFaucets(g_game);
  std::vector<int32_t> directions;
  for (const SpecialObject& o : g_specialObjectList) directions.push_back(o.workValue);
  EXPECT_EQ(directions, (std::vector<int32_t>{-1, 1, 0, -1, 1, 0, 0}));
  // The beams: at the far column of a row line, at the first row of a column line.
  ASSERT_NE(SpriteAt(kObjectLayer, 14, 4), nullptr);
  EXPECT_EQ(SpriteAt(kObjectLayer, 14, 4)->pictureIndex, 8);
  ASSERT_NE(SpriteAt(kObjectLayer, 6, 0), nullptr);
  EXPECT_EQ(SpriteAt(kObjectLayer, 6, 0)->pictureIndex, 8);
  // The running faucet's row is blocked along the whole line, its own cell too.
  for (int32_t column = 0; column < kGridSize; ++column) {
    EXPECT_EQ(CellOf(column, 3).flags & (kCellBlocked | kCellFloor), kCellBlocked) << column;
  }
  EXPECT_EQ(FlowPictures(), kGridSize);
  EXPECT_EQ(FrameAt(5, 3), 1);  // the torch doused
  EXPECT_EQ(SpriteAt(kObjectLayer, 14, 3)->pictureIndex, 14);
  EXPECT_EQ(FrameAt(14, 3), 3);
  EXPECT_EQ(SpriteAt(kObjectLayer, 7, 0)->pictureIndex, 15);
  EXPECT_EQ(FrameAt(7, 0), 0);
  EXPECT_EQ(CellOf(7, 5).flags & kCellBlocked, 0u);
  EXPECT_EQ(TakeBoxes(),
            (std::vector<std::string>{"Message|レーザオブジェクト設置えらー", "Message|蛇口オブジェクト設置えらー"}));
}

TEST_F(MapGimmicksTest, FaucetSwitchesTurnOneFaucetOnAndTheOtherOff) {
  PutObject(kSwitch, 5, 14, 3, 0, -1);
  PutObject(kSwitch, 6, 0, 10, 0, -1);
  PutObject(kSwitch, 0, 7, 10, 0, 9);  // a torch in the second faucet's row
  // A wall and a hole in the first faucet's row: the water passes them by.
  CellOf(3, 3).flags = kCellBlocked;
  CellOf(9, 3).flags = kEmptyCell;
  PlaceLasersAndFaucets(g_game);
  SpecialObject& first = g_specialObjectList.front();
  SpecialObject& second = *std::next(g_specialObjectList.begin());
  struct Case {
    int32_t map, state;
    bool firstOn, secondOn;
  } cases[] = {
      {1, 1, false, true}, {20, 0, true, false}, {1, 3, false, true}, {5, 2, false, true}, {1, 2, true, false}};
  for (const Case& c : cases) {
    SwitchFaucets(c.map, c.state);
    EXPECT_EQ(first.subkind, c.firstOn ? 5 : 6) << c.map << c.state;
    EXPECT_EQ(second.subkind, c.secondOn ? 5 : 6);
    EXPECT_EQ(CellOf(0, 3).flags & kCellBlocked, c.firstOn ? kCellBlocked : 0u);
    EXPECT_EQ(CellOf(5, 10).flags & kCellFloor, c.secondOn ? 0u : kCellFloor);
    EXPECT_EQ(CellOf(3, 3).flags, kCellBlocked);
    EXPECT_EQ(CellOf(9, 3).flags, kEmptyCell);
    EXPECT_EQ(FlowPictures(), (c.firstOn ? kGridSize - 2 : 0) + (c.secondOn ? kGridSize : 0));
    EXPECT_EQ(FrameAt(14, 3), c.firstOn ? 3 : 2);
    EXPECT_EQ(FrameAt(0, 10), c.secondOn ? 3 : 2);
    EXPECT_EQ(FrameAt(7, 10), c.secondOn ? 1 : 0);
  }
}

TEST_F(MapGimmicksTest, SwitchesOfKind6FireTheirScene) {
  g_game.stage.mapNumber = 8;
  UnitRecord& unit = PlaceUnit(1, 1);
  PutObject(1, 0, 4, 4, 0, 7);
  PutObject(kSwitch, 4, 2, 1, 0, 10);
  SpriteAt(kObjectLayer, 2, 1)->visible = 0;
  TriggerSpecialObject(g_fieldGrid, 2, 1, unit, 0);
  EXPECT_EQ(g_specialObjectList.front().state, 1);
  EXPECT_EQ(SpriteAt(kObjectLayer, 2, 1)->visible, 1);
  EXPECT_EQ(g_game.novel.eventNumber, 27);
}

TEST_F(MapGimmicksTest, PreparationLinksTorchSwitchesAndNumbersTheSwitches) {
  PutObject(kTrap, 8, 0, 0, 9, -1);
  PutObject(kSwitch, 0, 3, 3, 0, -1);
  PutObject(kSwitch, 4, 1, 1, 9, -1);
  PutObject(kTrap, 8, 0, 1, 9, -1);
  PutObject(kSwitch, 3, 2, 2, 9, -1);
  PutObject(kSwitch, 0, 4, 4, 0, -1);
  PutObject(kSwitch, 4, 1, 2, 9, -1);
  PutObject(kSwitch, 3, 2, 3, 9, -1);
  PrepareStageObjects();
  std::vector<std::vector<int32_t>> got;
  for (const SpecialObject& o : g_specialObjectList)
    got.push_back({o.state, o.workValue, o.partnerColumn, o.partnerRow});
  EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{{0, 0, 3, 3},
                                                    {0, 1, -1, -1},
                                                    {0, 0, -1, -1},
                                                    {1, 0, 4, 4},
                                                    {0, 0, -1, -1},
                                                    {0, 1, -1, -1},
                                                    {1, 0, -1, -1},
                                                    {1, 0, -1, -1}}));

  // Two switches and three torches: none linked.
  g_specialObjectList.clear();
  PutObject(kTrap, 8, 0, 0, 9, -1);
  PutObject(kTrap, 8, 0, 1, 9, -1);
  for (int32_t i = 0; i < 3; ++i) PutObject(kSwitch, 0, 3, i, 0, -1);
  PrepareStageObjects();
  for (const SpecialObject& o : g_specialObjectList) {
    EXPECT_EQ(o.partnerColumn, -1);
    EXPECT_EQ(o.workValue, 0);
  }
}

TEST_F(MapGimmicksTest, ABossLightsAnUnlitTorch) {
  SpecialObject& torch = PutObject(kSwitch, 0, 3, 3, 0, 9);
  SetTorchGlow(3, 3);
  EXPECT_EQ(torch.state, 1);
  EXPECT_EQ(FrameAt(3, 3), 2);
  SetTorchGlow(3, 3);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|SetTorchGlow:指定した場所に松明はありません"});
}

}  // namespace
