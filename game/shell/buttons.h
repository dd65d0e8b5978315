// On-screen buttons: every menu of the game is a set of buttons in one global list,
// grouped in five groups; the scene code reads the clicked button's id.
#pragma once

#include <cstdint>
#include <list>

struct Button {
  int32_t xOffset = 0, yOffset = 0;
  uint8_t dimmed = 0;
  int32_t width = 0, height = 0;
  uint32_t colour = 0;
  int32_t id = 0;
  uint8_t active = 0;
  int32_t group = 0;
  int32_t centreX = 0, centreY = 0;
  int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  char label[32]{};
  int32_t picture = 0;
  int32_t pictureWidth = 0, pictureHeight = 0;
  int32_t drawnWidth = 0, drawnHeight = 0;
};

extern std::list<Button> g_buttonList;

// The filled record of a button, which the caller appends to the list.
Button MakeButton(int32_t group, int32_t y, const char* label, int32_t id, int32_t x, int32_t picture, uint8_t active,
                  uint32_t colour);
// Group 5 removes every button; id -1 a whole group; else the first button of the group
// with the id. True when a button went.
bool RemoveButtons(int32_t group, int32_t id);
// The id of the button clicked this frame, -1 for none.
int32_t GetClickedButtonId();
// Sets the id the scene code reads as clicked this frame, so that game code can open a
// menu as if its button had been clicked.
void SetClickedButtonId(int32_t id);
