// Stand-ins for the shell functions of shell_placeholders.h, each the simplest valid answer
// until its module replaces it.
#include "game/shell/shell_placeholders.h"

#include <cstdio>
#include <cstring>

#include "game/presentation/animation_list.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "media/qzlib.h"

std::list<Button> g_buttonList;

namespace {

struct GroupPlace {
  int32_t originX, originY, count;
};
GroupPlace g_groups[5];
int32_t g_clickedId = -1;
int32_t g_hoveredId = -1;
uint8_t g_previousLeft = 0;

bool IsStacked(int32_t group) { return group == 0 || group == 1 || group == 4; }

bool MouseInside(const Button& b) {
  const bool stacked = IsStacked(b.group);
  const int32_t cx = stacked ? g_groups[b.group].originX + b.xOffset : b.centreX;
  const int32_t cy = stacked ? g_groups[b.group].originY + b.yOffset : b.centreY;
  return g_mouse.x > cx - b.width / 2 && g_mouse.x < cx + b.width / 2 && g_mouse.y > cy - b.height / 2 &&
         g_mouse.y < cy + b.height / 2;
}

}  // namespace

// Stands for MakeButton of the on-screen buttons: the size, the stacking and the own place.
Button MakeButton(int32_t group, int32_t y, const char* label, int32_t id, int32_t x, int32_t picture,
                  uint8_t active, uint32_t colour) {
  Button b{};
  std::snprintf(b.label, sizeof b.label, "%s", label != nullptr ? label : "");
  b.width = static_cast<int32_t>(std::strlen(b.label) * 8.4);
  b.height = 16;
  b.id = id;
  b.group = group < 0 || group > 4 ? 0 : group;
  b.colour = colour;
  b.active = active;
  b.picture = picture;
  if (picture != 0) {
    int w = 0, h = 0;
    if (QueryGraphExtent(picture, &w, &h) == 0) {
      b.pictureWidth = w;
      b.pictureHeight = h;
      b.width = w;
      b.height = h;
    }
  }
  GroupPlace& place = g_groups[b.group];
  if (IsStacked(b.group)) {
    if (place.count == 0) {
      place.originX = x;
      place.originY = y;
    }
    b.yOffset = (b.height + 5) * place.count;
  } else {
    b.centreX = x;
    b.centreY = y;
  }
  place.count += 1;
  return b;
}

// Stands for RemoveButtons of the on-screen buttons.
bool RemoveButtons(int32_t group, int32_t id) {
  bool removed = false;
  for (auto it = g_buttonList.begin(); it != g_buttonList.end();) {
    if ((group == 5 || it->group == group) && (id == -1 || it->id == id)) {
      it = g_buttonList.erase(it);
      removed = true;
      if (id != -1) break;
    } else {
      ++it;
    }
  }
  for (int32_t g = 0; g < 5; ++g) {
    if (group == 5 || g == group) g_groups[g] = GroupPlace{};
  }
  return removed;
}

// Stands for UpdateButtons of the on-screen buttons: the hovered button and a fresh click on it.
void UpdateButtons() {
  g_hoveredId = -1;
  g_clickedId = -1;
  const bool pressed = g_mouse.left && !g_previousLeft;
  for (const Button& b : g_buttonList) {
    if (!b.active || !MouseInside(b)) continue;
    g_hoveredId = b.id;
    if (pressed) g_clickedId = b.id;
    break;
  }
  g_previousLeft = g_mouse.left;
}

// Stands for DrawButtons of the on-screen buttons: labels and pictures, veiled when inactive.
void DrawButtons(int32_t) {
  for (const Button& b : g_buttonList) {
    const bool stacked = IsStacked(b.group);
    const int32_t cx = stacked ? g_groups[b.group].originX + b.xOffset : b.centreX;
    const int32_t cy = stacked ? g_groups[b.group].originY + b.yOffset : b.centreY;
    const int32_t left = cx - b.width / 2, top = cy - b.height / 2;
    if (b.picture != 0) {
      if (b.drawnWidth > 0) {
        DrawGraphStretched(cx - b.drawnWidth / 2, cy - b.drawnHeight / 2, cx + b.drawnWidth / 2,
                           cy + b.drawnHeight / 2, b.picture, 1);
      } else {
        DrawGraphAt(left, top, b.picture, 1);
      }
    }
    if (b.label[0] != 0) DrawStringDefaultFont(left, top, b.label, b.colour, 0);
    if (!b.active || b.dimmed) {
      SelectBlendMode(1, 150);
      DrawBoxShape(left, top, left + b.width, top + b.height, g_standardColours[kGrey], 1);
      SelectBlendMode(0, 0);
    }
  }
}

// Stands for the clicked-button id of the on-screen buttons.
int32_t GetClickedButtonId() { return g_clickedId; }

// Stands for the hovered-button id of the on-screen buttons.
int32_t GetHoveredButtonId() { return g_hoveredId; }

// Stands for FitImageToBox of the on-screen buttons.
void FitImageToBox(Button& button, int32_t boxWidth, int32_t boxHeight) {
  const int32_t w = button.pictureWidth, h = button.pictureHeight;
  if (w <= boxWidth || h <= boxHeight || w <= 0 || h <= 0) return;
  if (w < h) {
    button.drawnHeight = boxHeight;
    button.drawnWidth = static_cast<int32_t>(w * (static_cast<double>(boxHeight) / h));
  } else {
    button.drawnWidth = boxWidth;
    button.drawnHeight = static_cast<int32_t>(h * (static_cast<double>(boxWidth) / w));
  }
  button.width = button.drawnWidth;
  button.height = button.drawnHeight;
}

// Stands for ReadConfig of the data and save files: nothing is read yet.
void ReadConfig() {}

// Stands for ReadSave of the data and save files: no save is read yet.
bool ReadSave() { return false; }

// Stands for ShowBackground of the data and save files: the background picture at the bottom centre.
void ShowBackground(int32_t n) {
  static const char* const kFiles[] = {"ui/buck/ababa_a.png", "ui/buck/ababa_b.png", "ui/buck/ababa_c.png",
                                       "ui/buck/ababa_d.png", "ui/buck/ababa_e.png", "ui/buck/ababa_f.png",
                                       "ui/buck/back_ground.png", "ui/buck/title.png", "ui/buck/dragon_back.png"};
  if (n < 0 || n > 8) return;
  const AnimationPosition existing = FindAnimationAtCell(*g_staticList, g_screenWidth / 2, g_screenHeight);
  if (existing != g_staticList->end()) RemoveImageKey(10, 1, -1);
  RegisterImage(kFiles[n], 1, 1, 10, 1, -1);
  if (existing == g_staticList->end()) AddPictureAnimationAt(*g_staticList, g_screenWidth / 2, g_screenHeight);
}

// Stands for the clearing-class reader of the data and save files.
int32_t GetClearingClass(const Game& game, int32_t map) {
  return map >= 1 && map <= kMapCount ? game.clearingClass[map - 1] : 5;
}

// Stands for the clearing-class writer of the data and save files.
void SetClearingClass(Game& game, int32_t map, int32_t unitClass) {
  if (map >= 1 && map <= kMapCount) game.clearingClass[map - 1] = unitClass;
}

// Stands for the unit-status scene: nothing happens yet.
void RunUnitStatusScene(Game&) {}
