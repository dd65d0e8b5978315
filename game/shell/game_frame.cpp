// The game's start-up, its frame and its end.
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "game/shell/mouse.h"
#include "game/shell/scenes.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

namespace {

constexpr int kWindowIcon = 101;
// Draws made and dropped after seeding, so the first draws the game uses lie further on.
constexpr int kDiscardedDraws = 40;

}  // namespace

// Points the game at the global field grid and starts the field-step stamp at the current play
// clock, so the first step is measured from start-up.
int32_t StartGame() {
  SelectWindowMode(1);
  EnableLogOutput(0);
  if (InitMediaLibrary() == -1) return -1;
  QueryScreenState(&g_screenWidth, &g_screenHeight, nullptr);
  g_gameFont = CreateFontHandle("ＭＳ 明朝", -1, -1, 2, -1, -1, 0, -1, -1);
  g_game.grid = &g_fieldGrid;
  g_fieldStepStamp = g_playClock;
  LoadSoundEffects(g_game);
  ResetNovel(g_game.novel);
  InitGame();
  return 0;
}

int32_t InitGame() {
  SetDrawTarget(-2);
  SetGameWindowTitle();
  int now[6] = {};
  GetLocalDateTime(now);
  const int hour = now[3], minute = now[4], second = now[5];
  // For example, 10:05:30 gives 10 × 30 + 5 = 305.
  SeedRandom(static_cast<uint32_t>(hour * second + minute));
  for (int i = 0; i < kDiscardedDraws; ++i) GetRandom(20);
  MakeBasicColours();
  SetUserMessageHook(&HookWindowProc);
  // The hook is installed before this 10 ms timer, so every WM_TIMER reaches HookWindowProc and
  // advances the play clock.
  plat::SetTimer(GetMainWindowHandle(), kPlayClockTimerId, 10, nullptr);
  SetWindowIcon(kWindowIcon);
  ReadScenarioNameTable(g_game.novel);
  return 0;
}

bool RunGameFrame() {
  ClearDrawTarget(nullptr);
  UpdateMouseState(g_game.stage);
  QueryScreenState(&g_screenWidth, &g_screenHeight, nullptr);
  UpdateScene(g_game);
  if (g_game.stage.state == 1) DrawStatusPanel();
  // The overlay list is drawn after the scene and the status panel, so it lies on top of them.
  DrawAnimationList(g_game.overlayList);
  PresentWholeScreen();
  // The end is checked only after the present, so the last frame is still shown before
  // ShutdownGame.
  if (PumpWindowMessages() == -1 || g_exitFlag) {
    ShutdownGame();
    return false;
  }
  if (g_errorFlag) {
    LogAndShowText("問題が発生したため終了します。");
    ShutdownGame();
    return false;
  }
  return true;
}

int32_t WinMain() {
  if (StartGame() == -1) return -1;
  while (RunGameFrame()) {
  }
  return 0;
}

// Pictures are freed and the timer killed while the library and its window still exist;
// EndMediaLibrary comes last.
void ShutdownGame() {
  // A stage left in play still holds its bosses, which its boss list owns.
  ClearBossList();
  FreeClassPictures();
  FreeAllImages();
  plat::KillTimer(GetMainWindowHandle(), kPlayClockTimerId);
  SetMouseCursor(-1);
  EndMediaLibrary();
}
