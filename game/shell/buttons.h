// The on-screen buttons: every menu of the game is a set of text or picture buttons in
// one global list. Groups 0, 1 and 4 stack their buttons below the first one under one
// shared frame; the buttons of groups 2 and 3 stand each at its own place. Once per frame
// the list finds the hovered and the clicked button and draws itself; scene code reads
// the clicked id and removes a group's buttons when its menu closes.
#pragma once

#include <cstdint>
#include <list>

// Room for a label: 31 bytes of text and the terminator.
constexpr int32_t kButtonLabelSize = 32;
constexpr int32_t kButtonGroupCount = 5;
// The group number of RemoveButtons that clears every group.
constexpr int32_t kAllButtonGroups = 5;

struct Button {
  int32_t xOffset;  // place relative to the group origin (stacked groups); 0 otherwise
  int32_t yOffset;
  uint8_t dimmed;   // drawn under a grey veil (groups 2 and 3)
  int32_t width;    // the hit and frame size
  int32_t height;
  uint32_t colour;  // of the label
  int32_t id;       // reported on a click
  uint8_t active;   // an inactive button does not react and is drawn under a veil
  int32_t group;
  int32_t centreX;  // own place (groups 2 and 3)
  int32_t centreY;
  int32_t frameLeft;  // own frame (groups 2 and 3)
  int32_t frameTop;
  int32_t frameRight;
  int32_t frameBottom;
  char label[kButtonLabelSize];
  int32_t picture;  // graph handle, 0 for none
  int32_t pictureWidth;
  int32_t pictureHeight;
  int32_t drawnWidth;  // 0: the picture's own size
  int32_t drawnHeight;
};

struct ButtonGroup {
  int32_t left, top, right, bottom;  // the shared frame
  int32_t count;
  int32_t frameStyle;  // 0: grey veil; else the index of a nine-piece frame picture of kind 9
  int32_t originX, originY;
};

struct ButtonListState {
  int32_t hoveredId = -1;
  int32_t clickedId = -1;
  int32_t lastClickStamp = 0;  // play-clock ticks
  uint8_t previousLeft = 0;
  uint8_t shown = 0;  // 1 while the list holds a button
};

using ButtonList = std::list<Button>;

extern ButtonList g_buttonList;
extern ButtonGroup g_buttonGroups[kButtonGroupCount];
extern uint32_t g_openButtonGroups;  // bit n: group n is open
extern ButtonListState g_buttonState;

// A filled button for the caller to append to g_buttonList. The label is cut at 31
// bytes on a character boundary. A stacked group's first button fixes its origin at
// (x, y); the later ones are laid out below it and ignore x and y. Making a button sets
// the group's frame style back to 0: a menu sets its style after its buttons.
Button MakeButton(int32_t group, int32_t y, const char* label, int32_t id, int32_t x, int32_t picture,
                  uint8_t active, uint32_t colour);

// Once per frame, unless a scenario page waits for a click: the hovered and the clicked
// id from the mouse record and the play clock.
void UpdateButtons();
// The id of the button under the mouse; -1 for none, or -2 while the right button is
// held. An inactive button answers -1 except in group 3.
int32_t HitTestButton(const Button& button);
// With highlight 1 the active button under the mouse is lit.
void DrawButtons(int32_t highlight);
// Tiles the group's frame with the nine 16 x 16 pieces of its frame picture.
void DrawButtonFrame(int32_t group);
// Group 5: every button. Id -1: every button of the group. Otherwise the first button of
// the group with that id. A group that loses a button is reset (its other buttons stay).
// True when a button was removed.
bool RemoveButtons(int32_t group, int32_t id);
// Clears the group's frame, count, frame style and origin and closes it.
void ResetButtonGroup(int32_t group);
// A picture larger than the box in both directions is drawn scaled to fit it, and the
// button takes the scaled size.
void FitImageToBox(Button& button, int32_t boxWidth, int32_t boxHeight);

// This frame's answers.
int32_t GetClickedButtonId();
int32_t GetHoveredButtonId();
// True while the list holds a button (as of the last update).
bool IsButtonListShown();
bool IsButtonGroupOpen(int32_t group);
