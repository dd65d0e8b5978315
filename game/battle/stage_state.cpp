// The stage state machine: play, game over, victory with the result window, the retire
// menu, scenario playback and the change of map inside the stage scene, and the start of
// a stage.
#include <cstdio>
#include <cstdlib>

#include "game/battle/field_grid.h"
#include "game/battle/stage_controller.h"
#include "game/battle/stage_flow.h"
#include "game/battle/magic.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/shell/backgrounds.h"
#include "game/shell/buttons.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/messages.h"
#include "game/shell/monitor.h"
#include "game/shell/mouse.h"
#include "game/shell/save_file.h"
#include "game/shell/scenes.h"
#include "game/shell/sound_slots.h"
#include "game/shell/stage_progress.h"
#include "game/shell/stage_scripts.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"

// 1 while the field markers are drawn at full alpha. RunPlay changes the alpha only when the right
// button's state disagrees with this flag, so SetMarkerAlpha runs once per press and once per
// release, not every frame.
uint8_t g_markersOpaque = 1;
// 1 means the next RunGameOver call is the first frame of a game over and must show the banner. It
// is set back to 1 when the game over ends, ready for the next one.
uint8_t g_gameOverEntry = 1;
// Blend amount for the black fill over the game-over banner. It starts at 0 and grows by 1 each
// frame the banner is still shown.
int32_t g_gameOverFade = 0;

namespace {

// Play-clock ticks that must pass before a hovered-cell click may select a cell. The wait runs
// both after the command mode last settled and after the last button click.
constexpr int32_t kSettleTicks = 20;
constexpr int32_t kBannerLayer = 11;
constexpr int32_t kLastMap = 18;
constexpr int32_t kEndingFirstEvent = 80;
constexpr int32_t kEndingSecondEvent = 81;
constexpr int32_t kEndingMusic = 13;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 1;
constexpr int32_t kGrey = 2;

// Depends on the novel states from reading to click-wait forming one unbroken range of values.
bool ScenarioPlaying(const NovelEngine& engine) {
  return engine.state >= kNovelReading && engine.state <= kNovelClickWait;
}

// Loads the scenario of name-table entry n, queued behind what plays, as the current
// event, once its one-shot flag fires.
void StartEventScenario(NovelEngine& engine, int32_t n) {
  if (!FireEvent(n, engine)) return;
  engine.clickHoldCounter = 0;
  engine.clickFlag = 0;
  // Room for the 4 characters of "scn/" plus a name-table entry. snprintf cuts a name that is too
  // long instead of writing past the buffer.
  char path[4 + kNovelNameSize];
  std::snprintf(path, sizeof path, "scn/%s", engine.nameTable[n]);
  loadFile(0, engine, path);
  // Set after the load so RunScenarioState can tell which event is playing, for example the two
  // ending events on the last map.
  engine.eventNumber = n;
}

void FillScreen(int32_t colour) {
  // Covers the whole screen with one standard colour. Callers that want it translucent set the
  // blend mode before calling and reset it after.
  DrawBoxShape(0, 0, g_screenWidth, g_screenHeight, g_standardColours[colour], 1);
}

bool GameOverBannerShown() {
  // The banner is the overlay animation on the banner layer that belongs to no cell (column and
  // row -1). The game-over fade lasts as long as this animation stays in the list.
  for (const Animation& a : *g_overlayList) {
    if (a.layer == kBannerLayer && a.column == -1 && a.row == -1) return true;
  }
  return false;
}

void ClearLists(Game& game, bool overlayToo) {
  ClearAnimationList(game.staticList);
  ClearAnimationList(game.fieldList);
  if (overlayToo) ClearAnimationList(game.overlayList);
}

void RunPlay(StageController& controller) {
  // Runs one frame of play: the turn logic chooses the next state, and right-button dimming and
  // monitor events are handled after it.
  FieldGrid& grid = *controller.grid;
  // On the first play frame after another state, the view origin is applied before the turn runs.
  // It is applied again after the turn, which may move the view.
  if (controller.previousState != kStagePlay) {
    controller.previousState = kStagePlay;
    ApplyViewOriginChange(grid, controller);
  }
  controller.state = RunTurn(controller);
  ApplyViewOriginChange(grid, controller);
  if (g_mouse.right && g_markersOpaque) {
    SetMarkerAlpha(150);
    g_markersOpaque = 0;
  } else if (!g_mouse.right && !g_markersOpaque) {
    SetMarkerAlpha(255);
    g_markersOpaque = 1;
  }
  // The monitor checks for its event, then its request bits are cleared. Bits raised with
  // RaiseMonitorBits during the turn are therefore seen in exactly one check.
  if (controller.monitor != nullptr) {
    controller.monitor->CheckEvent();
    controller.monitor->requestBits = 0;
  }
}

void RunRestart(StageController& controller) {
  Game& game = *controller.game;
  FieldGrid& grid = *controller.grid;
  StartStage(grid, 0);
  StartEventScenario(game.novel, 0);
  SetNovelArgs(game.novel, "s", "階段へ到達");
  ApplyViewOriginChange(grid, controller);
  // ResetStageController leaves the state at restart, so the play state must be set after it, or
  // the next frame would restart the stage again.
  ResetStageController(controller, grid, game);
  controller.state = kStagePlay;
}

int32_t RunGameOver(StageController& controller) {
  Game& game = *controller.game;
  // On the first frame the banner is shown and the fade restarts. On later frames the screen
  // darkens step by step while the banner stays up. The frame after the banner is gone clears the
  // lists, moves to the leave state and returns the title scene.
  if (g_gameOverEntry) {
    g_gameOverEntry = 0;
    controller.previousState = kStageGameOver;
    g_gameOverFade = 0;
    ShowBanner(kBannerGameOver);
  }
  if (GameOverBannerShown()) {
    SelectBlendMode(1, g_gameOverFade);
    g_gameOverFade += 1;
    FillScreen(kBlack);
    SelectBlendMode(0, 0);
    return kSceneStage;
  }
  g_gameOverEntry = 1;
  FillScreen(kBlack);
  controller.state = kStageLeave;
  ClearLists(game, true);
  DrawNovelWaitIcon(game.novel);
  return kSceneTitle;
}

int32_t RunWon(StageController& controller) {
  Game& game = *controller.game;
  // Stays in the stage scene until UpdateWin reports the result window done. The clear is then
  // recorded and saved exactly once.
  if (!UpdateWin(controller)) return kSceneStage;
  const int32_t map = controller.mapNumber;
  // The clearing class comes from the first unit in the list, if any unit is left.
  if (!g_unitList.empty()) SetClearingClass(game, map, g_unitList.front().unitClass);
  UnlockNextMap(map, game);
  AddClearCount(game, map);
  WriteSave();
  // Any map but the last returns to stage select. The last map instead starts ending event 80 with
  // the ending music and stays in the stage scene. The next RunStageState call then sees the
  // scenario playing and switches to the scenario state.
  if (map != kLastMap) return kSceneStageSelect;
  StartEventScenario(game.novel, kEndingFirstEvent);
  SetBgm(game, kEndingMusic);
  return kSceneStage;
}

int32_t RunRetireMenu(StageController& controller) {
  Game& game = *controller.game;
  int32_t result = kSceneStage;
  // The two buttons are built only on the first frame of the menu. Later frames only poll for a
  // click.
  if (controller.previousState != kStageRetireMenu) {
    controller.previousState = kStageRetireMenu;
    RemoveButtons(kAllButtonGroups, -1);
    const uint32_t white = g_standardColours[kWhite];
    g_buttonList.push_back(MakeButton(0, g_screenHeight / 2, "リタイア", kButtonRetire, g_screenWidth / 2, 0, 1, white));
    g_buttonList.push_back(MakeButton(0, g_screenHeight / 2, "戻る", kButtonBack, g_screenWidth / 2, 0, 1, white));
  }
  const int32_t clicked = GetClickedButtonId();
  // Retire leaves the state as it is and asks for the stage select scene. Back removes the
  // buttons, restarts the music slot if one is loaded, and resumes play.
  if (clicked == kButtonRetire) {
    ClearLists(game, true);
    SetBgm(game, 0);
    result = kSceneStageSelect;
  } else if (clicked == kButtonBack) {
    RemoveButtons(kAllButtonGroups, -1);
    if (game.musicSlot != nullptr) PlaySoundSlot(game.musicSlot);
    controller.state = kStagePlay;
  }
  // A grey veil is drawn at blend 100 over the stage on every menu frame.
  SelectBlendMode(1, 100);
  FillScreen(kGrey);
  SelectBlendMode(0, 255);
  return result;
}

int32_t RunScenarioState(StageController& controller) {
  Game& game = *controller.game;
  NovelEngine& engine = game.novel;
  const bool ending = controller.mapNumber == kLastMap;
  // While the novel plays, this state only paints the ending events' backgrounds: black for event
  // 80, white for event 81. Everything else returns at once.
  if (ScenarioPlaying(engine)) {
    if (ending && (engine.eventNumber == kEndingFirstEvent || engine.eventNumber == kEndingSecondEvent)) {
      FillScreen(engine.eventNumber == kEndingFirstEvent ? kBlack : kWhite);
      AdvanceNovel(engine);
    }
    return kSceneStage;
  }
  int32_t result = kSceneStage;
  // When event 80 ends, the music goes silent and event 81 is queued. Once the state is restored
  // below, the next frame sees 81 playing and re-enters this state. When event 81 ends, the field
  // lists are cleared and the intro scene is asked for.
  if (ending && engine.eventNumber == kEndingFirstEvent) {
    FillScreen(kBlack);
    AdvanceNovel(engine);
    SetBgm(game, kSilence);
    StartEventScenario(engine, kEndingSecondEvent);
  } else if (ending && engine.eventNumber == kEndingSecondEvent) {
    FillScreen(kWhite);
    AdvanceNovel(engine);
    ClearAnimationList(game.fieldList);
    ClearAnimationList(game.staticList);
    result = kSceneIntro;
  }
  // Returns to the state that was saved when the scenario took over in RunStageState.
  controller.state = controller.previousState;
  return result;
}

void RunMapChange(StageController& controller) {
  Game& game = *controller.game;
  FieldGrid& grid = *controller.grid;
  // The first unit's record is carried across the reload. Only its cell and facing are taken from
  // the unit the new map places, so all of its other fields survive the change. If there is no
  // unit before or after the reload, the new map's unit is left as it is.
  const bool kept = !g_unitList.empty();
  UnitRecord copy = kept ? g_unitList.front() : UnitRecord{};
  StartStage(grid, controller.mapNumber);
  ResetStageController(controller, grid, game);
  if (kept && !g_unitList.empty()) {
    UnitRecord& unit = g_unitList.front();
    copy.column = unit.column;
    copy.row = unit.row;
    copy.facing = unit.facing;
    unit = copy;
  }
  // Overrides the restart state that ResetStageController set.
  controller.state = kStagePlay;
  UpdateUnitStatusEffects();
}

}  // namespace

void ResetStageController(StageController& controller, FieldGrid& grid, Game& game) {
  controller.turnCount = 0;
  controller.waitFrames = 0;
  controller.commandMode = 0;
  controller.settledMode = 0;
  // Stamped with the current clock, so a mode change right after the reset must still wait
  // kSettleTicks before it counts as settled.
  controller.settledModeStamp = g_playClock;
  // 255 means no cell, the same sentinel the hover checks in RunStageState use.
  controller.selectedColumn = controller.selectedRow = 255;
  controller.phase = controller.previousPhase = 0;
  controller.state = controller.previousState = kStageRestart;
  controller.grid = &grid;
  controller.game = &game;
  CentreFieldView(&controller, grid);
  // Any previous monitor is deleted before a new one is created for the controller's map number,
  // so only one monitor exists at a time.
  if (controller.monitor != nullptr) DeleteMonitor(controller.monitor);
  controller.monitor = CreateMonitor(&game, controller.mapNumber);
}

void StartStage(FieldGrid& grid, int32_t map) {
  g_mouse.wheelEnabled = 1;
  LoadMapData(grid, map);
  SelectMapBackground(map);
  // The music is always chosen for the global game, whatever grid is passed in.
  SelectMapBgm(g_game, map);
  g_viewOriginX = g_screenWidth / 2 - 274;
  g_viewOriginY = g_screenHeight / 2;
}

int32_t RunStageState(StageController& controller) {
  int32_t result = kSceneStage;
  // A positive waitFrames pauses the whole state machine. Each call only counts it down by 1.
  if (controller.waitFrames > 0) {
    controller.waitFrames -= 1;
    return kSceneStage;
  }
  // A controller with no game or grid is bound to the globals on its first run.
  Game& game = controller.game != nullptr ? *controller.game : g_game;
  if (controller.game == nullptr) controller.game = &game;
  if (controller.grid == nullptr) controller.grid = &g_fieldGrid;
  // A scenario that starts in any state takes over. The interrupted state is saved and restored
  // when the scenario ends.
  if (ScenarioPlaying(game.novel) && controller.state != kStageScenario) {
    controller.previousState = controller.state;
    controller.state = kStageScenario;
  }
  controller.hoveredColumn = g_hoverColumn;
  controller.hoveredRow = g_hoverRow;
  // Selects the hovered cell on a fresh left press, unless the hover is off the field (255) or the
  // command mode is targeting.
  if (LeftButtonPressedNow() && g_hoverColumn != 255 && g_hoverRow != 255 &&
      (controller.commandMode & kModeTargeting) == 0) {
    const int32_t now = g_playClock;
    // Example: the mode changes while settledModeStamp is 90. A click at clock 100 (10 ticks
    // later) neither settles the mode nor selects a cell. A click at clock 111 (21 ticks) settles
    // the mode, and it selects the cell if the last button click was more than 20 ticks before.
    if (controller.commandMode != controller.settledMode && std::abs(now - controller.settledModeStamp) > kSettleTicks) {
      controller.settledMode = controller.commandMode;
      controller.settledModeStamp = now;
    }
    if (std::abs(now - g_buttonState.lastClickStamp) > kSettleTicks && controller.commandMode == controller.settledMode) {
      controller.selectedColumn = g_hoverColumn;
      controller.selectedRow = g_hoverRow;
    }
  }
  switch (controller.state) {
    case kStageIdle:
    case kStageIdleToo:
      break;
    case kStagePlay:
      RunPlay(controller);
      break;
    case kStageRestart:
      RunRestart(controller);
      break;
    case kStageGameOver:
      result = RunGameOver(controller);
      break;
    case kStageWon:
      result = RunWon(controller);
      break;
    case kStageRetireMenu:
      result = RunRetireMenu(controller);
      break;
    case kStageScenario:
      result = RunScenarioState(controller);
      break;
    case kStageBackToPlay:
      controller.state = kStagePlay;
      break;
    // Asks for the title scene and sets the state back to restart, so the next entry into the
    // stage begins afresh.
    case kStageLeave:
      RemoveButtons(kAllButtonGroups, -1);
      result = kSceneTitle;
      controller.state = kStageRestart;
      break;
    case kStageMapChange:
      RunMapChange(controller);
      break;
    default:
      LogAndShowText("ゲームの状態管理エラー");
      break;
  }
  return result;
}
