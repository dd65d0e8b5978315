// Enemy parameter rows, enemy placement, lookup, removal and healing, with flag 8 of the
// grid kept in step.
#include "game/battle/enemy.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/battle/field_grid.h"
#include "game/battle/tests/support/battle_world.h"
#include "game/presentation/animation_list.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"

namespace {

using battletest::BattleWorldTest;
using shelltest::TakeBoxes;

// Thirty-five two-byte characters: 70 bytes, a row longer than 64 bytes.
const std::string kLongName = [] {
  std::string name;
  for (int i = 0; i < 35; ++i) name += "竜";
  return name;
}();

// Rows follow the header in the column order RowValues reads: name, hp, second value, attack,
// defence, fifth value, actions per turn, attack shape, move shape. Row 3 stops after hp, and the
// file ends with an empty line, so no row from 4 on holds anything.
const std::string kParameterRows =
    "スライム,30,5,8,2,7,1,0,1\n" +
    kLongName + ",90,1,20,6,0,2,2,1\n"
    "ゴブリン,50,0,12,4,0,2,1,0\n"
    "バット,12\n"
    "\n";

class EnemyTest : public BattleWorldTest {
 protected:
  void SetUp() override {
    BattleWorldTest::SetUp();
    // Kinds 0 to 3 each get an enemy sheet before any enemy is placed.
    for (int32_t kind : {0, 1, 2, 3}) WriteEnemySheet(kind);
    WriteConfig("parameters\n" + kParameterRows);
    // The section start is the byte offset of the first row: the header's ten letters plus a CR
    // LF, 12 bytes.
    g_parameterSectionStart = static_cast<int32_t>(std::string("parameters\r\n").size());
  }
  // The result of AddEnemy is dereferenced unchecked, so every placement here is expected to
  // succeed; the record returned is the one held in g_enemyList.
  static EnemyRecord& Place(int32_t kind, int32_t column, int32_t row) {
    return *AddEnemy(g_fieldGrid, kind, 1, column, row);
  }
  // Looks the cell up on the enemy layer of the field list; null means no enemy sprite stands
  // there.
  static Animation* Sprite(int32_t column, int32_t row) {
    uint8_t found = 0;
    const AnimationPosition position = FindCellSprite(*g_fieldList, kEnemyLayer, column, row, &found);
    return found ? &*position : nullptr;
  }
};

using Values = std::array<int32_t, 8>;

// Collects the eight numbers in file column order, so a row compares against a case in one
// expectation.
Values RowValues(const EnemyParameter& p) {
  return {p.hp, p.secondValue, p.attack, p.defence, p.fifthValue, p.actionsPerTurn, p.attackShape, p.moveShape};
}

TEST_F(EnemyTest, GetParameterReadsRowN) {
  struct Case {
    int32_t n;
    std::string name;
    Values values;
  } cases[] = {
      {0, "スライム", {30, 5, 8, 2, 7, 1, 0, 1}},
      // The long row counts once: the row after it is row 2. Its name is cut whole
      // characters short of the 64-byte slot.
      {1, kLongName.substr(0, 62), {90, 1, 20, 6, 0, 2, 2, 1}},
      {2, "ゴブリン", {50, 0, 12, 4, 0, 2, 1, 0}},
      {3, "バット", {12, 0, 0, 0, 0, 0, 0, 0}},  // a short row leaves the rest 0
      {4, "", {}},
      {40, "", {}},  // past the end of the file
  };
  // rowNumber echoes n even for rows that hold nothing, and no read raises a message box. For row
  // 1, substr(0, 62) is 31 two-byte characters: the 64-byte slot keeps its terminator, and a 63rd
  // byte would split a character.
  for (const Case& c : cases) {
    const EnemyParameter p = GetParameter(c.n);
    EXPECT_EQ(p.name, c.name) << c.n;
    EXPECT_EQ(RowValues(p), c.values) << c.n;
    EXPECT_EQ(p.rowNumber, c.n);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// With the file gone, GetParameter still returns a row with zero values, an empty name and the
// asked row number, plus one error box; AddEnemy then goes on with that zero row.
TEST_F(EnemyTest, WithoutTheConfigTheRowIsZeroAndTheEnemyStillPlaced) {
  std::remove(dir_.File("data/config.csv").c_str());
  const EnemyParameter p = GetParameter(2);
  EXPECT_EQ(p.name, std::string());
  EXPECT_EQ(RowValues(p), Values{});
  EXPECT_EQ(p.rowNumber, 2);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|GetParameter:コンフィグ読み込みエラー"});

  Place(2, 3, 3);
  // Boxes raised while placing are dropped; only the record and the cell flag are checked.
  TakeBoxes();
  EXPECT_EQ(g_enemyList.size(), 1u);
  EXPECT_EQ(g_enemyList.front().hp, 0);
  EXPECT_NE(Cell(3, 3).flags & kCellEnemy, 0u);
}

TEST_F(EnemyTest, AddEnemyFillsTheRecordFromItsRow) {
  // The cell is dark before the enemy arrives, so its sprite is made hidden.
  Cell(4, 6).flags |= kCellUnlit;
  const EnemyRecord& e = Place(2, 4, 6);
  EXPECT_EQ(&e, &g_enemyList.back());
  EXPECT_STREQ(e.name, "ゴブリン");
  EXPECT_EQ((std::array<int32_t, 4>{e.column, e.row, e.kind, e.facing}), (std::array<int32_t, 4>{4, 6, 2, 1}));
  // Each current value starts equal to its maximum or base, and actionCounter starts at
  // actionsPerTurn: row 2 gives 50, 0, 12, 4, 0 and 2 actions.
  EXPECT_EQ((std::array<int32_t, 11>{e.hp, e.maxHp, e.secondValue, e.maxSecondValue, e.attack, e.baseAttack,
                                     e.defence, e.baseDefence, e.fifthValue, e.actionsPerTurn, e.actionCounter}),
            (std::array<int32_t, 11>{50, 50, 0, 0, 12, 12, 4, 4, 0, 2, 2}));
  EXPECT_EQ((std::array<double, 3>{e.firstMultiplier, e.secondMultiplier, e.thirdReal}),
            (std::array<double, 3>{1.0, 1.0, 0.0}));
  EXPECT_EQ(e.attackShape.size(), 8u);  // shape 1
  EXPECT_EQ(e.moveShape.size(), 4u);    // shape 0
  EXPECT_NE(Cell(4, 6).flags & kCellEnemy, 0u);

  // Its sprite waits hidden until the cell is lit.
  Animation* sprite = Sprite(4, 6);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->visible, 0);
  // Mode 1 lights the cell without listing it, which is enough to show the sprite.
  LightCell(g_fieldGrid, 1, 4, 6);
  EXPECT_EQ(sprite->visible, 1);
}

TEST_F(EnemyTest, OneKindSharesOneCachedRow) {
  Place(0, 1, 1);
  // The file changes, but the kind's cached row stands.
  WriteConfig("parameters\nスライム,99,5,8,2,7,1,0,1\n");
  Place(0, 2, 2);
  Place(2, 3, 3);
  // The cache holds one row per kind placed: kind 0, read before the rewrite, then kind 2. So
  // there are two entries, and the second slime still gets hp 30 rather than 99.
  ASSERT_EQ(g_enemyParameterList.size(), 2u);
  EXPECT_EQ(g_enemyParameterList.front().rowNumber, 0);
  EXPECT_EQ(g_enemyParameterList.front().hp, 30);
  EXPECT_EQ(g_enemyList.size(), 3u);
  EXPECT_EQ(std::next(g_enemyList.begin())->hp, 30);
}

TEST_F(EnemyTest, ConstructEnemyCopiesOnlyTheRowOfItsKind) {
  EnemyParameter row = GetParameter(2);
  EnemyRecord e;
  e.hp = 123;
  // The row passed is row 2 while the kind is 3: the record takes no values from it, so hp 123 is
  // reset to 0 and the name left empty, and the cache ends with one entry.
  ConstructEnemy(e, row, 3, 0, 5, 5);
  EXPECT_EQ(e.kind, 3);
  EXPECT_EQ(e.hp, 0);
  EXPECT_EQ(e.name[0], 0);
  EXPECT_EQ(g_enemyParameterList.size(), 1u);
}

TEST_F(EnemyTest, OffTheFieldTheGridIsUntouched) {
  const FieldGrid before = g_fieldGrid;
  // Placing and removing at (-1, -1) still adds and drops the record, but no byte of the cell
  // array changes.
  Place(0, -1, -1);
  ASSERT_EQ(g_enemyList.size(), 1u);
  RemoveEnemyAtCell(g_fieldGrid, false, -1, -1);
  EXPECT_TRUE(g_enemyList.empty());
  EXPECT_EQ(std::memcmp(before.cells, g_fieldGrid.cells, sizeof before.cells), 0);
}

TEST_F(EnemyTest, FindAndRemoveByCell) {
  Place(0, 2, 2);
  Place(2, 5, 5);
  bool found = true;
  // A miss returns the list's end and sets found to false, overwriting its true start.
  EXPECT_EQ(FindEnemyAtCell(3, 3, &found), g_enemyList.end());
  EXPECT_FALSE(found);
  const EnemyPosition position = FindEnemyAtCell(5, 5, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(position->kind, 2);

  // An empty cell: nothing changes.
  RemoveEnemyAtCell(g_fieldGrid, true, 3, 3);
  EXPECT_EQ(g_enemyList.size(), 2u);
  EXPECT_TRUE(g_game.stage.killCounts.empty());

  // Removed without counting.
  RemoveEnemyAtCell(g_fieldGrid, false, 2, 2);
  EXPECT_EQ(g_enemyList.size(), 1u);
  EXPECT_EQ(Cell(2, 2).flags & kCellEnemy, 0u);
  EXPECT_EQ(Sprite(2, 2), nullptr);
  EXPECT_EQ(g_game.enemyKindsMet[0], 0);
  EXPECT_TRUE(g_game.stage.killCounts.empty());

  // Removed as defeated: its kind is marked and counted, kinds in the order of their
  // first kill.
  Place(0, 7, 7);
  Place(2, 8, 8);
  // Removing as defeated marks the kind met and counts it: (5, 5) kind 2 first, then (7, 7) kind
  // 0, then (8, 8) kind 2 again, giving {2, 2} then {0, 1}.
  for (const auto& [column, row] : {std::pair{5, 5}, std::pair{7, 7}, std::pair{8, 8}}) {
    RemoveEnemyAtCell(g_fieldGrid, true, column, row);
  }
  EXPECT_TRUE(g_enemyList.empty());
  EXPECT_EQ(Cell(5, 5).flags & kCellEnemy, 0u);
  EXPECT_EQ(Sprite(5, 5), nullptr);
  EXPECT_EQ((std::array<uint8_t, 3>{g_game.enemyKindsMet[0], g_game.enemyKindsMet[1], g_game.enemyKindsMet[2]}),
            (std::array<uint8_t, 3>{1, 0, 1}));
  std::vector<std::array<int32_t, 2>> kills;
  for (const KillCount& k : g_game.stage.killCounts) kills.push_back({k.kind, k.count});
  EXPECT_EQ(kills, (std::vector<std::array<int32_t, 2>>{{2, 2}, {0, 1}}));
}

TEST_F(EnemyTest, HealNeverPassesTheMaximumAndLeaderFlag) {
  EnemyRecord& a = Place(0, 1, 1);  // 30 at most
  EnemyRecord& b = Place(2, 2, 2);  // 50 at most
  a.hp = 25;
  b.hp = 10;
  // Healing adds to every enemy and caps at maxHp: 25 + 8 stops at 30, and 10 + 8 gives 18.
  HealAllEnemies(8);
  EXPECT_EQ(a.hp, 30);
  EXPECT_EQ(b.hp, 18);

  // AnyEnemyFlagged turns true once one enemy's leader is set.
  EXPECT_FALSE(AnyEnemyFlagged());
  b.leader = 1;
  EXPECT_TRUE(AnyEnemyFlagged());
}

}  // namespace
