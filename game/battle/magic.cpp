/*
 * Runs the spell command from menu to effect, and the turn-end status step. SetMagicButton lists a
 * unit's unlocked spells. SelectMagicCommand copies the clicked one into g_actingSpell and the
 * current-spell globals. UseMagic is then called until it returns true; only spell 203 returns
 * false, while it waits for its target. Each finished cast goes through PaySpell, which takes the
 * action and MP and clears the current spell. UpdateUnitStatusEffects, once per turn, refills
 * actions and counts statuses down, resetting the multipliers the buffs set when they end.
 */
#include "game/battle/magic.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/battle/attack_command.h"
#include "game/battle/command_menu.h"
#include "game/battle/field_grid.h"
#include "game/battle/stage_signals.h"
#include "game/presentation/banners.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/messages.h"
#include "game/shell/stage_scripts.h"
#include "media/qzlib.h"

UnitRecord* g_actingUnit = nullptr;
UnitSpell g_actingSpell{kNoSpell, 0, 0};
int32_t g_currentSpellId = kNoSpell;
uint8_t g_magicCommandActive = 0;
uint8_t g_unitsChanged = 0;

namespace {

// The hover coordinates hold this when no cell is hovered; spell 203 waits until both differ from
// it.
constexpr int32_t kNoCell = 255;
constexpr int32_t kNoNumber = 255;
constexpr int32_t kMagicSound = 1008;
constexpr int32_t kShareOfHp = 50;
// What the attack itself took of the MP, given back before the spell's cost is paid.
constexpr int32_t kAttackMp = 2;
constexpr int32_t kRegenerationAmount = 20;

// Events: a spell is cast, a buff's value, an effect ends, regeneration heals, a counter
// is set, the counter ends.
constexpr int32_t kSpellCastEvent = 14;
constexpr int32_t kBuffEvent = 16;
constexpr int32_t kStatusEndEvent = 17;
constexpr int32_t kRegenerationEvent = 18;
constexpr int32_t kCounterSetEvent = 19;
constexpr int32_t kCounterEndEvent = 20;

struct SpellName {
  int32_t id;
  const char* name;
};
// Button labels and cast-scene names; an id missing here gets no button, since SpellNameOf then
// returns null.
constexpr SpellName kSpellNames[] = {{200, "リカバリー"}, {201, "攻撃アップ"}, {202, "カウンター"},
                                     {203, "割合攻撃"},   {204, "防御アップ"}, {205, "軽減率アップ"}};

const char* SpellNameOf(int32_t id) {
  const auto it =
      std::find_if(std::begin(kSpellNames), std::end(kSpellNames), [id](const SpellName& s) { return s.id == id; });
  return it != std::end(kSpellNames) ? it->name : nullptr;
}

bool IsSpell(int32_t id) { return id >= kFirstSpell && id <= kLastSpell; }
bool IsClass(int32_t unitClass) { return unitClass >= 0 && unitClass < kUnitClassCount; }

// Set once the current cast has been announced, so that a spell that waits for its
// target over several frames plays its scene once.
uint8_t g_castAnnounced = 0;

// The game's own grid when it has one, else the global field grid.
FieldGrid& StageGrid() { return g_game.grid != nullptr ? *g_game.grid : g_fieldGrid; }

// std::clamp needs low not above high, so a high below low is raised to low: Clamp(150, 0, 120)
// gives 120, and Clamp(5, 0, -3) gives 0.
int32_t Clamp(int64_t value, int64_t low, int64_t high) {
  return static_cast<int32_t>(std::clamp(value, low, std::max(low, high)));
}

// Clears the choice and the announce latch together, so a later UseMagic call without a new
// selection reports the id as invalid.
void EndSpell() {
  g_currentSpellId = kNoSpell;
  g_magicCommandActive = 0;
  g_castAnnounced = 0;
}

// Every spell carried out: an action and its MP, the status display told.
void PaySpell(UnitRecord& caster) {
  g_unitsChanged = 1;
  caster.actionsLeft -= 1;
  // MP 10 less a cost of 4 gives 6; the result stays within 0 and the class's maximum MP, so an
  // unknown class ends at 0.
  caster.mp = Clamp(int64_t{caster.mp} - g_actingSpell.mpCost, 0, ClassMaxMp(caster.unitClass));
  EndSpell();
}

void PlayEvent(int32_t event) { PlayEventScenario(event, g_game.novel); }

// The buff's gain as the scene shows it: the value times the multiplier's excess.
int64_t Gain(int32_t value, double multiplier) { return static_cast<int64_t>(std::trunc(value * (multiplier - 1.0))); }

// One status's turn-end step: lowered by one; above 0 it has its per-turn effect, at 0
// its end.
void CountDownStatus(UnitRecord& unit, int32_t index) {
  int32_t& turns = unit.status[index];
  // A status word of 0 or less is inactive and left untouched.
  if (turns <= 0) return;
  turns -= 1;
  NovelEngine& engine = g_game.novel;
  // Regeneration at 3 drops to 2 and heals 20 HP, capped at the class maximum; at 1 it drops to 0
  // and gets only its end scene below, with no heal.
  if (turns > 0) {
    if (index == kRegenerationStatus) {
      PlayEvent(kRegenerationEvent);
      SetNovelArgs(engine, "sd", "HP", kRegenerationAmount);
      unit.hp = Clamp(int64_t{unit.hp} + kRegenerationAmount, 0, ClassMaxHp(unit.unitClass));
    }
    return;
  }
  switch (index) {
    case kCounterStatus:
      PlayEvent(kCounterEndEvent);
      break;
    case kAttackUpStatus:
      PlayEvent(kStatusEndEvent);
      SetNovelArgs(engine, "s", "攻撃");
      unit.damageMultiplier = 1.0;
      break;
    case kDefenceUpStatus:
      PlayEvent(kStatusEndEvent);
      SetNovelArgs(engine, "s", "防御");
      unit.secondMultiplier = 1.0;
      break;
    case kRegenerationStatus:
      PlayEvent(kStatusEndEvent);
      SetNovelArgs(engine, "s", "回復状態");
      break;
    case kReductionUpStatus:
      PlayEvent(kStatusEndEvent);
      SetNovelArgs(engine, "s", "ダメージ軽減率");
      // Not the class's own multiplier: no reduction at all until it is raised again.
      unit.damageReduction = 0.0;
      break;
    case kBindingStatus:
      PlayEvent(kStatusEndEvent);
      SetNovelArgs(engine, "s", "束縛状態");
      break;
    default:
      break;
  }
}

}  // namespace

// Compares addresses only, so the stored pointer is not dereferenced until a listed record matches
// it; null when nothing is acting.
UnitRecord* ListedActingUnit() {
  if (g_actingUnit == nullptr) return nullptr;
  const auto it =
      std::find_if(g_unitList.begin(), g_unitList.end(), [](const UnitRecord& u) { return &u == g_actingUnit; });
  return it != g_unitList.end() ? &*it : nullptr;
}

int32_t ClassLevel(int32_t unitClass) {
  // Only the first kCharacterCount classes have a level; any other class gets 0 and so shows only
  // spells whose required level is 0 or less.
  return unitClass >= 0 && unitClass < kCharacterCount ? g_levelCap[unitClass] : 0;
}
int32_t ClassMaxHp(int32_t unitClass) { return IsClass(unitClass) ? g_unitClassTable[unitClass].hp : 0; }
int32_t ClassMaxMp(int32_t unitClass) { return IsClass(unitClass) ? g_unitClassTable[unitClass].mp : 0; }

// One button per spell whose level is reached and whose id has a name, placed beside the mouse; a
// spell the unit's MP can't pay is still listed, but is passed 0 where a payable one gets 1.
void SetMagicButton(int32_t column, int32_t row) {
  const UnitPosition unit = FindUnitAtCell(column, row);
  if (unit == g_unitList.end()) {
    LogAndShowText("error:SetMagicButton");
    return;
  }
  const CellPoint point = PopUpPointNearMouse();
  const int32_t level = ClassLevel(unit->unitClass);
  for (const UnitSpell& spell : unit->spells) {
    if (spell.requiredLevel > level) continue;
    const char* name = SpellNameOf(spell.id);
    if (name == nullptr) continue;
    char label[kButtonLabelSize];
    // The name is padded to ten columns and the cost to two, so a cost of 4 shows as "MP 4".
    FormatString(label, "%-10s:MP%2d", name, spell.mpCost);
    g_buttonList.push_back(MakeButton(kMagicButtonGroup, point.y, label, spell.id, point.x, 0,
                                      unit->mp >= spell.mpCost ? 1 : 0, g_standardColours[kWhite]));
  }
  // The opened-group bit comes from the last button in the list, which is a spell button only when
  // this call added one.
  if (!g_buttonList.empty()) {
    const int32_t group = g_buttonList.back().group;
    if (group >= 0 && group < kButtonGroupCount) g_openButtonGroups |= 1u << group;
  }
}

// The same filter as SetMagicButton plus the MP check; it tests the id range where SetMagicButton
// tests for a name, and both cover 200..205.
bool HasUsableMagic(int32_t column, int32_t row) {
  const UnitPosition unit = FindUnitAtCell(column, row);
  if (unit == g_unitList.end()) return false;
  const int32_t level = ClassLevel(unit->unitClass);
  return std::any_of(unit->spells.begin(), unit->spells.end(), [&](const UnitSpell& spell) {
    return IsSpell(spell.id) && spell.requiredLevel <= level && spell.mpCost <= unit->mp;
  });
}

// The acting unit is the first record of the unit list, whatever cell the menu was opened on; -1
// means no button was clicked this frame.
void SelectMagicCommand() {
  const int32_t id = GetClickedButtonId();
  if (id == -1 || g_unitList.empty()) return;
  UnitRecord& unit = g_unitList.front();
  g_actingUnit = &unit;
  // Spell 203's attack range is shown as soon as its button is clicked, before the unit's spell
  // list is checked.
  if (id == 203) ShowAttackRange(unit, StageGrid(), unit.column, unit.row);
  if (!IsSpell(id)) return;
  const auto entry =
      std::find_if(unit.spells.begin(), unit.spells.end(), [id](const UnitSpell& spell) { return spell.id == id; });
  if (entry == unit.spells.end()) return;
  g_actingSpell = *entry;
  g_currentSpellId = id;
  g_magicCommandActive = 1;
  g_castAnnounced = 0;
  // Clearing the hover makes spell 203 wait for a fresh hover before it targets.
  g_game.stage.hoveredColumn = g_game.stage.hoveredRow = kNoCell;
  RemoveButtons(kMagicButtonGroup, -1);
}

bool UseMagic() {
  const int32_t id = g_currentSpellId;
  if (!IsSpell(id)) {
    ShowMessage(id, kNoNumber, "error:UseMagic 無効な値です");
    EndSpell();
    return true;
  }
  UnitRecord* caster = ListedActingUnit();
  if (caster == nullptr) {
    // An empty list is reported only when spell 200 was chosen; any other missing caster just ends
    // the spell.
    if (id == 200 && g_unitList.empty()) LogAndShowText("error:UseMagic,empty");
    EndSpell();
    return true;
  }
  NovelEngine& engine = g_game.novel;
  // The latch keeps the cast scene to one play while spell 203 returns false across frames.
  if (!g_castAnnounced) {
    PlayEvent(kSpellCastEvent);
    SetNovelArgs(engine, "s", SpellNameOf(id));
    g_castAnnounced = 1;
  }
  UnitRecord& unit = *caster;
  switch (id) {
    case 200: {
      RequestSoundEffect(kMagicSound);
      ShowPopUp(3, unit.column, unit.row);
      PaySpell(unit);
      // The gain is 30% of the current HP, not the maximum: HP 47 gains 14 to reach 61, then is
      // capped at the class maximum.
      const auto gain = static_cast<int64_t>(std::trunc(unit.hp * 0.3));
      unit.hp = Clamp(int64_t{unit.hp} + gain, 0, ClassMaxHp(unit.unitClass));
      return true;
    }
    case 201:
      ShowPopUp(0, unit.column, unit.row);
      PaySpell(unit);
      unit.damageMultiplier = 1.2;
      // Adds 5 turns, so a recast extends a running buff.
      unit.status[kAttackUpStatus] += 5;
      PlayEvent(kBuffEvent);
      SetNovelArgs(engine, "sd", "攻撃", Gain(unit.attack, unit.damageMultiplier));
      return true;
    case 202:
      PlayEvent(kCounterSetEvent);
      RequestSoundEffect(kMagicSound);
      PaySpell(unit);
      // One turn: the next turn end lowers it to 0 and plays the counter's end scene.
      unit.status[kCounterStatus] = 1;
      return true;
    case 203: {
      StageController& stage = g_game.stage;
      // Once the strike has been made its follow-up runs wherever the mouse is.
      const bool hovered = stage.hoveredColumn != kNoCell && stage.hoveredRow != kNoCell;
      // With no hover and the latch not yet set, the spell waits, and UseMagic is called again.
      if (!hovered && !g_attackDoneLatch) return false;
      stage.hoveredColumn = unit.column;
      stage.hoveredRow = unit.row;
      // Pointing the hover at the caster's own cell lets the next call pass the wait above, so
      // targeting goes on frame by frame until it returns true.
      if (!RunAttackTargeting(unit, g_game, kShareOfHp)) return false;
      // Looked up again after the attack; if the caster is no longer listed, the spell ends
      // unpaid.
      UnitRecord* still = ListedActingUnit();
      if (still == nullptr) {
        EndSpell();
        return true;
      }
      // MP 8 after the attack becomes 10, and a cost of 5 then leaves 5; the wide clamp only
      // bounds the addition.
      still->mp = Clamp(int64_t{still->mp} + kAttackMp, INT32_MIN, INT32_MAX);
      PaySpell(*still);
      return true;
    }
    case 204:
      RequestSoundEffect(kMagicSound);
      unit.secondMultiplier = 1.5;
      unit.status[kDefenceUpStatus] += 5;
      ShowPopUp(1, unit.column, unit.row);
      PaySpell(unit);
      PlayEvent(kBuffEvent);
      SetNovelArgs(engine, "sd", "防御", Gain(unit.defence, unit.secondMultiplier));
      return true;
    // Only 205 reaches here, since ids outside 200..205 returned earlier.
    default:  // 205
      PlayEvent(kBuffEvent);
      SetNovelArgs(engine, "sd", "ダメージ軽減率", 20);
      RequestSoundEffect(kMagicSound);
      unit.status[kReductionUpStatus] += 5;
      unit.damageReduction = 1.2;
      PaySpell(unit);
      return true;
  }
}

void UpdateUnitStatusEffects() {
  g_unitsChanged = 0;
  for (UnitRecord& unit : g_unitList) {
    // Actions are the class's per-turn count plus the unit's bonus, less one while bound: 2 + 1 −
    // 1 = 2. An unknown class counts 0 per turn.
    const int32_t perTurn = IsClass(unit.unitClass) ? g_unitClassTable[unit.unitClass].actionsPerTurn : 0;
    // Binding takes its action before it is counted down.
    unit.actionsLeft =
        Clamp(int64_t{perTurn} + unit.bonusActions - (unit.status[kBindingStatus] > 0 ? 1 : 0), INT32_MIN, INT32_MAX);
    unit.done = 0;
    // Statuses run in index order, counter through binding, so their end scenes play in that
    // order; index 0 is never counted here.
    for (int32_t index = kCounterStatus; index <= kBindingStatus; ++index) CountDownStatus(unit, index);
  }
}

int32_t GetActionsLeftAtCell(int32_t column, int32_t row) {
  const UnitPosition unit = FindUnitAtCell(column, row);
  if (unit == g_unitList.end()) {
    LogAndShowText("該当セルにキャラクタがいません！");
    return 0;
  }
  return unit->actionsLeft;
}
