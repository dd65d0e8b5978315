/*
 * Chooses the full-screen background: the file is registered under one fixed image key, and a
 * single picture in the static list at the bottom centre of the screen draws whatever that key
 * holds. Map numbers reach it through a table of background indices per map.
 */
#include "game/shell/backgrounds.h"

#include "game/presentation/animation_list.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"

namespace {

constexpr int32_t kBackgroundKind = 10;
constexpr int32_t kBackgroundIndex = 1;

constexpr const char* kBackgroundFiles[kBackgroundCount] = {
    "ui/buck/ababa_a.png", "ui/buck/ababa_b.png",     "ui/buck/ababa_c.png",
    "ui/buck/ababa_d.png", "ui/buck/ababa_e.png",     "ui/buck/ababa_f.png",
    "ui/buck/back_ground.png", "ui/buck/title.png", "ui/buck/dragon_back.png",
};

// The background of each map 1..22.
constexpr int32_t kMapBackgrounds[kMapCount] = {
    2, 2, 2, 2, 2,  // 1-5
    4, 4, 4, 4,     // 6-9
    5, 5, 5, 5,     // 10-13
    0, 0, 0,        // 14-16
    1,              // 17
    3,              // 18
    5,              // 19
    1, 1, 1,        // 20-22
};

}  // namespace

void ShowBackground(int32_t n) {
  if (n < 0 || n >= kBackgroundCount) return;
  const int32_t x = g_screenWidth / 2;
  const int32_t y = g_screenHeight;
  // The picture standing there shows whatever the key names, so changing the key's file
  // changes the background.
  const bool shown = FindAnimationAtCell(*g_staticList, x, y) != g_staticList->end();
  // The old key is removed first so that registering the new file under it takes its place.
  if (shown) RemoveImageKey(kBackgroundKind, kBackgroundIndex, -1);
  RegisterImage(kBackgroundFiles[n], 1, 1, kBackgroundKind, kBackgroundIndex, -1);
  // Added only when none stands there, so a second call reuses the first picture.
  if (!shown) AddPictureAnimationAt(*g_staticList, x, y);
}

void SelectMapBackground(int32_t map) {
  if (map < 1 || map > kMapCount) return;
  // Maps count from 1: map 18 reads entry 17, background 3.
  ShowBackground(kMapBackgrounds[map - 1]);
}
