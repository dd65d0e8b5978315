// The fixture of the special-object, passability, stairs and item tests: the builders'
// field world of a whole 15 x 15 floor with every object sheet written, the object, unit,
// button and item state back at the program's start, and a "data/config.csv" of the
// test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/battle/map_object.h"
#include "game/presentation/tests/support/sheet_world.h"

namespace objecttest {

// The special-object rows of the default config: row n is "r<n>,x,0,0,0,<n + 40>",
// except the goal stairs' row 16 (state 0, closed) and row 0, which is longer than any
// line buffer the rows were ever skipped with.
std::vector<std::string> DefaultObjectRows();

class ObjectWorldTest : public fieldtest::SheetWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes "data/config.csv" with CR LF line ends: `head` (the item section and what
  // precedes the special objects), an empty line, then the rows; marks the section start
  // as the config reader does.
  void WriteConfig(const std::vector<std::string>& rows, const std::string& head = "items\r\n");
  // The object sprite on the cell, or none.
  static Animation* ObjectSprite(int32_t column, int32_t row);
  // An object put straight into the list on a cell given flag 64.
  static SpecialObject& PutObject(int32_t kind, int32_t subkind, int32_t column, int32_t row, int32_t state = 0);
};

}  // namespace objecttest
