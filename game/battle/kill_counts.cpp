/*
 * Counts a defeated enemy into the controller's kill list: the entry of its kind gains one, or a
 * new kind is appended with one.
 */
#include "game/battle/kill_counts.h"

#include <algorithm>

#include "game/battle/enemy.h"
#include "game/battle/stage_controller.h"

void CountKill(StageController& controller, const EnemyRecord& enemy) {
  std::list<KillCount>& kills = controller.killCounts;
  const auto entry =
      std::find_if(kills.begin(), kills.end(), [&](const KillCount& k) { return k.kind == enemy.kind; });
  if (entry != kills.end()) {
    entry->count += 1;
  } else {
    kills.push_back({enemy.kind, 1});
  }
}
