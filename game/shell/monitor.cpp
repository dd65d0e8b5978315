/*
 * Chooses the watcher for each stage and defines what each watcher checks whenever it is asked.
 * CreateMonitor picks the class by stage number, and some cases change the stage as they do so:
 * they open the stairs, mark a leader or hand over an item, which DeleteMonitor wears down again.
 * The base class wins by StageWonByBaseRules and loses on game over. Subclasses play scenes
 * through StartMonitorScene, count trap kills, walk a path of cells or add item conditions, and
 * set g_bonusUnlocked flags along the way.
 */
#include "game/shell/monitor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/novel_engine.h"
#include "game/shell/stage_progress.h"
#include "game/shell/stage_scripts.h"

// 0 also means "nothing seen yet": the first check just records the count it finds.
int32_t Monitor_ST2_2::lastSeenEnemyCount = 0;

namespace {

// The maps whose clearing classes decide the class unlocks of the last stage.
constexpr int32_t kLastClassMap = 21;
constexpr int32_t kLastStage = 18;

// Fires the event and, the first time (or every time for the repeating events), plays its
// scene from a clean click state.
void StartMonitorScene(NovelEngine& engine, int32_t event, int32_t mode) {
  // When FireEvent declines, the click state and the current event are left as they were.
  if (!FireEvent(event, engine)) return;
  engine.clickHoldCounter = 0;
  engine.clickFlag = 0;
  // The buffer holds "scn/" plus a name of up to kNovelNameSize bytes; snprintf cuts off anything
  // longer.
  char path[4 + kNovelNameSize];
  std::snprintf(path, sizeof path, "scn/%s", engine.nameTable[event]);
  loadFile(mode, engine, path);
  engine.eventNumber = event;
}

// Won by the base rules: a boss beaten, or a unit on open stairs; with no enemy left the
// stairs open first.
bool StageWonByBaseRules() {
  if (AnyBossDefeated()) return true;
  // The stairs open before GoalReached is tested, so the same call can report the win.
  if (g_enemyList.empty()) OpenGoalStairs(1, -1, -1);
  return GoalReached();
}

bool HoldsDurableItem() { return CheckItem(kDurableItemId) > 0; }

struct TutorialScene {
  int32_t bit, event;
};

// When several bits are pending at once, their scenes start in table order, so a menu scene starts
// before a hit scene.
constexpr TutorialScene kTutorialScenes[] = {
    {kMonitorMenuOpened, 48}, {kMonitorAttackChosen, 51},    {kMonitorMoveChosen, 49}, {kMonitorUnitMoved, 50},
    {kMonitorEnemyPhaseBegun, 53}, {kMonitorTurnEnded, 54}, {kMonitorEnemyFell, 55},  {kMonitorEnemyHit, 52},
};

}  // namespace

bool Monitor::CheckEvent() { return false; }

bool Monitor::CheckStageEnd() { return StageWonByBaseRules(); }

bool Monitor::CheckFailure() { return IsGameOver(); }

bool Monitor_ST1::CheckEvent() {
  bool handled = false;
  for (const TutorialScene& scene : kTutorialScenes) {
    // Bits that are not requested, or that are already in doneBits, are skipped, so each scene
    // plays at most once for each monitor.
    if ((requestBits & scene.bit) == 0 || (doneBits & scene.bit) != 0) continue;
    StartMonitorScene(game->novel, scene.event, 1);
    doneBits |= scene.bit;
    handled = true;
  }
  return handled;
}

bool Monitor_ST1_3::CheckEvent() {
  if (done) return false;
  // Any surviving leader ends the check. If the map placed no enemies, the scene plays and the
  // stairs open on the first call.
  for (const EnemyRecord& enemy : g_enemyList) {
    if (enemy.leader) return false;
  }
  done = 1;
  StartMonitorScene(game->novel, 3, 0);
  OpenGoalStairs(1, -1, -1);
  return false;
}

bool Monitor_ST2_2::CheckEvent() {
  TakeFlaggedSpecialObject();
  const int32_t current = static_cast<int32_t>(g_enemyList.size());
  if (lastSeenEnemyCount == 0) lastSeenEnemyCount = current;
  // A rising or unchanged count is only recorded; only a drop goes on to credit trap objects.
  if (current >= lastSeenEnemyCount) {
    lastSeenEnemyCount = current;
    return false;
  }
  for (SpecialObjectPosition object = TakeFlaggedSpecialObject(); object != g_specialObjectList.end();
       object = TakeFlaggedSpecialObject()) {
    // Each flagged trap of kind 3, subkind 2 adds the whole drop. With last 5, current 3 and
    // counter 18, the counter becomes 20 and bonus 6 unlocks; the clamp keeps it between 0 and
    // kMostCounted.
    if (object->kind != 3 || object->subkind != 2) continue;
    g_trapCounter = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{g_trapCounter} + lastSeenEnemyCount - current, 0, kMostCounted));
    if (g_trapCounter >= 20) g_bonusUnlocked[6] = 1;
  }
  lastSeenEnemyCount = current;
  return false;
}

bool Monitor_ST3_4::CheckEvent() {
  // The done flag makes the scene play only on the first check that finds phase 2.
  if (game->stage.phase == 2 && !done) {
    done = 1;
    PlayStageEndEvent(game->novel, 13);
  }
  return false;
}

Monitor_ST4_1::Monitor_ST4_1(Game* owner, int32_t monitorKind) : Monitor(owner, monitorKind) {
  const FieldGrid& grid = g_fieldGrid;
  // With maximumColumn 10 the middle is 5, so the path runs (5, maxRow), (5, minRow), then the
  // corners.
  const int32_t middle = grid.maximumColumn / 2;
  const int32_t path[6][2] = {
      {middle, grid.maximumRow},           {middle, grid.minimumRow},
      {grid.maximumColumn, grid.minimumRow}, {grid.maximumColumn, grid.maximumRow},
      {grid.minimumColumn, grid.maximumRow}, {grid.minimumColumn, grid.minimumRow},
  };
  for (int i = 0; i < 6; ++i) {
    cells[i][0] = path[i][0];
    cells[i][1] = path[i][1];
  }
}

bool Monitor_ST4_1::CheckEvent() {
  if (step >= 6) return false;
  // The walk stays on a cell while it holds an object, and advances at most one step per call.
  if ((GetCellValue(g_fieldGrid, cells[step][0], cells[step][1]) & kCellObject) != 0) return false;
  if (step < 5) {
    step += 1;
    return false;
  }
  // Step 6 makes every later call return at once, so the bonus and the message happen only once.
  g_bonusUnlocked[7] = 1;
  step = 6;
  LogAndShowText("何か音がした");
  return false;
}

// Reports an event on every check while the item is not held.
bool Monitor_ST12_1::CheckEvent() { return !HoldsDurableItem(); }

bool Monitor_ST12_1::CheckStageEnd() { return StageWonByBaseRules() && HoldsDurableItem(); }

bool Monitor_ST12_1::CheckFailure() { return IsGameOver() || !HoldsDurableItem(); }

bool Monitor_ST6::CheckStageEnd() {
  if (!StageWonByBaseRules()) return false;
  g_bonusUnlocked[0] = 1;
  // With no unit left there is no class to record.
  if (!g_unitList.empty()) SetClearingClass(*game, game->stage.mapNumber, g_unitList.front().unitClass);
  // Class k unlocks bonus k+1 only when maps 1 to 21 all recorded class k; the inner loop stops at
  // the first map that differs.
  for (int32_t k = 0; k < kUnitClassCount; ++k) {
    if (g_bonusUnlocked[k + 1]) continue;
    bool all = true;
    for (int32_t map = 1; map <= kLastClassMap && all; ++map) all = GetClearingClass(*game, map) == k;
    if (all) g_bonusUnlocked[k + 1] = 1;
  }
  return true;
}

// Any stage not listed gets the base Monitor with kind 1. Kinds can repeat: stages 10 and 13 both
// use 5.
Monitor* CreateMonitor(Game* game, int32_t stage) {
  switch (stage) {
    case 1:
      OpenGoalStairs(0, -1, -1);
      return new Monitor_ST1(game, 1);
    case 2:
      OpenGoalStairs(1, -1, -1);
      return new Monitor_ST1_1(game, 2);
    case 4:
    case 8:
    case 12:
    case 22:
      // The last enemy the map placed leads the others; a map without enemies has none.
      if (!g_enemyList.empty()) g_enemyList.back().leader = 1;
      return new Monitor_ST1_3(game, 0);
    case 6:
      return new Monitor_ST2_1(game, 3);
    case 7:
      return new Monitor_ST2_2(game, 4);
    case 10:
      OpenGoalStairs(1, -1, -1);
      return new Monitor_ST3_1(game, 5);
    case 13:
      return new Monitor_ST3_4(game, 5);
    case 14:
      OpenGoalStairs(1, -1, -1);
      return new Monitor_ST4_1(game, 6);
    case 16:
      PickUpItem(kDurableItemId);
      return new Monitor_ST12_1(game, 7);
    case kLastStage:
      return new Monitor_ST6(game, 8);
    default:
      return new Monitor(game, 1);
  }
}

void DeleteMonitor(Monitor* monitor) {
  if (monitor == nullptr) return;
  // Kind 7 comes only from stage 16, so only that stage's item is worn down here.
  if (monitor->kind == 7 && HoldsDurableItem()) WearDurableItem(999);
  delete monitor;
}
