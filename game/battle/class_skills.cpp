#include "game/battle/class_skills.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/battle/attack_command.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/field_grid.h"
#include "game/battle/magic.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/game.h"
#include "game/shell/stage_scripts.h"

uint8_t g_classSkillActive = 0;

namespace {

constexpr int32_t kNoCell = 255;
constexpr int32_t kSkillEvent = 15;
constexpr int32_t kBuffEvent = 16;
constexpr int32_t kTrapSetEvent = 21;
constexpr int32_t kSelfHurtEvent = 6;
constexpr int32_t kSelfHurt = 20;
constexpr int32_t kShareOfHp = 50;
// What the strike itself took of the MP, given back when the skill ends.
constexpr int32_t kAttackMp = 2;
// The trap the class-2 skill sets.
constexpr int32_t kTrapKind = 3;
constexpr int32_t kTrapSubkind = 7;

constexpr int32_t kSkillCost[kUnitClassCount] = {6, 6, 3, 0, 5};

// Set once the current use has been announced and its cell highlight taken away, so that
// a skill that waits for its target over several frames does both once.
uint8_t g_useStarted = 0;

bool IsListed(const UnitRecord* unit) {
  return std::any_of(g_unitList.begin(), g_unitList.end(), [&](const UnitRecord& u) { return &u == unit; });
}

int32_t Clamp(int64_t value, int64_t low, int64_t high) {
  return static_cast<int32_t>(std::clamp(value, low, std::max(low, high)));
}

void EndSkill() {
  g_classSkillActive = 0;
  g_useStarted = 0;
}

// Carrying a skill out: the command ends and the status display is told.
void FinishSkill() {
  EndSkill();
  g_unitsChanged = 1;
}

void PaySkill(UnitRecord& unit) {
  unit.actionsLeft -= 1;
  unit.mp = static_cast<int32_t>(std::max<int64_t>(int64_t{unit.mp} - kSkillCost[unit.unitClass], 0));
}

void Animate(const UnitRecord& unit) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, unit.column, unit.row, &found);
  if (found) AnimateCharaAttack(*sprite, unit, unit.column, unit.row);
}

void PlayEvent(int32_t event) { PlayEventScenario(event, g_game.novel); }

void AnnounceBuff(const char* what, int64_t value) {
  PlayEvent(kBuffEvent);
  SetNovelArgs(g_game.novel, "sd", what, value);
}

// Class 0: attack, defence and damage reduction raised for three turns.
bool RallySkill(UnitRecord& unit, FieldGrid&) {
  RequestSoundEffect(1008);
  Animate(unit);
  SpawnEffect(16, *g_fieldList, unit.column, unit.row);
  FinishSkill();
  PaySkill(unit);
  unit.status[kAttackUpStatus] += 3;
  unit.damageMultiplier = 1.1;
  AnnounceBuff("攻撃", static_cast<int64_t>(std::trunc(unit.attack * 0.1)));
  unit.status[kDefenceUpStatus] += 3;
  unit.secondMultiplier = 1.25;
  AnnounceBuff("防御", static_cast<int64_t>(std::trunc(unit.defence * 0.25)));
  unit.status[kReductionUpStatus] += 3;
  unit.damageReduction = 1.1;
  AnnounceBuff("ダメージ軽減率", 10);
  return true;
}

// Class 1: the 3 by 3 cells around the unit, its own among them, are lit, their objects
// set off and their enemies struck.
bool BlastSkill(UnitRecord& unit, FieldGrid& grid) {
  Animate(unit);
  SpawnEffect(kEffectFireWide, *g_fieldList, unit.column, unit.row);
  RequestSoundEffect(1007);
  FinishSkill();
  PaySkill(unit);
  const int32_t centreColumn = unit.column, centreRow = unit.row;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t c = centreColumn + dx, r = centreRow + dy;
      LightCell(grid, 0, c, r);
      if (GetCellValue(grid, c, r) & (kCellBlocked | kCellObject)) {
        TriggerSpecialObject(grid, c, r, unit, 0);
        if (!IsListed(&unit)) return true;
      }
      if (GetCellValue(grid, c, r) & kCellEnemy) {
        DamageForCell(1, unit.attack, &unit, grid, 1, c, r);
        // A counter may fell the unit: the rest of the area is left as it is.
        if (!IsListed(&unit)) return true;
      }
    }
  }
  return true;
}

// Class 2: a trap set on the hovered cell.
bool TrapSkill(UnitRecord& unit, FieldGrid& grid) {
  const StageController& stage = g_game.stage;
  if (stage.hoveredColumn == kNoCell || stage.hoveredRow == kNoCell) return false;
  PlayEvent(kTrapSetEvent);
  AddSpeObj(grid, kTrapKind, kTrapSubkind, stage.hoveredColumn, stage.hoveredRow);
  FinishSkill();
  PaySkill(unit);
  return true;
}

// Class 3: a strike with half its strength that takes half of each struck enemy's HP,
// paid for with 20 of its own HP.
bool SacrificeSkill(UnitRecord& unit, FieldGrid&) {
  StageController& stage = g_game.stage;
  // Once the strike has been made its follow-up runs wherever the mouse is.
  const bool hovered = stage.hoveredColumn != kNoCell && stage.hoveredRow != kNoCell;
  if (!hovered && !g_attackDoneLatch) return false;
  stage.hoveredColumn = unit.column;
  stage.hoveredRow = unit.row;
  if (!RunAttackTargeting(unit, g_game, kShareOfHp)) return false;
  if (!IsListed(&unit)) {
    EndSkill();
    return true;
  }
  unit.mp = Clamp(int64_t{unit.mp} + kAttackMp, 0, ClassMaxMp(unit.unitClass));
  FinishSkill();
  PlayEvent(kSelfHurtEvent);
  SetNovelArgs(g_game.novel, "d", kSelfHurt);
  const bool fell = DamageUnit(unit, kSelfHurt, nullptr, 1, 1, unit.column, unit.row, nullptr);
  if (!fell && IsListed(&unit)) unit.actionsLeft -= 1;
  return true;
}

// Class 4: regeneration for five turns.
bool RegenerationSkill(UnitRecord& unit, FieldGrid&) {
  Animate(unit);
  SpawnEffect(19, *g_fieldList, unit.column, unit.row);
  FinishSkill();
  unit.status[kRegenerationStatus] = 5;
  PaySkill(unit);
  return true;
}

using Skill = bool (*)(UnitRecord&, FieldGrid&);
constexpr Skill kSkills[kUnitClassCount] = {RallySkill, BlastSkill, TrapSkill, SacrificeSkill, RegenerationSkill};

// The two cells beside a diagonal target, by the attacker's facing: `side` when the
// target lies on the given side of the attacker (a sign 0 accepts any), `other` else.
struct DiagonalSweep {
  int32_t rowSign, columnSign;
  CellOffset side[2];
  CellOffset other[2];
};
constexpr DiagonalSweep kDiagonalSweeps[] = {
    {-1, 1, {{1, 0}, {0, -1}}, {{0, -1}, {-1, 0}}},  // facing 0: above and to the right
    {0, 0, {{0, 1}, {-1, 0}}, {{0, 1}, {-1, 0}}},    // facing 1
    {1, -1, {{1, 0}, {0, -1}}, {{0, -1}, {-1, 0}}},  // facing 2: below and to the left
    {0, 0, {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},      // facing 3
};

int32_t Sign(int64_t value) { return (value > 0) - (value < 0); }

}  // namespace

bool ExecuteClassSkill(FieldGrid& grid) {
  UnitRecord* unit = ListedActingUnit();
  if (unit == nullptr || unit->unitClass < 0 || unit->unitClass >= kUnitClassCount) {
    EndSkill();
    return true;
  }
  if (!g_useStarted) {
    uint8_t found = 0;
    const AnimationPosition highlight = FindCellSprite(*g_fieldList, kCellMarkerLayer, unit->column, unit->row, &found);
    if (found) EraseAnimation(*g_fieldList, highlight);
    PlayEvent(kSkillEvent);
    g_useStarted = 1;
  }
  return kSkills[unit->unitClass](*unit, grid);
}

void CollectSweepCells(const UnitRecord& attacker, const FieldGrid& grid, int32_t column, int32_t row,
                       std::vector<CellPair>& cells) {
  cells.push_back({column, row});
  const int32_t ac = attacker.column, ar = attacker.row;
  CellOffset sides[2];
  if (row == ar) {
    sides[0] = {0, -1}, sides[1] = {0, 1};
  } else if (column == ac) {
    sides[0] = {-1, 0}, sides[1] = {1, 0};
  } else {
    if (attacker.facing < 0 || attacker.facing >= static_cast<int32_t>(std::size(kDiagonalSweeps))) return;
    const DiagonalSweep& sweep = kDiagonalSweeps[attacker.facing];
    const bool onSide = (sweep.rowSign == 0 || Sign(int64_t{row} - ar) == sweep.rowSign) &&
                        (sweep.columnSign == 0 || Sign(int64_t{column} - ac) == sweep.columnSign);
    const CellOffset* chosen = onSide ? sweep.side : sweep.other;
    sides[0] = chosen[0], sides[1] = chosen[1];
  }
  for (const CellOffset& offset : sides) {
    const int32_t c = column + offset.dx, r = row + offset.dy;
    if (GetCellValue(grid, c, r) & kCellFloor) cells.push_back({c, r});
  }
}
