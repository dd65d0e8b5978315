/*
 * Builds and clears the stage fixture. SetUp runs the battle world's setup, resets the shared
 * stage globals, writes every sheet that the effect table, the object sheets and character set 0
 * name, plus one sheet per enemy kind and three banner sheets. It then writes a config with one
 * parameter row per kind and seeds the draws. TearDown resets the same globals before the base
 * teardown, so no test inherits another's stage state. The placement helpers write straight into
 * the global unit, enemy and object lists and the field grid's cell flags. The Take helpers read
 * and then clear the novel arguments and sound requests.
 */
#include "game/battle/tests/support/stage_world.h"

#include <algorithm>
#include <iterator>

#include "game/battle/command_menu.h"
#include "game/battle/items.h"
#include "game/battle/move_command.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/effects.h"
#include "game/presentation/object_animations.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "media/qzlib.h"

namespace battletest {

namespace {

// Nulls every argument pointer, zeroes the count and read index, and moves the write cursor back
// to the start of the argument area, so the next argument is stored from the area's start.
void ClearArguments() {
  NovelEngine& engine = g_game.novel;
  std::fill(std::begin(engine.arguments), std::end(engine.arguments), nullptr);
  engine.argumentCount = 0;
  engine.argumentReadIndex = 0;
  engine.argumentWrite = engine.argumentArea;
}

void ResetStageState() {
  g_specialObjectList.clear();
  g_itemState = InitItemCounters();
  g_moveDoneLatch = 0;
  g_commandCancelAllowed = 1;
  RemoveButtons(kAllButtonGroups, -1);
  g_buttonState = ButtonListState{};
  g_errorFlag = 0;
  // 255 marks no hovered or selected cell, the value the turn manager tests against before acting
  // on a cell.
  g_hoverColumn = g_hoverRow = 255;
  std::fill(std::begin(g_game.soundRequests), std::end(g_game.soundRequests), 0);
  g_game.stage.mapNumber = 1;
  g_game.stage.stageEndChecksOn = 1;
  g_game.stage.selectedColumn = g_game.stage.selectedRow = 255;
  g_game.novel.eventNumber = 0;
  ClearArguments();
}

}  // namespace

void StageWorldTest::SetUp() {
  BattleWorldTest::SetUp();
  ResetStageState();
  // Effect rows with a null file name have no sheet and are skipped; object sheets are all
  // written.
  for (const EffectDescriptor& row : g_effectTable) {
    if (row.sheet.fileName != nullptr) WriteSheet(row.sheet);
  }
  for (const EffectDescriptor& row : g_objectSheets) WriteSheet(row.sheet);
  for (const SpriteSetDescriptor& pose : g_charaSpriteSets[0]) {
    if (pose.fileName != nullptr) WriteSheet(pose);
  }
  for (int32_t kind = 0; kind < kParameterKinds; ++kind) WriteEnemySheet(kind);
  WriteSheet("turn_indication.png", 1, 5);
  WriteSheet("effect/pop_up.png", 1, 8);
  WriteSheet("nextpagewait.png", 1, 1);
  std::string config = "parameters\n";
  for (int32_t kind = 0; kind < kParameterKinds; ++kind) {
    // Kind 13 gets the row "kind13,30,0,20,2,0,1,0,0"; every other kind has 8 in that column.
    config += "kind" + std::to_string(kind) + ",30,0," + (kind == 13 ? "20" : "8") + ",2,0,1,0,0\n";
  }
  WriteConfig(config);
  // The offset is 12, the header line's length with a two-byte line ending.
  g_parameterSectionStart = static_cast<int32_t>(std::string("parameters\r\n").size());
  SeedRandom(4242);
}

void StageWorldTest::TearDown() {
  ResetStageState();
  BattleWorldTest::TearDown();
}

// Overrides the values CreateUnit took from the class table with fixed ones, so tests do not
// depend on the class rows.
UnitRecord& StageWorldTest::PlaceUnit(int32_t column, int32_t row, int32_t unitClass) {
  UnitRecord unit = CreateUnit(unitClass, 0, column, row);
  unit.hp = unit.maxHp = 40;
  unit.mp = unit.maxMp = 10;
  unit.attack = unit.baseAttack = 10;
  unit.defence = unit.baseDefence = 0;
  unit.damageReduction = 1.0;
  unit.actionsLeft = 2;
  unit.moveShape = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
  g_unitList.push_back(unit);
  // Sets the unit flag and clears the unlit flag, so a cell darkened earlier becomes lit once a
  // unit stands on it.
  CellOf(column, row).flags = (CellOf(column, row).flags | kCellUnit) & ~kCellUnlit;
  return g_unitList.back();
}

EnemyRecord& StageWorldTest::PlaceEnemy(int32_t kind, int32_t column, int32_t row) {
  // Darkens the cell before the enemy is added, so the enemy starts on an unlit cell.
  Darken(column, row);
  return *AddEnemy(g_fieldGrid, kind, 0, column, row);
}

SpecialObject& StageWorldTest::PutObject(int32_t kind, int32_t subkind, int32_t column, int32_t row, int32_t state,
                                         int32_t picture) {
  CellOf(column, row).flags |= kCellObject;
  SpecialObject object;
  object.column = column;
  object.row = row;
  object.kind = kind;
  object.subkind = subkind;
  object.configSubkind = subkind;
  object.state = state;
  object.partnerColumn = object.partnerRow = -1;
  g_specialObjectList.push_back(object);
  // A negative picture adds no sprite; the cell flag and list entry are still made.
  if (picture >= 0) AddObjectAnimation(picture, column, row);
  return g_specialObjectList.back();
}

void StageWorldTest::DarkenAll() {
  for (FieldCell& cell : g_fieldGrid.cells) {
    // Cells holding a unit stay lit, as PlaceUnit leaves them.
    if ((cell.flags & kCellUnit) == 0) cell.flags |= kCellUnlit;
  }
}

Animation* StageWorldTest::SpriteAt(int32_t layer, int32_t column, int32_t row) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, layer, column, row, &found);
  // The iterator is dereferenced only when the search set the found flag.
  return found ? &*sprite : nullptr;
}

std::vector<std::string> StageWorldTest::TakeArguments() {
  const NovelEngine& engine = g_game.novel;
  std::vector<std::string> out;
  // Each argument is copied into a string before ClearArguments nulls the pointers.
  for (int32_t i = 0; i < engine.argumentCount; ++i) out.emplace_back(engine.arguments[i]);
  ClearArguments();
  return out;
}

std::vector<int32_t> StageWorldTest::TakeSounds() {
  std::vector<int32_t> out;
  for (int32_t n = 0; n < kSoundRequestCount; ++n) {
    // Request index n is reported as 1000 + n, e.g. slot 34 gives 1034; every slot is zeroed, set
    // or not.
    if (g_game.soundRequests[n]) out.push_back(1000 + n);
    g_game.soundRequests[n] = 0;
  }
  return out;
}

}  // namespace battletest
