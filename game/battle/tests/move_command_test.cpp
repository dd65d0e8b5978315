// The move command: range markers, the destination by click or key, the move with its
// facing and lighting, a hidden enemy on the destination, the refusals, and the latch
// that keeps the stage-end checks off until the frame after a move.
#include "game/battle/move_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/battle/tests/support/stage_world.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/game.h"
#include "game/shell/monitor.h"
#include "game/shell/mouse.h"
#include "media/platform/clock.h"

namespace {

using battletest::StageWorldTest;
using shelltest::TakeBoxes;

// USB usages of the keys that step the unit.
constexpr int kUsbZ = 29, kUsbS = 22, kUsbX = 27, kUsbC = 6;

class MoveCommandTest : public StageWorldTest {
 protected:
  // The base setup runs first, then a monitor is made on g_game and only its pointer is stored in
  // the stage; monitor_ owns it, so moves in these tests can raise request bits on a live monitor.
  void SetUp() override {
    StageWorldTest::SetUp();
    monitor_ = std::make_unique<Monitor>(&g_game, 0);
    g_game.stage.monitor = monitor_.get();
  }
  void TearDown() override {
    // The stage's pointer is cleared before monitor_ is destroyed with the fixture, so the stage
    // does not keep pointing at a freed monitor; the global mouse record is reset so a button left
    // down by PressLeft cannot carry into the next test.
    g_game.stage.monitor = nullptr;
    g_mouse = MouseRecord{};
    StageWorldTest::TearDown();
  }
  // The range markers (kind 1) on the field, as cells.
  static std::vector<std::pair<int32_t, int32_t>> RangeMarkers() {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const Animation& a : *g_fieldList) {
      if (a.layer == kCellMarkerLayer && a.variant == kMarkerRange) cells.emplace_back(a.column, a.row);
    }
    std::sort(cells.begin(), cells.end());
    return cells;
  }
  void Key(int usage, bool down) {
    // Each key event is followed by a clock advance of 1,000,000, so the next frame reads the key
    // at a later time than the one before.
    backend_->PushKey(usage, down);
    plat::AdvanceManualClock(1'000'000);
  }
  std::unique_ptr<Monitor> monitor_;
};

// Shape 0 with the unit at (5, 5) and (6, 5) blocked leaves four markers, including one on the
// unit's own cell; hiding removes only range markers.
TEST_F(MoveCommandTest, TheRangeShowsTheCellsTheUnitMayEnterAndGoesAgain) {
  UnitRecord& unit = PlaceUnit(5, 5);
  CellOf(6, 5).flags |= kCellBlocked;
  AddAnimationAtCell(kMarkerHover, 5, 4);
  ShowMoveRange(unit, g_fieldGrid, 5, 5);
  EXPECT_EQ(RangeMarkers(), (std::vector<std::pair<int32_t, int32_t>>{{4, 5}, {5, 4}, {5, 5}, {5, 6}}));
  HideMoveRange(unit, g_fieldGrid, 5, 5);
  EXPECT_TRUE(RangeMarkers().empty());
  EXPECT_NE(SpriteAt(kCellMarkerLayer, 5, 4), nullptr);  // the hover pointer stays
  EXPECT_TRUE(TakeBoxes().empty());
  // Without the marker on its own cell the rest still go.
  ShowMoveRange(unit, g_fieldGrid, 5, 5);
  // With the own-cell marker erased first, HideMoveRange reports one "Message|test" box and still
  // removes the other three.
  EraseAnimation(*g_fieldList, FindCellSprite(*g_fieldList, kCellMarkerLayer, 5, 5));
  HideMoveRange(unit, g_fieldGrid, 5, 5);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|test"});
  EXPECT_TRUE(RangeMarkers().empty());
}

// A destination is returned as its cell, or as (-1, -1) when refused; (5, 6) holds a hidden enemy
// yet is still offered.
TEST_F(MoveCommandTest, TheDestinationMustLieInTheShapeAndBeEnterable) {
  UnitRecord& unit = PlaceUnit(5, 5);
  CellOf(6, 5).flags |= kCellBlocked;
  PlaceEnemy(0, 5, 6);
  struct Case {
    int32_t column, row;
    bool taken;
  } cases[] = {
      {5, 4, true},  {5, 6, true},   // a hidden enemy does not show here
      {6, 5, false},                 // blocked
      {7, 5, false}, {6, 6, false},  // outside the shape
      {5, 5, false},                 // its own cell
  };
  for (const Case& c : cases) {
    const CellPoint got = PickMoveDestination(unit, g_fieldGrid, c.column, c.row);
    const std::pair<int32_t, int32_t> expected = c.taken ? std::pair{c.column, c.row} : std::pair{-1, -1};
    EXPECT_EQ((std::pair{got.x, got.y}), expected) << c.column << c.row;
  }
}

// Facing follows the step: down, also down-left, gives 2; right and down-right give 0; up and
// up-right give 1; left and up-left give 3. Footsteps are 1009 for classes 0, 1 and 3, 1010 for
// class 2 and 1011 for class 4. A move leaves the unit one action, down from the two that a
// refused move keeps.
TEST_F(MoveCommandTest, AMoveTurnsTheUnitAndRequestsItsClassesFootsteps) {
  struct Case {
    int32_t unitClass, column, row, facing, sound;
  } cases[] = {
      {0, 5, 6, 2, 1009}, {0, 4, 6, 2, 1009}, {1, 6, 5, 0, 1009}, {3, 6, 6, 0, 1009},
      {2, 5, 4, 1, 1010}, {2, 6, 4, 1, 1010}, {4, 4, 5, 3, 1011}, {4, 4, 4, 3, 1011},
  };
  for (const Case& c : cases) {
    // Every pose of the class that names a file gets its sheet written, so the move can load the
    // class's sprites.
    for (const SpriteSetDescriptor& pose : g_charaSpriteSets[c.unitClass]) {
      if (pose.fileName != nullptr) WriteSheet(pose);
    }
    UnitRecord& unit = PlaceUnit(5, 5, c.unitClass);
    Move(g_fieldGrid, unit, c.column, c.row);
    EXPECT_EQ((std::vector<int32_t>{unit.column, unit.row, unit.facing, unit.actionsLeft}),
              (std::vector<int32_t>{c.column, c.row, c.facing, 1}))
        << c.column << c.row;
    EXPECT_EQ(TakeSounds(), std::vector<int32_t>{c.sound});
    // Each case places a fresh unit, so the unit list, field animations and cell flags are reset
    // to plain floor before the next one.
    g_unitList.clear();
    g_fieldList->clear();
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  }
}

TEST_F(MoveCommandTest, TheCellLeftBehindStaysLitOnlyWhileOnTheTimedList) {
  // The cell left behind stays lit only when LightCell put it on the timed list beforehand;
  // unlisted, it goes dark.
  for (bool listed : {false, true}) {
    DarkenAll();
    UnitRecord& unit = PlaceUnit(5, 5);
    if (listed) LightCell(g_fieldGrid, 0, 5, 5);
    Move(g_fieldGrid, unit, 5, 4);
    EXPECT_EQ(Lit(5, 5), listed);
    EXPECT_EQ(CellOf(5, 5).flags & kCellUnit, 0u);
    EXPECT_TRUE(Lit(5, 4));
    EXPECT_EQ(CellOf(5, 4).flags & kCellUnit, kCellUnit);
    EXPECT_FALSE(IsCellListed(g_fieldGrid, 5, 4));  // lit without a counter
    // The sprite runs there and holds the gate.
    Animation* sprite = SpriteAt(kUnitLayer, 5, 5);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->motions.empty());
    // The unit's sprite, still found at the old cell, carries motions towards the new one and a
    // blocking value of 1.
    EXPECT_EQ(sprite->blocking, 1);
    g_unitList.clear();
    g_fieldList->clear();
    g_fieldGrid.timedCells.clear();
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  }
}

// Each case has an enemy at the destination, so the unit stays at (5, 5) and takes 8 damage. A
// normal move plays three sounds and passes the damage, then a second argument: 8, or the unit's
// HP before the hit, 5, when it falls. A fallen unit keeps both actions. MoveUnitByObject passes
// only the damage, plays only 1020 and leaves event flag 7 at 0.
TEST_F(MoveCommandTest, AHiddenEnemyOnTheDestinationAttacksInstead) {
  struct Case {
    bool byObject;
    int32_t hp;
    std::vector<std::string> arguments;  // the damage's own, then the move's
    std::vector<int32_t> sounds;
    int32_t hpAfter, actionsAfter;
  } cases[] = {
      {false, 40, {"8", "8"}, {1009, 1020, 1033}, 32, 1},
      {false, 5, {"8", "5"}, {1009, 1020, 1033}, 0, 2},  // fallen: its HP before is passed
      {true, 40, {"8"}, {1020}, 32, 1},
  };
  for (const Case& c : cases) {
    UnitRecord& unit = PlaceUnit(5, 5);
    unit.hp = c.hp;
    PlaceEnemy(0, 5, 4);
    // The request bits are cleared so the check sees only what this move raised.
    monitor_->requestBits = 0;
    if (c.byObject) {
      MoveUnitByObject(g_fieldGrid, unit, 5, 4);
    } else {
      Move(g_fieldGrid, unit, 5, 4);
    }
    EXPECT_EQ((std::vector<int32_t>{unit.column, unit.row, unit.hp, unit.actionsLeft}),
              (std::vector<int32_t>{5, 5, c.hpAfter, c.actionsAfter}));
    EXPECT_EQ(TakeArguments(), c.arguments);
    EXPECT_EQ(TakeSounds(), c.sounds);
    EXPECT_EQ(monitor_->requestBits, kMonitorUnitMoved);
    EXPECT_EQ(g_game.novel.eventFlags[7], c.byObject ? 0 : 1);
    EXPECT_EQ(CellOf(5, 4).flags & kCellUnit, 0u);
    g_unitList.clear();
    g_enemyList.clear();
    g_fieldList->clear();
    g_overlayList->clear();
    // All event flags are zeroed so flag 7 set by one case cannot pass the next.
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  }
}

// A friend at (5, 4) and an item box (kind 2, subkind 100) at (6, 5): each move is refused with
// its own message box, and the unit keeps its place and both actions.
TEST_F(MoveCommandTest, AMoveOntoAFriendOrAClosedObjectIsRefused) {
  UnitRecord& unit = PlaceUnit(5, 5);
  PlaceUnit(5, 4);
  PutObject(2, 100, 6, 5);  // an item box cannot be stood on
  Move(g_fieldGrid, unit, 5, 4);
  Move(g_fieldGrid, unit, 6, 5);
  EXPECT_EQ((std::vector<int32_t>{unit.column, unit.row, unit.actionsLeft}), (std::vector<int32_t>{5, 5, 2}));
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|Move:移動先に味方がいます",
                                                   "Message|Move:移動先に乗れるはずがないObjがあります"}));
}

// Z steps up, S right, X left and C down. In the frame of the key the unit moves, the range
// markers go and the stage-end checks stay off while RunMoveCommand returns false. Only the
// following call returns true and turns the checks on.
TEST_F(MoveCommandTest, KeysStepOneCellAndTheChecksWaitForTheNextFrame) {
  struct Case {
    int usage;
    int32_t column, row;
  } cases[] = {{kUsbZ, 5, 4}, {kUsbS, 6, 5}, {kUsbX, 4, 5}, {kUsbC, 5, 6}};
  for (const Case& c : cases) {
    UnitRecord& unit = PlaceUnit(5, 5);
    ShowMoveRange(unit, g_fieldGrid, 5, 5);
    EXPECT_FALSE(RunMoveCommand(unit, g_game));  // nothing pressed
    Key(c.usage, true);
    EXPECT_FALSE(RunMoveCommand(unit, g_game));
    EXPECT_EQ((std::pair{unit.column, unit.row}), (std::pair{c.column, c.row})) << c.usage;
    EXPECT_EQ((std::pair{g_game.stage.selectedColumn, g_game.stage.selectedRow}), (std::pair{c.column, c.row}));
    EXPECT_TRUE(RangeMarkers().empty());
    EXPECT_EQ(g_game.stage.stageEndChecksOn, 0);
    // The key still held: the next frame only reports the command done.
    EXPECT_TRUE(RunMoveCommand(unit, g_game));
    EXPECT_EQ(g_game.stage.stageEndChecksOn, 1);
    EXPECT_EQ((std::pair{unit.column, unit.row}), (std::pair{c.column, c.row}));
    Key(c.usage, false);
    g_unitList.clear();
    g_fieldList->clear();
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
  }
  // A step out of the shape is no move.
  UnitRecord& unit = PlaceUnit(5, 5);
  // With a shape whose only offset is (1, 1), Z's step up is outside it, so nothing moves and the
  // latch stays 0.
  unit.moveShape = {{1, 1}};
  Key(kUsbZ, true);
  EXPECT_FALSE(RunMoveCommand(unit, g_game));
  EXPECT_EQ(g_moveDoneLatch, 0);
  Key(kUsbZ, false);
}

// A click at (7, 5) lies outside shape 0: nothing moves and all five markers stay. Hovering (6, 5)
// with the button only held does nothing either. Only the fresh press moves the unit and sets the
// latch.
TEST_F(MoveCommandTest, AClickMovesOnlyWithinTheShape) {
  UnitRecord& unit = PlaceUnit(5, 5);
  ShowMoveRange(unit, g_fieldGrid, 5, 5);
  PressLeft(true);
  g_hoverColumn = 7;
  g_hoverRow = 5;
  EXPECT_FALSE(RunMoveCommand(unit, g_game));
  EXPECT_EQ(g_moveDoneLatch, 0);
  EXPECT_EQ(RangeMarkers().size(), 5u);
  g_hoverColumn = 6;
  PressLeft(false);  // held, not pressed this frame
  EXPECT_FALSE(RunMoveCommand(unit, g_game));
  EXPECT_EQ(g_moveDoneLatch, 0);
  PressLeft(true);
  EXPECT_FALSE(RunMoveCommand(unit, g_game));
  EXPECT_EQ((std::pair{unit.column, unit.row}), (std::pair{6, 5}));
  EXPECT_EQ(g_moveDoneLatch, 1);
}

}  // namespace
