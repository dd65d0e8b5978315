// The fixture of the enemy action, map gimmick and move tests: the battle world with every
// effect, object, banner and pop-up sheet written, a config of enemy parameter rows and
// special-object rows, the special objects, items, sound requests, scenario arguments
// and the move latch back at their start, map 1, and the library's draws seeded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/battle/enemy.h"
#include "game/battle/map_object.h"
#include "game/battle/tests/support/battle_world.h"
#include "game/battle/unit.h"

namespace battletest {

// The enemy kinds of the parameter rows: row n is kind n, all with HP 30, attack 8 (kind
// 13: 20), defence 2, one action, attack shape 0 and move shape 0 (the four neighbours).
constexpr int32_t kParameterKinds = 27;

class StageWorldTest : public BattleWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A unit of class 0 on the cell, listed, with flag 4 on its cell: HP 40, MP 10, attack
  // 10, defence 0, no damage reduction, two actions, move shape 0.
  static UnitRecord& PlaceUnit(int32_t column, int32_t row, int32_t unitClass = 0);
  // An enemy of the kind on the cell, its cell unlit as at map load.
  static EnemyRecord& PlaceEnemy(int32_t kind, int32_t column, int32_t row);
  // An object put straight into the list on a cell given flag 64, with a layer-5 sprite
  // of picture `picture` (none for -1); its partner cell is (-1, -1).
  static SpecialObject& PutObject(int32_t kind, int32_t subkind, int32_t column, int32_t row, int32_t state = 0,
                                  int32_t picture = 0);
  static FieldCell& CellOf(int32_t column, int32_t row) { return g_fieldGrid.cells[row * kGridSize + column]; }
  static bool Lit(int32_t column, int32_t row) { return (CellOf(column, row).flags & kCellUnlit) == 0; }
  static void Darken(int32_t column, int32_t row) { CellOf(column, row).flags |= kCellUnlit; }
  static void DarkenAll();
  // The sprite of that layer on the cell, or none.
  static Animation* SpriteAt(int32_t layer, int32_t column, int32_t row);
  // The scenario arguments passed since the last call, which clears them.
  static std::vector<std::string> TakeArguments();
  // The sound request bytes set since the last call (effect id - 1000), which clears them.
  static std::vector<int32_t> TakeSounds();
};

}  // namespace battletest
