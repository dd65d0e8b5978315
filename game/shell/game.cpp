#include "game/shell/game.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/messages.h"
#include "game/shell/monitor.h"
#include "game/shell/sound_slots.h"
#include "game/shell/stage_progress.h"
#include "media/qzlib.h"

void ConstructGame(Game& game) {
  InitNovel(game.novel);
  if (std::accumulate(std::begin(kStagesPerChapter), std::end(kStagesPerChapter), 0) != kSelectableStageCount) {
    LogAndShowText("ステージ総数が合いません！");
  }
  game.bgmVolume = 10;
  game.seVolume = 10;
  game.musicSlot = nullptr;
  game.scene = 1;
  game.previousScene = 0;
  std::fill(std::begin(game.enemyKindsMet), std::end(game.enemyKindsMet), 0);
  SoundSlot* sentinel = new SoundSlot;
  sentinel->kind = kSentinelSlot;
  sentinel->owner = &game;
  sentinel->previous = sentinel;
  sentinel->next = sentinel;
  game.soundSlots = sentinel;
}

void DestroyGame(Game& game) {
  // The global game goes after the program has ended the library: what the library's
  // end has freed already is not touched again.
  const plat::HWND window = GetMainWindowHandle();
  if (window != nullptr) plat::KillTimer(window, kPlayClockTimerId);
  while (game.soundSlots != nullptr) {
    // The library's end has deleted every sound with its sound system.
    if (window == nullptr) game.soundSlots->handle = -1;
    DeleteSoundSlot(game.soundSlots);
  }
  delete game.stage.monitor;
  game.stage.monitor = nullptr;
  FreeNovelResources(game.novel);
}
