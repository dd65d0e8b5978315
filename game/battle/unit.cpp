#include "game/battle/unit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/range_shapes.h"
#include "game/battle/map_object.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/presentation/figure_sprites.h"
#include "game/presentation/unit_animations.h"
#include "game/shell/game.h"
#include "game/shell/messages.h"
#include "game/shell/stage_scripts.h"

namespace {

// MP of each class's skill.
constexpr int32_t kClassSkillCost[kUnitClassCount] = {6, 6, 3, 0, 5};
// The scene of the first damage a unit takes, and that of a counter felling its attacker.
constexpr int32_t kFirstDamageEvent = 9;
constexpr int32_t kCounterFellEvent = 5;
constexpr int32_t kCounterStatus = 1;

bool IsClass(int32_t unitClass) { return unitClass >= 0 && unitClass < kUnitClassCount; }

// Plays the scene of the name-table entry as the event starters do, queued behind a
// running one.
void PlayScene(NovelEngine& engine, int32_t scene) {
  engine.clickHoldCounter = 0;
  engine.clickFlag = 0;
  loadFile(0, engine, FormatMessageText("scn/%s", engine.nameTable[scene]).c_str());
  engine.eventNumber = scene;
}

// The part of the damage that the reduction takes away, truncated toward zero. A
// multiplier read from the data may be enormous: the part is then all of the damage.
int64_t RemovedPart(int64_t damage, double reduction) {
  const double part = std::trunc(static_cast<double>(damage) * reduction);
  if (std::isnan(part)) return 0;
  constexpr double kLimit = 1e15;  // far beyond any damage, well inside int64
  return static_cast<int64_t>(std::clamp(part, -kLimit, kLimit));
}

bool IsListed(const UnitRecord& unit) {
  return std::any_of(g_unitList.begin(), g_unitList.end(), [&](const UnitRecord& u) { return &u == &unit; });
}

}  // namespace

UnitRecord CreateUnit(int32_t unitClass, int32_t facing, int32_t column, int32_t row) {
  UnitRecord unit;
  unit.column = column;
  unit.row = row;
  unit.unitClass = unitClass;
  unit.facing = facing;
  unit.level = 1;
  unit.experience = 0;
  unit.statusMultipliers[0] = unit.statusMultipliers[1] = 1.0;
  unit.damageMultiplier = 1.0;
  unit.secondMultiplier = 1.0;
  unit.words[0] = unit.words[1] = -1;
  GetSpellPattern(unit.spells);
  if (IsClass(unitClass)) {
    const UnitClassEntry& c = g_unitClassTable[unitClass];
    unit.hp = unit.maxHp = c.hp;
    unit.mp = unit.maxMp = c.mp;
    unit.attack = unit.baseAttack = c.attack;
    unit.defence = unit.baseDefence = c.defence;
    unit.damageReduction = c.damageReduction;
    unit.actionsLeft = c.actionsPerTurn + unit.bonusActions;
    unit.name = c.name;
    GetMovePattern(unit.moveShape, c.moveShape);
    GetAttackPattern(unit.attackShape, c.attackShape);
  }
  LoadCharaSprites(unit);
  return unit;
}

UnitRecord MakeUnitKey(int32_t column, int32_t row) {
  UnitRecord key;
  key.column = column;
  key.row = row;
  return key;
}

UnitPosition FindUnitAtCell(int32_t column, int32_t row) {
  const UnitRecord key = MakeUnitKey(column, row);
  return std::find_if(g_unitList.begin(), g_unitList.end(),
                      [&](const UnitRecord& u) { return u.column == key.column && u.row == key.row; });
}

void RemoveUnitAtCell(FieldGrid& grid, int32_t column, int32_t row) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, column, row, &found);
  if (found) EraseAnimation(*g_fieldList, sprite);
  const UnitPosition unit = FindUnitAtCell(column, row);
  if (unit != g_unitList.end()) g_unitList.erase(unit);
  LightCell(grid, 0, column, row);
  if (IsCellInGrid(column, row)) grid.cells[row * kGridSize + column].flags &= ~kCellUnit;
}

bool CanUseClassSkill(const UnitRecord& unit) {
  return IsClass(unit.unitClass) && unit.mp >= kClassSkillCost[unit.unitClass];
}

int32_t GetUnitAttack(const UnitRecord& unit) { return unit.attack; }

bool DamageUnit(UnitRecord& unit, int32_t amount, EnemyRecord* attacker, uint8_t raw, uint8_t announce,
                int32_t fromColumn, int32_t fromRow, int32_t* dealtOut) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitLayer, unit.column, unit.row, &found);
  if (found) TurnToFaceCell(*sprite, fromColumn, fromRow);

  int64_t dealt = amount;
  if (!raw) {
    const int64_t afterDefence = int64_t{amount} - unit.defence;
    const double reduction = unit.damageReduction - 1.0 > 0 ? unit.damageReduction - 1.0 : 0.0;
    dealt = afterDefence - RemovedPart(afterDefence, reduction);
  }
  dealt = std::clamp<int64_t>(dealt, 0, INT32_MAX);
  if (dealtOut != nullptr) *dealtOut = static_cast<int32_t>(dealt);

  NovelEngine& engine = g_game.novel;
  if (announce) {
    if (FireEvent(kFirstDamageEvent, engine)) PlayScene(engine, kFirstDamageEvent);
    SetNovelArgs(engine, "d", dealt);
  }

  unit.hp = static_cast<int32_t>(std::max<int64_t>(int64_t{unit.hp} - dealt, INT32_MIN));
  ShowDamageNumber(static_cast<int32_t>(dealt), unit.column, unit.row);
  WearDurableItem(static_cast<int32_t>(dealt));

  if (attacker != nullptr && unit.status[kCounterStatus] > 0) {
    // The hit may take the attacker off the list, and the attacker's own counter may take
    // this unit: neither is touched once gone.
    const std::string attackerName(attacker->name, strnlen(attacker->name, sizeof attacker->name));
    const bool listed = IsListed(unit);
    const int32_t result =
        ApplyHitAtCell(&unit, *attacker, static_cast<int32_t>(dealt), g_fieldGrid, 1, unit.column, unit.row) ? 1 : 0;
    if (result > 0) {
      if (FireEvent(result + 4, engine)) PlayScene(engine, kCounterFellEvent);
      SetNovelArgs(engine, "s", attackerName.c_str());
    }
    if (listed && !IsListed(unit)) return true;
  }

  if (unit.hp <= 0) {
    unit.hp = 0;
    return true;
  }
  return false;
}

void ClearBossList() {
  g_unitList.clear();
  g_enemyList.clear();
  g_specialObjectList.clear();
  std::list<Boss*>& bosses = g_game.stage.bosses;
  // Each boss's destructor takes what it owns (a Princess the boss she controls).
  for (Boss* boss : bosses) delete boss;
  bosses.clear();
}
