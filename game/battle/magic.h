// Magic and status effects: the six spells a unit casts with its MP once its class has
// reached their level, the spell buttons, and the end-of-turn step that counts the units'
// timed statuses down and announces each that ends.
//
// The acting unit of a spell or a skill is held by its address and looked up in the unit
// list before each use: a unit that has left the list is never touched.
#pragma once

#include <cstdint>

#include "game/battle/unit.h"

// The current-spell word: no spell chosen, and a choice that is not a spell.
constexpr int32_t kNoSpell = 206;
constexpr int32_t kInvalidSpell = 255;
constexpr int32_t kFirstSpell = 200;
constexpr int32_t kLastSpell = 205;
// The pop-up menu group of the spell buttons.
constexpr int32_t kMagicButtonGroup = 0;

// Indices of the timed statuses in a unit's status words.
constexpr int32_t kCounterStatus = 1;
constexpr int32_t kAttackUpStatus = 2;
constexpr int32_t kDefenceUpStatus = 3;
constexpr int32_t kRegenerationStatus = 4;
constexpr int32_t kReductionUpStatus = 5;
constexpr int32_t kBindingStatus = 6;

// The unit a spell or a skill acts on.
extern UnitRecord* g_actingUnit;
// The entry of the spell being cast, copied from the acting unit.
extern UnitSpell g_actingSpell;
extern int32_t g_currentSpellId;
extern uint8_t g_magicCommandActive;
// Set by every spell and skill for the status display; cleared at each turn end.
extern uint8_t g_unitsChanged;

// The acting unit while it is still listed; null otherwise.
UnitRecord* ListedActingUnit();
// The level the class has reached, which unlocks its spells.
int32_t ClassLevel(int32_t unitClass);
// The class's HP and MP, the unit's maximums.
int32_t ClassMaxHp(int32_t unitClass);
int32_t ClassMaxMp(int32_t unitClass);

// The spell buttons of the unit on the cell beside the mouse.
void SetMagicButton(int32_t column, int32_t row);
// Whether the unit on the cell can cast a spell now.
bool HasUsableMagic(int32_t column, int32_t row);
// Takes the clicked spell button as the spell to cast.
void SelectMagicCommand();
// Carries out the current spell on the acting unit; true once it is done.
bool UseMagic();
// End of turn: actions refilled and the units' statuses counted down.
void UpdateUnitStatusEffects();
// The actions left of the unit on the cell; 0, with the message, when none stands there.
int32_t GetActionsLeftAtCell(int32_t column, int32_t row);
