// Scene 5, the gallery: a thumbnail for each unlocked bonus picture, four to a row; a
// click shows the picture over the whole screen until it is clicked again.
#include <cstdio>

#include "game/shell/backgrounds.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/image_table.h"
#include "game/shell/scenes.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kBonusPictureKind = 2;
constexpr int32_t kBonusPictureIndex = 100;  // + picture 1..8
constexpr int32_t kThumbnailSize = 150;
constexpr int32_t kThumbnailsPerRow = 4;
constexpr int32_t kShownPictureId = 102;
constexpr int32_t kBackId = 103;
// Thumbnails are group 2; the shown picture and the way back stand apart in group 3, so
// that hiding the thumbnails leaves them.
constexpr int32_t kThumbnailGroup = 2;
constexpr int32_t kOwnGroup = 3;

int32_t BonusPicture(int32_t i) { return GetImageHandleByKey(kBonusPictureKind, kBonusPictureIndex + i, -1, 0); }

// A missing picture makes a button without one.
int32_t PictureOrNone(int32_t handle) { return handle == -1 ? 0 : handle; }

}  // namespace

void GalleryPage(Game&) {
  for (int32_t id = 0; id < kBonusPictureCount; ++id) RemoveButtons(kThumbnailGroup, id);
  for (int32_t i = 1; i <= kBonusPictureCount; ++i) {
    if (!g_bonusUnlocked[i - 1]) continue;
    // Each picture keeps its own place in the grid.
    const int32_t slot = i - 1;
    const int32_t x = 80 + 160 * (slot % kThumbnailsPerRow);
    const int32_t y = 130 + 170 * (slot / kThumbnailsPerRow);
    Button button = MakeButton(kThumbnailGroup, y, "", i - 1, x, PictureOrNone(BonusPicture(i)), 1,
                               g_standardColours[kWhite]);
    FitImageToBox(button, kThumbnailSize, kThumbnailSize);
    g_buttonList.push_back(button);
  }
}

void RunGalleryScene(Game& game, bool entering) {
  if (entering) {
    RemoveButtons(5, -1);
    ShowBackground(6);
    for (int32_t i = 1; i <= kBonusPictureCount; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "bonus/cg%d_final.png", i);
      RegisterImage(name, 1, 1, kBonusPictureKind, kBonusPictureIndex + i, -1);
    }
    GalleryPage(game);
    g_buttonList.push_back(MakeButton(kOwnGroup, g_screenHeight - 30, "タイトルに戻る", kBackId,
                                      g_screenWidth - 100, 0, 1, g_standardColours[kWhite]));
  }
  const int32_t clicked = GetClickedButtonId();
  if (clicked >= 0 && clicked < kBonusPictureCount) {
    RemoveButtons(kThumbnailGroup, -1);
    g_buttonList.push_back(MakeButton(kOwnGroup, g_screenHeight / 2, "", kShownPictureId, g_screenWidth / 2,
                                      PictureOrNone(BonusPicture(clicked + 1)), 1, g_standardColours[kWhite]));
  } else if (clicked == kShownPictureId) {
    RemoveButtons(kOwnGroup, kShownPictureId);
    GalleryPage(game);
  } else if (clicked == kBackId) {
    game.scene = kSceneTitle;
    RemoveButtons(5, -1);
    for (int32_t i = 1; i <= kBonusPictureCount; ++i) RemoveImageKey(kBonusPictureKind, kBonusPictureIndex + i, -1);
  }
}
