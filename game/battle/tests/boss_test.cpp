// The boss base and list, and the rules of every boss class.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/battle/bosses.h"
#include "game/battle/game_over.h"
#include "game/battle/map_object.h"
#include "game/battle/tests/support/object_world.h"
#include "game/battle/tests/support/stage_world.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/game.h"
#include "game/shell/stage_progress.h"

namespace {

using battletest::StageWorldTest;
using shelltest::TakeBoxes;

// One line per boss kind, from kind 0 upward. Judging by the cases below, the fields are the name,
// a sprite key, two unused fields, attack, speed and the last value. The Dark line carries extra
// values between them: second attack 7 before its speed, then heal 9, drain 5 and last value 3.
// Kind 6 has a line, yet the tests expect that kind to make no boss.
std::vector<std::string> DefaultBossLines() {
  return {
      "ミシェル,michelle,0,0,10,1.0,0",
      "アレク,alec,0,0,18,1.0,0",
      "眠れるドルゴ,dorugo,0,0,36,1.0,0",
      "ドルゴ,dorugo,0,0,30,2.0,0",
      "姫,princess,0,0,0,1.0,0",
      "ダーク,dark,1,2,12,7,0.5,9,5,3,4",
      "影,shadow,0,0,0,0.0,0",
  };
}

class BossTest : public StageWorldTest {
 protected:
  // Writes a sheet file for every named pose of the boss and character sprite sets, plus the
  // dragon attack sheet, so that making any boss finds its pictures. Stage state 1 is the play
  // state the boss tests assume; the Dark tests switch to 6 to interrupt play. No map starts with
  // a clearing class.
  void SetUp() override {
    StageWorldTest::SetUp();
    for (const auto& set : g_bossSpriteSets) {
      for (const SpriteSetDescriptor& pose : set) {
        if (pose.fileName != nullptr && pose.fileName[0] != 0) WriteSheet(pose);
      }
    }
    for (const auto& set : g_charaSpriteSets) {
      for (const SpriteSetDescriptor& pose : set) {
        if (pose.fileName != nullptr && pose.fileName[0] != 0) WriteSheet(pose);
      }
    }
    WriteSheet("enemy\\attack\\dragon\\dragon.png", 1, 10);
    WriteBossConfig(DefaultBossLines());
    g_darkPatterns = DarkPatternState{};
    g_princessVariant = 0;
    g_game.stage.state = 1;
    std::fill(std::begin(g_characterJoined), std::end(g_characterJoined), 0);
    for (int32_t map = 1; map <= kMapCount; ++map) SetClearingClass(g_game, map, kNoClearingClass);
  }
  void TearDown() override {
    // The boss list owns raw pointers, so they are deleted here. Tests that put stack objects into
    // the list must empty it before this runs.
    ClearBosses();
    g_darkPatterns = DarkPatternState{};
    g_game.stage.state = 0;
    StageWorldTest::TearDown();
  }
  // The stage world's parameter rows, the special-object rows and the boss lines, each
  // section's start marked as the config reader marks it.
  void WriteBossConfig(const std::vector<std::string>& bosses) {
    std::string config = "parameters\n";
    for (int32_t kind = 0; kind < battletest::kParameterKinds; ++kind) {
      // Kind 13 gets 20 in its fourth field and every other kind gets 8. The blank lines below end
      // each section the way the reader expects.
      config += "kind" + std::to_string(kind) + ",30,0," + (kind == 13 ? "20" : "8") + ",2,0,1,0,0\n";
    }
    config += "\n";
    for (const std::string& row : objecttest::DefaultObjectRows()) config += row + "\n";
    config += "\n";
    for (const std::string& line : bosses) config += line + "\n";
    WriteConfig(config);
    // Marks the section starts in file order: the special-object section is searched from the
    // parameter start, and the boss section from where that search ended. ASSERT_NE returns from
    // this void helper if the file cannot be opened.
    const FileHandle file = OpenFileForRead("data/config.csv", 0);
    ASSERT_NE(file, 0);
    FileSeekThunk(file, g_parameterSectionStart, 0);
    MarkSpecialObjectSection(file);
    MarkBossSection(file);
    FileCloseThunk(file);
  }
  static void ClearBosses() {
    for (Boss* boss : g_game.stage.bosses) delete boss;
    g_game.stage.bosses.clear();
  }
  static Boss* Add(int32_t kind, int32_t col, int32_t row, int32_t facing = 0) {
    const BossList::iterator at = AddBoss(kind, facing, col, row);
    // AddBoss returns the list's end when no boss was made; that case becomes nullptr here.
    return at == g_game.stage.bosses.end() ? nullptr : *at;
  }
  // Every cell but the block from (c0, r0) to (c1, r1) leaves the map, which stays lit.
  static void KeepOnly(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    for (int32_t r = 0; r < kGridSize; ++r) {
      for (int32_t c = 0; c < kGridSize; ++c) {
        if (c < c0 || c > c1 || r < r0 || r > r1) CellOf(c, r).flags = kEmptyCell;
      }
    }
    // The bounds are recomputed from the new flags, because later picks are made within them.
    ComputeGridBounds(g_fieldGrid);
  }
  // The whole 15 x 15 map lit floor again, without units.
  static void FloorEverywhere() {
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
    ComputeGridBounds(g_fieldGrid);
  }
  static bool Fired(int32_t event) { return g_game.novel.eventFlags[event] != 0; }
  static std::vector<int32_t> Hp() {
    std::vector<int32_t> out;
    for (const UnitRecord& unit : g_unitList) out.push_back(unit.hp);
    return out;
  }
  // The next draw after `draws` draws from the seed: what a run that made exactly that
  // many draws leaves the generator on.
  static int NextAfter(uint32_t seed, int draws, int n) {
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i) GetRandom(n);
    return GetRandom(1000000);
  }
};

TEST_F(BossTest, EachKindIsMadeFromItsLineAndPlacedWithItsSprite) {
  struct Case {
    int32_t kind;
    const char* name;
    int32_t attack;
    double speed;
    int32_t lastValue;
  };
  const Case cases[] = {
      {0, "ミシェル", 10, 1.0, 0}, {1, "アレク", 18, 1.0, 0}, {2, "眠れるドルゴ", 36, 1.0, 0},
      {3, "ドルゴ", 30, 2.0, 0},   {4, "姫", 0, 1.0, 0},      {5, "ダーク", 12, 0.5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The list is emptied each case, so after the loop the front boss is the last one made, the
    // Dark.
    ClearBosses();
    Boss* boss = Add(c.kind, 5, 3, 2);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(g_game.stage.bosses.size(), 1u);
    EXPECT_STREQ(boss->name, c.name);
    EXPECT_EQ((std::vector<int32_t>{boss->kind, boss->col, boss->row, boss->facing, boss->attack, boss->lastValue}),
              (std::vector<int32_t>{c.kind, 5, 3, 2, c.attack, c.lastValue}));
    EXPECT_EQ(boss->speed, c.speed);
    EXPECT_EQ(boss->gauge, 1.0);
    // A sprite must appear at the boss's cell (5, 3).
    EXPECT_NE(SpriteAt(7, 5, 3), nullptr);
  }
  const Dark* dark = dynamic_cast<const Dark*>(g_game.stage.bosses.front());
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ((std::vector<int32_t>{dark->secondAttack, dark->healAmount, dark->drainAmount}),
            (std::vector<int32_t>{7, 9, 5}));
  // The Dammy is made out of the list, which does not own it.
  const std::unique_ptr<Boss> dammy(AddBossNoAddList(kBossDammy, 1, 1));
  EXPECT_NE(dynamic_cast<Dammy*>(dammy.get()), nullptr);
  EXPECT_EQ(g_game.stage.bosses.size(), 1u);
  TakeBoxes();
}

TEST_F(BossTest, KindsWithoutALineAndAMissingConfigMakeNoBoss) {
  // Kinds -1 and 6 are reported with the kind on a second line of the box; kind 255 is reported
  // without it.
  const std::vector<std::pair<int32_t, std::string>> kinds = {
      {-1, "Message|該当のボス情報はありませんでした\n-1"},
      {6, "Message|該当のボス情報はありませんでした\n6"},
      {255, "Message|該当のボス情報はありませんでした"},
  };
  for (const auto& [kind, box] : kinds) {
    EXPECT_EQ(Add(kind, 1, 1), nullptr);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{box});
  }
  EXPECT_EQ(AddBossNoAddList(7, 1, 1), nullptr);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|該当のボス情報はありませんでした\n7"});
  // With the config gone, each maker reports its own read error and no boss is added.
  std::filesystem::remove(dir_.File("data/config.csv"));
  EXPECT_EQ(Add(0, 1, 1), nullptr);
  EXPECT_EQ(AddBossNoAddList(0, 1, 1), nullptr);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|AddBoss:コンフィグ読み込みエラー",
                                                   "Message|AddBossNoAddList:コンフィグ読み込みエラー"}));
  EXPECT_TRUE(g_game.stage.bosses.empty());
}

TEST_F(BossTest, BossLinesAreReadWholeAndFieldByField) {
  struct Case {
    std::string line;
    std::string name;
    int32_t attack;
    double speed;
    int32_t lastValue;
  };
  const std::string thirty(30, 'a');
  // A line that ends early leaves the later fields 0. An empty second field also leaves attack,
  // speed and last value 0, even though numbers follow it.
  const Case cases[] = {
      {"a,b,1,2,3,4.5,6", "a", 3, 4.5, 6},
      // 30 bytes and a double-byte character do not fit 31: the character is left out.
      {thirty + "ミ,b,1,2,3,4.5,6", thirty, 3, 4.5, 6},
      {"short,b,1,2,7", "short", 7, 0, 0},
      {"gap,,1,2,7,1.0,3", "gap", 0, 0, 0},
      {"", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A line 0 longer than any line buffer counts as one line.
    WriteBossConfig({std::string(300, 'x'), c.line});
    ClearBosses();
    Boss* boss = Add(kBossAlec, 1, 1);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(std::string(boss->name), c.name);
    EXPECT_EQ(boss->attack, c.attack);
    EXPECT_EQ(boss->speed, c.speed);
    EXPECT_EQ(boss->lastValue, c.lastValue);
  }
}

TEST_F(BossTest, ANewBossGoesBeforeTheFirstWhoseRowAndColumnAreBothGreater) {
  struct Step {
    int32_t col, row;
    std::vector<int32_t> order;  // the list's cells as col * 100 + row
  };
  // Trace for (3, 5): against (1, 1) neither is greater; against (4, 4) only the column is;
  // against (2, 6) only the row is. So it goes to the end.
  const Step steps[] = {
      {4, 4, {404}},
      {2, 6, {404, 206}},            // its row is greater than the first's: behind it
      {1, 1, {101, 404, 206}},       // both smaller than the first's: in front
      {3, 5, {101, 404, 206, 305}},  // only one comparison holds anywhere: at the end
      {1, 3, {101, 103, 404, 206, 305}},  // before the first of the two both greater
  };
  for (const Step& step : steps) {
    Add(kBossMichelle, step.col, step.row);
    std::vector<int32_t> order;
    for (const Boss* boss : g_game.stage.bosses) order.push_back(boss->col * 100 + boss->row);
    EXPECT_EQ(order, step.order);
  }
}

// A boss whose action takes `frames` frames; it counts its steps.
class PacedBoss : public Boss {
 public:
  // The gauge starts full, so the first phase can always act. The speed is what StandardCharge
  // works from.
  PacedBoss(double pace, int32_t frames) : frames_(frames) {
    speed = pace;
    gauge = 1.0;
  }
  int32_t Act() override {
    ++acts;
    // Returns 1 (still acting) until the count reaches a multiple of frames_, so one action spans
    // frames_ calls.
    return acts % frames_ != 0 ? 1 : 0;
  }
  bool CheckDefeated() override { return false; }
  void Init(FileHandle) override {}
  bool Update() override { return StandardUpdate(); }
  void Charge() override { StandardCharge(); }
  int32_t acts = 0;

 private:
  int32_t frames_;
};

// One boss phase: every boss updated each frame until a frame in which all answer true;
// then the end of the turn charges them.
void RunTurn(const std::vector<Boss*>& bosses) {
  // Capped at 100 frames, so a boss that never finishes cannot hang the test.
  for (int frame = 0; frame < 100; ++frame) {
    bool done = true;
    // Update is called before the &&, so every boss is updated each frame even after another one
    // answers false.
    for (Boss* boss : bosses) done = boss->Update() && done;
    if (done) break;
  }
  for (Boss* boss : bosses) boss->Charge();
}

TEST(BossPacingTest, TheGaugePacesActionsOverTheBossPhases) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, int32_t>> bosses;  // speed, frames an action takes
    std::vector<std::vector<int32_t>> acts;          // per turn, steps taken by each
  };
  const Case cases[] = {
      {"half speed: the first phase, then every second", {{0.5, 1}}, {{1}, {0}, {1}, {0}, {1}}},
      {"double speed alone: once a phase", {{2.0, 1}}, {{1}, {1}, {1}}},
      // The busy boss keeps the phase open for a second frame, where the fast one acts
      // once more on its remaining gauge.
      {"double speed beside a busy boss", {{2.0, 1}, {1.0, 2}}, {{1, 2}, {2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<PacedBoss>> owned;
    std::vector<Boss*> bosses;
    for (const auto& [pace, frames] : c.bosses) {
      owned.push_back(std::make_unique<PacedBoss>(pace, frames));
      bosses.push_back(owned.back().get());
    }
    for (const std::vector<int32_t>& want : c.acts) {
      std::vector<int32_t> before;
      // The action counts are read before each turn, so each turn's steps are the difference after
      // it.
      for (const auto& boss : owned) before.push_back(boss->acts);
      RunTurn(bosses);
      std::vector<int32_t> took;
      for (size_t i = 0; i < owned.size(); ++i) took.push_back(owned[i]->acts - before[i]);
      EXPECT_EQ(took, want);
    }
  }
}

// A boss that says whether it is beaten and whether it defeats the player, counting the
// questions.
class AnsweringBoss : public Boss {
 public:
  AnsweringBoss(bool beaten, bool wins) : beaten_(beaten), wins_(wins) {}
  int32_t Act() override { return 0; }
  bool CheckDefeated() override {
    ++asked;
    return beaten_;
  }
  bool DefeatsPlayer() override { return wins_; }
  void Init(FileHandle) override {}
  bool Update() override { return true; }
  void Charge() override {}
  int32_t asked = 0;

 private:
  bool beaten_, wins_;
};

TEST_F(BossTest, TheScansAndTheGameOverTest) {
  EXPECT_FALSE(AnyBossDefeated());
  EXPECT_FALSE(AnyBossDefeatsPlayer());
  // With no unit the game is over. Units at 0 HP count as down, and the game ends only when all of
  // them are.
  EXPECT_TRUE(IsGameOver());  // no unit at all
  UnitRecord& first = PlaceUnit(1, 1);
  UnitRecord& second = PlaceUnit(2, 1);
  EXPECT_FALSE(IsGameOver());
  first.hp = 0;
  EXPECT_FALSE(IsGameOver());
  second.hp = 0;
  EXPECT_TRUE(IsGameOver());
  second.hp = 1;

  AnsweringBoss standing(false, false), beaten(true, false), behind(true, true);
  g_game.stage.bosses = {&standing, &beaten, &behind};
  EXPECT_TRUE(AnyBossDefeated());
  // The counts 1, 1, 0 show that the scan stops at the first beaten boss.
  EXPECT_EQ((std::vector<int32_t>{standing.asked, beaten.asked, behind.asked}), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_TRUE(AnyBossDefeatsPlayer());
  EXPECT_TRUE(IsGameOver());
  g_game.stage.bosses = {&standing, &beaten};
  EXPECT_FALSE(AnyBossDefeatsPlayer());
  EXPECT_FALSE(IsGameOver());
  // These bosses live on the stack, so the list is emptied before TearDown deletes its contents.
  g_game.stage.bosses.clear();
}

TEST_F(BossTest, MichelleStrikesAroundEveryUnitUntilOneFalls) {
  struct Case {
    const char* what;
    int32_t secondHp;
    std::vector<int32_t> hp;
  };
  const Case cases[] = {
      // Next to each other, the first two are struck in both areas.
      {"nobody falls", 40, {20, 20, 30}},
      // The second falls in the first unit's area: nobody after it is struck.
      {"the second falls", 10, {30, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_unitList.clear();
    FloorEverywhere();
    ClearBosses();
    // The event flags are cleared each case so that Fired(8) checks this case's action alone.
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    Boss* michelle = Add(kBossMichelle, 12, 2);
    PlaceUnit(5, 5);
    PlaceUnit(6, 5).hp = c.secondHp;
    PlaceUnit(9, 9);
    // A return of 0 means Michelle's whole action ended within this one call.
    EXPECT_EQ(michelle->Act(), 0);
    EXPECT_EQ(Hp(), c.hp);
    EXPECT_TRUE(Fired(8));
  }
  // Every cell of a struck area is lit and listed.
  EXPECT_NE(FindCellInList(g_fieldGrid.timedCells, 4, 4), g_fieldGrid.timedCells.end());
  EXPECT_EQ(FindCellInList(g_fieldGrid.timedCells, 11, 11), g_fieldGrid.timedCells.end());
  TakeArguments();
}

TEST_F(BossTest, MichelleHitsEnemiesAndLightsTorchesInTheAreas) {
  Boss* michelle = Add(kBossMichelle, 12, 2);
  PlaceUnit(5, 5);
  EnemyRecord& weak = PlaceEnemy(3, 4, 4);
  EnemyRecord& guarded = PlaceEnemy(4, 6, 6);
  // Her attack here, 10, costs a default enemy 8, which is 2 less than a unit loses.
  guarded.defence = 10;  // as much as her attack: a hit of 0
  SpecialObject& unlit = PutObject(6, 0, 4, 6);
  PutObject(6, 0, 5, 4, 1);
  SpecialObject& away = PutObject(6, 0, 12, 12);
  michelle->Act();
  EXPECT_EQ(weak.hp, 30 - 8);
  EXPECT_EQ(guarded.hp, 30);
  EXPECT_EQ(unlit.state, 1);
  // The torch lit already stays lit, with no box about it.
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
  // She is beaten only once every torch is lit, including the one far from any unit. Her defeat
  // sets character 1's joined flag.
  EXPECT_FALSE(michelle->CheckDefeated());
  EXPECT_EQ(g_characterJoined[1], 0);
  away.state = 1;
  EXPECT_TRUE(michelle->CheckDefeated());
  EXPECT_EQ(g_characterJoined[1], 1);

  // A cell flagged for an object that is not there ends the action.
  g_specialObjectList.clear();
  for (FieldCell& cell : g_fieldGrid.cells) cell.flags &= ~kCellObject;
  CellOf(5, 6).flags |= kCellObject;
  // The unit at (9, 9) comes after the one at (5, 5) whose area holds the empty flagged cell. Its
  // untouched 40 HP shows the action ended at that cell.
  PlaceUnit(9, 9);
  michelle->Act();
  EXPECT_EQ(g_unitList.back().hp, 40);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|該当セルに特殊オブジェクトは無いよ"});
  TakeArguments();
}

TEST_F(BossTest, AlecStrikesEachCellOfHisTableOnce) {
  Alec* alec = dynamic_cast<Alec*>(Add(kBossAlec, 12, 12));
  ASSERT_NE(alec, nullptr);
  UnitRecord& onTable = PlaceUnit(9, 10);
  UnitRecord& off = PlaceUnit(9, 11);
  EnemyRecord& enemy = PlaceEnemy(3, 8, 9);
  alec->Act();
  EXPECT_EQ(onTable.hp, 40 - 18);
  EXPECT_EQ(off.hp, 40);
  // The enemy again loses 2 less than the attack, 18 against 16.
  EXPECT_EQ(enemy.hp, 30 - 16);
  alec->Act();  // the struck cells are not struck again
  EXPECT_EQ(onTable.hp, 40 - 18);
  EXPECT_EQ(enemy.hp, 30 - 16);
  EXPECT_TRUE(alec->CheckDefeated());
  EXPECT_EQ(g_characterJoined[2], 1);

  // The second table has none of the first's cells.
  Alec* driven = dynamic_cast<Alec*>(AddBossNoAddList(kBossAlec, 12, 12));
  driven->tableSet = 1;
  UnitRecord& second = PlaceUnit(7, 6);
  driven->Act();
  EXPECT_EQ(onTable.hp, 40 - 18);
  EXPECT_EQ(second.hp, 40 - 18);
  delete driven;
  TakeArguments();
}

TEST_F(BossTest, AwakeDorugoStrikesItsNeighboursAndBreathesOnTheLastTarget) {
  // On map 19, even the asleep kind is made awake. It still takes the asleep line's attack of 36.
  g_game.stage.mapNumber = 19;
  UnitRecord& first = PlaceUnit(2, 2);
  Dorugo* dorugo = dynamic_cast<Dorugo*>(Add(kBossDorugoAsleep, 6, 6));
  ASSERT_NE(dorugo, nullptr);
  EXPECT_EQ(dorugo->awake, 1);
  UnitRecord& diagonal = PlaceUnit(7, 7);
  UnitRecord& twoAway = PlaceUnit(8, 6);
  dorugo->Charge();  // the first unit's cell at the end of the turn
  EXPECT_EQ((std::vector<int32_t>{dorugo->targetCol, dorugo->targetRow}), (std::vector<int32_t>{2, 2}));
  // The first unit moves on; another stands where it stood, on a lit torch.
  first.column = 3;
  CellOf(2, 2).flags &= ~kCellUnit;
  UnitRecord& onTarget = PlaceUnit(2, 2);
  PutObject(6, 0, 2, 2, 1);
  EXPECT_EQ(dorugo->Act(), 0);
  EXPECT_EQ(diagonal.hp, 40 - 36);  // the line of the kind it was made by
  EXPECT_EQ(twoAway.hp, 40);
  (void)onTarget;
  // The unit on the breath's target cell is removed. The lit torch there becomes a kind 6, subkind
  // 8 object, and the cell keeps its object flag but loses its unit flag.
  EXPECT_EQ(g_unitList.size(), 3u);  // the one on the breath's cell is gone
  ASSERT_EQ(g_specialObjectList.size(), 1u);
  EXPECT_EQ((std::vector<int32_t>{g_specialObjectList.front().kind, g_specialObjectList.front().subkind}),
            (std::vector<int32_t>{6, 8}));
  EXPECT_TRUE(CellOf(2, 2).flags & kCellObject);
  EXPECT_FALSE(CellOf(2, 2).flags & kCellUnit);

  // Beaten once the darkness objects are gone.
  EXPECT_TRUE(dorugo->CheckDefeated());
  EXPECT_EQ(g_game.enemyKindsMet[13], 1);
  EXPECT_EQ(g_characterJoined[3], 1);
  EXPECT_EQ(GetClearingClass(g_game, 19), 0);
  // A kind 6, subkind 7 object keeps Dorugo from being beaten.
  PutObject(6, 7, 1, 1);
  EXPECT_FALSE(dorugo->CheckDefeated());
  TakeArguments();
  TakeSounds();
}

TEST_F(BossTest, AFallNextToDorugoKeepsItsActionGoing) {
  g_game.stage.mapNumber = 19;
  PlaceUnit(0, 0);
  Boss* dorugo = Add(kBossDorugoAwake, 6, 6);
  // The awake kind reads the line with attack 30, so this 30-HP unit falls exactly.
  UnitRecord& falls = PlaceUnit(5, 6);
  falls.hp = 30;
  UnitRecord& next = PlaceUnit(7, 6);
  EXPECT_EQ(dorugo->Update(), false);
  EXPECT_EQ((std::vector<int32_t>{falls.hp, next.hp}), (std::vector<int32_t>{0, 40}));
  // A fall keeps the gauge full and Update returns false. The next frame carries on to the unit at
  // (7, 6) and only then spends the gauge.
  EXPECT_EQ(dorugo->gauge, 1.0);
  EXPECT_EQ(dorugo->Update(), true);  // the fallen unit is passed over
  EXPECT_EQ((std::vector<int32_t>{falls.hp, next.hp}), (std::vector<int32_t>{0, 10}));
  EXPECT_EQ(dorugo->gauge, 0.0);
  TakeArguments();
  TakeSounds();
}

TEST_F(BossTest, AsleepDorugoOnlyWaitsForItsTorches) {
  g_game.stage.mapNumber = 13;
  UnitRecord& next = PlaceUnit(5, 6);
  Dorugo* dorugo = dynamic_cast<Dorugo*>(Add(kBossDorugoAsleep, 6, 6));
  EXPECT_EQ(dorugo->awake, 0);
  EXPECT_EQ(dorugo->Act(), 0);
  EXPECT_EQ(next.hp, 40);
  // Asleep on map 13, lighting the torch is not a defeat. It moves the stage to map 19 and stage
  // state 9 instead.
  PutObject(6, 0, 1, 1);
  EXPECT_FALSE(dorugo->CheckDefeated());
  EXPECT_EQ(g_game.stage.mapNumber, 13);
  g_specialObjectList.front().state = 1;
  EXPECT_FALSE(dorugo->CheckDefeated());
  EXPECT_EQ(g_game.stage.mapNumber, 19);
  EXPECT_EQ(g_game.stage.state, 9);
}

TEST_F(BossTest, DorugoSeekingItsOwnLineClosesTheFile) {
  PlaceUnit(4, 5);
  Dorugo dorugo(0, 0, 1, 1);
  // More than the files the library keeps open at once.
  for (int i = 0; i < 600; ++i) dorugo.Init(0);
  EXPECT_STREQ(dorugo.name, "眠れるドルゴ");
  EXPECT_EQ(dorugo.attack, 36);
  EXPECT_EQ((std::vector<int32_t>{dorugo.targetCol, dorugo.targetRow}), (std::vector<int32_t>{4, 5}));
  std::filesystem::remove(dir_.File("data/config.csv"));
  Dorugo missing(0, 0, 1, 1);
  EXPECT_EQ(missing.attack, 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|SeekDorugo:コンフィグ読み込みエラー"});
}

TEST_F(BossTest, ThePrincessDrivesACopyOfTheFirstBossAndMovesTheStageOn) {
  struct Case {
    int32_t kind;
    int32_t variant;
    int32_t map;
  };
  const Case cases[] = {{kBossMichelle, 0, 20}, {kBossAlec, 1, 21}, {kBossDorugoAsleep, 2, 22}};
  g_game.stage.mapNumber = 17;
  PlaceUnit(0, 0, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ClearBosses();
    g_game.stage.mapNumber = 17;
    g_game.stage.state = 1;
    Add(c.kind, 5, 5);
    Princess* princess = dynamic_cast<Princess*>(Add(kBossPrincess, 7, 7));
    ASSERT_NE(princess, nullptr);
    // The Princess takes the first boss out of the list and drives it, so the list holds only her.
    // Her variant depends on the kind taken.
    EXPECT_EQ(g_game.stage.bosses.size(), 1u);
    EXPECT_EQ(g_princessVariant, c.variant);
    Boss* driven = princess->controlled;
    EXPECT_EQ((std::vector<int32_t>{driven->kind, driven->col, driven->row}),
              (std::vector<int32_t>{c.kind, 5, 5}));
    if (Alec* alec = dynamic_cast<Alec*>(driven)) {
      EXPECT_EQ(alec->tableSet, 1);
    }
    if (Dorugo* dorugo = dynamic_cast<Dorugo*>(driven)) {
      EXPECT_EQ(dorugo->awake, 1);
    }
    // She is never beaten. Her check moves the stage to the variant's map, sets stage state 9, and
    // records the unit's class 3 as that map's clearing class.
    EXPECT_FALSE(princess->CheckDefeated());
    EXPECT_EQ(g_game.stage.mapNumber, c.map);
    EXPECT_EQ(g_game.stage.state, 9);
    EXPECT_EQ(GetClearingClass(g_game, c.map), 3);
  }
}

TEST_F(BossTest, WithoutABossToTakeThePrincessDrivesADammy) {
  g_game.stage.mapNumber = 22;
  Princess* alone = dynamic_cast<Princess*>(Add(kBossPrincess, 7, 7));
  EXPECT_EQ(g_princessVariant, 3);
  EXPECT_NE(dynamic_cast<Dammy*>(alone->controlled), nullptr);
  EXPECT_FALSE(alone->CheckDefeated());
  EXPECT_EQ(g_game.stage.mapNumber, 22);

  // Another Princess or Dark first: reported and kept, and she drives a Dammy.
  for (int32_t kind : {kBossPrincess, kBossDark}) {
    ClearBosses();
    g_princessVariant = 1;
    Add(kind, 2, 2);
    TakeBoxes();
    Princess* princess = dynamic_cast<Princess*>(Add(kBossPrincess, 7, 7));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:Princess::Init\n" + std::to_string(kind)});
    EXPECT_EQ(g_game.stage.bosses.size(), 2u);
    EXPECT_EQ(g_princessVariant, 3);
    EXPECT_NE(dynamic_cast<Dammy*>(princess->controlled), nullptr);
    EXPECT_FALSE(princess->CheckDefeated());
    EXPECT_EQ(g_game.stage.mapNumber, 22);
  }
}

TEST_F(BossTest, ThePrincessActsOnlyWhileHerBossIsDueAndPaysEitherWay) {
  PlaceUnit(0, 0);
  Add(kBossMichelle, 5, 5);
  Princess* princess = dynamic_cast<Princess*>(Add(kBossPrincess, 7, 7));
  Boss* driven = princess->controlled;
  EXPECT_TRUE(princess->Update());
  // When the driven boss has a full gauge, it acts with sound 1006 and both gauges are spent.
  EXPECT_EQ(TakeSounds(), std::vector<int32_t>{1006});
  EXPECT_EQ((std::vector<double>{princess->gauge, driven->gauge}), (std::vector<double>{0.0, 0.0}));
  driven->gauge = 0.5;
  princess->gauge = 1.0;
  // When the driven boss is not due, the Princess still spends her own gauge, and nothing acts or
  // sounds.
  EXPECT_TRUE(princess->Update());
  EXPECT_EQ(TakeSounds(), std::vector<int32_t>{});
  EXPECT_EQ((std::vector<double>{princess->gauge, driven->gauge}), (std::vector<double>{0.0, 0.5}));
  // The charge adds 1.0 to each gauge: the Princess goes from 0 to 1.0 and the driven boss from
  // 0.5 to 1.5.
  princess->Charge();
  EXPECT_EQ((std::vector<double>{princess->gauge, driven->gauge}), (std::vector<double>{1.0, 1.5}));
  TakeArguments();
}

class DarkTest : public BossTest {
 protected:
  Dark* MakeDark(int32_t col = 7, int32_t row = 7) {
    Dark* dark = dynamic_cast<Dark*>(Add(kBossDark, col, row));
    EXPECT_NE(dark, nullptr);
    // Clears the boxes, arguments, sounds and event flags left by making the boss, so each case
    // sees only its own.
    TakeBoxes();
    TakeArguments();
    TakeSounds();
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    return dark;
  }
  // Runs the pattern from the start to its end; the frames it took.
  static int32_t RunPattern(Dark& dark, int32_t pattern) {
    // Returns the frame on which Act reported the pattern finished, or -1 if it ran past 10
    // frames.
    g_darkPatterns.current = pattern;
    for (int32_t frame = 1; frame <= 10; ++frame) {
      if (dark.Act() == 0) return frame;
    }
    return -1;
  }
};

TEST_F(DarkTest, TheGoalStandsAtTheCornerDrawn) {
  const std::pair<int32_t, int32_t> corners[] = {{2, 3}, {11, 3}, {11, 9}};
  KeepOnly(2, 3, 11, 9);
  bool seen[3] = {};
  // Seeds are tried until each of the three corner draws (GetRandom(2) gives 0, 1 or 2) has been
  // seen. Each seed is then replayed, so the Dark's own first draw picks that same corner.
  for (uint32_t seed = 1; seed < 100 && !(seen[0] && seen[1] && seen[2]); ++seed) {
    SeedRandom(seed);
    const int32_t corner = GetRandom(2);
    if (seen[corner]) continue;
    seen[corner] = true;
    SCOPED_TRACE(corner);
    ClearBosses();
    g_specialObjectList.clear();
    SeedRandom(seed);
    MakeDark(6, 6);
    ASSERT_EQ(g_specialObjectList.size(), 1u);
    const SpecialObject& goal = g_specialObjectList.front();
    EXPECT_EQ((std::vector<int32_t>{goal.kind, goal.column, goal.row, goal.state}),
              (std::vector<int32_t>{4, corners[corner].first, corners[corner].second, 1}));
    // The stairs' own picture is hidden behind the goal's animation.
    int32_t shown = 0;
    for (const Animation& a : *g_fieldList) {
      shown += a.layer == kObjectLayer && a.column == goal.column && a.row == goal.row && a.visible;
    }
    EXPECT_EQ(shown, 1);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

  const SpecialObject goal = g_specialObjectList.front();
  EXPECT_FALSE(g_game.stage.bosses.front()->CheckDefeated());
  // The Dark is beaten when a unit stands on the goal. The unit's class 2 becomes the clearing
  // class.
  PlaceUnit(goal.column, goal.row, 2);
  EXPECT_TRUE(g_game.stage.bosses.front()->CheckDefeated());
  EXPECT_EQ(GetClearingClass(g_game, 1), 2);
}

TEST_F(DarkTest, ThePatternsThatStrikeWindUpAndTheOthers) {
  struct Case {
    int32_t pattern;
    int32_t frames;
    int32_t hpLost;
    int32_t mp;
    std::vector<int32_t> sounds;
    std::vector<int32_t> events;
    std::vector<std::string> arguments;
  };
  // Pattern 0 strikes once for the attack of 12 and pattern 1 strikes twice. Pattern 6 empties the
  // MP and passes the drain value 5. Pattern 5 heals and pattern 4 darkens; pattern 7 plays no
  // sound.
  const Case cases[] = {
      {0, 2, 12, 3, {1028}, {83}, {"12"}},
      {1, 4, 24, 3, {1028}, {83}, {"12", "12"}},
      {4, 1, 0, 3, {1027}, {90}, {}},
      {5, 1, 0, 3, {1027}, {87}, {}},
      {6, 2, 0, 0, {1027}, {84}, {"5"}},
      {7, 1, 0, 3, {}, {88}, {}},
  };
  Dark* dark = MakeDark();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    g_unitList.clear();
    UnitRecord& unit = PlaceUnit(3, 3);
    unit.mp = 3;
    EXPECT_EQ(RunPattern(*dark, c.pattern), c.frames);
    EXPECT_EQ(unit.hp, 40 - c.hpLost);
    EXPECT_EQ(unit.mp, c.mp);
    EXPECT_EQ(g_darkPatterns.current, -1);
    EXPECT_EQ(TakeSounds(), c.sounds);
    std::vector<int32_t> events;
    // Events 80 to 90 are collected, then cleared for the next case.
    for (int32_t n = 80; n <= 90; ++n) {
      if (Fired(n)) events.push_back(n);
      g_game.novel.eventFlags[n] = 0;
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(TakeArguments(), c.arguments);
  }
}

TEST_F(DarkTest, HealingAndDarkeningReachEveryEnemyAndListedCell) {
  Dark* dark = MakeDark();
  EnemyRecord& hurt = PlaceEnemy(3, 1, 1);
  hurt.hp = 10;
  EnemyRecord& scratched = PlaceEnemy(4, 2, 1);
  scratched.hp = 25;
  RunPattern(*dark, 5);
  // Heal 9 takes 10 HP to 19. The 25 HP enemy stops at 30, its full HP.
  EXPECT_EQ((std::vector<int32_t>{hurt.hp, scratched.hp}), (std::vector<int32_t>{19, 30}));
  LightCell(g_fieldGrid, 0, 9, 9);
  RunPattern(*dark, 4);
  EXPECT_FALSE(Lit(9, 9));
  TakeArguments();
}

TEST_F(DarkTest, AStepReachedSurvivesTheDroppedPattern) {
  Dark* dark = MakeDark();
  UnitRecord& unit = PlaceUnit(3, 3);
  g_darkPatterns.current = 0;
  EXPECT_EQ(dark->Act(), 1);  // the wind-up
  g_game.stage.state = 6;     // a scenario interrupts the play
  // Outside the play state, Act ends the pattern without striking. The wind-up already done is
  // kept, so the same pattern strikes on its first frame once play resumes.
  EXPECT_EQ(dark->Act(), 0);
  EXPECT_EQ(g_darkPatterns.current, -1);
  EXPECT_EQ(unit.hp, 40);
  g_game.stage.state = 1;
  g_darkPatterns.current = 0;
  EXPECT_EQ(dark->Act(), 0);  // the strike at once
  EXPECT_EQ(unit.hp, 40 - 12);

  // Outside the play state a pattern is still drawn, then dropped.
  g_game.stage.state = 6;
  SeedRandom(77);
  dark->Act();
  const int next = GetRandom(1000000);
  // Exactly one draw of GetRandom(7) was made before the pattern was dropped.
  EXPECT_EQ(next, NextAfter(77, 1, 7));
  TakeArguments();
  TakeSounds();
}

TEST_F(DarkTest, ScatteredStrikesFallOnFloorCellsOnly) {
  // A 3 x 3 map from (0, 0) whose only floor is the unit's cell: every pick falls there.
  KeepOnly(0, 0, 2, 2);
  for (int32_t r = 0; r <= 2; ++r) {
    for (int32_t c = 0; c <= 2; ++c) CellOf(c, r).flags = kCellBlocked;
  }
  CellOf(1, 1).flags = kCellFloor;
  Dark* dark = MakeDark(2, 2);
  UnitRecord& unit = PlaceUnit(1, 1);
  EXPECT_EQ(RunPattern(*dark, 2), 2);
  // Three scattered strikes, each of the second attack 7, all land on the only floor cell.
  EXPECT_EQ(unit.hp, 40 - 3 * 7);
  EXPECT_TRUE(Fired(85));
  EXPECT_TRUE(Fired(86));
  EXPECT_EQ(TakeArguments(), (std::vector<std::string>{"7", "7", "7"}));
  EXPECT_TRUE(g_darkPatterns.cells.empty());
}

TEST_F(DarkTest, DrawsThatCannotReachACellEndTheirPatternAfterAThousandTries) {
  struct Case {
    const char* what;
    int32_t pattern;
    int32_t c0, r0, c1, r1;
  };
  const Case cases[] = {
      // The bounds start further from 0 than they are wide: no draw lands inside them.
      {"scattered strikes off the bounds", 2, 10, 10, 12, 12},
      // Every cell lit: none is a dark empty floor.
      {"summons on a lit map", 3, 0, 0, 14, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBosses();
    g_specialObjectList.clear();
    g_enemyList.clear();
    g_unitList.clear();
    FloorEverywhere();
    KeepOnly(c.c0, c.r0, c.c1, c.r1);
    Dark* dark = MakeDark(c.c0, c.r0);
    UnitRecord& unit = PlaceUnit(c.c1, c.r1);
    SeedRandom(99);
    // The pattern gives up on its first frame. Replaying the seed shows 2000 draws, two per try
    // over a thousand tries.
    EXPECT_EQ(RunPattern(*dark, c.pattern), 1);
    const int next = GetRandom(1000000);
    EXPECT_EQ(next, NextAfter(99, 2000, 2));
    EXPECT_EQ(unit.hp, 40);
    EXPECT_TRUE(g_enemyList.empty());
    EXPECT_FALSE(Fired(89));
    EXPECT_TRUE(g_darkPatterns.cells.empty());
    TakeArguments();
    TakeSounds();
  }
}

TEST_F(DarkTest, SummonsFillDarkEmptyFloors) {
  Dark* dark = MakeDark();
  UnitRecord& unit = PlaceUnit(0, 0);
  (void)unit;
  // Summons go only to dark, empty floor cells. Three are darkened here, and every summoned kind
  // 21 enemy must stand on one of them.
  const std::pair<int32_t, int32_t> dark3[] = {{3, 4}, {8, 1}, {12, 13}};
  for (const auto& [c, r] : dark3) Darken(c, r);
  RunPattern(*dark, 3);
  ASSERT_EQ(g_enemyList.size(), 3u);
  for (const EnemyRecord& enemy : g_enemyList) {
    EXPECT_EQ(enemy.kind, 21);
    EXPECT_TRUE(std::find(std::begin(dark3), std::end(dark3), std::make_pair(enemy.column, enemy.row)) !=
                std::end(dark3));
  }
  EXPECT_TRUE(Fired(89));
  TakeSounds();
}

}  // namespace
