/*
 * Sets up the special-object fixture. SetUp builds the sheet world, resets the object, unit,
 * button, item and stage state, and writes the sheet of every entry in g_objectSheets. WriteConfig
 * writes the config file and then runs MarkSpecialObjectSection on it, so the section start is
 * recorded before any code reads objects from the file. TearDown also empties the field list,
 * which holds the sprites that ObjectSprite searches. PutObject bypasses the config and puts an
 * object straight into the list.
 */
#include "game/battle/tests/support/object_world.h"

#include <filesystem>

#include "game/battle/command_menu.h"
#include "game/battle/items.h"
#include "game/battle/unit.h"
#include "game/presentation/object_animations.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "media/qzlib.h"

namespace objecttest {

namespace {

void ResetObjectState() {
  g_specialObjectList.clear();
  g_unitList.clear();
  RemoveButtons(kAllButtonGroups, -1);
  g_buttonState = ButtonListState{};
  g_itemState = InitItemCounters();
  g_commandCancelAllowed = 1;
  std::fill(std::begin(g_unitClassTable), std::end(g_unitClassTable), UnitClassEntry{});
  std::fill(std::begin(g_game.soundRequests), std::end(g_game.soundRequests), 0);
  std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
  // The whole controller is replaced, and only the map number is set back, to 1.
  g_game.stage = StageController{};
  g_game.stage.mapNumber = 1;
  g_specialObjectSectionStart = 0;
}

}  // namespace

std::vector<std::string> DefaultObjectRows() {
  std::vector<std::string> rows;
  // Makes 27 rows, n = 0 to 26, with the last field n + 40: row 3 is "r3,x,0,0,0,43".
  for (int n = 0; n <= 26; ++n) rows.push_back("r" + std::to_string(n) + ",x,0,0,0," + std::to_string(n + 40));
  // Row 0's second field is 150 characters of 'y'.
  rows[0] = "first," + std::string(150, 'y') + ",0,0,0,0";
  rows[16] = "stairs,x,0,0,0,0";
  return rows;
}

void ObjectWorldTest::SetUp() {
  SheetWorldTest::SetUp();
  ResetObjectState();
  for (const EffectDescriptor& row : g_objectSheets) WriteSheet(row.sheet);
}

void ObjectWorldTest::TearDown() {
  ResetObjectState();
  g_fieldList->clear();
  SheetWorldTest::TearDown();
}

void ObjectWorldTest::WriteConfig(const std::vector<std::string>& rows, const std::string& head) {
  // With the default head "items\r\n" the text starts "items\r\n\r\n", so an empty line separates
  // the head from the rows.
  std::string text = head + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  std::filesystem::create_directories(dir_.File("data"));
  qztest::WriteWholeFile(dir_.File("data/config.csv"), text);
  const FileHandle file = OpenFileForRead("data/config.csv", 0);
  // On failure ASSERT_NE returns from this function, so the section is not marked and no file is
  // closed.
  ASSERT_NE(file, 0u);
  MarkSpecialObjectSection(file);
  FileCloseThunk(file);
}

Animation* ObjectWorldTest::ObjectSprite(int32_t column, int32_t row) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, column, row, &found);
  // The position is only dereferenced when `found` is set; otherwise it may not point at a sprite.
  return found ? &*sprite : nullptr;
}

SpecialObject& ObjectWorldTest::PutObject(int32_t kind, int32_t subkind, int32_t column, int32_t row,
                                          int32_t state) {
  // The cell flag is set alongside the list entry so that cell lookups see the object.
  Cell(column, row).flags |= kCellObject;
  SpecialObject object;
  object.column = column;
  object.row = row;
  object.kind = kind;
  object.subkind = subkind;
  // configSubkind is set to the same value as subkind, as if the object had been read from the
  // config.
  object.configSubkind = subkind;
  object.state = state;
  g_specialObjectList.push_back(object);
  return g_specialObjectList.back();
}

}  // namespace objecttest
