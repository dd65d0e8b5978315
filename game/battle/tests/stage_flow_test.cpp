// The stage flow played headless through the stage scene's frame step: victory on the
// stairs with its result window, game over, the retire menu, the turn end, scenarios and
// map changes, and the result window's formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "game/battle/attack_command.h"
#include "game/battle/bosses.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/items.h"
#include "game/battle/stage_flow.h"
#include "game/battle/tests/support/object_world.h"
#include "game/battle/tests/support/stage_harness.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/buttons.h"
#include "game/shell/data_files.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/mouse.h"
#include "game/shell/monitor.h"
#include "game/shell/scenes.h"
#include "game/shell/stage_scripts.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"
#include "testing/temp_dir.h"

namespace battletest {
namespace {

constexpr int32_t kStairs = 4;

class StageFlowTest : public StageHarnessTest {
 protected:
  // The floor under a unit of class 0 at (5, 5), 40 HP and 10 MP, level 1.
  UnitRecord& Hero() {
    for (FieldCell& cell : g_fieldGrid.cells) cell.flags = kCellFloor;
    ComputeGridBounds(g_fieldGrid);
    UnitRecord& unit = PlaceClassUnit(0, 5, 5);
    unit.level = 1;
    unit.name = "hero";
    return unit;
  }
  static int32_t State() { return Stage().state; }
  static std::vector<int32_t> ButtonIds() {
    std::vector<int32_t> ids;
    for (const Button& b : g_buttonList) ids.push_back(b.id);
    return ids;
  }
  // The menu opened on the hero by a click on its cell.
  void OpenMenu() {
    ClickCell(5, 5);
    ASSERT_EQ(Stage().commandMode, kModeMenuOpen);
  }
};

TEST(StageResultTest, RecommendedLevelsAndFirstClearBonuses) {
  const struct {
    int32_t map, level, bonus;
  } cases[] = {{1, 0, 25},  {2, 1, 25},   {3, 1, 25},   {4, 2, 25},     {5, 2, 125},  {6, 3, 100},
               {9, 4, 625}, {10, 5, 400}, {11, 7, 400}, {13, 9, 3125},  {16, 13, 1600}, {17, 15, 1600},
               {18, 15, 1600}, {19, 9, 3125}, {22, 15, 1600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_EQ(GetRecommendedLevel(c.map), c.level);
    EXPECT_EQ(FirstClearBonus(c.map), c.bonus);
  }
}

TEST_F(StageFlowTest, StageExperienceFollowsTheMapAndItsClears) {
  Hero();
  const struct {
    int32_t map, clears, expected;
  } cases[] = {
      {2, 0, 75},  // (25 + 25) × 1 × 1 × 1 + 25
      {2, 1, 50},  // cleared before: no bonus
      {1, 0, 25},  // recommended level 0: the bonus alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    Stage().mapNumber = c.map;
    g_game.clearCount[c.map - 1] = c.clears;
    EXPECT_EQ(ComputeStageExperience(Stage()), c.expected);
  }
}

TEST_F(StageFlowTest, StageWonOnTheStairsShowsItsResultAndClosesOnTheSecondClick) {
  Hero();
  PutObject(kStairs, 0, 6, 5, 1);
  PlaceEnemy(1, 12, 12);  // keeps the stairs from being opened at random; never reached
  Stage().killCounts = {{1, 2}};
  OpenMenu();
  EXPECT_EQ(ButtonIds(), (std::vector<int32_t>{1, 2, 4, 7, 6, 5}));
  ASSERT_TRUE(ClickButton(kButtonMove));
  EXPECT_EQ(Stage().commandMode, kModeMove | kModeTargeting);
  ASSERT_TRUE(RunUntil([] { return Stage().waitFrames == 0; }));
  ClickCell(6, 5);
  // The stage's end and clear scenes play on the way.
  ASSERT_TRUE(RunUntil([this] { return PlayOutScenario() && State() == kStageWon; }));
  EXPECT_EQ(shelltest::TakeBoxes(), std::vector<std::string>{});
  EXPECT_EQ(ResultLines(Stage()), (std::vector<std::string>{
                                      "hero Lv.1",
                                      "獲得基本経験値   10",  // 2 kills × trunc(1 × 5 × 1)
                                      "獲得ボーナス経験値75",
                                      "獲得経験値 85",
                                      "解禁上限レベル 1→3",
                                      "次の解禁まで　 5",  // 85 = 30 + 30 + 25 of the 30 of level 3
                                      "敵討伐数　　　 2/3",
                                      "使用ターン数　 0",
                                      "合計クリア回数 0",
                                  }));
  // The first click plays the level-up scenes, the second closes the window.
  ClickCell(6, 5);
  ASSERT_TRUE(PlayOutScenario());
  ASSERT_TRUE(RunUntil([] { return State() == kStageWon; }));
  RunUntilGateOpens();
  left_ = 1;
  const int32_t scene = Frame();
  left_ = 0;
  EXPECT_EQ(scene, kSceneStageSelect);
  EXPECT_EQ(g_game.clearCount[1], 1);
  EXPECT_EQ(g_levelCap[0], 3);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("save")));
}


TEST_F(StageFlowTest, AUnitFallingEndsInGameOverAndTheTitle) {
  UnitRecord& hero = Hero();
  hero.hp = 1;
  PlaceEnemy(13, 5, 6);  // attack 20, beside the unit in the dark
  OpenMenu();
  ASSERT_TRUE(ClickButton(kButtonWait));
  int32_t scene = kSceneStage;
  ASSERT_TRUE(RunUntil([&] {
    PlayOutScenario();
    scene = Frame();
    return scene != kSceneStage;
  }));
  EXPECT_EQ(scene, kSceneTitle);
  EXPECT_EQ(State(), kStageLeave);
  EXPECT_GT(g_gameOverFade, 0);  // the screen faded while the banner stood
  EXPECT_EQ(g_unitList.front().hp, 0);
  EXPECT_TRUE(g_fieldList->empty());
  EXPECT_TRUE(g_overlayList->empty());
}

TEST_F(StageFlowTest, RetireMenuOpensOnSpaceReturnsAndLeaves) {
  Hero();
  PlaceEnemy(1, 12, 12);
  // The first frame of play stamps the time; space counts more than 4 ticks after it.
  for (int i = 0; i < 6; ++i) Frame();
  HoldKey(kUsbSpace, true);
  Frame();
  EXPECT_EQ(State(), kStageRetireMenu);
  HoldKey(kUsbSpace, false);
  Frame();
  EXPECT_EQ(ButtonIds(), (std::vector<int32_t>{kButtonRetire, kButtonBack}));
  ASSERT_TRUE(ClickButton(kButtonBack));
  EXPECT_EQ(State(), kStagePlay);
  EXPECT_TRUE(g_buttonList.empty());
  // Space within 4 ticks of the return is ignored; later it opens the menu again.
  Frame();
  HoldKey(kUsbSpace, true);
  Frame();
  EXPECT_EQ(State(), kStagePlay);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(State(), kStageRetireMenu);
  HoldKey(kUsbSpace, false);
  Frame();
  ASSERT_TRUE(ClickButton(kButtonRetire));
  EXPECT_EQ(g_game.scene, kSceneStageSelect);
}

TEST_F(StageFlowTest, AnEnemyPhaseThatActedSkipsTheTurnEndAnnouncement) {
  const struct {
    const char* name;
    bool enemyBeside;
    std::string arguments;  // of the turn-end scene: enemies left, the next turn
  } cases[] = {
      {"an enemy struck", true, "8|"},  // the unit's damage alone is announced
      {"no enemy acted", false, "1|1|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_unitList.clear();
    g_enemyList.clear();
    g_fieldList->clear();
    Hero();
    PlaceEnemy(1, c.enemyBeside ? 5 : 12, c.enemyBeside ? 6 : 12);
    Stage().phase = Stage().previousPhase = kPhasePlayer;
    Stage().turnCount = 0;
    g_skipTurnEnd = 0;
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    OpenMenu();
    ASSERT_TRUE(ClickButton(kButtonWait));
    std::string arguments;
    ASSERT_TRUE(RunUntil([&] {
      arguments += ArgumentLine();
      PlayOutScenario();
      return Stage().turnCount == 1;
    }));
    // The turn ended either way; only the announcement differs.
    EXPECT_EQ(arguments, c.arguments);
    EXPECT_EQ(Stage().phase, kPhasePlayer);
  }
}

TEST_F(StageFlowTest, AScenarioSuspendsTheRetireMenuAndReturnsToIt) {
  Hero();
  PlaceEnemy(1, 12, 12);
  for (int i = 0; i < 6; ++i) Frame();
  HoldKey(kUsbSpace, true);
  Frame();
  HoldKey(kUsbSpace, false);
  Frame();
  ASSERT_EQ(State(), kStageRetireMenu);
  PlayEventScenario(1, g_game.novel);
  Frame();
  EXPECT_EQ(State(), kStageScenario);
  EXPECT_EQ(Stage().previousState, kStageRetireMenu);
  ASSERT_TRUE(PlayOutScenario());
  RunUntil([] { return State() == kStageRetireMenu; }, 10);
  EXPECT_EQ(State(), kStageRetireMenu);
  // The menu's buttons are not made a second time.
  EXPECT_EQ(ButtonIds(), (std::vector<int32_t>{kButtonRetire, kButtonBack}));
}

TEST_F(StageFlowTest, StageExperienceOfAUnitWithoutMaximaOrLevel) {
  UnitRecord& hero = Hero();
  Stage().mapNumber = 2;
  g_game.clearCount[1] = 1;  // no bonus: (hpScore + mpScore) x 1 x 1 / level
  const struct {
    int32_t maxHp, maxMp, level, expected;
  } cases[] = {
      {0, 10, 1, 25},   // no HP maximum: its score is 0
      {40, 0, 1, 25},   // no MP maximum
      {0, 0, 1, 0},
      {40, 10, 0, 50},  // a level below 1 counts as 1
      {40, 10, -3, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxHp << " " << c.maxMp << " " << c.level);
    hero.maxHp = c.maxHp;
    hero.maxMp = c.maxMp;
    hero.level = c.level;
    EXPECT_EQ(ComputeStageExperience(Stage()), c.expected);
  }
}

TEST_F(StageFlowTest, TheBonusErrorIsReportedOncePerResultWindow) {
  UnitRecord& hero = Hero();
  hero.hp = 39;  // HP score 24
  hero.level = 2;
  Stage().mapNumber = 3;  // recommended level 1: ratio 0.5
  Stage().killCounts = {{1, 1}};
  // Granted: trunc(((25 + 24) + 1 x 5) x 0.5 + 25) = 52; shown: trunc(2.5) + trunc(49.5 + 25) = 51.
  for (int window = 0; window < 2; ++window) {
    SCOPED_TRACE(window);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(UpdateWin(Stage()));
    EXPECT_EQ(shelltest::TakeBoxes(), std::vector<std::string>{"Message|BonusError:\n51 , 52"});
    EXPECT_EQ(ResultLines(Stage())[3], "獲得経験値 51");
    EXPECT_EQ(g_winState.grantedTotal, 52);
    for (int click = 0; click < 2; ++click) {
      g_mouse.left = 1;
      g_mouse.prevLeft = 0;
      EXPECT_EQ(UpdateWin(Stage()), click == 1);
    }
    g_mouse.left = 0;
    EXPECT_TRUE(shelltest::TakeBoxes().empty());
  }
}

TEST_F(StageFlowTest, WaitFramesHoldEveryInputBack) {
  Hero();
  PlaceEnemy(1, 12, 12);
  RunUntilGateOpens();
  Stage().waitFrames = 3;
  HoldKey(kUsbZ, true);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(Stage().commandMode, 0) << i;
  }
  EXPECT_EQ(Stage().waitFrames, 0);
  Frame();
  EXPECT_EQ(Stage().commandMode, kModeMenuOpen);
  HoldKey(kUsbZ, false);
}

TEST_F(StageFlowTest, AClickWithinTwentyTicksOfAButtonKeepsTheSelectedCell) {
  Hero();
  PlaceEnemy(1, 12, 12);
  const struct {
    int32_t ticks;  // from the button's click to the cell's
    bool taken;
  } cases[] = {{5, false}, {20, false}, {21, true}, {-21, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    RunUntilGateOpens();
    Stage().selectedColumn = Stage().selectedRow = 255;
    // The frame's clock is one tick on.
    g_buttonState.lastClickStamp = g_playClock + 1 - c.ticks;
    hoverColumn_ = 7;
    hoverRow_ = 8;
    left_ = 1;
    Frame();
    left_ = 0;
    hoverColumn_ = hoverRow_ = 255;
    Frame();
    EXPECT_EQ(Stage().selectedColumn, c.taken ? 7 : 255);
    EXPECT_EQ(Stage().selectedRow, c.taken ? 8 : 255);
  }
}

TEST_F(StageFlowTest, ACellWithoutAUnitOpensNoMenuZOpensItAndWaitingEndsThePhase) {
  Hero();
  PlaceEnemy(1, 12, 12);
  ClickCell(7, 8);
  EXPECT_EQ(Stage().commandMode, 0);
  EXPECT_TRUE(g_buttonList.empty());
  // Z opens the menu on the first unit with the mouse elsewhere.
  HoldKey(kUsbZ, true);
  Frame();
  HoldKey(kUsbZ, false);
  EXPECT_EQ(Stage().commandMode, kModeMenuOpen);
  EXPECT_EQ(Stage().selectedColumn, 5);
  EXPECT_EQ(Stage().selectedRow, 5);
  ASSERT_TRUE(ClickButton(kButtonWait));
  EXPECT_EQ(g_unitList.front().done, 1);
  ASSERT_TRUE(RunUntil([] { return Stage().phase != kPhasePlayer; }, 5));
  EXPECT_EQ(Stage().phase, kPhaseEnemies);
}

TEST_F(StageFlowTest, ARightClickWhileAnItemIsUsedDoesNotCancelIt) {
  UnitRecord& hero = Hero();
  hero.hp = 10;
  PlaceEnemy(1, 12, 12);
  OpenMenu();
  ASSERT_TRUE(ClickButton(kButtonItem));
  ASSERT_EQ(Stage().commandMode, kModeItemMenu);
  TakeSounds();
  ASSERT_TRUE(ClickButton(100, true));  // the healing potion, the right button at once
  EXPECT_EQ(g_unitList.front().hp, 40);
  EXPECT_EQ(g_itemState.held[0], 0);
  EXPECT_EQ(Stage().commandMode, 0);
  const std::vector<int32_t> sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1038), 0) << "no cancel";
}

TEST_F(StageFlowTest, WithNoUnitZOpensNothingAndTheBossPhaseChecksNoSprite) {
  Hero();
  PlaceEnemy(1, 12, 12);
  RunUntilGateOpens();
  g_unitList.clear();
  Stage().stageEndChecksOn = 0;  // an empty list is game over
  HoldKey(kUsbZ, true);
  Frame();
  Frame();
  HoldKey(kUsbZ, false);
  EXPECT_EQ(Stage().commandMode, 0);
  EXPECT_TRUE(g_buttonList.empty());
  g_skipTurnEnd = 0;
  EXPECT_EQ(RunBossPhase(Stage()), kPhaseTurnEnd);
  EXPECT_EQ(g_skipTurnEnd, 0);
  EXPECT_TRUE(shelltest::TakeBoxes().empty());
}

TEST_F(StageFlowTest, AMapChangeKeepsTheFirstUnitsStatsOnTheNewUnitsCell) {
  // A config of no pictures or items of its own, five classes, the parameter rows, no
  // objects and the boss lines, with the pictures that every config registers; map 2 is a
  // 3 x 3 floor with its unit at (3, 2) facing 1 and an enemy.
  std::string config = "0,\n0,\nclasses\n";
  for (int c = 0; c < 5; ++c) config += "c" + std::to_string(c) + ",class.png,1,1,10,5,3,0,1.0,1,0,0\n";
  config += "enemies\n";
  for (int32_t kind = 0; kind < kParameterKinds; ++kind) config += "kind" + std::to_string(kind) + ",30,0,8,2,0,1,0,0\n";
  config += "\n\n";
  for (int32_t kind = 0; kind < kBossDark; ++kind) config += "boss" + std::to_string(kind) + ",b,0,0,10,1.0,0\n";
  WriteConfig(config + "dark,b,0,0,40,30,1.0,30,6,0,0\n");
  for (const auto& [name, width, height] : std::vector<std::tuple<std::string, int, int>>{
           {"class.png", 16, 16}, {"ui/command_background.png", 30, 30}, {"ui/command_background2.png", 30, 30},
           {"ui/name_background.png", 150, 218}, {"ui/arrow.png", 40, 20}, {"ui/buck/ababa_c.png", 8, 8}}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.File("Img/" + name)).parent_path());
    qztest::WriteWholeFile(dir_.File("Img/" + name), shelltest::MakePicture(width, height));
  }
  std::filesystem::copy_file(dir_.File("sound/BGM/interval.ogg"), dir_.File("sound/BGM/dungeon.ogg"));
  std::string map = "0\n0\n0\n0\n0\n0\n0\n0\n9\n";
  for (int32_t row = 1; row <= 3; ++row) {
    for (int32_t column = 2; column <= 4; ++column) {
      map += std::to_string(row) + "," + std::to_string(column) + ",0,0," + (column == 3 && row == 2 ? "5" : "1") + "\n";
    }
  }
  WriteMapFile(map + "0\n1\n2,3,1\n1\n1,4,1,0\n0\n0\n0\n0\n");
  g_game.chosenLevel = 1;

  for (const bool withUnit : {true, false}) {
    SCOPED_TRACE(withUnit);
    g_unitList.clear();
    UnitRecord& hero = Hero();
    hero.hp = 17;
    hero.mp = 3;
    hero.level = 4;
    hero.experience = 9;
    hero.attack = 33;
    const UnitRecord before = hero;
    if (!withUnit) g_unitList.clear();
    Stage().turnCount = 5;
    Stage().mapNumber = 2;
    Stage().state = kStageMapChange;
    Frame();
    EXPECT_EQ(State(), kStagePlay);
    EXPECT_EQ(Stage().turnCount, 0);
    ASSERT_EQ(g_unitList.size(), 1u);
    const UnitRecord& unit = g_unitList.front();
    EXPECT_EQ(std::vector<int32_t>({unit.column, unit.row, unit.facing}), std::vector<int32_t>({3, 2, 1}));
    if (withUnit) {
      EXPECT_EQ(std::vector<int32_t>({unit.hp, unit.mp, unit.level, unit.experience, unit.attack}),
                std::vector<int32_t>({before.hp, before.mp, before.level, before.experience, before.attack}));
    } else {
      // Nothing to copy: the map's own unit.
      EXPECT_EQ(unit.level, 1);
      EXPECT_EQ(unit.experience, 0);
      EXPECT_EQ(unit.hp, unit.maxHp);
    }
    EXPECT_EQ(g_enemyList.size(), 1u);
    EXPECT_TRUE(shelltest::TakeBoxes().empty());
    ASSERT_TRUE(PlayOutScenario());  // the map's introduction
  }
}

TEST_F(StageFlowTest, AStageWhoseBossIsBeatenIsWon) {
  // Michelle is beaten once every torch of the map burns; her strike around the unit
  // lights the one beside it.
  for (const auto& set : g_bossSpriteSets) {
    for (const SpriteSetDescriptor& pose : set) {
      if (pose.fileName != nullptr && pose.fileName[0] != 0) WriteSheet(pose);
    }
  }
  std::string config = "parameters\n";
  for (int32_t kind = 0; kind < kParameterKinds; ++kind) config += "kind" + std::to_string(kind) + ",30,0,8,2,0,1,0,0\n";
  config += "\n";
  for (const std::string& row : objecttest::DefaultObjectRows()) config += row + "\n";
  config += "\nミシェル,michelle,0,0,10,1.0,0\n";
  WriteConfig(config);
  const FileHandle file = OpenFileForRead("data/config.csv", 0);
  ASSERT_NE(file, 0);
  FileSeekThunk(file, g_parameterSectionStart, 0);
  MarkSpecialObjectSection(file);
  MarkBossSection(file);
  FileCloseThunk(file);
  struct Bosses {
    ~Bosses() {
      for (Boss* boss : Stage().bosses) delete boss;
      Stage().bosses.clear();
    }
  } bosses;
  std::fill(std::begin(g_characterJoined), std::end(g_characterJoined), 0);

  Hero();
  PlaceEnemy(1, 12, 12);
  SpecialObject& torch = PutObject(6, 0, 6, 5);
  ASSERT_NE(AddBoss(0, 0, 9, 9), Stage().bosses.end());
  OpenMenu();
  ASSERT_TRUE(ClickButton(kButtonWait));
  ASSERT_TRUE(RunUntil([this] { return PlayOutScenario() && State() == kStageWon; }));
  EXPECT_EQ(torch.state, 1);
  EXPECT_EQ(g_characterJoined[1], 1);
  EXPECT_LT(g_unitList.front().hp, 40);  // struck on the way
  EXPECT_EQ(Stage().turnCount, 0);       // won in the boss phase of the first turn
}

// A boss that moves the stage on to its follow-up map in a frame where the turn phase also
// changes: the map change is taken in that frame, and it happens once, with the scenes of
// the way there played once each. Dorugo asleep is beaten once the last torch burns (here
// lit as the player's phase ends); the Princess once her Michelle's strike lights the last
// torch at the end of the boss phase, the frame that starts the turn's end.
TEST_F(StageFlowTest, ABossMovesTheStageOnInTheFrameItIsBeatenAndOnceOnly) {
  for (const auto& set : g_bossSpriteSets) {
    for (const SpriteSetDescriptor& pose : set) {
      if (pose.fileName != nullptr && pose.fileName[0] != 0) WriteSheet(pose);
    }
  }
  // A config as the game reads it at every map load: no pictures or items of its own,
  // five classes of 40 HP, 10 MP and two actions, the parameter rows, the objects and
  // the bosses; with the pictures that every config registers and the two maps'
  // backgrounds.
  std::string config = "0,\n0,\nclasses\n";
  for (int c = 0; c < 5; ++c) config += "c" + std::to_string(c) + ",class.png,1,1,40,10,3,0,1.0,2,0,0\n";
  config += "enemies\n";
  for (int32_t kind = 0; kind < kParameterKinds; ++kind) config += "kind" + std::to_string(kind) + ",30,0,8,2,0,1,0,0\n";
  config += "\n";
  for (const std::string& row : objecttest::DefaultObjectRows()) config += row + "\n";
  config += "\nミシェル,michelle,0,0,10,1.0,0\nアレク,alec,0,0,18,1.0,0\n眠れるドルゴ,dorugo,0,0,36,1.0,0\n"
            "ドルゴ,dorugo,0,0,30,2.0,0\n姫,princess,0,0,0,1.0,0\n黒竜,dark,0,0,40,30,1.0,30,6,0,0\n";
  WriteConfig(config);
  for (const auto& [name, width, height] : std::vector<std::tuple<std::string, int, int>>{
           {"class.png", 16, 16}, {"ui/command_background.png", 30, 30}, {"ui/command_background2.png", 30, 30},
           {"ui/name_background.png", 150, 218}, {"ui/arrow.png", 40, 20}, {"ui/buck/ababa_f.png", 8, 8},
           {"ui/buck/ababa_b.png", 8, 8}}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.File("Img/" + name)).parent_path());
    qztest::WriteWholeFile(dir_.File("Img/" + name), shelltest::MakePicture(width, height));
  }
  ReadConfig();
  // Maps 1 to 18 empty; 19 and 20 a 3 x 3 floor with the unit at (3, 2). Both follow-up
  // maps play music 10, whose loop starts at sample 202,174.
  std::string maps;
  for (int32_t map = 1; map <= 18; ++map) maps += "0\n0\n0\n0\n0\n0\n0\n0\n";
  for (int32_t map = 19; map <= 20; ++map) {
    maps += "9\n";
    for (int32_t row = 1; row <= 3; ++row) {
      for (int32_t column = 2; column <= 4; ++column) {
        maps += std::to_string(row) + "," + std::to_string(column) + ",0,0," + (column == 3 && row == 2 ? "5" : "1") + "\n";
      }
    }
    maps += "0\n1\n2,3,1\n0\n0\n0\n0\n0\n";
  }
  WriteMapFile(maps);
  static const sndfix::Bytes music = sndfix::VorbisEncode(22050, 1, sndfix::Signal(203000, 1));
  qztest::WriteWholeFile(dir_.File("sound/BGM/revolt.ogg"), std::string(music.begin(), music.end()));
  struct Bosses {
    ~Bosses() {
      for (Boss* boss : Stage().bosses) delete boss;
      Stage().bosses.clear();
    }
  } bosses;

  // The events whose scenes start, in order, from the frame given on.
  std::vector<int32_t> scenes;
  int32_t lastEvent = -1;
  bool wasPlaying = false;
  auto watch = [&] {
    const bool playing = ScenarioPlaying();
    if (playing && (!wasPlaying || g_game.novel.eventNumber != lastEvent)) scenes.push_back(g_game.novel.eventNumber);
    wasPlaying = playing;
    lastEvent = g_game.novel.eventNumber;
  };
  // Frames until the new map is in play; the scenes on the way are played out.
  auto toTheNewMap = [&](int32_t map) {
    for (int i = 0; i < 400 && !(State() == kStagePlay && Stage().turnCount == 0 && g_unitList.front().column == 3); ++i) {
      Frame();
      watch();
      if (ScenarioPlaying()) {
        left_ = i % 4 == 0 ? 1 : 0;
      } else {
        left_ = 0;
      }
    }
    left_ = 0;
    EXPECT_EQ(Stage().mapNumber, map);
    EXPECT_EQ(State(), kStagePlay);
    EXPECT_EQ(std::vector<int32_t>({g_unitList.front().column, g_unitList.front().row}), std::vector<int32_t>({3, 2}));
  };

  {
    SCOPED_TRACE("Dorugo asleep");
    Stage().mapNumber = 13;
    UnitRecord& hero = Hero();
    PlaceEnemy(1, 12, 12);
    SpecialObject& torch = PutObject(6, 0, 6, 5);
    ASSERT_NE(AddBoss(kBossDorugoAsleep, 0, 9, 9), Stage().bosses.end());
    ASSERT_TRUE(RunUntilGateOpens());
    ASSERT_EQ(Stage().phase, 0);
    // The unit has done its part and the last torch burns: the player's phase ends in
    // the frame that beats Dorugo.
    hero.done = 1;
    torch.state = 1;
    scenes.clear();
    Frame();
    watch();
    EXPECT_EQ(Stage().mapNumber, 19);
    EXPECT_EQ(State(), kStageMapChange);
    toTheNewMap(19);
    // Dorugo's stage-end scene (event 69 as the first unit's class 0 plays it, 70), then
    // the new map's introduction (73).
    EXPECT_EQ(scenes, std::vector<int32_t>({70, 73}));
    for (Boss* boss : Stage().bosses) delete boss;
    Stage().bosses.clear();
  }
  {
    SCOPED_TRACE("the Princess");
    g_unitList.clear();
    g_enemyList.clear();
    g_specialObjectList.clear();
    ResetNovel(g_game.novel);
    Stage().mapNumber = 17;
    ResetStageController(Stage(), g_fieldGrid, g_game);
    Stage().state = Stage().previousState = kStagePlay;
    Hero();
    PlaceEnemy(1, 12, 12);
    PutObject(6, 0, 6, 5);
    ASSERT_NE(AddBoss(kBossMichelle, 0, 9, 9), Stage().bosses.end());
    ASSERT_NE(AddBoss(kBossPrincess, 0, 10, 10), Stage().bosses.end());
    ASSERT_EQ(Stage().bosses.size(), 1u);
    OpenMenu();
    scenes.clear();
    ASSERT_TRUE(ClickButton(kButtonWait));
    // The strike that lights the torch ends the boss phase: the map change is taken in
    // that frame, before the turn's end.
    ASSERT_TRUE(RunUntil([&] {
      watch();
      if (ScenarioPlaying()) PlayOutScenario();
      return Stage().mapNumber == 20;
    }));
    EXPECT_EQ(State(), kStageMapChange);
    toTheNewMap(20);
    // The strike's scene, and no turn-end scene (28) before the map changes.
    EXPECT_FALSE(scenes.empty());
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), 28), 0);
  }
  EXPECT_TRUE(shelltest::TakeBoxes().empty());
}

}  // namespace
}  // namespace battletest
