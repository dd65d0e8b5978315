/*
 * Builds the command fixture on top of the stage world. SetUp runs the stage world's SetUp, clears
 * the command globals, writes every named pose sheet of each unit class, gives each class 40 HP,
 * 10 MP and 2 actions per turn, and hangs a new Monitor on the stage. TearDown unhooks that
 * monitor before anything else, because monitor_ is freed along with the fixture. The helpers
 * drive the mouse and keys through globals and read back markers and arguments.
 */
#include "game/battle/tests/support/command_world.h"

#include <algorithm>

#include "game/battle/attack_command.h"
#include "game/battle/class_skills.h"
#include "game/battle/magic.h"
#include "game/battle/range_shapes.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/game.h"
#include "game/shell/mouse.h"
#include "media/platform/clock.h"

namespace battletest {

namespace {

void ResetCommandState() {
  g_attackDoneLatch = 0;
  // 255 stands for no cell here, as it does in the hover fields.
  g_previewedCell = {255, 255};
  g_previewCounter = 0;
  g_actingUnit = nullptr;
  g_actingSpell = UnitSpell{kNoSpell, 0, 0};
  g_currentSpellId = kNoSpell;
  g_magicCommandActive = 0;
  g_unitsChanged = 0;
  g_classSkillActive = 0;
  g_game.stage.hoveredColumn = g_game.stage.hoveredRow = 255;
  g_mouse = MouseRecord{};
}

}  // namespace

void CommandWorldTest::SetUp() {
  StageWorldTest::SetUp();
  ResetCommandState();
  for (int32_t c = 0; c < kUnitClassCount; ++c) {
    for (const SpriteSetDescriptor& pose : g_charaSpriteSets[c]) {
      if (pose.fileName != nullptr) WriteSheet(pose);
    }
    UnitClassEntry& entry = g_unitClassTable[c];
    entry.hp = 40;
    entry.mp = 10;
    entry.actionsPerTurn = 2;
  }
  monitor_ = std::make_unique<Monitor>(&g_game, 0);
  g_game.stage.monitor = monitor_.get();
}

void CommandWorldTest::TearDown() {
  g_game.stage.monitor = nullptr;
  ResetCommandState();
  StageWorldTest::TearDown();
}

UnitRecord& CommandWorldTest::PlaceClassUnit(int32_t unitClass, int32_t column, int32_t row) {
  UnitRecord& unit = PlaceUnit(column, row, unitClass);
  // Gives the placed unit's attackShape to GetAttackPattern with 0, so the unit carries a filled
  // shape rather than what PlaceUnit left.
  GetAttackPattern(unit.attackShape, 0);
  return unit;
}

void CommandWorldTest::Hover(int32_t column, int32_t row, bool click) {
  g_hoverColumn = column;
  g_hoverRow = row;
  g_game.stage.hoveredColumn = column;
  g_game.stage.hoveredRow = row;
  g_mouse.left = click ? 1 : 0;
  // prevLeft is forced to 0, so with `click` the button reads as newly pressed this frame rather
  // than held.
  g_mouse.prevLeft = 0;
}

void CommandWorldTest::Release() {
  g_hoverColumn = g_hoverRow = 255;
  g_game.stage.hoveredColumn = g_game.stage.hoveredRow = 255;
  g_mouse.left = g_mouse.prevLeft = 0;
}

void CommandWorldTest::Key(int usage, bool down) {
  backend_->PushKey(usage, down);
  plat::AdvanceManualClock(1'000'000);
}

std::vector<std::pair<int32_t, int32_t>> CommandWorldTest::Markers(int32_t kind) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const Animation& a : *g_fieldList) {
    if (a.layer == kCellMarkerLayer && a.variant == kind) cells.emplace_back(a.column, a.row);
  }
  // Sorted by column, then row, so the result does not depend on field order and can be compared
  // with a fixed list.
  std::sort(cells.begin(), cells.end());
  return cells;
}

std::string CommandWorldTest::ArgumentLine() {
  std::string line;
  // For the arguments "a" and "b" the line is "a|b|"; with none it is empty, and a second call
  // finds the list already emptied.
  for (const std::string& a : TakeArguments()) line += a + "|";
  return line;
}

}  // namespace battletest
