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
