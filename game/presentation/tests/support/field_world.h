// The fixture of the field and animation tests: the library started as for the shell
// tests, with the field grid, the view origin, the three animation lists, the step stamp
// and the mouse record back at their start, and the view centred on a 640 x 480 screen
// (origin (-10, 240)).
#pragma once

#include <cstdint>

#include "game/battle/field_grid.h"
#include "game/presentation/animation_list.h"
#include "game/shell/tests/support/shell_fixture.h"

namespace fieldtest {

// The field's state back at the program's start.
void ResetFieldState();

class FieldWorldTest : public shelltest::ShellLibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Marks the cells as floor (flag 1 on top of the given flags) and recomputes the
  // bounds.
  static void MakeFloor(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow,
                        uint32_t flags = kCellFloor);
  static FieldCell& Cell(int32_t column, int32_t row) { return g_fieldGrid.cells[row * kGridSize + column]; }
  // A picture of that layer on the cell, appended to the field list without a picture.
  static Animation& AddSprite(int32_t layer, int32_t column, int32_t row);
  // The first frame of a left click, or the button held.
  static void PressLeft(bool firstFrame);
};

}  // namespace fieldtest
