/*
 * Opens goal stairs and tests for the goal over the special object list: Open shows the stairs'
 * object-layer sprite and sets state 1, OpenGoalStairs chooses which closed stairs get it, and
 * GoalReached looks for a unit on stairs in state 1.
 */
#include "game/battle/goal_stairs.h"

#include <algorithm>

#include "game/battle/field_grid.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

namespace {

constexpr int32_t kStairsKind = 4;
constexpr int32_t kStairsOpenedEvent = 29;

bool IsClosedStairs(const SpecialObject& object) { return object.kind == kStairsKind && object.state == 0; }

// Shows the stairs' sprite and opens them; stairs without a sprite stay closed.
bool Open(SpecialObject& stairs) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, stairs.column, stairs.row, &found);
  // Without a sprite the state stays 0, so these stairs remain among the closed ones.
  if (!found) return false;
  sprite->visible = 1;
  stairs.state = 1;
  return true;
}

}  // namespace

void OpenGoalStairs(uint8_t scenarioFlag, int32_t column, int32_t row) {
  SpecialObjectList& objects = g_specialObjectList;
  if (column == -1 && row == -1) {
    const auto closed = std::count_if(objects.begin(), objects.end(), IsClosedStairs);
    // With no closed stairs the call ends before the scene.
    if (closed == 0) return;
    int32_t skip = GetRandom(static_cast<int>(closed - 1));
    for (SpecialObject& object : objects) {
      // skip falls only on closed stairs, so the skip-th closed one counting from 0 opens: with
      // three closed stairs and skip 1, the second.
      if (IsClosedStairs(object) && skip-- == 0) {
        Open(object);
        break;
      }
    }
  } else {
    const auto stairs = std::find_if(objects.begin(), objects.end(), [&](const SpecialObject& o) {
      return IsClosedStairs(o) && o.column == column && o.row == row;
    });
    // Closed stairs there that fail to open end the call before the scene.
    if (stairs != objects.end() && !Open(*stairs)) return;
  }
  if (scenarioFlag) PlayEventScenario(kStairsOpenedEvent, g_game.novel);
}

bool GoalReached() {
  for (const SpecialObject& object : g_specialObjectList) {
    if (object.kind != kStairsKind) continue;
    const auto unit = FindAtCell(g_unitList.begin(), g_unitList.end(), MakeUnitKey(object.column, object.row));
    if (unit != g_unitList.end() && object.state == 1) return true;
  }
  return false;
}
