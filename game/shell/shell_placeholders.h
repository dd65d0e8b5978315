// Shell functions the scenes and monitors call whose own modules are still to come: the
// on-screen buttons, the data and save files with the stage backgrounds, and the
// unit-status scene. Each goes once its module lands.
#pragma once

#include <cstdint>
#include <list>

struct Game;

struct Button {
  int32_t xOffset, yOffset;  // from the group origin (groups 0, 1, 4)
  uint8_t dimmed;
  int32_t width, height;
  uint32_t colour;
  int32_t id;
  uint8_t active;
  int32_t group;
  int32_t centreX, centreY;  // groups 2 and 3
  int32_t frameLeft, frameTop, frameRight, frameBottom;
  char label[32];
  int32_t picture;  // 0 for none
  int32_t pictureWidth, pictureHeight;
  int32_t drawnWidth, drawnHeight;
};

extern std::list<Button> g_buttonList;

Button MakeButton(int32_t group, int32_t y, const char* label, int32_t id, int32_t x, int32_t picture,
                  uint8_t active, uint32_t colour);
bool RemoveButtons(int32_t group, int32_t id);
void UpdateButtons();
void DrawButtons(int32_t highlight);
int32_t GetClickedButtonId();
int32_t GetHoveredButtonId();
void FitImageToBox(Button& button, int32_t boxWidth, int32_t boxHeight);

void ReadConfig();
bool ReadSave();
void ShowBackground(int32_t n);
// The clearing class of a map 1..22.
int32_t GetClearingClass(const Game& game, int32_t map);
void SetClearingClass(Game& game, int32_t map, int32_t unitClass);

// Scene 8, the unit-status screen.
void RunUnitStatusScene(Game& game);
