// Scene 7, stage select: the stages of one chapter as picture buttons, the arrows to the
// chapters before and after it, and the way back to the title.
#include "game/shell/backgrounds.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/scenes.h"
#include "game/shell/stage_progress.h"
#include "media/qzlib.h"

namespace {

// Ids of the arrow and back buttons, kept above the stage ids 0..3 so the click test can tell them
// apart.
constexpr int32_t kPreviousId = 100;
constexpr int32_t kNextId = 101;
constexpr int32_t kBackId = 102;
// Group of the stage and arrow buttons; the back button uses group 3.
constexpr int32_t kStageGroup = 2;
constexpr int32_t kMostStageButtons = 4;
constexpr int32_t kStageSpacing = 180;

// The chapter on show and the index of its first stage, to which a stage button's id is added;
// both persist between visits.
int32_t g_shownChapter = 0;
int32_t g_firstStageIndex = 0;

// The number of stages in the chapters before c.
int32_t FirstStageIndex(int32_t c) {
  int32_t sum = 0;
  for (int32_t i = 0; i < c; ++i) sum += kStagesPerChapter[i];
  return sum;
}

// A missing picture (-1) becomes 0 for MakeButton.
int32_t PictureOrNone(int32_t handle) { return handle == -1 ? 0 : handle; }

void ShowChapter(Game& game, int32_t c) {
  g_shownChapter = c;
  g_firstStageIndex = FirstStageIndex(c);
  MakeStageButtons(game);
}

struct Hint {
  int32_t id;
  const char* text;
};
constexpr Hint kHints[] = {
    {kPreviousId, "前のステージへ"},
    {kNextId, "次のステージへ"},
    {kBackId, "タイトルへ戻ります"},
};

}  // namespace

// Rebuilds only the stage buttons with ids 0..3; the arrows and back button stay.
void MakeStageButtons(Game& game) {
  for (int32_t id = 0; id < kMostStageButtons; ++id) RemoveButtons(kStageGroup, id);
  const int32_t lastMap = FirstStageIndex(g_shownChapter + 1);
  // With chapter 3 shown (maps 6..8) and 7 as highest map, open is 7-5 = 2, so maps 6 and 7 are
  // open and 8 is veiled; a highest map past 8 opens all, and one before 6 opens none.
  const int32_t open = game.highestMap > lastMap ? kMostStageButtons : game.highestMap - g_firstStageIndex;
  const ImageRecordPosition pictures = FindImageRecord(8, 0, -1);
  const int32_t count = kStagesPerChapter[g_shownChapter];
  for (int32_t id = 0; id < count; ++id) {
    // A row of three keeps 20 pixels between pictures of the sample's 160-pixel width.
    const int32_t x = g_screenWidth / 2 + (id - (count - 1) / 2) * kStageSpacing;
    const int32_t picture =
        pictures == g_imageTable.end() ? 0 : PictureOrNone(GetImageHandle(pictures, g_firstStageIndex + id));
    const bool isOpen = id < open;
    // A stage not yet open is shown veiled and never answers a click.
    Button button = MakeButton(kStageGroup, g_screenHeight / 2, "", id, x, picture, isOpen ? 1 : 0,
                               g_standardColours[kWhite]);
    button.dimmed = isOpen ? 0 : 1;
    g_buttonList.push_back(button);
  }
}

void RunStageSelectScene(Game& game, bool entering) {
  const uint32_t white = g_standardColours[kWhite];
  if (entering) {
    // Coming from the title, the shown stage starts at the highest unlocked map.
    if (game.previousScene == kSceneTitle) game.stage.mapNumber = game.highestMap;
    RemoveButtons(5, -1);
    ShowBackground(6);
    int32_t sum = 0;
    // Picks the first chapter whose running stage total reaches the map: map 6 gives totals 1, 4,
    // 5, 8, so chapter 3; a map above 18 matches none, and the previous chapter stays.
    for (int32_t c = 0; c < kChapterCount; ++c) {
      sum += kStagesPerChapter[c];
      if (sum >= game.stage.mapNumber) {
        g_shownChapter = c;
        break;
      }
    }
    ShowChapter(game, g_shownChapter);
    g_buttonList.push_back(MakeButton(kStageGroup, g_screenHeight / 2, "", kPreviousId, 20,
                                      PictureOrNone(GetImageHandleByKey(12, 10, -1, 0)), 1, white));
    g_buttonList.push_back(MakeButton(kStageGroup, g_screenHeight / 2, "", kNextId, g_screenWidth - 20,
                                      PictureOrNone(GetImageHandleByKey(12, 10, -1, 1)), 1, white));
    g_buttonList.push_back(MakeButton(3, g_screenHeight - 30, "戻る", kBackId, g_screenWidth / 2, 0, 1, white));
  }
  const int32_t clicked = GetClickedButtonId();
  if (clicked >= 0 && clicked < kMostStageButtons) {
    game.scene = kSceneUnitStatus;
    // A stage id becomes a 1-based map number: chapter 3's second button gives 5+1+1 = 7.
    game.stage.mapNumber = g_firstStageIndex + clicked + 1;
  } else if (clicked == kPreviousId) {
    if (g_shownChapter > 0) ShowChapter(game, g_shownChapter - 1);
  } else if (clicked == kNextId) {
    if (g_shownChapter < kChapterCount - 1) ShowChapter(game, g_shownChapter + 1);
  } else if (clicked == kBackId) {
    game.scene = kSceneTitle;
  }
  // The hint of a hovered arrow or back button is drawn at the top left each step.
  const int32_t hovered = GetHoveredButtonId();
  for (const Hint& hint : kHints) {
    if (hint.id == hovered) DrawStringWithFont(20, 20, hint.text, white, g_gameFont, 0, 0);
  }
}
