/*
 * Tests CreateMonitor's choice of Monitor subclass and kind for each stage, and the rules that
 * CheckEvent, CheckStageEnd and CheckFailure apply. The monitors read and change global lists and
 * counters: enemies, units, pending objects, bosses, item state, bonus flags, the trap counter and
 * the field grid. The fixture resets all of these before and after each test. It also writes a
 * script for every event number, so any scene a monitor starts can load. FakeBoss stands in for a
 * boss whose defeat and win the test sets by hand.
 */
#include "game/shell/monitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "game/shell/stage_progress.h"
#include "game/shell/tests/support/novel_fixture.h"

namespace {

using shelltest::TakeBoxes;

// A boss that answers the scans as the test sets it.
class FakeBoss : public Boss {
 public:
  int32_t Act() override { return 0; }
  bool CheckDefeated() override { return defeated; }
  bool DefeatsPlayer() override { return winsOverPlayer; }
  void Init(FileHandle) override {}
  bool Update() override { return true; }
  void Charge() override {}
  // CheckDefeated returns this; once the boss is in g_game.stage.bosses, setting it lets the base
  // CheckStageEnd succeed.
  bool defeated = false;
  bool winsOverPlayer = false;
};

class MonitorTest : public shelltest::NovelTest {
 protected:
  void SetUp() override {
    NovelTest::SetUp();
    // A new Game for each test, so novel flags and event numbers from an earlier test cannot leak
    // in.
    game_ = std::make_unique<Game>();
    ResetNovel(game_->novel);
    // Event n plays "scn/e<n>.txt".
    for (int n = 0; n < kNovelEventCount; ++n) {
      std::snprintf(game_->novel.nameTable[n], kNovelNameSize, "e%d.txt", n);
      // The script goes under scn/, so a started event n shows as ScriptName "scn/e<n>.txt".
      WriteScript("scn/" + std::string(game_->novel.nameTable[n]), "event\n\n@pop\n@return\n");
    }
    ClearWorld();
  }
  void TearDown() override {
    ClearWorld();
    game_.reset();
    NovelTest::TearDown();
  }
  void ClearWorld() {
    g_enemyList.clear();
    g_specialObjectList.clear();
    g_unitList.clear();
    g_game.stage.bosses.clear();
    g_itemState = ItemState{{1, 1, 1, 1, 1, 1, 0}, {}, 0, 0, 100, 107};
    std::fill(std::begin(g_bonusUnlocked), std::end(g_bonusUnlocked), 0);
    g_trapCounter = 0;
    // This static outlives any one monitor, so it is zeroed here and the first stage-7 check of
    // each test takes a fresh count.
    Monitor_ST2_2::lastSeenEnemyCount = 0;
    // The grid is rebuilt so that bounds and cell flags set by the stage-14 test do not carry
    // over.
    g_fieldGrid = ConstructFieldGrid();
  }
  std::unique_ptr<Monitor> Create(int32_t stage) {
    // CreateMonitor hands back an owning raw pointer. The stage-16 test releases it to
    // DeleteMonitor instead, because deleting that way has effects of its own.
    return std::unique_ptr<Monitor>(CreateMonitor(game_.get(), stage));
  }
  static void AddEnemies(int count) {
    for (int i = 0; i < count; ++i) {
      EnemyRecord enemy;
      enemy.column = i;
      g_enemyList.push_back(enemy);
    }
  }
  static void AddUnit(int32_t unitClass, int32_t hp = 10) {
    UnitRecord unit;
    unit.unitClass = unitClass;
    unit.hp = hp;
    g_unitList.push_back(unit);
  }
  static void AddPendingObject(int32_t kind, int32_t subkind) {
    SpecialObject object;
    object.kind = kind;
    object.subkind = subkind;
    // Only objects marked pending are taken by the stage-7 trap count.
    object.pending = 1;
    g_specialObjectList.push_back(object);
  }
  std::string ScriptName() const { return game_->novel.scriptName; }

  std::unique_ptr<Game> game_;
  FakeBoss boss_;
};

TEST_F(MonitorTest, EachStageGetsItsClassAndKind) {
  struct Case {
    int32_t stage;
    const std::type_info& type;
    int32_t kind;
  } cases[] = {
      {1, typeid(Monitor_ST1), 1},     {2, typeid(Monitor_ST1_1), 2},   {3, typeid(Monitor), 1},
      {4, typeid(Monitor_ST1_3), 0},   {6, typeid(Monitor_ST2_1), 3},   {7, typeid(Monitor_ST2_2), 4},
      {8, typeid(Monitor_ST1_3), 0},   {10, typeid(Monitor_ST3_1), 5},  {12, typeid(Monitor_ST1_3), 0},
      {13, typeid(Monitor_ST3_4), 5},  {14, typeid(Monitor_ST4_1), 6},  {16, typeid(Monitor_ST12_1), 7},
      {18, typeid(Monitor_ST6), 8},    {22, typeid(Monitor_ST1_3), 0},  {0, typeid(Monitor), 1},
      {19, typeid(Monitor), 1},        {23, typeid(Monitor), 1},
  };
  // Stages 4, 8, 12 and 22 share Monitor_ST1_3 with kind 0. Stages 0, 3, 19 and 23 fall back to
  // the base Monitor with kind 1.
  for (const Case& c : cases) {
    const std::unique_ptr<Monitor> monitor = Create(c.stage);
    EXPECT_EQ(typeid(*monitor), c.type) << c.stage;
    EXPECT_EQ(monitor->kind, c.kind) << c.stage;
    EXPECT_EQ(monitor->game, game_.get());
    EXPECT_EQ(monitor->requestBits, 0);
  }
}

TEST_F(MonitorTest, TheBaseRulesWinByABeatenBossAndLoseWithoutUnits) {
  const std::unique_ptr<Monitor> monitor = Create(3);
  EXPECT_FALSE(monitor->CheckEvent());
  // The base rule counts an empty unit list as a loss, and a boss that beats the player as one
  // too.
  EXPECT_TRUE(monitor->CheckFailure());  // an empty unit list
  AddUnit(0);
  EXPECT_FALSE(monitor->CheckFailure());
  AddEnemies(1);
  EXPECT_FALSE(monitor->CheckStageEnd());
  g_game.stage.bosses.push_back(&boss_);
  boss_.defeated = true;
  EXPECT_TRUE(monitor->CheckStageEnd());
  boss_.winsOverPlayer = true;
  EXPECT_TRUE(monitor->CheckFailure());
}

TEST_F(MonitorTest, TheTutorialPlaysEachRequestedSceneOnceInTableOrder) {
  const std::unique_ptr<Monitor> created = Create(1);
  auto& monitor = static_cast<Monitor_ST1&>(*created);
  // Event 49 has played in an earlier attempt: its bit is still taken as handled.
  game_->novel.eventFlags[49] = 1;
  // All eight request bits at once. Each starts its scene in turn, so only the last bit's event
  // number remains. Event 49's flag, already set, still counts the bit as done.
  monitor.requestBits = 0xFF;
  EXPECT_TRUE(monitor.CheckEvent());
  EXPECT_EQ(monitor.doneBits, 0xFF);
  for (int n = 48; n <= 55; ++n) EXPECT_EQ(game_->novel.eventFlags[n], 1) << n;
  // Each scene replaces the one before: the last bit of the table, 128, plays event 52.
  EXPECT_EQ(game_->novel.eventNumber, 52);
  EXPECT_EQ(ScriptName(), "scn/e52.txt");

  // A bit asked again after its scene played does nothing more.
  game_->novel.eventNumber = 0;
  // This bit is already in doneBits, so asking for it again starts nothing and returns false.
  monitor.requestBits = kMonitorMenuOpened;
  EXPECT_FALSE(monitor.CheckEvent());
  EXPECT_EQ(game_->novel.eventNumber, 0);
}

TEST_F(MonitorTest, TheGeneralIsTheLastEnemyAndItsFallOpensTheWay) {
  AddEnemies(3);
  const std::unique_ptr<Monitor> monitor = Create(4);
  // Creating the stage-4 monitor marks only the last enemy in the list as leader.
  EXPECT_EQ(g_enemyList.back().leader, 1);
  EXPECT_EQ(g_enemyList.front().leader, 0);
  EXPECT_FALSE(monitor->CheckEvent());
  EXPECT_EQ(game_->novel.eventFlags[3], 0);

  g_enemyList.pop_back();
  EXPECT_FALSE(monitor->CheckEvent());
  // Removing the leader starts event 3 and sets done, yet CheckEvent still returns false, so the
  // stage goes on.
  EXPECT_EQ(game_->novel.eventNumber, 3);
  EXPECT_EQ(ScriptName(), "scn/e3.txt");
  EXPECT_TRUE(static_cast<Monitor_ST1_3&>(*monitor).done);

  // A map that placed no enemy has no general to flag.
  g_enemyList.clear();
  // With no enemies there is no leader to mark, and creation must not touch the empty list.
  EXPECT_NO_FATAL_FAILURE(Create(8));
  EXPECT_TRUE(g_enemyList.empty());
}

TEST_F(MonitorTest, TrapKillsCountOverAttemptsTowardsBonusSix) {
  for (int attempt = 1; attempt <= 7; ++attempt) {
    g_enemyList.clear();
    AddEnemies(10);
    // g_trapCounter is not reset inside the loop, so each attempt adds to the last. Three kills
    // each give 3, 6, …, 21, and only the seventh attempt sets bonus 6.
    const std::unique_ptr<Monitor> monitor = Create(7);
    EXPECT_FALSE(monitor->CheckEvent());  // the count of the new attempt is taken
    // Three enemies fall in one turn while traps were triggered: the first pending
    // object of a check is taken uncounted, the next trap of subkind 2 counts the three,
    // a trap of another subkind counts nothing.
    for (int i = 0; i < 3; ++i) g_enemyList.pop_back();
    AddPendingObject(3, 2);
    AddPendingObject(3, 1);
    AddPendingObject(3, 2);
    EXPECT_FALSE(monitor->CheckEvent());
    // The first pending object is taken without counting, the subkind-2 trap counts the three
    // kills, and the subkind-1 trap counts nothing.
    EXPECT_EQ(g_trapCounter, 3 * attempt);
    EXPECT_EQ(g_bonusUnlocked[6], attempt == 7 ? 1 : 0) << attempt;
    EXPECT_FALSE(monitor->CheckEvent());  // nothing more fell
    EXPECT_EQ(g_trapCounter, 3 * attempt);
  }
}

TEST_F(MonitorTest, TheSixCellsFromTheBoundsAreClearedInOrder) {
  g_fieldGrid.minimumColumn = 2;
  g_fieldGrid.minimumRow = 1;
  g_fieldGrid.maximumColumn = 9;
  g_fieldGrid.maximumRow = 7;
  auto setObject = [](int c, int r, bool on) {
    g_fieldGrid.cells[r * kGridSize + c].flags = kCellFloor | (on ? kCellObject : 0);
  };
  setObject(4, 1, true);  // the second cell
  const std::unique_ptr<Monitor> created = Create(14);
  auto& monitor = static_cast<Monitor_ST4_1&>(*created);
  // Six cells drawn from the bounds, columns 2..9 and rows 1..7. Cell 1, (4,1), is the one given
  // an object.
  const int32_t expected[6][2] = {{4, 7}, {4, 1}, {9, 1}, {9, 7}, {2, 7}, {2, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(monitor.cells[i][0], expected[i][0]) << i;
    EXPECT_EQ(monitor.cells[i][1], expected[i][1]) << i;
  }
  EXPECT_FALSE(monitor.CheckEvent());
  EXPECT_EQ(monitor.step, 1);
  EXPECT_FALSE(monitor.CheckEvent());
  // The step waits on a cell that still holds an object; cell 0, (4,7), was free, so step went to
  // 1.
  EXPECT_EQ(monitor.step, 1);  // the object still stands there
  setObject(4, 1, false);
  for (int i = 0; i < 4; ++i) monitor.CheckEvent();
  // With (4,1) cleared, four more checks advance one step each, from 1 to 5. The sixth check then
  // unlocks bonus 7 and shows its message. A later check shows nothing again.
  EXPECT_EQ(monitor.step, 5);
  EXPECT_TRUE(TakeBoxes().empty());
  monitor.CheckEvent();
  EXPECT_EQ(monitor.step, 6);
  EXPECT_EQ(g_bonusUnlocked[7], 1);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|何か音がした"});
  monitor.CheckEvent();
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MonitorTest, StageSixteenIsWonOnlyWithItem106AndLeavingWearsItOut) {
  AddUnit(0);
  g_game.stage.bosses.push_back(&boss_);
  boss_.defeated = true;
  std::unique_ptr<Monitor> monitor = Create(16);
  // Creating the stage-16 monitor hands out the item.
  EXPECT_EQ(CheckItem(kDurableItemId), 1);
  EXPECT_FALSE(monitor->CheckEvent());
  EXPECT_TRUE(monitor->CheckStageEnd());
  EXPECT_FALSE(monitor->CheckFailure());

  DeleteMonitor(monitor.release());
  // Deleting the monitor through DeleteMonitor wears the item out, so it is no longer held.
  EXPECT_EQ(CheckItem(kDurableItemId), 0);  // 999 of its 100 gauge points

  monitor = Create(16);
  WearDurableItem(100);
  // A worn-out item makes CheckEvent report it. The stage then cannot end and counts as lost, even
  // with the boss beaten.
  EXPECT_TRUE(monitor->CheckEvent());
  EXPECT_FALSE(monitor->CheckStageEnd());
  EXPECT_TRUE(monitor->CheckFailure());
  DeleteMonitor(monitor.release());
}

TEST_F(MonitorTest, TheLastStageRecordsItsClassAndUnlocksTheClassPictures) {
  struct Case {
    int32_t map;          // the current map
    int32_t leaderClass;  // of the first unit
    int32_t classes;      // of maps 1..21
    int32_t oddMap;       // a map of 1..22 given class 0 instead, or 0
    uint8_t flags[6];     // bonus flags 0..5 after the win
  } cases[] = {
      {18, 2, 2, 0, {1, 0, 0, 1, 0, 0}},
      {18, 2, 2, 7, {1, 0, 0, 0, 0, 0}},
      // The class of map 22 is stored at its own place and never counts.
      {22, 4, 4, 22, {1, 0, 0, 0, 0, 1}},
      // Map 18's own entry is the class that won it now.
      {18, 1, 1, 18, {1, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ClearWorld();
    for (int32_t map = 1; map <= kMapCount; ++map) SetClearingClass(*game_, map, c.classes);
    // Every map is given one class, then one chosen map is set to 0 to break the run.
    if (c.oddMap != 0) SetClearingClass(*game_, c.oddMap, 0);
    game_->stage.mapNumber = c.map;
    AddUnit(c.leaderClass);
    const std::unique_ptr<Monitor> monitor = Create(18);
    // Before the boss is beaten there is no stage end and no flag.
    EXPECT_FALSE(monitor->CheckStageEnd());
    EXPECT_EQ(g_bonusUnlocked[0], 0);
    g_game.stage.bosses.push_back(&boss_);
    boss_.defeated = true;
    EXPECT_TRUE(monitor->CheckStageEnd()) << c.map;
    EXPECT_EQ(GetClearingClass(*game_, c.map), c.leaderClass) << c.map;
    // In these cases flag 0 is set on any win. Flag class+1 is set only when every map 1..21 holds
    // that class: all 2 gives flag 3, and map 7 at 0 takes it away.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g_bonusUnlocked[k], c.flags[k]) << c.map << " flag " << k;
  }
  // A flag once set stays set.
  SetClearingClass(*game_, 3, 0);
  const std::unique_ptr<Monitor> monitor = Create(18);
  g_game.stage.bosses.push_back(&boss_);
  EXPECT_TRUE(monitor->CheckStageEnd());
  EXPECT_EQ(g_bonusUnlocked[2], 1);
}

TEST_F(MonitorTest, StageThirteenPlaysItsEndSceneOnceTheTurnReachesPhaseTwo) {
  AddUnit(1);
  const std::unique_ptr<Monitor> monitor = Create(13);
  game_->stage.phase = 1;
  EXPECT_FALSE(monitor->CheckEvent());
  EXPECT_EQ(game_->novel.eventFlags[69], 0);
  game_->stage.phase = 2;
  EXPECT_FALSE(monitor->CheckEvent());
  EXPECT_EQ(game_->novel.eventFlags[69], 1);
  // The end scene is picked by the first unit's class; class 1 gives event 71.
  EXPECT_EQ(game_->novel.eventNumber, 71);  // the scene of class 1
  game_->novel.eventFlags[69] = 0;
  EXPECT_FALSE(monitor->CheckEvent());
  // Clearing the flag by hand does not replay the scene, because the monitor remembers having
  // played it.
  EXPECT_EQ(game_->novel.eventFlags[69], 0);
}

}  // namespace
