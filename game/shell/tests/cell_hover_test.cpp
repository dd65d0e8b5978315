// The hovered cell of the mouse step: found near each cell's anchor, kept while the
// mouse stays near it, and shown by the pointer marker that follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/battle/stage_controller.h"
#include "game/presentation/tests/support/field_world.h"
#include "game/shell/buttons.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "media/qzlib.h"

namespace {

struct Spot {
  int32_t column, row;
  bool operator==(const Spot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spot& c) { return out << "(" << c.column << "," << c.row << ")"; }

class CellHoverTest : public fieldtest::FieldWorldTest {
 protected:
  void SetUp() override {
    FieldWorldTest::SetUp();
    MakeFloor(0, 0, 4, 4);
    stage_.state = 1;
  }
  // One frame with the mouse at the point.
  void Frame(int32_t x, int32_t y) {
    backend_->PushMouseMove(x, y);
    Pass();
    UpdateMouseState(stage_);
  }
  // The mouse at (dx, dy) from the cell's anchor, 8 pixels above its screen point.
  void Near(int32_t column, int32_t row, int32_t dx, int32_t dy) {
    const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
    Frame(point.x + dx, point.y - 8 + dy);
  }
  void FarAway() { Frame(600, 20); }
  static Spot Hovered() { return {g_hoverColumn, g_hoverRow}; }
  static std::vector<const Animation*> Markers() {
    std::vector<const Animation*> out;
    for (const Animation& a : *g_fieldList) {
      if (a.layer == kCellMarkerLayer) out.push_back(&a);
    }
    return out;
  }
  static bool Sorted() {
    return std::is_sorted(g_fieldList->begin(), g_fieldList->end(),
                          [](const Animation& a, const Animation& b) { return a.depth < b.depth; });
  }

  StageController stage_;
};

TEST_F(CellHoverTest, KeptWithin12PixelsOfItsAnchorAndSearchedAgainAt13) {
  struct Step {
    int32_t dx, dy;
    Spot hovered;
  } steps[] = {
      // The corner cell (0, 0): its neighbours (1, 0) and (0, 1) lie at (16, -8) and (16, 8).
      {0, 0, {0, 0}},
      {12, 0, {0, 0}},       // 8.9 from (1, 0), but the hover stays
      {9, 9, {0, 0}},        // 12.7 pixels: whole pixels count
      {-13, 0, {255, 255}},  // searched again: no anchor lies closer than 13
      {0, 0, {0, 0}},
      {9, 10, {0, 1}},       // 13.4 from (0, 0), 7.3 from the anchor of (0, 1)
  };
  for (const Step& s : steps) {
    Near(0, 0, s.dx, s.dy);
    EXPECT_EQ(Hovered(), s.hovered) << s.dx << "," << s.dy;
  }
}

TEST_F(CellHoverTest, APointBetweenTwoAnchorsBelongsToTheFirstInRowThenColumnOrder) {
  struct Case {
    const char* name;
    int32_t dx, dy;  // from the anchor of (2, 2)
    Spot hovered;
  } cases[] = {
      // Between (1, 2) and (2, 2): the smaller column of the row.
      {"same row", -8, 4, {1, 2}},
      // Between (3, 2) and (2, 3): the earlier row, though its column is larger.
      {"neighbouring rows", 16, 0, {3, 2}},
  };
  for (const Case& c : cases) {
    FarAway();
    Near(2, 2, c.dx, c.dy);
    EXPECT_EQ(Hovered(), c.hovered) << c.name;
  }
}

TEST_F(CellHoverTest, ThePointerFollowsTheHoverAndIsParkedWhenNoCellIsNear) {
  AddSprite(kFloorLayer, 0, 0);
  AddSprite(kUnitLayer, 3, 1);
  AddSprite(kFloorLayer, 4, 4);
  SortAnimationList(*g_fieldList);
  struct Step {
    const char* name;
    Spot mouse;  // (255, 255): far from every cell
    int32_t depth;
  } steps[] = {
      {"made on the first hovered cell", {2, 2}, CellDepth(kCellMarkerLayer, 2, 2)},
      // In the last column only the column's own share: (1 + 1) × (0 + 1) + 6.
      {"moved to the last column", {4, 1}, 8},
      {"moved", {1, 3}, CellDepth(kCellMarkerLayer, 1, 3)},
      {"parked", {255, 255}, CellDepth(kCellMarkerLayer, 255, 255)},
      {"parked again", {255, 255}, CellDepth(kCellMarkerLayer, 255, 255)},
      {"taken from where it was parked", {0, 4}, CellDepth(kCellMarkerLayer, 0, 4)},
  };
  for (const Step& s : steps) {
    if (s.mouse.column == 255) {
      FarAway();
    } else {
      Near(s.mouse.column, s.mouse.row, 0, 0);
    }
    EXPECT_EQ(Hovered(), s.mouse) << s.name;
    const std::vector<const Animation*> markers = Markers();
    ASSERT_EQ(markers.size(), 1u) << s.name;
    EXPECT_EQ(markers[0]->variant, kMarkerHover) << s.name;
    EXPECT_EQ((Spot{markers[0]->column, markers[0]->row}), s.mouse) << s.name;
    EXPECT_EQ(markers[0]->depth, s.depth) << s.name;
    const CellPoint point = CellScreenPoint(g_fieldGrid, s.mouse.column, s.mouse.row);
    EXPECT_EQ(markers[0]->x, point.x) << s.name;
    EXPECT_EQ(markers[0]->y, point.y + 8) << s.name;
    EXPECT_TRUE(Sorted()) << s.name;
  }
  EXPECT_EQ(g_fieldList->size(), 4u);
}

TEST_F(CellHoverTest, OnlyTheFirstPointerOfThePreviousCellMoves) {
  struct Case {
    const char* name;
    std::vector<int32_t> kinds;  // markers on (2, 2) before the mouse moves, in list order
    std::vector<int32_t> leftOn22;
    bool pointerOn13;
  } cases[] = {
      {"a range marker before the pointer", {kMarkerRange, kMarkerHover}, {kMarkerRange}, true},
      {"two pointers: the first moves", {kMarkerHover, kMarkerHover}, {kMarkerHover}, true},
      {"no pointer: nothing moves, none is made", {kMarkerRange}, {kMarkerRange}, false},
  };
  for (const Case& c : cases) {
    Near(2, 2, 0, 0);
    RemoveCellMarkers();
    for (int32_t kind : c.kinds) AddAnimationAtCell(kind, 2, 2);
    Near(1, 3, 0, 0);
    EXPECT_EQ(Hovered(), (Spot{1, 3})) << c.name;
    std::vector<int32_t> left;
    bool pointer = false;
    for (const Animation* m : Markers()) {
      if (m->column == 2 && m->row == 2) left.push_back(m->variant);
      if (m->column == 1 && m->row == 3) pointer = m->variant == kMarkerHover;
    }
    EXPECT_EQ(left, c.leftOn22) << c.name;
    EXPECT_EQ(pointer, c.pointerOn13) << c.name;
  }
  // Nothing on the cell at all: a pointer is made where the hover parks.
  RemoveCellMarkers();
  FarAway();
  ASSERT_EQ(Markers().size(), 1u);
  EXPECT_EQ((Spot{Markers()[0]->column, Markers()[0]->row}), (Spot{255, 255}));
}

TEST_F(CellHoverTest, HoverAndOutlineOnlyInPlayWithNoButtonShown) {
  struct Case {
    const char* name;
    int32_t state;
    bool buttons;
    bool hovered;
  } cases[] = {
      {"play", 1, false, true},
      {"another stage state", 2, false, false},
      {"a menu is shown", 1, true, false},
  };
  const CellPoint point = CellScreenPoint(g_fieldGrid, 2, 2);
  for (const Case& c : cases) {
    fieldtest::ResetFieldState();
    ResetGrid(g_fieldGrid);
    MakeFloor(0, 0, 4, 4);
    g_hoverColumn = g_hoverRow = 255;
    RemoveButtons(kAllButtonGroups, -1);
    if (c.buttons) g_buttonList.push_back(MakeButton(2, 20, "aa", 1, 20, 0, 1, 0));
    UpdateButtons();
    stage_.state = c.state;
    ClearDrawTarget(nullptr);
    Near(2, 2, 0, 0);
    EXPECT_EQ(Hovered() == (Spot{2, 2}), c.hovered) << c.name;
    // The outline: a diamond in standard colour 3 around the cell's point.
    BaseImage image{};
    const QzRect one{point.x, point.y - 8, point.x + 1, point.y - 7};
    ASSERT_EQ(LockBackBuffer(&one, &image), 0);
    uint32_t v = 0;
    std::memcpy(&v, image.Pixels, image.Format.BytesPerPixel);
    UnlockBackBuffer();
    EXPECT_EQ(v != 0, c.hovered) << c.name;
  }
}

}  // namespace
