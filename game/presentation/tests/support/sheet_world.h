// The fixture of the builders' tests: the field world of a whole 15 x 15 map, picture
// sheets written as PNG files of the right sizes into the test's Img folder, and a check
// at the end that no message box (a picture's load error among them) was left unread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/presentation/sprite_sets.h"
#include "game/presentation/tests/support/field_world.h"

namespace fieldtest {

// Every picture of a sheet is this size.
constexpr int32_t kSheetCellWidth = 20;
constexpr int32_t kSheetCellHeight = 30;

// What an animation showed while its list was stepped: the frame after each step it
// stayed in the list, and the step on which it left (0 when it stayed).
struct Played {
  std::vector<int32_t> frames;
  int32_t goneAt = 0;
};
// Steps the field list (5 ticks a step) up to `most` times, until the animation leaves.
Played PlayField(const Animation& animation, int32_t most);
// Steps the overlay list (the field list stays) up to `most` times, the same way.
Played PlayOverlay(const Animation& animation, int32_t most);

class SheetWorldTest : public FieldWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes "Img/<file>" (backslashes as folders) cut into x by y pictures of the cell
  // size.
  void WriteSheet(const std::string& file, int32_t xDivisions, int32_t yDivisions);
  void WriteSheet(const SpriteSetDescriptor& sheet) { WriteSheet(sheet.fileName, sheet.xDivisions, sheet.yDivisions); }
  // Steps the field list once (a play-clock step of 5 ticks) and answers the gate.
  static int32_t StepField();

 private:
  // The PNG file of a sheet of x by y pictures.
  static const std::string& SheetPng(int32_t xDivisions, int32_t yDivisions);
};

}  // namespace fieldtest
