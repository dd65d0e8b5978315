#include "game/battle/move_command.h"

#include <algorithm>
#include <iterator>

#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/passability.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/monitor.h"
#include "game/shell/mouse.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

uint8_t g_moveDoneLatch = 0;

namespace {

constexpr int32_t kRangeColour = 3;
constexpr int32_t kNoCell = 255;
constexpr int32_t kEnemyMetEvent = 7;
constexpr int32_t kEnemyMetSound = 1033;
constexpr int32_t kCellAnchorDrop = 8;

// Footsteps by class 0..4.
constexpr int32_t kFootstepSounds[] = {1009, 1009, 1010, 1009, 1011};

// The keys that step the unit, as keyboard codes, with the step each takes.
struct StepKey {
  int32_t code;
  int32_t dx, dy;
};
constexpr StepKey kStepKeys[] = {{44, 0, -1}, {31, 1, 0}, {45, -1, 0}, {46, 0, 1}};  // Z, S, X, C

bool IsListed(const UnitRecord& unit) {
  return std::any_of(g_unitList.begin(), g_unitList.end(), [&](const UnitRecord& u) { return &u == &unit; });
}

// The facing of a unit that moves from (uc, ur) toward (c, r); its own cell keeps it.
int32_t MoveFacing(int32_t uc, int32_t ur, int32_t c, int32_t r, int32_t current) {
  if (uc >= c && ur < r) return 2;
  if (uc < c && ur <= r) return 0;
  if (uc <= c && ur > r) return 1;
  if (uc > c && ur >= r) return 3;
  return current;
}

// The unit's sprite on its cell, or none.
Animation* UnitSprite(const UnitRecord& unit) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, unit.column, unit.row, &found);
  return found ? &*sprite : nullptr;
}

// Removes the first range marker on the cell; false when there is none.
bool RemoveRangeMarker(int32_t column, int32_t row) {
  uint8_t found = 0;
  AnimationPosition marker = FindCellSprite(*g_fieldList, kCellMarkerLayer, column, row, &found);
  while (found) {
    if (marker->variant == kMarkerRange) {
      EraseAnimation(*g_fieldList, marker);
      return true;
    }
    marker = FindCellMarker(column, row, &found, std::next(marker));
  }
  return false;
}

// An enemy hidden on the destination attacks the unit, which stays where it was. True
// when the unit fell (it may then be gone).
bool MeetEnemy(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row) {
  bool found = false;
  const EnemyPosition enemy = FindEnemyAtCell(column, row, &found);
  if (!found) return false;
  return EnemyAttacksCell(grid, *enemy, unit.column, unit.row);
}

enum class MoveKind { kCommand, kObject };

void MoveUnit(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row, MoveKind kind) {
  if (kind == MoveKind::kCommand && unit.unitClass >= 0 &&
      unit.unitClass < static_cast<int32_t>(std::size(kFootstepSounds))) {
    RequestSoundEffect(kFootstepSounds[unit.unitClass]);
  }
  unit.facing = MoveFacing(unit.column, unit.row, column, row, unit.facing);
  const uint32_t flags = GetCellValue(grid, column, row);
  if (flags & kCellEnemy) {
    RaiseMonitorBits(kMonitorUnitMoved);
    ShowBanner(kBannerUnitMoved);
    if (kind == MoveKind::kCommand) {
      PlayEventScenario(kEnemyMetEvent, g_game.novel);
      RequestSoundEffect(kEnemyMetSound);
    }
    const int32_t hpBefore = unit.hp;
    const bool fell = MeetEnemy(grid, unit, column, row);
    // A fallen unit may have left the list by a counter; it is not touched then.
    if (kind == MoveKind::kCommand) {
      if (fell) {
        SetNovelArgs(g_game.novel, "d", hpBefore);
      } else {
        SetNovelArgs(g_game.novel, "d", int64_t{hpBefore} - unit.hp);
        unit.actionsLeft -= 1;
      }
    } else if (IsListed(unit)) {
      unit.actionsLeft -= 1;
    }
    return;
  }
  if (flags & kCellUnit) {
    LogAndShowText("Move:移動先に味方がいます");
    return;
  }
  if (!CanUnitEnterCell(column, row)) {
    LogAndShowText("Move:移動先に乗れるはずがないObjがあります");
    return;
  }

  unit.actionsLeft -= 1;
  const int32_t oldColumn = unit.column, oldRow = unit.row;
  LightCell(grid, kind == MoveKind::kCommand ? 1 : 0, column, row);
  UnlistCell(grid, oldColumn, oldRow);
  if (Animation* sprite = UnitSprite(unit)) {
    if (kind == MoveKind::kCommand) {
      AnimateUnitMove(*sprite, unit, column, row);
    } else {
      const CellPoint point = CellScreenPoint(grid, column, row);
      sprite->column = column;
      sprite->row = row;
      sprite->x = point.x;
      sprite->y = point.y + kCellAnchorDrop;
      sprite->depth = CellDepth(kUnitLayer, column, row);
    }
    SortAnimationList(*g_fieldList);
  }
  if (IsCellInGrid(column, row)) {
    FieldCell& destination = grid.cells[row * kGridSize + column];
    destination.flags = (destination.flags | kCellUnit) & ~kCellUnlit;
  }
  if (IsCellInGrid(oldColumn, oldRow)) {
    FieldCell& old = grid.cells[oldRow * kGridSize + oldColumn];
    // A cell on the timed list stays lit until its counter runs out.
    if (!IsCellListed(grid, oldColumn, oldRow)) old.flags |= kCellUnlit;
    old.flags &= ~kCellUnit;
  }
  unit.column = column;
  unit.row = row;
}

}  // namespace

void ShowMoveRange(const UnitRecord& unit, const FieldGrid& grid, int32_t column, int32_t row) {
  AddAnimationAtCell(kMarkerRange, column, row);
  for (const CellOffset& offset : unit.moveShape) {
    const int32_t c = column + offset.dx, r = row + offset.dy;
    if (!CanUnitEnterCell(c, r)) continue;
    AddAnimationAtCell(kMarkerRange, c, r);
    DrawCellDiamond(grid, kRangeColour, c, r);
  }
}

void HideMoveRange(const UnitRecord& unit, const FieldGrid&, int32_t column, int32_t row) {
  if (!RemoveRangeMarker(column, row)) LogAndShowText("test");
  for (const CellOffset& offset : unit.moveShape) RemoveRangeMarker(column + offset.dx, row + offset.dy);
}

CellPoint PickMoveDestination(const UnitRecord& unit, const FieldGrid&, int32_t column, int32_t row) {
  for (const CellOffset& offset : unit.moveShape) {
    if (column == unit.column + offset.dx && row == unit.row + offset.dy && CanUnitEnterCell(column, row)) {
      return {column, row};
    }
  }
  return {-1, -1};
}

void Move(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row) {
  MoveUnit(grid, unit, column, row, MoveKind::kCommand);
}

void MoveUnitByObject(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row) {
  MoveUnit(grid, unit, column, row, MoveKind::kObject);
}

bool RunMoveCommand(UnitRecord& unit, Game& game) {
  StageController& stage = game.stage;
  if (g_moveDoneLatch) {
    stage.stageEndChecksOn = 1;
    g_moveDoneLatch = 0;
    return true;
  }
  FieldGrid& grid = game.grid != nullptr ? *game.grid : g_fieldGrid;
  CellPoint destination{-1, -1};
  if (LeftButtonPressedNow() && g_hoverColumn != kNoCell && g_hoverRow != kNoCell) {
    destination = PickMoveDestination(unit, grid, g_hoverColumn, g_hoverRow);
  } else {
    char keys[256];
    GetAllKeyStates(keys);
    const auto key =
        std::find_if(std::begin(kStepKeys), std::end(kStepKeys), [&](const StepKey& k) { return keys[k.code] != 0; });
    if (key == std::end(kStepKeys)) return false;
    destination = PickMoveDestination(unit, grid, unit.column + key->dx, unit.row + key->dy);
  }
  if (destination.x == -1 && destination.y == -1) return false;

  HideMoveRange(unit, grid, unit.column, unit.row);
  const int32_t column = unit.column, row = unit.row;
  Move(grid, unit, destination.x, destination.y);
  // A unit felled by the enemy it met may be gone; it stood on its old cell then.
  const bool listed = IsListed(unit);
  stage.selectedColumn = listed ? unit.column : column;
  stage.selectedRow = listed ? unit.row : row;
  g_moveDoneLatch = 1;
  // No stage-end or failure decision while the move animation runs.
  stage.stageEndChecksOn = 0;
  return false;
}
