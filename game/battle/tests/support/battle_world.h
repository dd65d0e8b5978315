// The fixture of the unit and enemy tests: the sheet world of a whole lit 15 x 15 map
// with the unit, enemy and parameter lists, the class table, the kill list, the defeated
// kinds and the event flags back at their start, and a "data/config.csv" written with
// CR LF line ends.
#pragma once

#include <cstdint>
#include <string>

#include "game/presentation/tests/support/sheet_world.h"

namespace battletest {

// The text with every LF made CR LF.
std::string CrLf(const std::string& text);

class BattleWorldTest : public fieldtest::SheetWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes "data/config.csv" from LF-separated lines, ended with CR LF.
  void WriteConfig(const std::string& lines);
  // The idle sheets of the enemy kind and of the unit class.
  void WriteEnemySheet(int32_t kind);
  void WriteUnitSheet(int32_t unitClass);
};

}  // namespace battletest
