// The game's mouse record, made once per frame from the library's mouse state before
// anything else reads input, and the game's cursors over its window.
#pragma once

#include <cstdint>

struct StageController;

struct MouseRecord {
  int32_t x, y;  // client coordinates
  uint8_t left, right;          // this frame
  uint8_t prevLeft, prevRight;  // the frame before
  int32_t wheel;
  uint8_t wheelEnabled;
};

extern MouseRecord g_mouse;
// The hovered cell; 255 when none is.
extern int32_t g_hoverColumn;
extern int32_t g_hoverRow;
// The game cursor shown while the mouse is over the window, 0 before one is chosen.
extern int32_t g_currentCursor;
// Set while a game cursor stands in the window's arrow.
extern uint8_t g_savedArrow;

// Cursor numbers 1 to 6 show the program's cursor resources 108 to 113.
constexpr int32_t kCursorResourceBase = 107;
constexpr int32_t kCursorCount = 6;

// Once per frame, first: the mouse record from the library's mouse state. While the stage
// is in play and no button is shown, also the hovered cell, the pointer marker that
// follows it on the field list, and its outline.
void UpdateMouseState(StageController& stage);
// The first frame of a left click.
bool LeftButtonPressedNow();
// 1..6 shows a game cursor over the window; -1 gives the window its arrow back; any
// other number is reported.
void SetMouseCursor(int32_t number);
