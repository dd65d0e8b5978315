/*
 * Exercises the battle field grid held in g_fieldGrid: its construction, the bounds taken from the
 * cells on the map, bound-checked cell reads, each cell's screen point from the view origin, and
 * the view moves that carry field-list sprites and their queued motions along. The lighting tests
 * follow the timed cell list: LightCell reveals a cell and, in mode 0, lists it with a counter of
 * 2, while CountDownListedCells, UnlistCell and UnlistAllCells darken it again unless a unit
 * stands on it. None of these writes outside the 15 by 15 cells. Fixture tests share the field
 * world's grid, field list, hover cell and view origin globals.
 */
#include "game/battle/field_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/battle/stage_controller.h"
#include "game/presentation/motion_queue.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/mouse.h"

namespace {

using fieldtest::FieldWorldTest;
using shelltest::TakeBoxes;

class FieldGridTest : public FieldWorldTest {};

// The four bounds in declaration order, compared as one value.
struct Bounds {
  int32_t minimumColumn, minimumRow, maximumColumn, maximumRow;
  bool operator==(const Bounds&) const = default;
};

Bounds BoundsOf(const FieldGrid& grid) {
  return {grid.minimumColumn, grid.minimumRow, grid.maximumColumn, grid.maximumRow};
}

TEST(FieldGridConstruction, EmptyGrid) {
  const FieldGrid grid = ConstructFieldGrid();
  EXPECT_TRUE(grid.timedCells.empty());
  for (const FieldCell& cell : grid.cells) {
    EXPECT_EQ(cell.x, 0);
    EXPECT_EQ(cell.y, 0);
    EXPECT_EQ(cell.flags, kEmptyCell);
  }
  EXPECT_EQ(BoundsOf(grid), (Bounds{0, 0, 0, 0}));
  EXPECT_EQ(grid.owner, nullptr);
}

// Bounds are the least and greatest column and row, taken separately, over the cells whose flags
// are anything but kEmptyCell; with no such cell all four are 0. In the later-row case, (7, 2),
// (8, 3) and (1, 5) give columns 1 to 8 and rows 2 to 5.
TEST(FieldGridBounds, FromTheCellsThatBelongToTheMap) {
  struct Case {
    const char* name;
    std::vector<std::array<int32_t, 3>> cells;  // column, row, flags
    Bounds bounds;
  } cases[] = {
      {"no cell", {}, {0, 0, 0, 0}},
      {"flags 256 only: not on the map", {{3, 3, kEmptyCell}, {5, 9, kEmptyCell}}, {0, 0, 0, 0}},
      {"one cell", {{4, 6, 1}}, {4, 6, 4, 6}},
      {"any other value belongs, 0 too", {{2, 1, 0}, {9, 12, kCellUnlit | kCellFloor}}, {2, 1, 9, 12}},
      {"smaller column in a later row", {{7, 2, 1}, {8, 3, 1}, {1, 5, 1}}, {1, 2, 8, 5}},
      {"whole grid corners", {{0, 0, 1}, {14, 14, 1}}, {0, 0, 14, 14}},
  };
  for (const Case& c : cases) {
    FieldGrid grid;
    grid.minimumColumn = 9;  // stale bounds are replaced
    // Cells are stored row by row, kGridSize to a row.
    for (const auto& [column, row, flags] : c.cells) grid.cells[row * kGridSize + column].flags = flags;
    ComputeGridBounds(grid);
    EXPECT_EQ(BoundsOf(grid), c.bounds) << c.name;
  }
}

TEST(FieldGridCells, ValuesOutsideTheBoundsAreZero) {
  FieldGrid grid;
  // Every cell holds kCellFloor | kCellEnemy, which reads back as 9 inside the bounds.
  for (FieldCell& cell : grid.cells) cell.flags = kCellFloor | kCellEnemy;
  grid.minimumColumn = 2;
  grid.minimumRow = 3;
  grid.maximumColumn = 5;
  grid.maximumRow = 7;
  struct Case {
    int32_t column, row;
    uint32_t value;
  } cases[] = {
      {2, 3, 9},   {5, 7, 9},    {1, 3, 0},   {6, 3, 0},    {2, 2, 0},     {2, 8, 0},
      {-1, -1, 0}, {255, 255, 0}, {15, 5, 0}, {-10, 4, 0},
  };
  // Bounds are inclusive: (2, 3) and (5, 7) read 9, and one step past any edge reads 0.
  for (const Case& c : cases) EXPECT_EQ(GetCellValue(grid, c.column, c.row), c.value) << c.column << "," << c.row;
  // Bounds reaching past the cell array never read past it.
  grid.minimumColumn = grid.minimumRow = -5;
  grid.maximumColumn = grid.maximumRow = 40;
  for (const Case& c : cases) {
    // With bounds wider than the array, only columns and rows 0 to 14 read a cell.
    const bool inside = c.column >= 0 && c.column < 15 && c.row >= 0 && c.row < 15;
    EXPECT_EQ(GetCellValue(grid, c.column, c.row), inside ? 9u : 0u) << c.column << "," << c.row;
  }
}

TEST_F(FieldGridTest, ScreenPointsFromTheCentredOrigin) {
  // 640 x 480: origin x = (640 - 620) / 2 - 20, y = 480 / 2.
  EXPECT_EQ(g_viewOriginX, -10);
  EXPECT_EQ(g_viewOriginY, 240);
  EXPECT_EQ(g_lastViewOriginX, -10);
  EXPECT_EQ(g_lastViewOriginY, 240);
  // x = originX + 32 + 16 × (column + row) and y = originY + 23 + 8 × (row − column). (1, 0) gives
  // -10 + 32 + 16 = 38 and 240 + 23 − 8 = 255; (255, 255) gives 22 + 8160 = 8182 and 263.
  struct Case {
    int32_t column, row, x, y;
  } cases[] = {
      {0, 0, 22, 263},   {1, 0, 38, 255},       {0, 1, 38, 271},  {14, 0, 246, 151}, {14, 14, 470, 263},
      // Off the grid: the same formula from the same origin.
      {-1, -1, -10, 263}, {255, 255, 8182, 263}, {15, 3, 310, 167}, {-10, 0, -138, 343},
  };
  for (const Case& c : cases) {
    const CellPoint point = CellScreenPoint(g_fieldGrid, c.column, c.row);
    EXPECT_EQ(point.x, c.x) << c.column << "," << c.row;
    EXPECT_EQ(point.y, c.y) << c.column << "," << c.row;
  }
  // The cell's stored point is the one the formula gives.
  EXPECT_EQ(Cell(14, 0).x, 246);
  EXPECT_EQ(Cell(14, 0).y, 151);
}

TEST_F(FieldGridTest, ResetEmptiesTheCellsAndKeepsBoundsAndTimedCells) {
  MakeFloor(2, 2, 6, 5);
  LightCell(g_fieldGrid, 0, 3, 3);
  // ResetGrid empties every cell's flags but keeps the bounds, the timed list and the stored
  // positions: (3, 3) stays at x 22 + 16 × 6.
  ResetGrid(g_fieldGrid);
  for (const FieldCell& cell : g_fieldGrid.cells) EXPECT_EQ(cell.flags, kEmptyCell);
  EXPECT_EQ(BoundsOf(g_fieldGrid), (Bounds{2, 2, 6, 5}));
  EXPECT_TRUE(IsCellListed(g_fieldGrid, 3, 3));
  EXPECT_EQ(Cell(3, 3).x, 22 + 16 * 6);
}

TEST_F(FieldGridTest, CentringForAnOwnerTakesItsBoundsAndPutsTheHoverPointer) {
  FieldGrid stageGrid;
  stageGrid.minimumColumn = 1;
  stageGrid.minimumRow = 2;
  stageGrid.maximumColumn = 9;
  stageGrid.maximumRow = 11;
  StageController controller;
  controller.grid = &stageGrid;
  g_hoverColumn = 4;
  g_hoverRow = 5;
  // Centring with an owner records the owner, copies the bounds of the owner's grid and adds a
  // hover pointer on the marker layer at the hover cell, with y 8 greater than the cell's point.
  CentreFieldView(&controller, g_fieldGrid);
  EXPECT_EQ(g_fieldGrid.owner, &controller);
  EXPECT_EQ(BoundsOf(g_fieldGrid), (Bounds{1, 2, 9, 11}));
  ASSERT_EQ(g_fieldList->size(), 1u);
  const Animation& pointer = g_fieldList->front();
  EXPECT_EQ(pointer.layer, kCellMarkerLayer);
  EXPECT_EQ(pointer.variant, kMarkerHover);
  EXPECT_EQ(pointer.column, 4);
  EXPECT_EQ(pointer.row, 5);
  EXPECT_EQ(pointer.x, Cell(4, 5).x);
  EXPECT_EQ(pointer.y, Cell(4, 5).y + 8);

  // No cell hovered: the pointer is parked off the grid, placed by the formula.
  g_hoverColumn = g_hoverRow = 255;
  // The list now holds two sprites; the pointer for hover (255, 255) sits where the formula puts
  // that cell, x 8182 and y 263 + 8.
  CentreFieldView(&controller, g_fieldGrid);
  ASSERT_EQ(g_fieldList->size(), 2u);
  uint8_t found = 0;
  const AnimationPosition parked = FindCellSprite(*g_fieldList, kCellMarkerLayer, 255, 255, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(parked->x, 8182);
  EXPECT_EQ(parked->y, 263 + 8);
}

TEST_F(FieldGridTest, OriginChangeMovesSpritesAndCellsInsideTheBounds) {
  MakeFloor(0, 0, 3, 2);
  Animation& sprite = AddSprite(kFloorLayer, 3, 2);
  // The sprite sits on (3, 2) with a move toward (2, 2) queued.
  QueueMotionMove(sprite, 0, 4, Cell(2, 2).x, Cell(2, 2).y + 8);
  StageController controller;
  controller.grid = &g_fieldGrid;
  const FieldCell outside = Cell(4, 2);

  ApplyViewOriginChange(g_fieldGrid, controller);  // unchanged: nothing moves
  EXPECT_EQ(sprite.x, Cell(3, 2).x);

  // The stage start's origin: 56 pixels right of the centred one.
  g_viewOriginX = 640 / 2 - 274;
  // The new origin reaches the cells within the bounds, the field sprite and the queued move:
  // word1 now holds the new x of (3, 2), word3 that of (2, 2), and the last origin becomes 46.
  ApplyViewOriginChange(g_fieldGrid, controller);
  EXPECT_EQ(g_lastViewOriginX, 46);
  // 46 + 32 + 16 × (3 + 2) = 158.
  EXPECT_EQ(Cell(3, 2).x, 46 + 32 + 16 * 5);
  EXPECT_EQ(sprite.x, Cell(3, 2).x);
  EXPECT_EQ(sprite.y, Cell(3, 2).y + 8);
  EXPECT_EQ(sprite.motions.front().word1, Cell(3, 2).x);
  EXPECT_EQ(sprite.motions.front().word3, Cell(2, 2).x);
  EXPECT_EQ(Cell(4, 2).x, outside.x);  // beyond the maximum column: not recomputed
}

TEST_F(FieldGridTest, CentringAnewKeepsSpritesOnTheirCells) {
  // A stage restarted in the stage scene: the stage start moves the view and the sprites,
  // then the controller's reset centres the view again.
  MakeFloor(0, 0, 6, 6);
  Animation& sprite = AddSprite(kEnemyLayer, 5, 4);
  QueueMotionMove(sprite, 0, 4, Cell(5, 5).x, Cell(5, 5).y + 8);
  StageController controller;
  controller.grid = &g_fieldGrid;
  g_viewOriginX = 46;
  ApplyViewOriginChange(g_fieldGrid, controller);
  ASSERT_EQ(sprite.x, Cell(5, 4).x);
  // Centring brings the origin back to the centred one and places each sprite again from its own
  // cell, so x and y equal the formula, with y 8 greater. The same holds for the queued target (5,
  // 5).
  CentreFieldView(&controller, g_fieldGrid);
  // The sprite, and the hover pointer parked off the grid.
  ASSERT_EQ(g_fieldList->size(), 2u);
  for (const Animation& animation : *g_fieldList) {
    const CellPoint point = CellScreenPoint(g_fieldGrid, animation.column, animation.row);
    EXPECT_EQ(animation.x, point.x) << animation.layer;
    EXPECT_EQ(animation.y, point.y + 8) << animation.layer;
  }
  EXPECT_EQ(sprite.motions.front().word3, Cell(5, 5).x);
  EXPECT_EQ(sprite.motions.front().word4, Cell(5, 5).y + 8);

  // Centred again where it was: nothing moves.
  const int32_t x = sprite.x;
  CentreFieldView(nullptr, g_fieldGrid);
  EXPECT_EQ(sprite.x, x);
}

class LightingTest : public FieldWorldTest {
 protected:
  void SetUp() override {
    FieldWorldTest::SetUp();
    // Every floor cell starts dark.
    MakeFloor(0, 0, 5, 5, kCellFloor | kCellUnlit);
  }
  static Animation& Sprite(int32_t layer, int32_t column, int32_t row) {
    uint8_t found = 0;
    return *FindCellSprite(*g_fieldList, layer, column, row, &found);
  }
  // Dark sprites on the cell for every layer the lighting reaches.
  static void DarkSprites(int32_t column, int32_t row) {
    // The floor sprite is only dimmed; the other sprites are hidden as well as dimmed.
    AddSprite(kFloorLayer, column, row).brightness = 100;
    for (int32_t layer : {kObjectLayer, kDecorationLayer, kEnemyLayer}) {
      Animation& sprite = AddSprite(layer, column, row);
      sprite.visible = 0;
      sprite.brightness = 100;
    }
  }
};

TEST_F(LightingTest, LightingRevealsTheCellAndListsItOnce) {
  Cell(2, 3).flags |= kCellEnemy | kCellObject | kCellDecoration;
  DarkSprites(2, 3);
  // Mode 0 clears the unlit flag, makes every sprite on the cell visible at full brightness and
  // lists the cell with a counter of 2.
  LightCell(g_fieldGrid, 0, 2, 3);
  EXPECT_EQ(Cell(2, 3).flags & kCellUnlit, 0u);
  EXPECT_EQ(Sprite(kFloorLayer, 2, 3).brightness, 255);
  // The object sprite's record has left the list: the floor lets the light through.
  for (int32_t layer : {kObjectLayer, kDecorationLayer, kEnemyLayer}) {
    EXPECT_EQ(Sprite(layer, 2, 3).visible, 1) << layer;
    EXPECT_EQ(Sprite(layer, 2, 3).brightness, 255) << layer;
  }
  ASSERT_EQ(g_fieldGrid.timedCells.size(), 1u);
  EXPECT_EQ(g_fieldGrid.timedCells.front().counter, 2);

  g_fieldGrid.timedCells.front().counter = 0;
  // Lighting a listed cell again resets its counter to 2 instead of adding a second entry.
  LightCell(g_fieldGrid, 0, 2, 3);
  ASSERT_EQ(g_fieldGrid.timedCells.size(), 1u);
  EXPECT_EQ(g_fieldGrid.timedCells.front().counter, 2);

  LightCell(g_fieldGrid, 1, 4, 4);  // kept off the list
  EXPECT_EQ(Cell(4, 4).flags & kCellUnlit, 0u);
  EXPECT_FALSE(IsCellListed(g_fieldGrid, 4, 4));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(LightingTest, UnlistingDarkensOnlyCellsThatMayGoDark) {
  // UnlistCell returns whether the cell went dark. A listed cell with no unit goes dark and leaves
  // the list, while with a unit it stays lit and listed. An unlisted cell is refused when no unit
  // stands on it and darkened when one does.
  struct Case {
    const char* name;
    uint32_t extraFlags;
    bool listed;
    bool accepted;
    int32_t floorBrightness;
  } cases[] = {
      {"listed, no unit", kCellEnemy, true, true, 100},
      {"listed with a unit stays lit", kCellEnemy | kCellUnit, true, false, 255},
      {"unlisted, no unit: dark already", kCellEnemy, false, false, 255},
      {"unlisted with a unit", kCellEnemy | kCellUnit, false, true, 100},
  };
  for (const Case& c : cases) {
    fieldtest::ResetFieldState();
    ResetGrid(g_fieldGrid);
    MakeFloor(0, 0, 5, 5);  // lit
    Cell(1, 1).flags |= c.extraFlags;
    DarkSprites(1, 1);
    Sprite(kFloorLayer, 1, 1).brightness = 255;
    Sprite(kEnemyLayer, 1, 1).visible = 1;
    // The entry holds column, row and counter.
    if (c.listed) g_fieldGrid.timedCells.push_back({1, 1, 2});
    EXPECT_EQ(UnlistCell(g_fieldGrid, 1, 1), c.accepted) << c.name;
    EXPECT_EQ(Sprite(kFloorLayer, 1, 1).brightness, c.floorBrightness) << c.name;
    // The enemy is hidden whether or not the cell may go dark.
    EXPECT_EQ(Sprite(kEnemyLayer, 1, 1).visible, 0) << c.name;
    EXPECT_EQ((Cell(1, 1).flags & kCellUnlit) != 0, c.accepted) << c.name;
    EXPECT_EQ(IsCellListed(g_fieldGrid, 1, 1), c.listed && !c.accepted) << c.name;
  }
  // A cell off the floor goes dark whatever stands on it; an object that does not stand
  // upright is hidden with it.
  Cell(3, 3).flags = kCellObject;
  Animation& object = AddSprite(kObjectLayer, 3, 3);
  g_fieldGrid.timedCells.push_back({3, 3, 0});
  EXPECT_TRUE(UnlistCell(g_fieldGrid, 3, 3));
  EXPECT_EQ(object.visible, 0);
  EXPECT_EQ(Cell(3, 3).flags, kCellObject | kCellUnlit);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(LightingTest, ALitCellStaysLitForTwoMoreTurnEndsOrWhileAUnitStandsOnIt) {
  Cell(1, 0).flags |= kCellUnit;
  for (auto [column, row] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 0}}) LightCell(g_fieldGrid, 0, column, row);
  g_fieldGrid.timedCells.back().counter = 0;  // (3, 0) lit two turns ago
  std::vector<std::vector<int32_t>> counters;
  for (int turn = 0; turn < 3; ++turn) {
    // Each turn end drops and darkens a cell whose counter is 0 and counts the others down, but
    // the unit's cell (1, 0) stays at 2. Turn one removes (3, 0), and turn three removes (0, 0)
    // and (2, 0).
    CountDownListedCells(g_fieldGrid);
    counters.emplace_back();
    for (const TimedCell& cell : g_fieldGrid.timedCells) counters.back().push_back(cell.column * 10 + cell.counter);
  }
  // column × 10 + counter after each turn end
  EXPECT_EQ(counters, (std::vector<std::vector<int32_t>>{{1, 12, 21}, {0, 12, 20}, {12}}));
  for (int32_t column : {0, 2, 3}) EXPECT_NE(Cell(column, 0).flags & kCellUnlit, 0u) << column;
  EXPECT_EQ(Cell(1, 0).flags & kCellUnlit, 0u);
}

TEST_F(LightingTest, UnlistingAllDropsTheCellsThatMustStayLit) {
  Cell(2, 2).flags |= kCellUnit;
  for (int32_t column = 0; column < 5; ++column) LightCell(g_fieldGrid, 0, column, 2);
  // Unlisting all empties the list and darkens every cell except the one a unit stands on.
  UnlistAllCells(g_fieldGrid);
  EXPECT_TRUE(g_fieldGrid.timedCells.empty());
  for (int32_t column = 0; column < 5; ++column) {
    EXPECT_EQ((Cell(column, 2).flags & kCellUnlit) != 0, column != 2) << column;
  }
}

TEST_F(LightingTest, CellsOutsideTheGridAreNeverWritten) {
  DarkSprites(0, 0);
  const std::vector<FieldCell> before(std::begin(g_fieldGrid.cells), std::end(g_fieldGrid.cells));
  // (15, 0) and (0, 15) lie just past the grid; with rows 15 cells wide, (15, 0) taken as a flat
  // index would be cell (0, 1). UnlistCell accepts each of these coordinates.
  for (auto [column, row] : {std::pair{255, 255}, {-1, -1}, {15, 0}, {0, 15}, {-1, 3}}) {
    LightCell(g_fieldGrid, 1, column, row);
    EXPECT_TRUE(UnlistCell(g_fieldGrid, column, row));
  }
  // Lit in mode 0 off the grid, then counted down and unlisted, still without touching a cell.
  LightCell(g_fieldGrid, 0, 15, 2);
  CountDownListedCells(g_fieldGrid);
  UnlistAllCells(g_fieldGrid);
  const std::vector<FieldCell> after(std::begin(g_fieldGrid.cells), std::end(g_fieldGrid.cells));
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].flags, after[i].flags) << i;
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(LightingTest, TimedCellSearch) {
  for (int32_t column : {4, 1, 4}) g_fieldGrid.timedCells.push_back({column, 3, column});
  // FindCellInList gives the first entry for (4, 3), and ScanCellRange from the next entry finds
  // the third. Column and row are not interchangeable: (3, 4) matches nothing.
  const TimedCellPosition first = FindCellInList(g_fieldGrid.timedCells, 4, 3);
  ASSERT_NE(first, g_fieldGrid.timedCells.end());
  EXPECT_EQ(first, g_fieldGrid.timedCells.begin());
  const TimedCellPosition second = ScanCellRange(std::next(first), g_fieldGrid.timedCells.end(), 4, 3);
  EXPECT_EQ(std::distance(g_fieldGrid.timedCells.begin(), second), 2);
  EXPECT_EQ(FindCellInList(g_fieldGrid.timedCells, 3, 4), g_fieldGrid.timedCells.end());
  EXPECT_TRUE(IsCellListed(g_fieldGrid, 1, 3));
  EXPECT_FALSE(IsCellListed(g_fieldGrid, 3, 1));
}

}  // namespace
