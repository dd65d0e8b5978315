/*
 * Carries out the map's special objects when a unit or an enemy reaches them: item boxes, traps,
 * switches and regeneration points, and the lasers, torches, bridges and faucets they drive.
 * TriggerSpecialObject and TriggerSpecialObjectForEnemy find the object on the cell in
 * g_specialObjectList, mark it pending and dispatch on its kind and subkind. Switches pass their
 * state number to SwitchTorches, PlaceBridges or SwitchFaucets, which walk the object list in
 * order and act on the nth torch, piece or faucet. At stage setup, PlaceLasersAndFaucets gives
 * each laser and faucet its line from the grid edge it stands on, and PrepareStageObjects numbers
 * the switches; the switch code reads the workValue and state words these write. Object state and
 * the matching object-layer sprite's frame or visibility are changed together.
 */
#include "game/battle/map_gimmicks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/battle/enemy.h"
#include "game/battle/enemy_actions.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/move_command.h"
#include "game/battle/stage_signals.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/presentation/effects.h"
#include "game/presentation/object_animations.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/messages.h"
#include "game/shell/stage_progress.h"
#include "game/shell/stage_scripts.h"

namespace {

constexpr int32_t kNoNumber = 255;

// Kinds and subkinds of the objects.
constexpr int32_t kBridgeKind = 1;
constexpr int32_t kItemKind = 2;
constexpr int32_t kTrapKind = 3;
constexpr int32_t kRegenerationKind = 5;
constexpr int32_t kSwitchKind = 6;
enum TrapSubkind : int32_t {
  kDamageTrap = 0,
  kMpTrap = 1,
  kLaserTrap = 2,
  kStopTrap = 3,
  kWarp = 4,
  kStandingBlock = 5,
  kOpenDamageTrap = 7,
  kTorchSwitch = 8,
};
enum SwitchSubkind : int32_t { kTorch = 0, kFaucetSwitch = 3, kBridgeSwitch = 4, kFaucetOn = 5, kFaucetOff = 6 };

// Event scenes.
constexpr int32_t kEnemyFellEvent = 4;
constexpr int32_t kStandingBlockEvent = 12;
constexpr int32_t kDamageTrapEvent = 23;
constexpr int32_t kMpTrapEvent = 24;
constexpr int32_t kStopTrapEvent = 25;
constexpr int32_t kWarpEvent = 26;
constexpr int32_t kGimmickEvent = 27;

// Sound effects.
constexpr int32_t kDamageTrapSound = 1021;
constexpr int32_t kStopTrapSound = 1023;
constexpr int32_t kMpTrapSound = 1024;
constexpr int32_t kLaserSound = 1025;
constexpr int32_t kTorchSwitchSound = 1031;

// Effects and pop-ups.
constexpr int32_t kStopTrapEffect = 20;
constexpr int32_t kSweepAcrossEffect = 21;
constexpr int32_t kSweepDownEffect = 22;
constexpr int32_t kDamageTrapEffect = 24;
constexpr int32_t kMpTrapEffect = 25;
constexpr int32_t kStopPopUp = 4;

constexpr int32_t kLaserDamage = 999;
constexpr int32_t kLaserBeamPicture = 8;
// The faucet's sheet: picture 14 starts on its running frame, 15 on its closed one.
constexpr int32_t kRunningFaucetPicture = 14;
constexpr int32_t kClosedFaucetPicture = 15;
constexpr int32_t kFlowLayer = 4;
// The last of a unit's seven status words: the stop a unit without actions keeps.
constexpr int32_t kUnitStopStatus = 6;

// Line directions of lasers and faucets.
constexpr int32_t kRowLine = -1;
constexpr int32_t kColumnLine = 1;

constexpr char kNoObjectText[] = "オブジェクトが見つかりません";

// What a torch switch does to each of the first four torches.
enum TorchAction : uint8_t { kLeave = 0, kToggle = 1, kLight = 2 };
// Indexed first by the switch's state, the number PrepareStageObjects gives each torch switch,
// then by the torch's order among the torches of the object list; maps names the one or two maps
// that use the table.
struct TorchTable {
  int32_t maps[2];
  TorchAction actions[4][4];  // [switch state][torch position]
};
// On map 13 (the third table), switch 2 lights only the third torch and leaves the rest as they
// are.
constexpr TorchTable kTorchTables[] = {
    {{1, 20},
     {{kToggle, kToggle, kToggle, kLeave},
      {kLeave, kToggle, kToggle, kLeave},
      {kLeave, kToggle, kLeave, kToggle},
      {kLeave, kToggle, kLeave, kLeave}}},
    {{9, 9},
     {{kToggle, kToggle, kToggle, kLeave},
      {kToggle, kToggle, kLeave, kToggle},
      {kToggle, kLeave, kToggle, kToggle},
      {kToggle, kToggle, kLeave, kLeave}}},
    {{13, 13},
     {{kLight, kLeave, kLeave, kLeave},
      {kLeave, kLight, kLeave, kLeave},
      {kLeave, kLeave, kLight, kLeave},
      {kLeave, kLeave, kLeave, kLight}}},
};
// On this map the torches also show only while they burn.
constexpr int32_t kHiddenTorchMap = 9;
constexpr int32_t kTorchOut = 0, kTorchBurning = 2;

// What a faucet switch does to each of the two faucets.
enum FaucetAction : uint8_t { kFaucetToggle = 1, kFaucetTurnOn = 2, kFaucetTurnOff = 3 };
constexpr int32_t kFaucetMaps[] = {1, 20};
// Rows are faucet-switch states 0..3 and columns the first and second faucets in list order: state
// 0 runs the first and closes the second, state 1 the reverse.
constexpr FaucetAction kFaucetActions[4][2] = {{kFaucetTurnOn, kFaucetTurnOff},
                                               {kFaucetTurnOff, kFaucetTurnOn},
                                               {kFaucetTurnOn, kFaucetTurnOff},
                                               {kFaucetTurnOff, kFaucetTurnOn}};

// The map whose switches each raise one of four pieces; on other maps a switch flips up to eight.
constexpr int32_t kBridgeMap = 8;
constexpr int32_t kBridgeMapPieces = 4;
constexpr int32_t kBridgePieces = 8;

bool Is(const SpecialObject& object, int32_t kind, int32_t subkind) {
  return object.kind == kind && object.subkind == subkind;
}
bool IsFaucet(const SpecialObject& object) {
  return object.kind == kSwitchKind && (object.subkind == kFaucetOn || object.subkind == kFaucetOff);
}

// The layer-5 sprite on the cell, or none.
Animation* ObjectSprite(int32_t column, int32_t row) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, column, row, &found);
  return found ? &*sprite : nullptr;
}

void SetFrame(int32_t column, int32_t row, int32_t frame) {
  if (Animation* sprite = ObjectSprite(column, row)) sprite->frame = frame;
}

void SetShown(int32_t column, int32_t row, bool shown) {
  if (Animation* sprite = ObjectSprite(column, row)) sprite->visible = shown ? 1 : 0;
}

// A switch's sprite shows its other position: frames 0 and 1 exchange, and 2 and 3.
void FlipSwitchSprite(int32_t column, int32_t row) {
  Animation* sprite = ObjectSprite(column, row);
  if (sprite == nullptr) return;
  // XOR 1 swaps 0 with 1 and 2 with 3; any other frame is kept.
  if (sprite->frame >= 0 && sprite->frame <= 3) sprite->frame ^= 1;
}

// A negative stage from ConvMapToStage counts as group 0, the value the trap formulas below
// multiply by.
int32_t StageGroup() { return std::max(ConvMapToStage(g_game.stage.mapNumber), 0); }

void ReportFault(const char* text) {
  LogAndShowText(text);
  g_errorFlag = 1;
}

// The name field need not end in a terminator: strnlen stops at its size.
std::string NameOf(const EnemyRecord& enemy) { return std::string(enemy.name, strnlen(enemy.name, sizeof enemy.name)); }

// How the hits of one laser sweep are dealt.
enum class Sweep {
  kStepped,  // a unit stepped on the trap: each hit enemy gets its scene
  kActedOn,  // a unit acted on the trap from elsewhere
  kEnemy,    // an enemy stepped on it: the sweep stops at the first enemy
};

// One sweep of the laser's line over the grid bounds, lighting each cell it passes; true
// when it hit an enemy. A laser of direction 0 draws its line for each sweep.
bool SweepLaser(FieldGrid& grid, int32_t laserColumn, int32_t laserRow, int32_t direction, Sweep sweep) {
  bool alongRow = direction == kRowLine;
  int32_t effect = alongRow ? kSweepAcrossEffect : kSweepDownEffect;
  // A laser with no known line picks row or column at random for each sweep, and uses the across
  // effect for both.
  if (direction != kRowLine && direction != kColumnLine) {
    alongRow = GetRandom(1) == 0;
    effect = kSweepAcrossEffect;
  }
  // Walks the grid bounds inclusively: columns 2..9 light eight cells along the laser's row.
  const int32_t first = alongRow ? grid.minimumColumn : grid.minimumRow;
  const int32_t last = alongRow ? grid.maximumColumn : grid.maximumRow;
  bool hit = false;
  for (int32_t i = first; i <= last; ++i) {
    const int32_t column = alongRow ? i : laserColumn;
    const int32_t row = alongRow ? laserRow : i;
    LightCell(grid, 1, column, row);
    SpawnEffect(effect, *g_fieldList, column, row);
    bool found = false;
    const EnemyPosition enemy = FindEnemyAtCell(column, row, &found);
    if (!found) continue;
    hit = true;
    // Copied before the damage, as in TriggerSpecialObjectForEnemy, since the hit may fell the
    // enemy.
    const std::string name = NameOf(*enemy);
    // A column sweep set off from elsewhere damages the cell; every other hit is dealt to the
    // found enemy, with the laser's own cell passed.
    if (sweep == Sweep::kActedOn && !alongRow) {
      DamageForCell(2, kLaserDamage, nullptr, grid, 1, column, row);
    } else {
      ApplyHitAtCell(nullptr, *enemy, kLaserDamage, grid, 1, laserColumn, laserRow);
    }
    if (sweep == Sweep::kStepped) {
      PlayEventScenario(kEnemyFellEvent, g_game.novel);
      SetNovelArgs(g_game.novel, "ss", "レーザー", name.c_str());
    }
    // An enemy's sweep ends at its first hit; the others go on to the far bound.
    if (sweep == Sweep::kEnemy) break;
  }
  return hit;
}

// The laser's sweep runs once for every unit on the field.
bool FireLaser(FieldGrid& grid, const SpecialObject& laser, Sweep sweep) {
  const int32_t column = laser.column, row = laser.row, direction = laser.workValue;
  // One sweep per listed unit: with three units the line is swept three times, and with none it is
  // never swept and nothing is hit.
  const size_t sweeps = g_unitList.size();
  bool hit = false;
  // The sweep is written before || so it always runs, even after an earlier sweep has hit.
  for (size_t n = 0; n < sweeps; ++n) hit = SweepLaser(grid, column, row, direction, sweep) || hit;
  return hit;
}

void StandingBlock(FieldGrid& grid, UnitRecord& unit, int32_t column, int32_t row) {
  const int32_t group = StageGroup();
  int32_t dealt = 0;
  // Group 3 deals 2 × 3 × 5 + 2 = 32 and takes 3 MP, not below 0; group 0 or 1 still deals 2.
  DamageUnit(unit, (group - 1) * group * 5 + 2, nullptr, 0, 0, column, row, &dealt);
  unit.mp = std::max(unit.mp - group, 0);
  // The block goes after one use, whether stepped on or acted on.
  RemoveSpecialObjectAtCell(grid, column, row);
  PlayEventScenario(kStandingBlockEvent, g_game.novel);
  SetNovelArgs(g_game.novel, "dd", dealt, group);
}

void StepOnTrap(FieldGrid& grid, SpecialObjectPosition object, UnitRecord& unit) {
  const int32_t column = object->column, row = object->row;
  const int32_t group = StageGroup();
  NovelEngine& engine = g_game.novel;
  switch (object->subkind) {
    case kDamageTrap:
      RequestSoundEffect(kDamageTrapSound);
      // Group 2 deals 3 × 2 × 5 / 2 = 15, group 3 deals 30, and group 0 deals nothing.
      DamageUnit(unit, (group + 1) * group * 5 / 2, nullptr, 0, 0, column, row, nullptr);
      SpawnEffect(kDamageTrapEffect, *g_fieldList, column, row);
      PlayEventScenario(kDamageTrapEvent, engine);
      break;
    case kMpTrap:
      RequestSoundEffect(kMpTrapSound);
      // Group 2 takes 4 MP, never below 0.
      unit.mp = std::max(unit.mp - 2 * group, 0);
      SpawnEffect(kMpTrapEffect, *g_fieldList, column, row);
      PlayEventScenario(kMpTrapEvent, engine);
      break;
    case kLaserTrap:
      PlayEventScenario(kGimmickEvent, engine);
      RequestSoundEffect(kLaserSound);
      FireLaser(grid, *object, Sweep::kStepped);
      break;
    case kStopTrap:
      PlayEventScenario(kStopTrapEvent, engine);
      RequestSoundEffect(kStopTrapSound);
      SpawnEffect(kStopTrapEffect, *g_fieldList, column, row);
      ShowPopUp(kStopPopUp, column, row);
      // A unit with an action left loses one. One without gets status word 6, the index magic.h
      // names kBindingStatus, so the next turn end takes an action and plays the binding's end
      // scene.
      if (unit.actionsLeft >= 1) {
        unit.actionsLeft -= 1;
      } else {
        unit.status[kUnitStopStatus] = 1;
      }
      break;
    case kWarp:
      // A warp paired with its own cell does nothing, not even its scene.
      if (object->partnerColumn == column && object->partnerRow == row) break;
      PlayEventScenario(kWarpEvent, engine);
      // The unit gains an action before MoveUnitByObject carries it to the partner cell.
      unit.actionsLeft += 1;
      MoveUnitByObject(grid, unit, object->partnerColumn, object->partnerRow);
      break;
    case kStandingBlock:
      StandingBlock(grid, unit, column, row);
      break;
    case kOpenDamageTrap:
      // The trap's damage is kept in its state word.
      DamageUnit(unit, object->state, nullptr, 0, 1, column, row, nullptr);
      break;
    case kTorchSwitch:
      PlayEventScenario(kGimmickEvent, engine);
      RequestSoundEffect(kTorchSwitchSound);
      // The switch's state picks the table row; a stepped-on switch is removed, while ActOnTrap
      // leaves it in place.
      SwitchTorches(g_game.stage.mapNumber, object->state, column, row);
      RemoveSpecialObjectAtCell(grid, column, row);
      break;
    default:
      ReportFault("指定されたワナは有りません");
      break;
  }
}

// A unit acting on a trap from elsewhere sets off only the laser, the standing block and
// the torch switch, which stays.
void ActOnTrap(FieldGrid& grid, SpecialObjectPosition object, UnitRecord& unit) {
  const int32_t column = object->column, row = object->row;
  switch (object->subkind) {
    case kLaserTrap:
      PlayEventScenario(kGimmickEvent, g_game.novel);
      RequestSoundEffect(kLaserSound);
      FireLaser(grid, *object, Sweep::kActedOn);
      break;
    case kStandingBlock:
      StandingBlock(grid, unit, column, row);
      break;
    case kTorchSwitch:
      PlayEventScenario(kGimmickEvent, g_game.novel);
      RequestSoundEffect(kTorchSwitchSound);
      SwitchTorches(g_game.stage.mapNumber, object->state, column, row);
      break;
    default:
      break;
  }
}

// State 1 is burning; on map 9 the sprite is also hidden while unlit.
void SetTorch(SpecialObject& torch, bool burning, int32_t map) {
  torch.state = burning ? 1 : 0;
  SetFrame(torch.column, torch.row, burning ? kTorchBurning : kTorchOut);
  if (map == kHiddenTorchMap) SetShown(torch.column, torch.row, burning);
}

void SetBridgePiece(SpecialObject& piece, bool raised) {
  piece.state = raised ? 1 : 0;
  SetShown(piece.column, piece.row, raised);
  SetFrame(piece.column, piece.row, raised ? 1 : 0);
}

void SetFaucetRunning(SpecialObject& faucet, bool running) {
  // A faucet already in the wanted state is left as is, so its flow is not laid or lifted again.
  if ((faucet.subkind == kFaucetOn) == running) return;
  faucet.subkind = running ? kFaucetOn : kFaucetOff;
  SetFaucetFlow(running ? 1 : 0, g_fieldGrid, faucet);
  const bool rowLine = faucet.workValue == kRowLine;
  // Row-line faucets use frame 3 running and 2 closed, column-line ones 1 and 0.
  SetFrame(faucet.column, faucet.row, running ? (rowLine ? 3 : 1) : (rowLine ? 2 : 0));
}

// The first torch on the cell, or none.
SpecialObject* TorchAt(int32_t column, int32_t row) {
  const auto torch = std::find_if(g_specialObjectList.begin(), g_specialObjectList.end(), [&](const SpecialObject& o) {
    return o.column == column && o.row == row && IsTorch(o);
  });
  return torch == g_specialObjectList.end() ? nullptr : &*torch;
}

// The line a laser or faucet takes from the grid-bounds edge it stands on, columns first;
// 0 when it stands on no edge.
int32_t LineOfEdge(const FieldGrid& grid, const SpecialObject& object) {
  if (object.column == grid.minimumColumn || object.column == grid.maximumColumn) return kRowLine;
  if (object.row == grid.minimumRow || object.row == grid.maximumRow) return kColumnLine;
  return 0;
}

}  // namespace

void TriggerSpecialObject(FieldGrid& grid, int32_t column, int32_t row, UnitRecord& unit, uint8_t trapFlag) {
  // Only cells whose grid value carries kCellObject are looked at; the others return at once
  // without a report.
  if ((GetCellValue(grid, column, row) & kCellObject) == 0) return;
  const SpecialObjectPosition object =
      FindAtCell(g_specialObjectList.begin(), g_specialObjectList.end(), CellKey{column, row});
  if (object == g_specialObjectList.end()) {
    ReportFault(kNoObjectText);
    return;
  }
  Animation* sprite = ObjectSprite(column, row);
  // Marked pending before its kind is checked, so even an unhandled kind is marked.
  object->pending = 1;
  switch (object->kind) {
    case kItemKind: {
      const int32_t id = object->subkind;
      // Only the consumables 100..105 pass; 106 and any other id are reported, and the box stays.
      if (id < kFirstItemId || id >= kDurableItemId) {
        ReportFault("指定されたアイテムは有りません");
        return;
      }
      PickUpItem(id);
      ShowItemPickUp(id, column, row);
      RemoveSpecialObjectAtCell(grid, column, row);
      break;
    }
    case kTrapKind:
      // A set trapFlag means the trap was stepped on: the sprite is revealed and the full trap
      // runs. Unset means it was acted on from elsewhere, through ActOnTrap.
      if (trapFlag) {
        if (sprite != nullptr) sprite->visible = 1;
        StepOnTrap(grid, object, unit);
      } else {
        ActOnTrap(grid, object, unit);
      }
      break;
    case kSwitchKind:
      if (sprite != nullptr) sprite->visible = 1;
      if (object->subkind == kFaucetSwitch) {
        PlayEventScenario(kGimmickEvent, g_game.novel);
        SwitchFaucets(g_game.stage.mapNumber, object->state);
      } else if (object->subkind == kBridgeSwitch) {
        PlayEventScenario(kGimmickEvent, g_game.novel);
        PlaceBridges(g_game.stage.mapNumber, object->state, column, row);
      }
      break;
    case kRegenerationKind:
      if (sprite != nullptr) sprite->visible = 1;
      RepairDurableItem();
      RemoveSpecialObjectAtCell(grid, column, row);
      break;
    default:
      break;
  }
}

// Unlike TriggerSpecialObject, the cell's kCellObject flag is not checked: the object list is
// searched directly, and a miss is reported. Only the laser and the open damage trap act on an
// enemy; every other object returns false.
bool TriggerSpecialObjectForEnemy(EnemyRecord& enemy, FieldGrid& grid, int32_t column, int32_t row) {
  const SpecialObjectPosition object =
      FindAtCell(g_specialObjectList.begin(), g_specialObjectList.end(), CellKey{column, row});
  if (object == g_specialObjectList.end()) {
    ReportFault(kNoObjectText);
    return false;
  }
  object->pending = 1;
  if (Is(*object, kTrapKind, kLaserTrap)) {
    RequestSoundEffect(kLaserSound);
    // Returns whether any enemy was hit; the sweep stops at the first one.
    return FireLaser(grid, *object, Sweep::kEnemy);
  }
  if (Is(*object, kTrapKind, kOpenDamageTrap)) {
    // The trap may fell the enemy: its name is taken first.
    const std::string name = NameOf(enemy);
    // The damage lands on the enemy's own cell; a false result skips the scene.
    if (!DamageForCell(2, object->state, nullptr, grid, 1, enemy.column, enemy.row)) return false;
    PlayEventScenario(kEnemyFellEvent, g_game.novel);
    SetNovelArgs(g_game.novel, "ss", "設置した罠", name.c_str());
    return true;
  }
  return false;
}

void SetTorchGlow(int32_t column, int32_t row) {
  const auto torch = std::find_if(g_specialObjectList.begin(), g_specialObjectList.end(), [&](const SpecialObject& o) {
    // Only an unlit torch matches, so one already burning is reported as missing.
    return o.column == column && o.row == row && IsTorch(o) && o.state == 0;
  });
  if (torch == g_specialObjectList.end()) {
    ShowMessage(kNoNumber, kNoNumber, "SetTorchGlow:指定した場所に松明はありません");
    return;
  }
  // Unlike SetTorch, this leaves the sprite's visibility as it is, even on map 9.
  SetFrame(column, row, kTorchBurning);
  torch->state = 1;
}

void SwitchTorches(int32_t map, int32_t state, int32_t column, int32_t row) {
  const auto table = std::find_if(std::begin(kTorchTables), std::end(kTorchTables),
                                  [&](const TorchTable& t) { return t.maps[0] == map || t.maps[1] == map; });
  // A map with no table does nothing, not even flip the switch sprite.
  if (table == std::end(kTorchTables)) return;
  // A state past the table's rows (more switches than it knows) leaves the torches.
  if (state >= 0 && state < 4) {
    int32_t position = 0;
    // Torches are counted in list order, and only the first four are touched: with state 1 on map
    // 9, the first, second and fourth toggle.
    for (SpecialObject& torch : g_specialObjectList) {
      if (!IsTorch(torch)) continue;
      switch (table->actions[state][position]) {
        case kToggle:
          SetTorch(torch, torch.state != 1, map);
          break;
        case kLight:
          SetTorch(torch, true, map);
          break;
        case kLeave:
          break;
      }
      if (++position == 4) break;
    }
  }
  // The switch sprite flips even when the state was out of range.
  FlipSwitchSprite(column, row);
}

void PlaceBridges(int32_t map, int32_t state, int32_t column, int32_t row) {
  int32_t position = 0;
  // On map 8 the state picks the one piece to raise among the first four: state 2 raises the
  // third, and a piece already raised stays raised.
  if (map == kBridgeMap) {
    for (SpecialObject& piece : g_specialObjectList) {
      if (!IsBridgePiece(piece)) continue;
      if (position == state) SetBridgePiece(piece, true);
      if (++position == kBridgeMapPieces) break;
    }
  } else {
    for (SpecialObject& piece : g_specialObjectList) {
      if (!IsBridgePiece(piece)) continue;
      // On any other map, each of the first eight pieces flips between raised and lowered.
      SetBridgePiece(piece, piece.state == 0);
      if (++position == kBridgePieces) break;
    }
    // Fewer than eight pieces are reported with the count found, after the ones present have
    // flipped.
    if (position < kBridgePieces) ShowMessage(position, kNoNumber, "橋の数が8つありません");
  }
  // The switch sprite is set to frame 1 each time, not flipped.
  SetFrame(column, row, 1);
}

void SwitchFaucets(int32_t map, int32_t state) {
  // A map without faucets, or a state outside 0..3, returns before any change and skips the sort
  // too.
  if (std::find(std::begin(kFaucetMaps), std::end(kFaucetMaps), map) == std::end(kFaucetMaps)) return;
  if (state < 0 || state >= static_cast<int32_t>(std::size(kFaucetActions))) return;
  size_t position = 0;
  for (SpecialObject& faucet : g_specialObjectList) {
    if (!IsFaucet(faucet)) continue;
    switch (kFaucetActions[state][position]) {
      case kFaucetToggle:
        SetFaucetRunning(faucet, faucet.subkind != kFaucetOn);
        break;
      case kFaucetTurnOn:
        SetFaucetRunning(faucet, true);
        break;
      case kFaucetTurnOff:
        SetFaucetRunning(faucet, false);
        break;
    }
    if (++position == std::size(kFaucetActions[0])) break;
  }
  SortAnimationList(*g_fieldList);
}

void SetFaucetFlow(uint8_t on, FieldGrid& grid, SpecialObject& faucet) {
  const int32_t direction = faucet.workValue;
  // A faucet whose workValue PlaceLasersAndFaucets did not set to a line makes no flow.
  if (direction != kRowLine && direction != kColumnLine) return;
  const bool alongRow = direction == kRowLine;
  const int32_t start = alongRow ? faucet.column : faucet.row;
  const int32_t low = alongRow ? grid.minimumColumn : grid.minimumRow;
  const int32_t high = alongRow ? grid.maximumColumn : grid.maximumRow;
  // The water runs away from the edge the faucet stands on, to the far one.
  const int32_t end = start - low > high - start ? low : high;
  const int32_t step = end >= start ? 1 : -1;
  // The walk includes the faucet's own cell and both ends; cells outside the grid are skipped
  // without ending the walk.
  for (int32_t i = start;; i += step) {
    const int32_t column = alongRow ? i : faucet.column;
    const int32_t row = alongRow ? faucet.row : i;
    if (IsCellInGrid(column, row)) {
      FieldCell& cell = grid.cells[row * kGridSize + column];
      SpecialObject* torch = TorchAt(column, row);
      Animation* torchSprite = torch != nullptr ? ObjectSprite(column, row) : nullptr;
      // Water covers the floor of the line only, and going it gives back only the cells it
      // covered: a wall or a hole on the line stays what the map made it.
      if (on && (cell.flags & kCellFloor) != 0) {
        cell.flags = (cell.flags | kCellBlocked) & ~kCellFloor;
        PlaceCellPicture(kFlowLayer, kFlowPictureKind, 0, kFlowPictureIndex, 1, column, row);
        // A torch on a flooded cell goes from frame 0 to 1 and from any other frame to 3; turning
        // the flow off sends 1 back to 0 and any other frame to 2.
        if (torchSprite != nullptr) torchSprite->frame = torchSprite->frame == 0 ? 1 : 3;
      } else if (!on && (cell.flags & kCellFloor) == 0) {
        const auto flow = std::find_if(g_fieldList->begin(), g_fieldList->end(), [&](const Animation& a) {
          return a.layer == kFlowLayer && a.column == column && a.row == row && a.pictureKind == kFlowPictureKind &&
                 a.pictureIndex == kFlowPictureIndex;
        });
        // Only a cell that still holds this flow's picture is restored to floor; a non-floor cell
        // without one is left as it is.
        if (flow != g_fieldList->end()) {
          EraseAnimation(*g_fieldList, flow);
          cell.flags = (cell.flags & ~kCellBlocked) | kCellFloor;
          if (torchSprite != nullptr) torchSprite->frame = torchSprite->frame == 1 ? 0 : 2;
        }
      }
    }
    if (i == end) break;
  }
}

void PlaceLasersAndFaucets(Game& game) {
  FieldGrid& grid = game.grid != nullptr ? *game.grid : g_fieldGrid;
  for (auto object = g_specialObjectList.begin(); object != g_specialObjectList.end(); ++object) {
    if (Is(*object, kTrapKind, kLaserTrap)) {
      const int32_t line = LineOfEdge(grid, *object);
      // An object on no bounds edge is reported and skipped, and its workValue is left as it was.
      if (line == 0) {
        LogAndShowText("レーザオブジェクト設置えらー");
        continue;
      }
      object->workValue = line;
      if (line == kRowLine) {
        // A row-line laser's beam picture goes at the maximum column of its row, a column-line one
        // at the minimum row of its column.
        AddObjectAnimation(kLaserBeamPicture, grid.maximumColumn, object->row);
      } else {
        AddObjectAnimation(kLaserBeamPicture, object->column, grid.minimumRow);
      }
    } else if (IsFaucet(*object)) {
      const int32_t line = LineOfEdge(grid, *object);
      if (line == 0) {
        LogAndShowText("蛇口オブジェクト設置えらー");
        continue;
      }
      object->workValue = line;
      const bool running = object->subkind == kFaucetOn;
      // A faucet that starts running floods its line now, before its picture is added.
      if (running) SetFaucetFlow(1, grid, *object);
      AddObjectAnimationByIter(running ? kRunningFaucetPicture : kClosedFaucetPicture, object->column, object->row,
                               object);
    }
  }
  SortAnimationList(*g_fieldList);
}

// Pairs torch switches with torches and numbers the bridge and faucet switches; these numbers are
// the state words the switch code uses as table rows and piece indices.
void PrepareStageObjects() {
  std::vector<SpecialObject*> switches, torches;
  for (SpecialObject& object : g_specialObjectList) {
    // An unpaired torch switch has the partner cell (−1, −1); an unpaired torch has workValue 0.
    if (Is(object, kTrapKind, kTorchSwitch) && object.partnerColumn == -1 && object.partnerRow == -1) {
      switches.push_back(&object);
    }
    if (IsTorch(object) && object.workValue == 0) torches.push_back(&object);
  }
  // Pairing happens only when the counts match, in list order: the second unpaired switch gets the
  // second unpaired torch's cell and state 1. With no switches or a mismatch, no switch is paired
  // or numbered.
  if (!switches.empty() && switches.size() == torches.size()) {
    for (size_t i = 0; i < switches.size(); ++i) {
      switches[i]->partnerColumn = torches[i]->column;
      switches[i]->partnerRow = torches[i]->row;
      switches[i]->state = static_cast<int32_t>(i);
      torches[i]->workValue = 1;
    }
  }
  int32_t bridgeSwitches = 0, faucetSwitches = 0;
  for (SpecialObject& object : g_specialObjectList) {
    // Bridge and faucet switches are numbered 0, 1, 2 and so on, separately and in list order, so
    // the third bridge switch on map 8 raises the third piece.
    if (Is(object, kSwitchKind, kBridgeSwitch)) object.state = bridgeSwitches++;
    if (Is(object, kSwitchKind, kFaucetSwitch)) object.state = faucetSwitches++;
  }
}
