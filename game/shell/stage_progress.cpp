/*
 * Keeps per-map progress in the game object: the highest unlocked map, clear counts and winning
 * classes. Each is indexed by map number minus one after a range check on 1..kMapCount that
 * reports bad numbers. Only winning the highest unlocked map moves it on, one map at a time up to
 * 18, while maps 19 and 22 have their own steps.
 */
#include "game/shell/stage_progress.h"

#include <algorithm>

#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/messages.h"

namespace {

// The stage group of maps 1..22.
constexpr int32_t kStageGroupOfMap[kMapCount] = {
    0,           // 1
    1, 1, 1, 1,  // 2-5
    2, 2, 2, 2,  // 6-9
    3, 3, 3, 3,  // 10-13
    4, 4, 4, 4, 4,  // 14-18
    3,           // 19
    4, 4, 4,     // 20-22
};

bool IsMapNumber(int32_t map) { return map >= 1 && map <= kMapCount; }

void ReportStageNumber(int32_t map) { ShowMessage(map - 1, 255, "ステージ番号エラー"); }

}  // namespace

int32_t ConvMapToStage(int32_t map) {
  if (!IsMapNumber(map)) {
    ShowMessage(map, 255, "error:ConvMapToStage無効なマップ番号です");
    return -1;
  }
  return kStageGroupOfMap[map - 1];
}

void UnlockNextMap(int32_t map, Game& game) {
  int32_t& highest = game.highestMap;
  // Winning map 5 with 5 highest opens 6, and winning map 3 afterwards changes nothing; winning
  // map 17 opens 18, the last selectable stage.
  if (highest == map && map <= kSelectableStageCount - 1) {
    highest += 1;
  } else if (map == 19 && highest == 13) {
    highest = 14;
  } else if (map == 22 && highest == 17) {
    highest = 18;
  }
}

void AddClearCount(Game& game, int32_t map) {
  if (!IsMapNumber(map)) {
    ReportStageNumber(map);
    return;
  }
  int32_t& count = game.clearCount[map - 1];
  // Capped at kMostCounted; a negative count restarts at 1.
  count = count < kMostCounted ? std::max(count, 0) + 1 : kMostCounted;
}

int32_t GetClearCount(Game& game, int32_t map) {
  if (!IsMapNumber(map)) {
    ReportStageNumber(map);
    g_errorFlag = 1;
    return 0;
  }
  return game.clearCount[map - 1];
}

int32_t GetClearingClass(const Game& game, int32_t map) {
  if (!IsMapNumber(map)) {
    ReportStageNumber(map);
    return kNoClearingClass;
  }
  return game.clearingClass[map - 1];
}

void SetClearingClass(Game& game, int32_t map, int32_t unitClass) {
  if (!IsMapNumber(map)) {
    ReportStageNumber(map);
    return;
  }
  game.clearingClass[map - 1] = unitClass;
}

void SetStage(Game& game, int32_t map) {
  // Map 0 passes this check.
  if (map < 0 || map > game.highestMap) {
    ShowMessage(map, 255, "StageSetError!");
    return;
  }
  game.stage.mapNumber = map;
}
