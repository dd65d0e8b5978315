/*
 * Resets the global field state between tests and provides the field fixture's helpers: painting
 * floor cells, appending a bare sprite to the field list, and pressing the left mouse button.
 * SetUp runs the shell library's setup before clearing the field, and TearDown clears the field
 * before the shell's teardown, so the field lists are empty whenever the library starts or stops.
 */
#include "game/presentation/tests/support/field_world.h"

#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"

namespace fieldtest {

void ResetFieldState() {
  g_fieldGrid = FieldGrid();
  g_viewOriginX = g_viewOriginY = g_lastViewOriginX = g_lastViewOriginY = 0;
  g_fieldList->clear();
  g_overlayList->clear();
  g_staticList->clear();
  g_fieldStepStamp = 0;
  g_playClock = 0;
  g_mouse = MouseRecord{};
}

void FieldWorldTest::SetUp() {
  ShellLibraryTest::SetUp();
  ResetFieldState();
  MakeBasicColours();
  ResetGrid(g_fieldGrid);
}

void FieldWorldTest::TearDown() {
  ResetFieldState();
  ShellLibraryTest::TearDown();
}

void FieldWorldTest::MakeFloor(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow,
                               uint32_t flags) {
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    // Every painted cell gets kCellFloor on top of the given flags, even when the caller passes
    // other flags only.
    for (int32_t column = firstColumn; column <= lastColumn; ++column) Cell(column, row).flags = flags | kCellFloor;
  }
  // The bounds are recomputed after painting so that later bounds checks see the new floor.
  ComputeGridBounds(g_fieldGrid);
}

Animation& FieldWorldTest::AddSprite(int32_t layer, int32_t column, int32_t row) {
  g_fieldList->push_back(ConstructAnimation(CellDepth(layer, column, row), layer, 40, 0, 0, -1, column, row));
  return g_fieldList->back();
}

void FieldWorldTest::PressLeft(bool firstFrame) {
  g_mouse.left = 1;
  // prevLeft 0 marks the press's first frame; 1 makes it a button that is still held.
  g_mouse.prevLeft = firstFrame ? 0 : 1;
}

}  // namespace fieldtest
