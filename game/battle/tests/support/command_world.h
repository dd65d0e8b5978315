// The fixture of the attack, magic and skill tests: the stage world with the pictures of
// every class written, each class given 40 HP, 10 MP, two actions and the four-neighbour
// shapes, a monitor, and the command state (latches, preview, acting unit, current spell,
// skill flag) back at its start.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/battle/tests/support/stage_world.h"
#include "game/shell/monitor.h"

namespace battletest {

// USB usages of the Z, S, X and C keys.
constexpr int kUsbZ = 29, kUsbS = 22, kUsbX = 27, kUsbC = 6;

class CommandWorldTest : public StageWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A unit of the class on the cell as StageWorldTest places it, with the class's shapes.
  static UnitRecord& PlaceClassUnit(int32_t unitClass, int32_t column, int32_t row);
  // The mouse over the cell; with `click` the left button goes down this frame.
  static void Hover(int32_t column, int32_t row, bool click);
  // The mouse off the field and its buttons up.
  static void Release();
  void Key(int usage, bool down);
  // The cell markers of the kind on the field, as sorted cells.
  static std::vector<std::pair<int32_t, int32_t>> Markers(int32_t kind);
  // The scenario arguments as one line, each followed by '|'; they are cleared.
  static std::string ArgumentLine();

  std::unique_ptr<Monitor> monitor_;
};

}  // namespace battletest
