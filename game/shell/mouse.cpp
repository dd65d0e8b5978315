#include "game/shell/mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/battle/field_grid.h"
#include "game/battle/stage_controller.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/messages.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kNoCell = 255;
// A cell's anchor stands this far above its screen point; the mouse hovers a cell while
// it lies closer than kHoverReach pixels to the anchor.
constexpr int32_t kHoverAnchorRaise = 8;
constexpr int32_t kHoverReach = 13;
constexpr int32_t kHoverOutlineColour = 3;

bool IsHoverSet() { return g_hoverColumn != kNoCell && g_hoverRow != kNoCell; }

// The distance in whole pixels from the mouse to the cell's anchor.
int64_t DistanceToAnchor(int32_t column, int32_t row) {
  const CellPoint point = CellScreenPoint(g_fieldGrid, column, row);
  const double dx = static_cast<double>(g_mouse.x) - point.x;
  const double dy = static_cast<double>(g_mouse.y) - (static_cast<double>(point.y) - kHoverAnchorRaise);
  return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

// The pointer's depth on a cell: its own column's share plus the depth of every column
// to its right (none right of the last one).
int32_t PointerDepth(int32_t column, int32_t row) {
  const int32_t lastColumn = g_fieldGrid.maximumColumn;
  const int64_t own = (std::llabs(int64_t{row}) + 1) * (std::llabs(int64_t{lastColumn} - column) + 1);
  const int64_t right = column >= lastColumn ? 0 : CellDepth(kDepthColumnLayer, column + 1, g_fieldGrid.maximumRow);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(own + right + kCellMarkerLayer)));
}

// The first hover pointer (a kind-0 marker) on the previously hovered cell, if any; false
// in `anyMarker` when the cell holds no marker at all.
AnimationPosition FindPointer(bool& found, bool& anyMarker) {
  uint8_t hit = 0;
  AnimationPosition position = FindCellSprite(*g_fieldList, kCellMarkerLayer, g_hoverColumn, g_hoverRow, &hit);
  anyMarker = hit != 0;
  while (hit && position->variant != kMarkerHover) {
    position = FindCellMarker(g_hoverColumn, g_hoverRow, &hit, std::next(position));
  }
  found = hit != 0;
  return position;
}

void MovePointer(Animation& pointer, int32_t column, int32_t row, int32_t depth) {
  const Animation placed = ConstructCellAnimation(depth, column, row);
  pointer.column = column;
  pointer.row = row;
  pointer.x = placed.x;
  pointer.y = placed.y;
  pointer.depth = depth;
  SortAnimationList(*g_fieldList);
}

void HoverCell(int32_t column, int32_t row) {
  bool found = false, anyMarker = false;
  const AnimationPosition pointer = FindPointer(found, anyMarker);
  if (!anyMarker) {
    AddAnimationAtCell(kMarkerHover, column, row);
  } else if (found) {
    MovePointer(*pointer, column, row, PointerDepth(column, row));
  }
  g_hoverColumn = column;
  g_hoverRow = row;
}

void ParkPointer() {
  bool found = false, anyMarker = false;
  const AnimationPosition pointer = FindPointer(found, anyMarker);
  if (!anyMarker) {
    AddAnimationAtCell(kMarkerHover, kNoCell, kNoCell);
  } else if (found) {
    MovePointer(*pointer, kNoCell, kNoCell, CellDepth(kCellMarkerLayer, kNoCell, kNoCell));
  }
  g_hoverColumn = kNoCell;
  g_hoverRow = kNoCell;
}

// Keeps the hovered cell while the mouse stays near its anchor; otherwise the first cell
// in row-then-column order near the mouse is hovered, or none.
void UpdateCellHover() {
  if (IsHoverSet() && DistanceToAnchor(g_hoverColumn, g_hoverRow) < kHoverReach) return;
  // The bounds never reach past the grid; the search stays inside it all the same.
  const int32_t firstRow = std::max(g_fieldGrid.minimumRow, 0);
  const int32_t lastRow = std::min(g_fieldGrid.maximumRow, kGridSize - 1);
  const int32_t firstColumn = std::max(g_fieldGrid.minimumColumn, 0);
  const int32_t lastColumn = std::min(g_fieldGrid.maximumColumn, kGridSize - 1);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      if (DistanceToAnchor(column, row) < kHoverReach) {
        HoverCell(column, row);
        return;
      }
    }
  }
  ParkPointer();
}

}  // namespace

void UpdateMouseState(StageController& stage) {
  g_mouse.prevLeft = g_mouse.left;
  g_mouse.prevRight = g_mouse.right;
  if (!IsWindowActive()) SetMouseCursor(-1);
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  g_mouse.x = x;
  g_mouse.y = y;
  const int buttons = GetMouseButtons();
  g_mouse.left = (buttons & 1) != 0 ? 1 : 0;
  g_mouse.right = (buttons & 2) != 0 ? 1 : 0;
  if (g_mouse.wheelEnabled) {
    g_mouse.wheel += GetMouseWheelCount(1);
  } else {
    GetMouseWheelCount(1);
    g_mouse.wheel = 0;
  }
  if (!IsButtonListShown() && stage.state == 1) {
    UpdateCellHover();
    DrawCellDiamond(g_fieldGrid, kHoverOutlineColour, g_hoverColumn, g_hoverRow);
  }
}

bool LeftButtonPressedNow() { return g_mouse.left == 1 && g_mouse.prevLeft == 0; }

namespace {

// The game's cursor stands in the arrow of the game's own window only, so a game that
// ends without restoring it leaves every other program's pointer as it was.
void RestoreArrow() {
  if (!g_savedArrow) return;
  g_savedArrow = 0;
  plat::SetWindowCursor(GetMainWindowHandle(), 0);
}

}  // namespace

void SetMouseCursor(int32_t number) {
  if (number == -1) {
    RestoreArrow();
    return;
  }
  if (number >= 1 && number <= kCursorCount) {
    g_currentCursor = number;
    if (plat::SetWindowCursor(GetMainWindowHandle(), number + kCursorResourceBase)) g_savedArrow = 1;
    return;
  }
  ShowMessage(number, 255, "指定したマウスカーソルはありません");
  RestoreArrow();
}
