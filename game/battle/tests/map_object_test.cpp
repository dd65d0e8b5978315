// Special map objects: placement from the map's kind and subkind with the object's config
// row, warp pairing, sprites, lookup and removal.
#include "game/battle/map_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/battle/tests/support/object_world.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"

namespace {

using objecttest::DefaultObjectRows;
using objecttest::ObjectWorldTest;
using shelltest::TakeBoxes;

// Fixture that writes the default object config before every test, so each AddSpeObj call can find
// the row for its kind and subkind.
class SpecialObjectTest : public ObjectWorldTest {
 protected:
  // The base setup runs first, then the config file is written; tests that change or delete rows
  // overwrite this file afterwards.
  void SetUp() override {
    ObjectWorldTest::SetUp();
    WriteConfig(DefaultObjectRows());
  }
  // Resets every placement side effect (object list, field sprites, each cell back to plain floor,
  // every sound request byte) so each table case starts on an empty map; the placement test checks
  // all request bytes, so a byte left from the previous case would fail it.
  static void ClearPlacements() {
    g_specialObjectList.clear();
    g_fieldList->clear();
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
    std::fill(std::begin(g_game.soundRequests), std::end(g_game.soundRequests), 0);
  }
};

// Marks a case with no sprite or no sound request.
constexpr int32_t kNone = -1;

// Each case gives the expected name, state and sprite from the config row. Items of kind 2 store
// their subkind plus 100 (3 becomes 103). The open damage trap 3/7 takes its state from the map
// instead (map 1 gives 0, map 2 gives 15, map 14 gives 150). The torch-switch trap 3/8 is shown on
// map 12 but hidden on map 13. Only 6/7 and 6/8 raise a sound request, bytes 37 and 36.
TEST_F(SpecialObjectTest, PlacementTakesItsRowAndItsSprite) {
  struct Case {
    int32_t kind, subkind, map;
    const char* name;
    int32_t state, storedSubkind;
    int32_t picture;  // kNone: no sprite
    bool shown;
    int32_t sound;  // request byte, kNone for none
  } cases[] = {
      {1, 0, 1, "r1", 41, 0, 7, true, kNone},
      {2, 3, 1, "r5", 45, 103, 5, true, kNone},
      {2, 6, 1, "r8", 48, 106, 5, true, kNone},
      {3, 0, 1, "r7", 47, 0, 0, false, kNone},
      {3, 2, 1, "r9", 49, 2, 11, true, kNone},
      {3, 5, 1, "r12", 52, 5, 5, true, kNone},
      {3, 6, 1, "r13", 53, 6, kNone, false, kNone},
      // The open damage trap's damage follows the stage group of the map, not its row.
      {3, 7, 1, "r14", 0, 7, 0, true, kNone},
      {3, 7, 2, "r14", 15, 7, 0, true, kNone},
      {3, 7, 10, "r14", 90, 7, 0, true, kNone},
      {3, 7, 14, "r14", 150, 7, 0, true, kNone},
      {3, 8, 12, "r15", 55, 8, 12, true, kNone},
      {3, 8, 13, "r15", 55, 8, 12, false, kNone},
      {4, 0, 1, "stairs", 0, 0, 6, false, kNone},
      {5, 9, 1, "r17", 57, 9, 4, true, kNone},
      {6, 0, 1, "r18", 58, 0, 9, true, kNone},
      {6, 5, 1, "r23", 63, 5, kNone, false, kNone},
      {6, 7, 1, "r25", 65, 7, 17, true, 37},
      {6, 8, 1, "r26", 66, 8, 16, true, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.subkind << " on map " << c.map);
    ClearPlacements();
    g_game.stage.mapNumber = c.map;
    // The object goes to column 4, row 5, the cell whose flag and sprite are checked below.
    AddSpeObj(g_fieldGrid, c.kind, c.subkind, 4, 5);
    ASSERT_EQ(g_specialObjectList.size(), 1u);
    const SpecialObject& object = g_specialObjectList.front();
    EXPECT_STREQ(object.name, c.name);
    EXPECT_EQ(object.state, c.state);
    EXPECT_EQ(object.kind, c.kind);
    EXPECT_EQ(object.subkind, c.storedSubkind);
    EXPECT_EQ(object.configSubkind, c.subkind);
    // A fresh object has work value 0, no partner (-1, -1) and nothing pending.
    EXPECT_EQ(object.workValue, 0);
    EXPECT_EQ(object.partnerColumn, -1);
    EXPECT_EQ(object.partnerRow, -1);
    EXPECT_EQ(object.pending, 0);
    EXPECT_TRUE(Cell(4, 5).flags & kCellObject);
    const Animation* sprite = ObjectSprite(4, 5);
    if (c.picture == kNone) {
      EXPECT_EQ(sprite, nullptr);
    } else {
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->pictureIndex, c.picture);
      EXPECT_EQ(sprite->visible != 0, c.shown);
    }
    // Exactly one request byte, or none for kNone, may be set.
    for (int32_t n = 0; n < kSoundRequestCount; ++n) EXPECT_EQ(g_game.soundRequests[n], n == c.sound ? 1 : 0) << n;
    EXPECT_EQ(g_errorFlag, 0);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// Rows are matched as whole lines. The name field keeps at most 15 bytes and cuts anything longer,
// the sixth field is the state, and fields missing from a short last row read as 0.
TEST_F(SpecialObjectTest, ConfigRowsAreFoundByWholeLinesAndReadIntoBoundedFields) {
  struct Case {
    const char* what;
    int32_t changedRow;
    std::string text;  // of the changed row
    int32_t kind;
    const char* name;
    int32_t state;
    bool shown;
  } cases[] = {
      {"a row past any old line buffer before it", 10, "long," + std::string(200, 'z') + ",1,2,3,4", 4, "stairs", 0,
       false},
      {"open stairs are shown", 16, "stairs,x,0,0,0,1", 4, "stairs", 1, true},
      {"a name of 16 bytes is cut before its last character", 1, "あいうえおかきく,x,0,0,0,5", 1, "あいうえおかき", 5,
       true},
      {"a name of 15 bytes stays whole", 1, "abcdefghijklmno,x,0,0,0,5", 1, "abcdefghijklmno", 5, true},
      {"fields missing at the end of the file stay 0", 26, "pole,second", 0, "pole", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPlacements();
    std::vector<std::string> rows = DefaultObjectRows();
    rows[c.changedRow] = c.text;
    // Row 26 is the file's last row. Dropping its final two bytes, the line end, checks that a row
    // with no line end is still read.
    if (c.changedRow == 26) {
      WriteConfig(rows);
      // The last row without its line end.
      std::string text = qztest::ReadWholeFile(dir_.File("data/config.csv"));
      text.resize(text.size() - 2);
      qztest::WriteWholeFile(dir_.File("data/config.csv"), text);
      // Kind 6, subkind 8 reads row 26, the short "pole,second" row.
      AddSpeObj(g_fieldGrid, 6, 8, 2, 2);
    } else {
      WriteConfig(rows);
      // The other cases place subkind 0 of the case's kind.
      AddSpeObj(g_fieldGrid, c.kind, 0, 2, 2);
    }
    ASSERT_EQ(g_specialObjectList.size(), 1u);
    EXPECT_STREQ(g_specialObjectList.front().name, c.name);
    EXPECT_EQ(g_specialObjectList.front().state, c.state);
    ASSERT_NE(ObjectSprite(2, 2), nullptr);
    EXPECT_EQ(ObjectSprite(2, 2)->visible != 0, c.shown);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// With no config file, a message box appears but the object is still listed and drawn, with an
// empty name, state 0 and no partner. The error flag stays down.
TEST_F(SpecialObjectTest, WithoutTheConfigTheObjectIsStillPlaced) {
  std::filesystem::remove(dir_.File("data/config.csv"));
  AddSpeObj(g_fieldGrid, 1, 0, 3, 3);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|AddSpeObj:コンフィグ読み込みエラー"});
  ASSERT_EQ(g_specialObjectList.size(), 1u);
  EXPECT_STREQ(g_specialObjectList.front().name, "");
  EXPECT_EQ(g_specialObjectList.front().state, 0);
  EXPECT_EQ(g_specialObjectList.front().partnerColumn, -1);
  ASSERT_NE(ObjectSprite(3, 3), nullptr);
  EXPECT_EQ(g_errorFlag, 0);
}

// A kind or subkind with no row still adds one object to the list, but gives it no sprite and sets
// the error flag. Kind 2 shows a message with no number. The other kinds append the subkind after
// a line break.
TEST_F(SpecialObjectTest, AKindOrSubkindWithoutARowIsAnError) {
  struct Case {
    int32_t kind, subkind;
    const char* box;
  } cases[] = {
      {2, 7, "Message|特殊オブジェクトindex設定エラー"},
      {2, -1, "Message|特殊オブジェクトindex設定エラー"},
      {3, 9, "Message|特殊オブジェクトindex設定エラー\n9"},
      {6, -1, "Message|特殊オブジェクトindex設定エラー\n-1"},
      {0, 2, "Message|特殊オブジェクトindex設定エラー\n2"},
      {7, 0, "Message|特殊オブジェクトindex設定エラー\n0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.subkind);
    ClearPlacements();
    // The previous case left the flag at 1, so it must be cleared for each case to be checked on
    // its own.
    g_errorFlag = 0;
    AddSpeObj(g_fieldGrid, c.kind, c.subkind, 6, 6);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(g_errorFlag, 1);
    EXPECT_EQ(g_specialObjectList.size(), 1u);
    EXPECT_EQ(ObjectSprite(6, 6), nullptr);
  }
  // Clears the flag once more so the test ends with it down.
  g_errorFlag = 0;
}

// A new warp (3/4) points at its own cell until the next warp is placed; then the two point at
// each other. Five warps give the pairs (1,1)-(2,2) and (3,3)-(4,4). Non-warps keep -1.
TEST_F(SpecialObjectTest, WarpsPairInPlacementOrder) {
  struct Cell2 {
    int32_t column, row;
    bool operator==(const Cell2&) const = default;
  };
  auto partners = [] {
    std::vector<Cell2> out;
    for (const SpecialObject& o : g_specialObjectList) out.push_back({o.partnerColumn, o.partnerRow});
    return out;
  };
  AddSpeObj(g_fieldGrid, 3, 4, 1, 1);
  AddSpeObj(g_fieldGrid, 1, 0, 9, 9);  // not a warp: never paired
  AddSpeObj(g_fieldGrid, 3, 4, 2, 2);
  AddSpeObj(g_fieldGrid, 3, 4, 3, 3);
  EXPECT_EQ(partners(), (std::vector<Cell2>{{2, 2}, {-1, -1}, {1, 1}, {3, 3}}));
  AddSpeObj(g_fieldGrid, 3, 4, 4, 4);
  EXPECT_EQ(partners(), (std::vector<Cell2>{{2, 2}, {-1, -1}, {1, 1}, {4, 4}, {3, 3}}));
  for (const SpecialObject& o : g_specialObjectList) {
    if (o.kind == 3) {
      // Every warp sprite is placed hidden.
      EXPECT_EQ(ObjectSprite(o.column, o.row)->visible, 0);
    }
  }
}

// Removal skips any cell whose value is 0: a cell cleared to 0, and the out-of-map cells (15, 4)
// and (-1, -1). Where two objects share a cell, the first placed goes.
TEST_F(SpecialObjectTest, RemovalTakesTheFirstObjectOfAMapCell) {
  AddSpeObj(g_fieldGrid, 1, 0, 4, 4);
  AddSpeObj(g_fieldGrid, 5, 0, 7, 7);
  // A second object on the same cell, placed after the kind-1 object there.
  PutObject(2, 100, 4, 4);
  // A cell whose value is 0 keeps its object and sprite: outside the map, or a cell the
  // map gave no flags.
  Cell(7, 7).flags = 0;
  RemoveSpecialObjectAtCell(g_fieldGrid, 7, 7);
  RemoveSpecialObjectAtCell(g_fieldGrid, 15, 4);
  RemoveSpecialObjectAtCell(g_fieldGrid, -1, -1);
  EXPECT_EQ(g_specialObjectList.size(), 3u);
  EXPECT_NE(ObjectSprite(7, 7), nullptr);

  // Removes the kind-1 object. The kind-5 and kind-2 objects remain, in placement order, and the
  // cell loses both its sprite and its object flag.
  RemoveSpecialObjectAtCell(g_fieldGrid, 4, 4);
  ASSERT_EQ(g_specialObjectList.size(), 2u);
  EXPECT_EQ(g_specialObjectList.front().kind, 5);
  EXPECT_EQ(g_specialObjectList.back().kind, 2);
  EXPECT_EQ(ObjectSprite(4, 4), nullptr);
  EXPECT_EQ(Cell(4, 4).flags & kCellObject, 0u);
  // Nothing left to remove on a map cell: the cell is still cleared, the list kept.
  RemoveSpecialObjectAtCell(g_fieldGrid, 10, 10);
  EXPECT_EQ(g_specialObjectList.size(), 2u);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SpecialObjectTest, LookupsAndCounts) {
  // A miss returns end() and shows a message box.
  EXPECT_EQ(GetSpecialObjectAtCell(2, 3), g_specialObjectList.end());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|該当セルに特殊オブジェクトは無いよ"});
  PutObject(6, 0, 1, 1, 0);
  PutObject(6, 0, 2, 1, 1);
  PutObject(6, 0, 3, 1, 0);
  PutObject(6, 7, 4, 1);
  PutObject(3, 6, 5, 1);
  PutObject(3, 6, 5, 1);
  // Of the three 6/0 objects, the two with state 0 are counted. CountBossObjectsSub7 counts the
  // single 6/7.
  EXPECT_EQ(CountBossObjectsLeft(), 2);
  EXPECT_EQ(CountBossObjectsSub7(), 1);
  EXPECT_TRUE(IsObjectKind3Sub6At(5, 1));
  EXPECT_FALSE(IsObjectKind3Sub6At(4, 1));
  // Two 3/6 objects share cell (5, 1); the lookup returns the first, at list index 4.
  EXPECT_EQ(GetSpecialObjectAtCell(5, 1), std::next(g_specialObjectList.begin(), 4));
  EXPECT_TRUE(TakeBoxes().empty());
}

// Pending objects are handed out once each, in list order; the one at (1, 1) was never pending, so
// it is never returned.
TEST_F(SpecialObjectTest, TakingTriggeredObjects) {
  EXPECT_EQ(TakeFlaggedSpecialObject(), g_specialObjectList.end());
  PutObject(1, 0, 1, 1);
  PutObject(2, 101, 2, 2).pending = 1;
  PutObject(3, 0, 3, 3).pending = 1;
  EXPECT_EQ(TakeFlaggedSpecialObject()->column, 2);
  EXPECT_EQ(TakeFlaggedSpecialObject()->column, 3);
  EXPECT_EQ(TakeFlaggedSpecialObject(), g_specialObjectList.end());
}

TEST(SpecialObjectSorts, Predicates) {
  struct Case {
    int32_t kind, subkind;
    bool bridge, torch, laser, bridgeSwitch, laserSwitch;
  } cases[] = {
      {1, 3, true, false, false, false, false},  {6, 0, false, true, false, false, false},
      {6, 5, false, false, true, false, false},  {6, 6, false, false, true, false, false},
      {6, 4, false, false, false, true, false},  {6, 3, false, false, false, false, true},
      {3, 0, false, false, false, false, false}, {6, 7, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Only kind and subkind are set here, so each predicate answers from those two fields.
    SpecialObject o;
    o.kind = c.kind;
    o.subkind = c.subkind;
    EXPECT_EQ(IsBridgePiece(o), c.bridge) << c.kind << "/" << c.subkind;
    EXPECT_EQ(IsTorch(o), c.torch) << c.kind << "/" << c.subkind;
    EXPECT_EQ(IsLaser(o), c.laser) << c.kind << "/" << c.subkind;
    EXPECT_EQ(IsBridgeSwitch(o), c.bridgeSwitch) << c.kind << "/" << c.subkind;
    EXPECT_EQ(IsLaserSwitch(o), c.laserSwitch) << c.kind << "/" << c.subkind;
  }
}

}  // namespace
