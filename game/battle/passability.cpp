/*
 * Every cell test runs through one routine. It first checks that the cell lies inside the grid's
 * minimum and maximum bounds, then reads the cell's flags. When the object flag is set, it finds
 * the object in the special-object list and reads the answer from a rule table keyed by kind,
 * subkind and test. The public tests differ only in which Test they pass and which grid they read;
 * those without a grid parameter read g_fieldGrid. Some answers depend on whether the object's
 * sprite is visible in the field animation list, so a result can change without any cell flag
 * changing.
 */
#include "game/battle/passability.h"

#include "game/battle/field_grid.h"
#include "game/battle/map_object.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game.h"

namespace {

// These values index ObjectRule::answers, so their order must match the four columns of kRules,
// and kTestCount sizes that array.
enum Test { kUnitEnters, kEnemyEnters, kTarget, kScan, kTestCount };

// What an object answers to a test.
enum class Answer {
  kYes,
  kNo,
  kWhileRaised,        // the object's state is not 0 (a raised bridge)
  kBase,               // the answer of the cell's flags
  kBlockedBySwitch,    // no while the switch's sprite shows, else the base answer
  kStoppedBySwitch,    // no while the switch's sprite shows, else yes
  kSeenWhileSwitchShows,  // yes only while the switch's sprite exists and shows
};

struct ObjectRule {
  int32_t kind, subkind;  // subkind -1: any
  Answer answers[kTestCount];
};

using enum Answer;
// First match wins; a kind not listed refuses everything.
constexpr ObjectRule kRules[] = {
    {0, -1, {kYes, kYes, kYes, kYes}},
    {1, -1, {kWhileRaised, kWhileRaised, kWhileRaised, kWhileRaised}},  // bridge piece
    {2, -1, {kNo, kNo, kYes, kYes}},                                    // item box
    {3, 5, {kNo, kNo, kYes, kYes}},                                     // standing block
    {3, 8, {kBlockedBySwitch, kStoppedBySwitch, kYes, kSeenWhileSwitchShows}},  // torch switch
    {3, -1, {kBase, kYes, kYes, kYes}},                                 // traps and warps
    {4, -1, {kYes, kYes, kYes, kNo}},                                   // goal stairs
    {5, -1, {kYes, kYes, kYes, kYes}},                                  // regeneration point
    {6, 0, {kNo, kNo, kYes, kYes}},                                     // torch
    {6, 3, {kYes, kNo, kNo, kNo}},                                      // laser switch
    {6, 4, {kNo, kYes, kYes, kYes}},                                    // bridge switch
    {6, 7, {kYes, kYes, kYes, kYes}},                                   // darkness
    {6, -1, {kNo, kNo, kNo, kNo}},
};

// For kEnemyEnters a cell counts as floor only when none of these bits is set. Because kCellObject
// is among them, an object cell always gives base false for enemies, and only an answer that
// ignores base can let an enemy onto it.
constexpr uint32_t kEnemyBlockers = kCellBlocked | kCellUnit | kCellEnemy | kCellObject | kCellDecoration;

// Both ends of each range are inclusive.
bool InBounds(const FieldGrid& grid, int32_t column, int32_t row) {
  return column >= grid.minimumColumn && column <= grid.maximumColumn && row >= grid.minimumRow &&
         row <= grid.maximumRow;
}

// The object's sprite on its cell, or none.
const Animation* ObjectSprite(const SpecialObject& object) {
  uint8_t found = 0;
  const AnimationPosition sprite = FindCellSprite(*g_fieldList, kObjectLayer, object.column, object.row, &found);
  return found ? &*sprite : nullptr;
}

bool SpriteShows(const SpecialObject& object) {
  const Animation* sprite = ObjectSprite(object);
  return sprite != nullptr && sprite->visible != 0;
}

// kStoppedBySwitch and kSeenWhileSwitchShows share one comparison. While the sprite shows, the
// first answers false and the second true; a hidden or missing sprite reverses both. The final
// return covers a value outside the enum.
bool Decide(Answer answer, const SpecialObject& object, bool base) {
  switch (answer) {
    case kYes:
      return true;
    case kNo:
      return false;
    case kWhileRaised:
      return object.state != 0;
    case kBase:
      return base;
    case kBlockedBySwitch:
      return !SpriteShows(object) && base;
    case kStoppedBySwitch:
    case kSeenWhileSwitchShows:
      return SpriteShows(object) == (answer == kSeenWhileSwitchShows);
  }
  return false;
}

bool RunTest(Test test, const FieldGrid& grid, int32_t column, int32_t row) {
  if (!InBounds(grid, column, row)) return false;
  const uint32_t flags = GetCellValue(grid, column, row);
  // Example: a floor cell with kCellBlocked and no object fails. On a cell with the object flag,
  // kCellBlocked is never read, and if no listed object stands there, base alone answers.
  const bool base = (flags & kCellFloor) != 0 && (test != kEnemyEnters || (flags & kEnemyBlockers) == 0);
  if ((flags & kCellObject) == 0) return (flags & kCellBlocked) == 0 && base;
  const SpecialObjectPosition object =
      FindAtCell(g_specialObjectList.begin(), g_specialObjectList.end(), CellKey{column, row});
  if (object == g_specialObjectList.end()) return base;
  // The order of rules matters. {3, 5} and {3, 8} must stay above {3, -1}, or the catch-all would
  // answer for them; a subkind-8 object now matches {3, 8} and its unit answer follows its switch
  // sprite.
  for (const ObjectRule& rule : kRules) {
    if (rule.kind == object->kind && (rule.subkind == -1 || rule.subkind == object->subkind)) {
      return Decide(rule.answers[test], *object, base);
    }
  }
  return false;
}

}  // namespace

bool CanUnitEnterCell(int32_t column, int32_t row) { return RunTest(kUnitEnters, g_fieldGrid, column, row); }

bool CanEnemyEnterCell(int32_t column, int32_t row) { return RunTest(kEnemyEnters, g_fieldGrid, column, row); }

bool CanTargetCell(const FieldGrid& grid, int32_t column, int32_t row) { return RunTest(kTarget, grid, column, row); }

bool CanScanThroughCell(const FieldGrid& grid, int32_t column, int32_t row) {
  return RunTest(kScan, grid, column, row);
}

// This test uses its own switch on kind instead of kRules. Kind 3 subkind 2 counts only while the
// stage's map number is 7, and kind 6 counts for every subkind except 4.
bool IsStandingObjectAt(int32_t column, int32_t row) {
  if (!InBounds(g_fieldGrid, column, row) || (GetCellValue(g_fieldGrid, column, row) & kCellObject) == 0) return false;
  const SpecialObjectPosition object =
      FindAtCell(g_specialObjectList.begin(), g_specialObjectList.end(), CellKey{column, row});
  if (object == g_specialObjectList.end()) return false;
  switch (object->kind) {
    case 1:
    case 5:
      return true;
    case 3:
      return object->subkind == 5 || (object->subkind == 8 && SpriteShows(*object)) ||
             (object->subkind == 2 && g_game.stage.mapNumber == 7);
    case 6:
      return object->subkind != 4;
    default:
      return false;
  }
}
