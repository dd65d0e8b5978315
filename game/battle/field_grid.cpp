/*
 * Keeps the grid's cells, their screen points and their lighting in step with the field sprites.
 * CentreFieldView sets a new view origin and ApplyViewOriginChange follows a moved one; both shift
 * every field sprite by the change before recomputing the points, so sprites stay on their cells.
 * LightCell and UnlistCell change a cell's unlit bit and its sprites together and keep the timed
 * list that CountDownListedCells walks at each turn end. Flags are read through GetCellValue, so
 * cells outside the bounds read as 0.
 */
#include "game/battle/field_grid.h"

#include <algorithm>
#include <iterator>

#include "game/battle/passability.h"
#include "game/battle/stage_controller.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "media/qzlib.h"

namespace {

// Turn ends a lit cell outlasts without a unit on it: the counter drops to 1, 0 and −1, and at −1,
// on the third turn end, the cell is darkened.
constexpr int32_t kLitCounter = 2;
constexpr int32_t kDimBrightness = 100;
constexpr int32_t kFullBrightness = 255;
constexpr int32_t kDiamondAlpha = 150;

// Row-major index with no bounds test: callers keep column and row within 0..14.
FieldCell& CellAt(FieldGrid& grid, int32_t column, int32_t row) { return grid.cells[row * kGridSize + column]; }

// Cells 0..lastColumn by 0..lastRow, each limit capped at 14, get points from the current origin;
// the rest keep their old points.
void RecomputeCellPoints(FieldGrid& grid, int32_t lastColumn, int32_t lastRow) {
  lastColumn = std::min(lastColumn, kGridSize - 1);
  lastRow = std::min(lastRow, kGridSize - 1);
  for (int32_t row = 0; row <= lastRow; ++row) {
    for (int32_t column = 0; column <= lastColumn; ++column) {
      const CellPoint point = CellPointFromOrigin(g_viewOriginX, g_viewOriginY, column, row);
      FieldCell& cell = CellAt(grid, column, row);
      cell.x = point.x;
      cell.y = point.y;
    }
  }
}

// Every field sprite follows the view by the same offset, running moves included.
void ShiftFieldList(int32_t dx, int32_t dy) {
  for (Animation& animation : *g_fieldList) OffsetAnimation(animation, dx, dy);
}

// The field sprite of that layer on the cell, or none.
Animation* CellSprite(int32_t layer, int32_t column, int32_t row) {
  uint8_t found = 0;
  const AnimationPosition position = FindCellSprite(*g_fieldList, layer, column, row, &found);
  return found ? &*position : nullptr;
}

void Reveal(Animation* sprite) {
  if (sprite == nullptr) return;
  sprite->visible = 1;
  sprite->brightness = kFullBrightness;
}

void Hide(Animation* sprite) {
  if (sprite != nullptr) sprite->visible = 0;
}

}  // namespace

FieldGrid::FieldGrid() {
  std::fill(std::begin(cells), std::end(cells), FieldCell{0, 0, kEmptyCell});
}

FieldGrid ConstructFieldGrid() { return FieldGrid(); }

bool IsCellInGrid(int32_t column, int32_t row) {
  return column >= 0 && column < kGridSize && row >= 0 && row < kGridSize;
}

CellPoint CellPointFromOrigin(int32_t originX, int32_t originY, int32_t column, int32_t row) {
  // 64-bit sums, so that no coordinate a caller may pass overflows on the way.
  const int64_t x = int64_t{originX} + 32 + 16 * (int64_t{column} + row);
  const int64_t y = int64_t{originY} + 23 + 8 * (int64_t{row} - column);
  // Origin (100, 200) and cell (2, 3) give x = 100 + 32 + 16 × 5 = 212 and y = 200 + 23 + 8 × 1 =
  // 231.
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

CellPoint CellScreenPoint(const FieldGrid& grid, int32_t column, int32_t row) {
  if (IsCellInGrid(column, row)) {
    const FieldCell& cell = grid.cells[row * kGridSize + column];
    return {cell.x, cell.y};
  }
  return CellPointFromOrigin(g_lastViewOriginX, g_lastViewOriginY, column, row);
}

void ResetGrid(FieldGrid& grid) {
  CentreFieldView(nullptr, grid);
  for (FieldCell& cell : grid.cells) cell.flags = kEmptyCell;
}

void CentreFieldView(StageController* owner, FieldGrid& grid) {
  if (owner != nullptr) {
    // An owner brings its grid's bounds, when it has a grid, and an animation at the hover cell.
    grid.owner = owner;
    if (owner->grid != nullptr) {
      const FieldGrid& source = *owner->grid;
      grid.minimumColumn = source.minimumColumn;
      grid.minimumRow = source.minimumRow;
      grid.maximumColumn = source.maximumColumn;
      grid.maximumRow = source.maximumRow;
    }
    AddAnimationAtCell(0, g_hoverColumn, g_hoverRow);
  }
  int width = 0, height = 0;
  QueryScreenState(&width, &height, nullptr);
  // An 800 × 600 screen gives the origin ((800 − 620) / 2 − 20, 600 / 2) = (70, 300).
  const int32_t x = (width - 620) / 2 - 20;
  const int32_t y = height / 2;
  // The sprites were placed from the points of the last origin: they move with the cells,
  // or a view centred anew (a stage restarted in the stage scene) leaves them off their
  // cells.
  if (x != g_lastViewOriginX || y != g_lastViewOriginY) ShiftFieldList(x - g_lastViewOriginX, y - g_lastViewOriginY);
  // Setting both origins leaves ApplyViewOriginChange nothing to follow, and every cell of the
  // grid gets a new point, not only those inside the bounds.
  g_viewOriginX = g_lastViewOriginX = x;
  g_viewOriginY = g_lastViewOriginY = y;
  RecomputeCellPoints(grid, kGridSize - 1, kGridSize - 1);
}

void ApplyViewOriginChange(FieldGrid& grid, StageController& controller) {
  if (g_viewOriginX == g_lastViewOriginX && g_viewOriginY == g_lastViewOriginY) return;
  ShiftFieldList(g_viewOriginX - g_lastViewOriginX, g_viewOriginY - g_lastViewOriginY);
  g_lastViewOriginX = g_viewOriginX;
  g_lastViewOriginY = g_viewOriginY;
  // Here only cells up to the controller grid's maximum column and row, else this grid's own, get
  // new points.
  const FieldGrid& bounds = controller.grid != nullptr ? *controller.grid : grid;
  RecomputeCellPoints(grid, bounds.maximumColumn, bounds.maximumRow);
}

uint32_t GetCellValue(const FieldGrid& grid, int32_t column, int32_t row) {
  // The bounds test comes first, so a cell inside the grid but outside the map reads 0 as well.
  if (column < grid.minimumColumn || column > grid.maximumColumn || row < grid.minimumRow || row > grid.maximumRow) {
    return 0;
  }
  if (!IsCellInGrid(column, row)) return 0;
  return grid.cells[row * kGridSize + column].flags;
}

void LightCell(FieldGrid& grid, uint8_t keepOffList, int32_t column, int32_t row) {
  // The unlit bit is cleared for any cell in the grid, but the sprites below follow GetCellValue
  // and so change only inside the bounds.
  if (IsCellInGrid(column, row)) CellAt(grid, column, row).flags &= ~kCellUnlit;
  const uint32_t flags = GetCellValue(grid, column, row);
  if (flags & kCellFloor) {
    if (Animation* floor = CellSprite(kFloorLayer, column, row)) floor->brightness = kFullBrightness;
  }
  if (flags & kCellObject) {
    Animation* object = CellSprite(kObjectLayer, column, row);
    if (object != nullptr && CanScanThroughCell(grid, column, row)) Reveal(object);
  }
  if (flags & kCellEnemy) Reveal(CellSprite(kEnemyLayer, column, row));
  if (flags & kCellDecoration) Reveal(CellSprite(kDecorationLayer, column, row));
  // With keepOffList nothing is counted down; otherwise a listed cell's counter goes back to 2, so
  // no cell is listed twice.
  if (keepOffList) return;
  const TimedCellPosition entry = FindCellInList(grid.timedCells, column, row);
  if (entry != grid.timedCells.end()) {
    entry->counter = kLitCounter;
  } else {
    grid.timedCells.push_back({column, row, kLitCounter});
  }
}

bool UnlistCell(FieldGrid& grid, int32_t column, int32_t row) {
  bool accepted = true;
  const uint32_t flags = GetCellValue(grid, column, row);
  const bool listed = IsCellListed(grid, column, row);
  if (flags & kCellFloor) {
    // A listed cell stays lit while a unit stands on it; an unlisted one without a unit is
    // dark already.
    if (listed == ((flags & kCellUnit) != 0)) {
      accepted = false;
    } else if (Animation* floor = CellSprite(kFloorLayer, column, row)) {
      floor->brightness = kDimBrightness;
    }
  }
  // The floor test's refusal skips only the dimming and the unlisting: object and enemy sprites
  // change either way.
  if (flags & kCellObject) {
    if (Animation* object = CellSprite(kObjectLayer, column, row)) {
      if (IsStandingObjectAt(column, row)) {
        if (listed) object->brightness = kDimBrightness;
      } else {
        object->visible = 0;
      }
    }
  }
  if (flags & kCellEnemy) Hide(CellSprite(kEnemyLayer, column, row));
  if (accepted) {
    const TimedCellPosition entry = FindCellInList(grid.timedCells, column, row);
    if (entry != grid.timedCells.end()) grid.timedCells.erase(entry);
    if (IsCellInGrid(column, row)) CellAt(grid, column, row).flags |= kCellUnlit;
  }
  return accepted;
}

bool IsCellListed(const FieldGrid& grid, int32_t column, int32_t row) {
  return std::any_of(grid.timedCells.begin(), grid.timedCells.end(),
                     [&](const TimedCell& cell) { return cell.column == column && cell.row == row; });
}

void CountDownListedCells(FieldGrid& grid) {
  size_t index = 0;
  // The walk goes by index and finds its entry anew each time, since UnlistCell may erase from the
  // list being walked.
  while (index < grid.timedCells.size()) {
    TimedCell& entry = *std::next(grid.timedCells.begin(), static_cast<std::ptrdiff_t>(index));
    if ((GetCellValue(grid, entry.column, entry.row) & kCellUnit) == 0) {
      entry.counter -= 1;
      if (entry.counter < 0) {
        const size_t before = grid.timedCells.size();
        UnlistCell(grid, entry.column, entry.row);
        // The entry is gone: the walk goes on at the same place.
        if (grid.timedCells.size() < before) continue;
      }
    }
    ++index;
  }
}

void UnlistAllCells(FieldGrid& grid) {
  bool restart = true;
  // Each accepted unlisting erases the entry the loop stands on, so the walk starts again from the
  // front; it ends after a pass that unlists nothing, and clear() then drops the cells that
  // refused without darkening them.
  while (restart) {
    restart = false;
    for (const TimedCell& entry : grid.timedCells) {
      if (UnlistCell(grid, entry.column, entry.row)) {
        restart = true;
        break;
      }
    }
  }
  grid.timedCells.clear();
}

// Rows are scanned top down, so the first and last non-empty rows give the row bounds, and the
// columns take the least and greatest over all non-empty cells: cells (3, 1), (5, 2) and (2, 4)
// give columns 2..5 and rows 1..4; no non-empty cell gives 0, 0, 0, 0.
void ComputeGridBounds(FieldGrid& grid) {
  bool any = false;
  int32_t minimumColumn = 0, minimumRow = 0, maximumColumn = 0, maximumRow = 0;
  for (int32_t row = 0; row < kGridSize; ++row) {
    for (int32_t column = 0; column < kGridSize; ++column) {
      // Only the exact value 256 counts as empty, so an unlit cell with any other bit still
      // belongs to the map.
      if (CellAt(grid, column, row).flags == kEmptyCell) continue;
      if (!any) {
        any = true;
        minimumRow = row;
        minimumColumn = maximumColumn = column;
      }
      maximumRow = row;
      maximumColumn = std::max(maximumColumn, column);
      minimumColumn = std::min(minimumColumn, column);
    }
  }
  grid.minimumColumn = minimumColumn;
  grid.minimumRow = minimumRow;
  grid.maximumColumn = maximumColumn;
  grid.maximumRow = maximumRow;
}

TimedCellPosition ScanCellRange(TimedCellPosition first, TimedCellPosition last, int32_t column, int32_t row) {
  return std::find_if(first, last, [&](const TimedCell& cell) { return cell.column == column && cell.row == row; });
}

TimedCellPosition FindCellInList(std::list<TimedCell>& cells, int32_t column, int32_t row) {
  return ScanCellRange(cells.begin(), cells.end(), column, row);
}

void DrawCellDiamond(const FieldGrid& grid, int32_t colour, int32_t column, int32_t row) {
  if (column == 255 && row == 255) return;
  if (colour < 0 || colour >= kStandardColourCount) return;
  const CellPoint point = CellScreenPoint(grid, column, row);
  const int x = point.x, y = point.y;
  const uint32_t value = g_standardColours[colour];
  // Both triangles share the edge from x − 15 to x + 16 at y − 8, one reaching up to y − 15 and
  // one down to y, which makes the diamond; blending returns to mode 0 at 255 afterwards.
  SelectBlendMode(1, kDiamondAlpha);
  DrawTriangleShape(x - 15, y - 8, x, y - 15, x + 16, y - 8, value, 1);
  DrawTriangleShape(x - 15, y - 8, x, y, x + 16, y - 8, value, 1);
  SelectBlendMode(0, 255);
}
