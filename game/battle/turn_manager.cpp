// The turn manager: the retire key, the four turn phases and the stage-end checks of
// each frame of play, and the command menu of the player phase. A phase step runs only
// when the field is still, since the scene step waits while anything moves.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "game/battle/attack_command.h"
#include "game/battle/boss.h"
#include "game/battle/class_skills.h"
#include "game/battle/command_menu.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/magic.h"
#include "game/battle/map_gimmicks.h"
#include "game/battle/move_command.h"
#include "game/battle/stage_controller.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/messages.h"
#include "game/shell/monitor.h"
#include "game/shell/mouse.h"
#include "game/shell/sound_slots.h"
#include "game/shell/stage_scripts.h"
#include "media/core/input.h"

// Starts at 1 so that the first RunTurn stamps the clock; a retire sets it again, restarting the
// delay.
uint8_t g_retireLatch = 1;
// Play-clock value from which the Space delay is measured.
int32_t g_retireStamp = 0;
// Set by the enemy and boss phases; it makes the next turn-end phase skip its scenario, monitor
// bit and banner once.
uint8_t g_skipTurnEnd = 0;

namespace {

// Space retires only when the clock is more than this many ticks from the stamp.
constexpr int32_t kRetireTicks = 4;
constexpr int32_t kUnitSpriteLayer = 9;
constexpr int32_t kTurnEndEvent = 28;
constexpr int32_t kMenuGroup = 0;
constexpr int32_t kWhite = 1;

// Effect requests, by effect id - 1000.
constexpr int32_t kStrikeSound = 1;
constexpr int32_t kChoiceSound = 34;
constexpr int32_t kMenuSound = 35;
constexpr int32_t kCancelSound = 38;

// Only raises the request byte; sounds are played from these bytes elsewhere.
void RequestSound(Game& game, int32_t n) { game.soundRequests[n] = 1; }

// Plays the first sound-effect slot of the effect at once.
void PlayEffectNow(Game& game, int32_t id) {
  // The slots form a ring behind a sentinel head, so the walk stops on reaching null or coming
  // back to the sentinel; only the first matching slot plays.
  SoundSlot* const sentinel = game.soundSlots;
  if (sentinel == nullptr) return;
  for (SoundSlot* slot = sentinel->next; slot != nullptr && slot != sentinel; slot = slot->next) {
    if (slot->id == id && slot->kind == kSoundEffectSlot) {
      PlaySoundSlot(slot);
      return;
    }
  }
}

void StopMusic(Game& game) {
  SoundSlot* const music = game.musicSlot;
  if (music == nullptr) return;
  // Marks the music for resuming and stops it only if it holds a handle other than -1.
  music->resume = 1;
  if (music->handle != -1) StopSound(music->handle);
}

void RequestMonitor(StageController& controller, int32_t bit) {
  if (controller.monitor != nullptr) controller.monitor->requestBits |= bit;
}

// True only on the frame the right button goes down, not while it is held.
bool RightPressedNow() { return g_mouse.right && !g_mouse.prevRight; }

void CloseMenu() { RemoveButtons(kMenuGroup, -1); }

void MakeCommandButtons(const UnitRecord& unit) {
  const CellPoint at = PopUpPointNearMouse();
  const uint32_t white = g_standardColours[kWhite];
  int32_t itemsHeld = 0;
  // Counts the item ids held at least once, not the total quantity, so two of one item count as 1.
  for (int32_t id = kFirstItemId; id < kNoItem; ++id) itemsHeld += CheckItem(id) > 0 ? 1 : 0;
  const struct {
    const char* label;
    int32_t id;
    bool enabled;
  } buttons[] = {
      {"移動", kButtonMove, true},
      {"攻撃", kButtonAttack, unit.mp >= 2},
      {"待機", kButtonWait, true},
      {"特技", kButtonSkill, CanUseClassSkill(unit)},
      {"呪文", kButtonSpell, HasUsableMagic(unit.column, unit.row)},
      {"アイテム", kButtonItem, itemsHeld > 0},
  };
  // All six buttons are made at one point near the mouse; disabled ones are still listed, with an
  // enabled flag of 0.
  for (const auto& b : buttons) {
    g_buttonList.push_back(MakeButton(kMenuGroup, at.y, b.label, b.id, at.x, 0, b.enabled ? 1 : 0, white));
  }
}

void OpenMenu(StageController& controller) {
  const int32_t column = controller.hoveredColumn;
  const int32_t row = controller.hoveredRow;
  const UnitPosition unit = FindUnitAtCell(column, row);
  CloseMenu();
  RequestSound(*controller.game, kMenuSound);
  controller.commandMode = kModeMenuOpen;
  // With no unit on the hovered cell, the buttons are built from the first listed unit.
  MakeCommandButtons(unit != g_unitList.end() ? *unit : g_unitList.front());
  g_buttonState.shown = 1;
  RequestMonitor(controller, kMonitorMenuOpened);
  // The hovered cell becomes the selected cell that RunModes later looks up.
  controller.selectedColumn = column;
  controller.selectedRow = row;
}

// A right click closes the menu and ends a command that is still choosing, but not while
// the discard menu must be finished, an attack has struck and waits for its follow-up, or
// a chosen item is being used.
bool MayCancel() {
  // All three latches must be clear and cancelling allowed before a chosen item is even
  // considered.
  if (!g_commandCancelAllowed || g_attackDoneLatch || g_moveDoneLatch) return false;
  return g_itemState.chosenItem == kNoItem;
}

void Cancel(StageController& controller) {
  CloseMenu();
  RequestSound(*controller.game, kCancelSound);
  // Clears the mode, the class skill and the spell, so RunModes does nothing for them afterwards.
  controller.commandMode = 0;
  g_classSkillActive = 0;
  g_currentSpellId = kNoSpell;
  RemoveCellMarkers();
}

// Each item or spell mode bit is checked in turn every frame, the class skill runs whenever its
// flag is set whatever the mode, and move or attack runs only for a selected cell that still holds
// a unit.
void RunModes(StageController& controller) {
  Game& game = *controller.game;
  FieldGrid& grid = *controller.grid;
  if ((controller.commandMode & kModeItemMenu) != 0) {
    if (g_itemState.chosenItem == kNoItem) {
      // Until an item is chosen, the item buttons are read every frame and the selection and hover
      // are cleared, so no cell command can start meanwhile.
      PickItemButton(g_itemState, controller);
      controller.selectedColumn = controller.selectedRow = 255;
      controller.hoveredColumn = controller.hoveredRow = 255;
    } else if (g_itemState.ready && UseItemEffect(g_itemState.chosenItem, g_itemState)) {
      controller.commandMode = 0;
      // Records the clock at which the item mode settled.
      controller.settledModeStamp = g_playClock;
    }
  }
  if ((controller.commandMode & kModeItemMenuAgain) != 0) {
    if (g_itemState.chosenItem == kNoItem) {
      PickItemButton(g_itemState, controller);
      controller.selectedColumn = controller.selectedRow = 255;
      controller.hoveredColumn = controller.hoveredRow = 255;
    } else if (g_itemState.ready) {
      g_commandCancelAllowed = 1;
      // The second item menu consumes the chosen item once it is ready, without running its
      // effect.
      ConsumeItem(g_itemState, g_itemState.chosenItem);
      controller.commandMode = 0;
    }
  }
  if ((controller.commandMode & kModeSpellMenu) != 0) {
    if (g_currentSpellId == kNoSpell) {
      SelectMagicCommand();
    } else if (g_magicCommandActive && UseMagic()) {
      CloseMenu();
      controller.commandMode = 0;
    }
  }
  if (g_classSkillActive && ExecuteClassSkill(grid)) controller.commandMode = 0;
  if (controller.commandMode == 0 || controller.selectedColumn == 255 || controller.selectedRow == 255) return;
  const UnitPosition unit = FindUnitAtCell(controller.selectedColumn, controller.selectedRow);
  if (unit == g_unitList.end()) return;
  if ((controller.commandMode & kModeMove) != 0) {
    if (RunMoveCommand(*unit, game)) {
      // Once the move ends, any special object on the unit's new cell is triggered.
      TriggerSpecialObject(grid, unit->column, unit->row, *unit, 1);
      CloseMenu();
      controller.commandMode = 0;
      WaitKeysReleased();
    }
  } else if ((controller.commandMode & kModeAttack) != 0) {
    if (RunAttackTargeting(*unit, game, kPlainAttack)) {
      CloseMenu();
      controller.commandMode = 0;
      // The strike sound is requested only once targeting reports the attack done.
      RequestSound(game, kStrikeSound);
      WaitKeysReleased();
    }
  }
}

// Takes the first unit's cell as the selected cell; false with an empty list.
bool SelectFirstUnit(StageController& controller) {
  if (g_unitList.empty()) return false;
  controller.selectedColumn = g_unitList.front().column;
  controller.selectedRow = g_unitList.front().row;
  return true;
}

void RunClickedButton(StageController& controller) {
  Game& game = *controller.game;
  FieldGrid& grid = *controller.grid;
  // Reads the button clicked this frame; an unknown id or no click falls to the default and does
  // nothing.
  switch (GetClickedButtonId()) {
    case kButtonMove:
    case kButtonAttack: {
      const bool move = GetClickedButtonId() == kButtonMove;
      CloseMenu();
      // Move and attack act on the first listed unit's cell, whichever unit's menu was open, and
      // hold the controller for 30 frames.
      controller.waitFrames = 30;
      controller.commandMode = move ? kModeMove | kModeTargeting : kModeAttack | kModeTargeting;
      RequestSound(game, kChoiceSound);
      if (SelectFirstUnit(controller)) {
        const UnitRecord& unit = g_unitList.front();
        if (move) {
          ShowMoveRange(unit, grid, controller.selectedColumn, controller.selectedRow);
        } else {
          ShowAttackRange(unit, grid, controller.selectedColumn, controller.selectedRow);
        }
        RequestMonitor(controller, move ? kMonitorMoveChosen : kMonitorAttackChosen);
      }
      break;
    }
    case kButtonWait:
      CloseMenu();
      controller.commandMode = 0;
      RequestSound(game, kChoiceSound);
      // Waiting marks the first listed unit done, so CommandMenu no longer counts it as able to
      // act.
      if (SelectFirstUnit(controller)) g_unitList.front().done = 1;
      break;
    case kButtonItem:
      controller.commandMode = kModeItemMenu;
      RequestSound(game, kChoiceSound);
      // The item menu keeps the command menu's buttons and adds the item buttons, clearing only
      // the cell markers.
      AddButton(g_itemState, controller);
      RemoveCellMarkers();
      break;
    case kButtonSpell:
      CloseMenu();
      controller.commandMode = kModeSpellMenu;
      RequestSound(game, kChoiceSound);
      SetMagicButton(controller.selectedColumn, controller.selectedRow);
      break;
    case kButtonSkill: {
      if (g_unitList.empty()) {
        LogAndShowText("error:skill");
        break;
      }
      SelectFirstUnit(controller);
      UnitRecord& unit = g_unitList.front();
      g_actingUnit = &unit;
      g_classSkillActive = 1;
      // Class 3 first picks a target inside its attack range; any other class clears the mode and
      // leaves ExecuteClassSkill in RunModes to act on the set flag.
      if (unit.unitClass == 3) {
        controller.commandMode = kModeTargeting;
        ShowAttackRange(unit, grid, unit.column, unit.row);
      } else {
        controller.commandMode = 0;
      }
      CloseMenu();
      RequestSound(game, kChoiceSound);
      // The selection is cleared so that RunModes runs no move or attack for the skill's unit.
      controller.selectedColumn = controller.selectedRow = 255;
      controller.hoveredColumn = controller.hoveredRow = 255;
      break;
    }
    case kDiscardMenuButtonId:
      // The discard menu reuses the item buttons under the second item mode, where the choice is
      // consumed rather than used.
      controller.commandMode = kModeItemMenuAgain;
      RequestSound(game, kChoiceSound);
      AddButton(g_itemState, controller);
      RemoveCellMarkers();
      break;
    default:
      break;
  }
}

}  // namespace

// Each frame checks the retire key first, then runs the current phase's step, then the stage-end
// checks, and only then hands on a changed stage state. The previous phase is updated last, so a
// new phase sees its first frame.
int32_t RunTurn(StageController& controller) {
  Game& game = *controller.game;
  if (g_retireLatch) {
    g_retireStamp = g_playClock;
    g_retireLatch = 0;
  }
  // The difference is taken either way round: with a stamp of 100, Space at tick 104 is ignored
  // and at 105 retires.
  if (CheckKeyDown(kKeyCodeSpace) && std::abs(g_playClock - g_retireStamp) > kRetireTicks) {
    RemoveCellMarkers();
    PlayEffectNow(game, 1000 + kChoiceSound);
    StopMusic(game);
    g_retireLatch = 1;
    controller.commandMode = 0;
    return kStageRetireMenu;
  }
  switch (controller.phase) {
    case kPhasePlayer:
      controller.phase = CommandMenu(controller);
      break;
    case kPhaseEnemies:
      controller.phase = RunEnemyPhase(controller);
      break;
    case kPhaseBosses:
      controller.phase = RunBossPhase(controller);
      break;
    case kPhaseTurnEnd:
      // The turn end takes two frames: the first plays the scenario and banner and records the
      // phase, and the next ends the turn and returns to the player phase.
      if (controller.previousPhase == kPhaseTurnEnd) {
        EndTurn(controller);
        controller.phase = kPhasePlayer;
      } else if (g_skipTurnEnd) {
        // When an enemy acted or the unit's sprite was past frame 3, the scenario and banner are
        // skipped; the flag is cleared so only one turn end is skipped.
        g_skipTurnEnd = 0;
        controller.previousPhase = kPhaseTurnEnd;
      } else {
        RequestMonitor(controller, kMonitorTurnEnded);
        PlayTurnEndScenario(controller);
        ShowBanner(kBannerTurnEnd);
        controller.previousPhase = kPhaseTurnEnd;
      }
      break;
    default:
      LogAndShowText("ターン管理エラー");
      break;
  }
  // Failure is checked before the stage end, so a frame meeting both returns the game-over state.
  if (controller.stageEndChecksOn && controller.monitor != nullptr) {
    if (controller.monitor->CheckFailure()) return kStageGameOver;
    if (controller.monitor->CheckStageEnd()) {
      PlayStageEndEvent(game.novel, controller.mapNumber);
      return kStageWon;
    }
  }
  // A state set during this turn step (a boss moving the stage on to its follow-up map)
  // is taken now, also in a frame whose phase changed. Left for later it was lost: the
  // boss, still beaten in the next frame, moved the stage on a second time and played
  // the stage-end scene of the map it had already named.
  if (controller.state != controller.previousState) {
    controller.previousState = controller.state;
    return controller.state;
  }
  // When the phase changed, the previous phase is left unchanged so the new phase's step treats
  // its next frame as its first and shows its banner.
  if (controller.phase != controller.previousPhase) return kStagePlay;
  controller.previousPhase = controller.phase;
  return kStagePlay;
}

// The result is fixed before input is handled: the enemy phase follows only when no unit has
// actions left and not done and no command is under way, yet this frame still handles the input.
int32_t CommandMenu(StageController& controller) {
  bool someoneCanAct = false;
  for (const UnitRecord& unit : g_unitList) {
    if (unit.actionsLeft > 0 && !unit.done) {
      someoneCanAct = true;
      break;
    }
  }
  const int32_t result = !someoneCanAct && controller.commandMode == 0 ? kPhaseEnemies : kPhasePlayer;
  // The command banner shows once, on the first frame of the player phase.
  if (controller.phase != controller.previousPhase) {
    ShowBanner(kBannerCommand);
    controller.previousPhase = controller.phase;
  }
  const bool zDown = CheckKeyDown(kKeyCodeZ) != 0;
  const bool hoverSet = controller.hoveredColumn != 255 && controller.hoveredRow != 255;
  // Z opens the menu on the first unit; with no unit it opens nothing.
  if ((hoverSet || zDown) && !(zDown && g_unitList.empty())) {
    if (zDown) {
      controller.hoveredColumn = controller.selectedColumn = g_unitList.front().column;
      controller.hoveredRow = controller.selectedRow = g_unitList.front().row;
    }
    const bool unitThere = (GetCellValue(*controller.grid, controller.hoveredColumn, controller.hoveredRow) & kCellUnit) != 0;
    if (unitThere && (LeftButtonPressedNow() || zDown) && !IsButtonListShown() && controller.commandMode == 0) {
      // A unit with no actions left opens no menu, and the frame returns before cancel, modes and
      // buttons are handled.
      if (GetActionsLeftAtCell(controller.hoveredColumn, controller.hoveredRow) == 0) return result;
      OpenMenu(controller);
    }
  }
  // The cancel runs before RunModes, so a mode cleared by it does nothing this frame.
  if (RightPressedNow() && MayCancel()) Cancel(controller);
  RunModes(controller);
  RunClickedButton(controller);
  return result;
}

int32_t RunEnemyPhase(StageController& controller) {
  // The first frame of the phase only raises the monitor bit and shows the banner; enemies begin
  // acting from the next frame.
  if (controller.phase != controller.previousPhase) {
    RequestMonitor(controller, kMonitorEnemyPhaseBegun);
    ShowBanner(kBannerEnemyPhase);
    controller.previousPhase = controller.phase;
    return kPhaseEnemies;
  }
  FieldGrid& grid = *controller.grid;
  int32_t acted = 0;
  auto enemy = g_enemyList.begin();
  // Each pass handles the first listed enemy with actions left and then restarts from the list's
  // start, since a step may remove enemies from the list.
  while (enemy != g_enemyList.end()) {
    if (enemy->actionCounter <= 0) {
      ++enemy;
      continue;
    }
    const int32_t before = enemy->actionCounter;
    EnemyRecord* const handled = &*enemy;
    const bool unlit = (GetCellValue(grid, enemy->column, enemy->row) & kCellUnlit) != 0;
    // An enemy on an unlit cell attacks if its attacked status is 0, or else takes a move step; on
    // a lit cell it only moves.
    if (unlit) {
      if (enemy->status[kEnemyAttackedStatus] == 0) {
        if (EnemyAttackInRange(grid, *enemy) == 0) acted += 1;
      } else {
        EnemyMoveStep(grid, *enemy, 1);
      }
    } else if (EnemyMoveStep(grid, *enemy, 1)) {
      acted += 1;
    }
    if (g_enemyList.empty()) break;
    // An enemy still listed whose step spent nothing would be handled again and again;
    // its turn ends here instead.
    for (EnemyRecord& e : g_enemyList) {
      // The handled enemy is found again by address because the earlier iterator may not survive
      // changes made by the step.
      if (&e == handled && e.actionCounter == before) e.actionCounter = 0;
    }
    enemy = g_enemyList.begin();
  }
  bool actionsLeft = false;
  for (const EnemyRecord& e : g_enemyList) actionsLeft = actionsLeft || e.actionCounter > 0;
  // Any enemy that acted makes the turn end skip its scenario and banner.
  if (acted > 0) g_skipTurnEnd = 1;
  return actionsLeft ? kPhaseEnemies : kPhaseBosses;
}

// Every boss updates each frame, and the phase stays on bosses until every Update returns true in
// the same frame.
int32_t RunBossPhase(StageController& controller) {
  int32_t result = kPhaseTurnEnd;
  for (Boss* boss : controller.bosses) {
    if (!boss->Update()) result = kPhaseBosses;
  }
  if (!g_unitList.empty()) {
    const UnitRecord& unit = g_unitList.front();
    uint8_t found = 0;
    const AnimationPosition sprite = FindCellSprite(*g_fieldList, kUnitSpriteLayer, unit.column, unit.row, &found);
    // If the first unit's sprite starts its frame sequence at frame 4 or later, the turn-end
    // scenario is skipped.
    if (found && !sprite->frameSequence.empty() && sprite->frameSequence.front() >= 4) g_skipTurnEnd = 1;
  }
  return result;
}

void EndTurn(StageController& controller) {
  // Counts the turn, clears any command, counts down the listed cells, updates unit and enemy
  // status effects, and charges every boss.
  controller.turnCount += 1;
  controller.commandMode = 0;
  CountDownListedCells(*controller.grid);
  UpdateUnitStatusEffects();
  UpdateEnemyStatusEffects();
  for (Boss* boss : controller.bosses) boss->Charge();
}

void PlayTurnEndScenario(StageController& controller) {
  NovelEngine& engine = controller.game->novel;
  if (FireEvent(kTurnEndEvent, engine)) {
    engine.clickHoldCounter = 0;
    engine.clickFlag = 0;
    // Four bytes for the "scn/" prefix plus the name table entry's size.
    char path[4 + kNovelNameSize];
    std::snprintf(path, sizeof path, "scn/%s", engine.nameTable[kTurnEndEvent]);
    loadFile(0, engine, path);
    engine.eventNumber = kTurnEndEvent;
  }
  // Arguments are passed whether or not the event fired: with 3 enemies and turnCount 4 they are 3
  // and 5, the number of the turn EndTurn is about to begin.
  SetNovelArgs(engine, "dd", static_cast<int32_t>(g_enemyList.size()), controller.turnCount + 1);
}
