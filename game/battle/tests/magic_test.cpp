// Magic and status effects: the spell buttons by class level and MP, each spell's effect
// and payment, the share attack through the targeting, the turn-end countdown, and the
// failures.
#include "game/battle/magic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/attack_command.h"
#include "game/battle/tests/support/command_world.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"

namespace {

using battletest::CommandWorldTest;
using shelltest::TakeBoxes;

// The buttons that SetMagicButton and SelectMagicCommand open are removed, and the click state is
// reset, before the base fixture tears down.
class MagicTest : public CommandWorldTest {
 protected:
  void TearDown() override {
    RemoveButtons(kAllButtonGroups, -1);
    g_buttonState = ButtonListState{};
    CommandWorldTest::TearDown();
  }
  // The unit casts the spell now.
  static void Choose(UnitRecord& unit, int32_t id) {
    g_actingUnit = &unit;
    for (const UnitSpell& spell : unit.spells) {
      if (spell.id == id) g_actingSpell = spell;
    }
    g_currentSpellId = id;
    g_magicCommandActive = 1;
  }
  // Inactive buttons get " (off)", so one vector shows both the labels and the affordability.
  static std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (const Button& b : g_buttonList) labels.push_back(std::string(b.label) + (b.active ? "" : " (off)"));
    return labels;
  }
};

// At level cap 6, class 0 has three spells. With 3 MP, the MP 4 spell is shown but inactive, and
// one affordable spell is enough for HasUsableMagic.
TEST_F(MagicTest, SpellButtonsFollowTheClassLevelAndTheMp) {
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  g_levelCap[0] = 6;
  unit.mp = 3;
  SetMagicButton(5, 5);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"リカバリー:MP 2", "攻撃アップ:MP 4 (off)", "カウンター:MP 3"}));
  EXPECT_EQ(g_buttonList.back().id, 202);
  EXPECT_TRUE(IsButtonGroupOpen(kMagicButtonGroup));
  EXPECT_TRUE(HasUsableMagic(5, 5));
  RemoveButtons(kAllButtonGroups, -1);

  // Every spell at the highest level; the shorter names are padded to ten bytes.
  g_levelCap[0] = 17;
  unit.mp = 10;
  SetMagicButton(5, 5);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"リカバリー:MP 2", "攻撃アップ:MP 4", "カウンター:MP 3",
                                                "割合攻撃  :MP 4", "防御アップ:MP 4", "軽減率アップ:MP 4"}));
  RemoveButtons(kAllButtonGroups, -1);

  // 1 MP is below the cheapest cost of 2, and at level cap 1 no spell is open; either way
  // HasUsableMagic is false.
  unit.mp = 1;
  EXPECT_FALSE(HasUsableMagic(5, 5));
  g_levelCap[0] = 1;
  unit.mp = 10;
  EXPECT_FALSE(HasUsableMagic(5, 5));
  // An empty cell gives false, and SetMagicButton adds no button but reports an error.
  EXPECT_FALSE(HasUsableMagic(0, 0));
  SetMagicButton(0, 0);
  EXPECT_TRUE(g_buttonList.empty());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:SetMagicButton"});
}

// The unit starts with 10 MP, so costs show as 10 - 2, 10 - 3 and 10 - 4 (and 10 - 8 for two casts
// of 201). Each cast spends one of the 3 actions, clears the spell id and marks the units changed.
TEST_F(MagicTest, EachSpellWorksOnTheCasterAndIsPaid) {
  struct Case {
    int32_t id, hp, casts;
    int32_t hpAfter, mpAfter;
    double attackBuff, defenceBuff, reduction;
    int32_t counter, attackUp, defenceUp, reductionUp;
    const char* arguments;
  } cases[] = {
      {200, 7, 1, 9, 8, 1.0, 1.0, 1.0, 0, 0, 0, 0, "リカバリー|"},  // trunc(2.1)
      {200, 0, 1, 0, 8, 1.0, 1.0, 1.0, 0, 0, 0, 0, "リカバリー|"},
      {200, 39, 1, 40, 8, 1.0, 1.0, 1.0, 0, 0, 0, 0, "リカバリー|"},  // up to the class's HP
      // Twice: the multiplier stays, the turns add up. 1.2 - 1.0 falls just short of 0.2.
      {201, 40, 2, 40, 2, 1.2, 1.0, 1.0, 0, 10, 0, 0, "攻撃アップ|攻撃|1|攻撃アップ|攻撃|1|"},
      {202, 40, 1, 40, 7, 1.0, 1.0, 1.0, 1, 0, 0, 0, "カウンター|"},
      {204, 40, 1, 40, 6, 1.0, 1.5, 1.0, 0, 0, 5, 0, "防御アップ|防御|2|"},
      {205, 40, 1, 40, 6, 1.0, 1.0, 1.2, 0, 0, 0, 5, "軽減率アップ|ダメージ軽減率|20|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    g_unitList.clear();
    UnitRecord& unit = PlaceClassUnit(0, 5, 5);
    unit.hp = c.hp;
    unit.defence = 4;
    unit.actionsLeft = 3;
    // The argument log is emptied first, so ArgumentLine holds only this case's casts.
    TakeArguments();
    for (int32_t n = 0; n < c.casts; ++n) {
      Choose(unit, c.id);
      EXPECT_TRUE(UseMagic());
    }
    EXPECT_EQ(unit.hp, c.hpAfter);
    EXPECT_EQ(unit.mp, c.mpAfter);
    EXPECT_EQ(unit.actionsLeft, 3 - c.casts);
    EXPECT_EQ(unit.damageMultiplier, c.attackBuff);
    EXPECT_EQ(unit.secondMultiplier, c.defenceBuff);
    EXPECT_EQ(unit.damageReduction, c.reduction);
    EXPECT_EQ((std::vector<int32_t>{unit.status[kCounterStatus], unit.status[kAttackUpStatus],
                                    unit.status[kDefenceUpStatus], unit.status[kReductionUpStatus]}),
              (std::vector<int32_t>{c.counter, c.attackUp, c.defenceUp, c.reductionUp}));
    EXPECT_EQ(ArgumentLine(), c.arguments);
    EXPECT_EQ(g_currentSpellId, kNoSpell);
    EXPECT_EQ(g_unitsChanged, 1);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// Clicking button 203 picks the caster on the selected cell, shows 5 range markers and clears the
// hovered column to 255. UseMagic returns false while it waits for a cell and after the strike,
// and true only on the frame that follows.
TEST_F(MagicTest, TheShareAttackStrikesThroughTheTargetingAndNetsTwoLessTheCost) {
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  EnemyRecord& enemy = PlaceEnemy(2, 6, 5);
  g_buttonState.clickedId = 203;
  SelectMagicCommand();
  EXPECT_EQ(g_actingUnit, &unit);
  EXPECT_EQ(g_currentSpellId, 203);
  EXPECT_EQ(Markers(kMarkerRange).size(), 5u);
  EXPECT_EQ(g_game.stage.hoveredColumn, 255);
  // The click is cleared so that later frames do not select the spell again.
  g_buttonState.clickedId = -1;
  TakeArguments();

  EXPECT_FALSE(UseMagic());  // no cell pointed at yet
  Hover(6, 5, false);
  EXPECT_FALSE(UseMagic());
  EXPECT_EQ(enemy.hp, 30);
  Hover(6, 5, true);
  EXPECT_FALSE(UseMagic());
  EXPECT_EQ(enemy.hp, 15);
  // The frame after the strike ends the spell wherever the mouse is.
  Release();
  EXPECT_TRUE(UseMagic());
  EXPECT_EQ(unit.mp, 6);  // 10 - 2 for the strike, + 2, - 4
  EXPECT_EQ(unit.actionsLeft, 0);
  EXPECT_EQ(g_currentSpellId, kNoSpell);
  // The cast is announced once, however many frames it waits.
  EXPECT_EQ(ArgumentLine(), "割合攻撃|kind2|15|");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MagicTest, StatusesCountDownAtEachTurnEnd) {
  // Class HP 200 keeps the regeneration of 20 per turn end from being cut, so HP climbs 10, 30,
  // 50, 70, 90.
  g_unitClassTable[0].hp = 200;
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  unit.hp = 10;
  unit.bonusActions = 1;
  unit.done = 1;
  unit.status[kCounterStatus] = 1;
  unit.status[kAttackUpStatus] = 5;
  unit.damageMultiplier = 1.2;
  unit.status[kDefenceUpStatus] = 2;
  unit.secondMultiplier = 1.5;
  unit.status[kRegenerationStatus] = 5;
  unit.status[kReductionUpStatus] = 1;
  unit.damageReduction = 1.2;
  unit.status[kBindingStatus] = 1;
  g_unitsChanged = 1;
  TakeArguments();
  // Each row is one turn end. With its bonus action the unit gets 3 actions, but the first turn
  // end gives 2 while binding is still on. done is cleared each time, and so is g_unitsChanged.
  struct Turn {
    int32_t actions, hp;
    double attackBuff, defenceBuff, reduction;
    const char* arguments;
  } turns[] = {
      // Binding takes its action before it runs out; the reduction ends at none at all.
      {2, 30, 1.2, 1.5, 0.0, "HP|20|ダメージ軽減率|束縛状態|"},
      {3, 50, 1.2, 1.0, 0.0, "防御|HP|20|"},
      {3, 70, 1.2, 1.0, 0.0, "HP|20|"},
      {3, 90, 1.2, 1.0, 0.0, "HP|20|"},
      {3, 90, 1.0, 1.0, 0.0, "攻撃|回復状態|"},  // the fifth turn end heals nothing
      {3, 90, 1.0, 1.0, 0.0, ""},
  };
  int32_t n = 0;
  for (const Turn& t : turns) {
    SCOPED_TRACE(++n);
    UpdateUnitStatusEffects();
    EXPECT_EQ(unit.actionsLeft, t.actions);
    EXPECT_EQ(unit.done, 0);
    EXPECT_EQ(unit.hp, t.hp);
    EXPECT_EQ(unit.damageMultiplier, t.attackBuff);
    EXPECT_EQ(unit.secondMultiplier, t.defenceBuff);
    EXPECT_EQ(unit.damageReduction, t.reduction);
    EXPECT_EQ(ArgumentLine(), t.arguments);
    EXPECT_EQ(g_unitsChanged, 0);
  }
  // After six turn ends every status counter has reached 0.
  for (int32_t s : unit.status) EXPECT_EQ(s, 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MagicTest, FailuresAreReportedAndNothingIsTouched) {
  UnitRecord& unit = PlaceClassUnit(0, 5, 5);
  unit.actionsLeft = 2;
  // GetActionsLeftAtCell gives 0 for a cell with no unit.
  EXPECT_EQ(GetActionsLeftAtCell(5, 5), 2);
  EXPECT_EQ(GetActionsLeftAtCell(0, 0), 0);
  g_currentSpellId = kInvalidSpell;
  EXPECT_TRUE(UseMagic());
  g_currentSpellId = 207;
  EXPECT_TRUE(UseMagic());
  // Between them, the two bad ids leave these three boxes in this order, and the spell id is
  // cleared afterwards.
  EXPECT_EQ(TakeBoxes(),
            (std::vector<std::string>{"Message|該当セルにキャラクタがいません！", "Message|error:UseMagic 無効な値です",
                                      "Message|error:UseMagic 無効な値です\n207"}));
  EXPECT_EQ(g_currentSpellId, kNoSpell);

  // A caster that has left the field is not touched; with no unit left, the recovery
  // says so.
  g_unitList.clear();
  // The caster is removed after it is chosen. UseMagic still reports true and clears the spell,
  // and only the recovery, 200, leaves a box.
  for (int32_t id : {201, 200}) {
    Choose(PlaceClassUnit(0, 5, 5), id);
    g_unitList.clear();
    EXPECT_TRUE(UseMagic());
    EXPECT_EQ(g_currentSpellId, kNoSpell);
  }
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:UseMagic,empty"});
}

}  // namespace
