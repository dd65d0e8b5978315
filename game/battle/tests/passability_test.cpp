// The five cell tests over every sort of cell: the flags alone, and the object on the
// cell deciding in their place.
#include "game/battle/passability.h"

#include <gtest/gtest.h>

#include "game/battle/tests/support/object_world.h"
#include "game/shell/game.h"

namespace {

using objecttest::ObjectWorldTest;
using shelltest::TakeBoxes;

// The fixture adds nothing to ObjectWorldTest; it gives these tests their own name.
class PassabilityTest : public ObjectWorldTest {};

// The object-layer sprite a case adds: none, visible or invisible.
enum class Sprite { kNone, kShown, kHidden };
// A kind value no object has, so a case with it puts no object in the list.
constexpr int32_t kNoObject = -1;

// The five answers are held in one value, so one EXPECT_EQ compares them all and prints them
// together; the defaulted == compares the members in order.
struct Answers {
  bool unit, enemy, target, scan, standing;
  bool operator==(const Answers&) const = default;
};

// This lets gtest print an Answers on failure; with the stream's default formatting each bool
// prints as 1 or 0.
std::ostream& operator<<(std::ostream& out, const Answers& a) {
  return out << "unit " << a.unit << ", enemy " << a.enemy << ", target " << a.target << ", scan " << a.scan
             << ", standing " << a.standing;
}

// Each case sets one cell and asks all five tests about it. With no object the flags decide: a
// unit, decoration or object flag shuts out enemies only, while blocked or unlit shuts out
// everything. With an object its kind, subkind, state, sprite and the map number decide instead. A
// laser trap answers standing only on map 7.
TEST_F(PassabilityTest, EveryCellAnswersTheFiveTests) {
  constexpr bool T = true, F = false;
  constexpr uint32_t kFloor = kCellFloor;
  constexpr uint32_t kWithObject = kCellFloor | kCellObject;
  struct Case {
    const char* what;
    int32_t column, row;
    uint32_t flags;
    int32_t kind, subkind, state;  // kind kNoObject: none in the list
    Sprite sprite;
    int32_t map;
    Answers answers;
  } cases[] = {
      {"floor", 4, 4, kFloor, kNoObject, 0, 0, Sprite::kNone, 1, {T, T, T, T, F}},
      {"blocked floor", 4, 4, kFloor | kCellBlocked, kNoObject, 0, 0, Sprite::kNone, 1, {F, F, F, F, F}},
      {"no floor", 4, 4, kCellUnlit, kNoObject, 0, 0, Sprite::kNone, 1, {F, F, F, F, F}},
      {"a unit stands there", 4, 4, kFloor | kCellUnit, kNoObject, 0, 0, Sprite::kNone, 1, {T, F, T, T, F}},
      {"a decoration", 4, 4, kFloor | kCellDecoration, kNoObject, 0, 0, Sprite::kNone, 1, {T, F, T, T, F}},
      {"flag 64, its object gone", 4, 4, kWithObject, kNoObject, 0, 0, Sprite::kNone, 1, {T, F, T, T, F}},
      {"one column left of the map", 1, 4, kWithObject, 5, 0, 0, Sprite::kShown, 1, {F, F, F, F, F}},
      {"one column right of the map", 7, 4, kWithObject, 5, 0, 0, Sprite::kShown, 1, {F, F, F, F, F}},
      {"one row above the map", 4, 1, kWithObject, 5, 0, 0, Sprite::kShown, 1, {F, F, F, F, F}},
      {"one row below the map", 4, 7, kWithObject, 5, 0, 0, Sprite::kShown, 1, {F, F, F, F, F}},
      {"kind 0", 4, 4, kWithObject, 0, 0, 0, Sprite::kNone, 1, {T, T, T, T, F}},
      {"lowered bridge", 4, 4, kWithObject, 1, 0, 0, Sprite::kShown, 1, {F, F, F, F, T}},
      {"raised bridge", 4, 4, kWithObject, 1, 0, 1, Sprite::kShown, 1, {T, T, T, T, T}},
      {"item box", 4, 4, kWithObject, 2, 100, 0, Sprite::kShown, 1, {F, F, T, T, F}},
      {"hidden trap", 4, 4, kWithObject, 3, 0, 0, Sprite::kHidden, 1, {T, T, T, T, F}},
      // The object decides: the flags weigh only as the base answer of a trap.
      {"trap on blocked floor", 4, 4, kWithObject | kCellBlocked | kCellEnemy, 3, 1, 0, Sprite::kHidden, 1,
       {T, T, T, T, F}},
      {"trap off the floor", 4, 4, kCellObject, 3, 3, 0, Sprite::kHidden, 1, {F, T, T, T, F}},
      {"warp", 4, 4, kWithObject, 3, 4, 0, Sprite::kHidden, 1, {T, T, T, T, F}},
      {"laser trap", 4, 4, kWithObject, 3, 2, 0, Sprite::kShown, 1, {T, T, T, T, F}},
      {"laser trap on map 7", 4, 4, kWithObject, 3, 2, 0, Sprite::kShown, 7, {T, T, T, T, T}},
      {"standing block", 4, 4, kWithObject, 3, 5, 0, Sprite::kShown, 1, {F, F, T, T, T}},
      {"no-picture trap", 4, 4, kWithObject, 3, 6, 0, Sprite::kNone, 1, {T, T, T, T, F}},
      {"torch switch shown", 4, 4, kWithObject, 3, 8, 0, Sprite::kShown, 1, {F, F, T, T, T}},
      {"torch switch hidden", 4, 4, kWithObject, 3, 8, 0, Sprite::kHidden, 13, {T, T, T, F, F}},
      {"torch switch without sprite", 4, 4, kWithObject, 3, 8, 0, Sprite::kNone, 1, {T, T, T, F, F}},
      {"torch switch hidden off the floor", 4, 4, kCellObject, 3, 8, 0, Sprite::kHidden, 1, {F, T, T, F, F}},
      {"closed stairs under a unit and an enemy", 4, 4, kWithObject | kCellUnit | kCellEnemy, 4, 0, 0,
       Sprite::kHidden, 1, {T, T, T, F, F}},
      {"open stairs", 4, 4, kWithObject, 4, 0, 1, Sprite::kShown, 1, {T, T, T, F, F}},
      {"regeneration point under a unit", 4, 4, kWithObject | kCellUnit, 5, 0, 0, Sprite::kShown, 1,
       {T, T, T, T, T}},
      {"torch", 4, 4, kWithObject, 6, 0, 0, Sprite::kShown, 1, {F, F, T, T, T}},
      {"boss object 1", 4, 4, kWithObject, 6, 1, 0, Sprite::kNone, 1, {F, F, F, F, T}},
      {"boss object 2", 4, 4, kWithObject, 6, 2, 0, Sprite::kNone, 1, {F, F, F, F, T}},
      {"laser switch", 4, 4, kWithObject, 6, 3, 0, Sprite::kShown, 1, {T, F, F, F, T}},
      {"bridge switch", 4, 4, kWithObject, 6, 4, 0, Sprite::kShown, 1, {F, T, T, T, F}},
      {"laser off", 4, 4, kWithObject, 6, 5, 0, Sprite::kNone, 1, {F, F, F, F, T}},
      {"laser on", 4, 4, kWithObject, 6, 6, 0, Sprite::kNone, 1, {F, F, F, F, T}},
      {"darkness", 4, 4, kWithObject, 6, 7, 0, Sprite::kShown, 1, {T, T, T, T, T}},
      {"pole", 4, 4, kWithObject, 6, 8, 0, Sprite::kShown, 1, {F, F, F, F, T}},
      {"unknown kind", 4, 4, kWithObject, 7, 0, 0, Sprite::kShown, 1, {F, F, F, F, F}},
  };
  for (const Case& c : cases) {
    g_specialObjectList.clear();
    g_fieldList->clear();
    // Every cell is emptied and the floor from (2, 2) to (6, 6) rebuilt, so columns and rows 1 and
    // 7 lie just outside the map and answer false to everything.
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kEmptyCell;
    MakeFloor(2, 2, 6, 6);  // the map's bounds
    // The map number is set per case because some objects answer differently by map, as the laser
    // trap's two rows show.
    g_game.stage.mapNumber = c.map;
    if (c.kind != kNoObject) PutObject(c.kind, c.subkind, c.column, c.row, c.state);
    if (c.sprite != Sprite::kNone) AddSprite(kObjectLayer, c.column, c.row).visible = c.sprite == Sprite::kShown;
    // The case's flags are written last, overwriting whatever the floor or the object put there;
    // this is how "flag 64, its object gone" gets the object flag with no object in the list.
    Cell(c.column, c.row).flags = c.flags;
    const Answers answers{CanUnitEnterCell(c.column, c.row), CanEnemyEnterCell(c.column, c.row),
                          CanTargetCell(g_fieldGrid, c.column, c.row), CanScanThroughCell(g_fieldGrid, c.column, c.row),
                          IsStandingObjectAt(c.column, c.row)};
    EXPECT_EQ(answers, c.answers) << c.what;
  }
  // No case across the whole table raises a message box.
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(PassabilityTest, TheGridlessTestsReadTheStagesGrid) {
  // Another grid that opens the cell does not count for the units' and enemies' tests.
  FieldGrid other = g_fieldGrid;
  for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor | kCellBlocked;
  EXPECT_FALSE(CanUnitEnterCell(3, 3));
  EXPECT_FALSE(CanEnemyEnterCell(3, 3));
  EXPECT_TRUE(CanTargetCell(other, 3, 3));
  EXPECT_TRUE(CanScanThroughCell(other, 3, 3));
  EXPECT_FALSE(CanTargetCell(g_fieldGrid, 3, 3));
}

}  // namespace
