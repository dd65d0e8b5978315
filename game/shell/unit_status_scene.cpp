// Scene 8, unit status: the player picks one of the characters that have joined, then a
// level up to that character's cap; the second 決定 loads the stage, and once no scenario
// plays any more the stage scene starts on the map's opening scenario.
#include <cstdio>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "game/shell/novel_engine.h"
#include "game/shell/scenes.h"
#include "game/shell/stage_progress.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kPortraitId = 0;
constexpr int32_t kLevelDownId = 102;
constexpr int32_t kLevelUpId = 103;
constexpr int32_t kPreviousId = 100;
constexpr int32_t kNextId = 101;
constexpr int32_t kDecideId = 104;
constexpr int32_t kBackId = 105;
constexpr int32_t kCancelId = 106;
constexpr int32_t kButtonGroup = 3;

constexpr int32_t kMenuSound = 34;    // effect 1034
constexpr int32_t kReturnSound = 38;  // effect 1038

// The chosen level before the first 決定, and once the choice is made.
constexpr int32_t kNoLevel = -1;
constexpr int32_t kChoiceMade = 255;

// The portrait with its arrows on the left, the figures on the right, the three text
// buttons along the bottom.
constexpr int32_t kPortraitX = 170;
constexpr int32_t kPortraitY = 210;
constexpr int32_t kArrowSpacing = 110;
constexpr int32_t kTextX = 330;
constexpr int32_t kTextTop = 110;
constexpr int32_t kLineStep = 30;
constexpr int32_t kLevelLine = 5;
constexpr int32_t kLevelDownX = 470;
constexpr int32_t kLevelUpX = 570;

struct UnitStatusState {
  int32_t level = kNoLevel;  // L
  int32_t character = 0;     // c
  UnitRecord shown;          // the unit of class c at the shown level, off the field
};
UnitStatusState g_status;

int32_t PictureOrNone(int32_t handle) { return handle == -1 ? 0 : handle; }

// Picture 0 of the class's picture array (its portrait), -1 when none is loaded.
int32_t ClassPortrait(int32_t unitClass) {
  if (unitClass < 0 || unitClass >= kUnitClassCount) return -1;
  const std::vector<int32_t>& pictures = g_unitClassTable[unitClass].pictureHandles;
  return pictures.empty() ? -1 : pictures[0];
}

bool Joined(int32_t c) { return c >= 0 && c < kCharacterCount && g_characterJoined[c] != 0; }

bool ScenarioPlaying(const NovelEngine& engine) {
  return engine.state >= kNovelReading && engine.state <= kNovelClickWait;
}

int32_t ShownLevel(const Game& game) {
  if (g_status.level == kChoiceMade) return game.chosenLevel;
  return g_status.level >= 1 ? g_status.level : 1;
}

// The shown unit is built off the field, so no sprite of it may stay on the field list.
void RebuildShownUnit(const Game& game) {
  g_status.shown = CreateUnit(g_status.character, 0, -1, -1);
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, -1, -1, &found);
  if (found) EraseAnimation(*g_fieldList, sprite);
  SetUnitLevel(g_status.shown, ShownLevel(game));
}

void MakePortraitButton() {
  RemoveButtons(kButtonGroup, kPortraitId);
  const int32_t c = g_status.character;
  g_buttonList.push_back(MakeButton(kButtonGroup, kPortraitY, "", kPortraitId, kPortraitX,
                                    PictureOrNone(ClassPortrait(c)), Joined(c) ? 1 : 0,
                                    g_standardColours[kWhite]));
}

void MakeArrows(int32_t leftId, int32_t leftX, int32_t rightId, int32_t rightX, int32_t y) {
  const uint32_t white = g_standardColours[kWhite];
  g_buttonList.push_back(
      MakeButton(kButtonGroup, y, "", leftId, leftX, PictureOrNone(GetImageHandleByKey(12, 10, -1, 0)), 1, white));
  g_buttonList.push_back(
      MakeButton(kButtonGroup, y, "", rightId, rightX, PictureOrNone(GetImageHandleByKey(12, 10, -1, 1)), 1, white));
}

void EnterUnitStatus(Game& game) {
  // The stage-select buttons share ids with this screen's: they go first.
  RemoveButtons(kAllButtonGroups, -1);
  g_status.level = kNoLevel;
  g_status.character = 0;
  RebuildShownUnit(game);
  MakePortraitButton();
  MakeArrows(kPreviousId, kPortraitX - kArrowSpacing, kNextId, kPortraitX + kArrowSpacing, kPortraitY);
  const uint32_t white = g_standardColours[kWhite];
  const int32_t y = g_screenHeight - 40;
  const int32_t centre = g_screenWidth / 2;
  g_buttonList.push_back(MakeButton(kButtonGroup, y, "決定", kDecideId, centre - 140, 0, 1, white));
  g_buttonList.push_back(MakeButton(kButtonGroup, y, "戻す", kBackId, centre, 0, 1, white));
  g_buttonList.push_back(MakeButton(kButtonGroup, y, "キャンセル", kCancelId, centre + 140, 0, 1, white));
}

void DrawFigures(const Game& game) {
  const uint32_t white = g_standardColours[kWhite];
  const UnitRecord& unit = g_status.shown;
  char line[96];
  int32_t y = kTextTop;
  auto draw = [&](int32_t x) {
    DrawStringWithFont(x, y, line, white, g_gameFont, 0, 0);
    y += kLineStep;
  };
  std::snprintf(line, sizeof line, "NAME:%5s", unit.name != nullptr ? unit.name : "");
  draw(kTextX);
  std::snprintf(line, sizeof line, "HP:  %5d", unit.hp);
  draw(kTextX);
  std::snprintf(line, sizeof line, "MP:  %5d", unit.mp);
  draw(kTextX);
  std::snprintf(line, sizeof line, "RECOMMENDED MAP LEVEL：%02d", GetRecommendedLevel(game.stage.mapNumber));
  draw(kTextX);
  y = kTextTop + kLevelLine * kLineStep;
  std::snprintf(line, sizeof line, "LEVEL");
  DrawStringWithFont(kTextX, y, line, white, g_gameFont, 0, 0);
  // The sentinels stay inside: no number before a level is offered, and the confirmed
  // level once the choice is made.
  if (g_status.level == kNoLevel) {
    std::snprintf(line, sizeof line, "--");
  } else {
    std::snprintf(line, sizeof line, "%02d", g_status.level == kChoiceMade ? game.chosenLevel : g_status.level);
  }
  DrawStringWithFont((kLevelDownX + kLevelUpX) / 2 - 8, y, line, white, g_gameFont, 0, 0);
}

void RequestSound(Game& game, int32_t n) { game.soundRequests[n] = 1; }

// The second 決定: the choice is kept, the stage is loaded and its units take the level.
void EnterStage(Game& game) {
  RequestSound(game, kMenuSound);
  game.chosenLevel = g_status.level;
  game.chosenCharacter = g_status.character;
  g_status.level = kChoiceMade;
  const int32_t map = game.stage.mapNumber;
  SetStage(game, map);
  FieldGrid& grid = game.grid != nullptr ? *game.grid : g_fieldGrid;
  StartStage(grid, game.stage.mapNumber);
  ResetStageController(game.stage, grid, game);
  for (UnitRecord& unit : g_unitList) SetUnitLevel(unit, game.chosenLevel);
  SetMouseCursor(game.chosenCharacter + 2);
  RemoveButtons(kAllButtonGroups, -1);
}

}  // namespace

void RunUnitStatusScene(Game& game, bool entering) {
  // A held right button before the choice starts the screen over.
  if (entering || (g_mouse.right && g_status.level != kChoiceMade)) EnterUnitStatus(game);
  DrawFigures(game);
  if (g_status.level == kChoiceMade) {
    if (ScenarioPlaying(game.novel)) return;
    StartStageScenario(game.novel, game.stage.mapNumber);
    game.scene = kSceneStage;
    game.stage.state = 2;
    return;
  }
  const int32_t c = g_status.character;
  switch (GetClickedButtonId()) {
    case kPreviousId:
    case kNextId: {
      const int32_t next = c + (GetClickedButtonId() == kNextId ? 1 : -1);
      if (next < 0 || next >= kCharacterCount) break;
      g_status.character = next;
      RebuildShownUnit(game);
      MakePortraitButton();
      break;
    }
    case kDecideId:
      if (!Joined(c)) break;
      if (g_status.level == kNoLevel) {
        RemoveButtons(kButtonGroup, kPreviousId);
        RemoveButtons(kButtonGroup, kNextId);
        const int32_t y = kTextTop + kLevelLine * kLineStep + 8;
        MakeArrows(kLevelDownId, kLevelDownX, kLevelUpId, kLevelUpX, y);
        g_status.level = 1;
        RebuildShownUnit(game);
        RequestSound(game, kMenuSound);
      } else {
        EnterStage(game);
      }
      break;
    case kLevelDownId:
      if (g_status.level > 1) {
        g_status.level -= 1;
        RebuildShownUnit(game);
      }
      RequestSound(game, kMenuSound);
      break;
    case kLevelUpId:
      if (g_status.level < g_levelCap[c]) {
        g_status.level += 1;
        RebuildShownUnit(game);
      }
      RequestSound(game, kMenuSound);
      break;
    case kBackId:
      RequestSound(game, kReturnSound);
      if (g_status.level == kNoLevel) game.scene = kSceneStageSelect;
      break;
    case kCancelId:
      RequestSound(game, kReturnSound);
      game.scene = kSceneTitle;
      break;
    default:
      break;
  }
}
