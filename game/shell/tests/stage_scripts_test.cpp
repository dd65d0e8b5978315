/*
 * Tests how game events become novel-engine scenes. The cases cover which event numbers fire only
 * once, which scenes replace the page showing and which wait in the queue behind it, how map
 * intro, end and clear events and level rises pick their scenes, and how the name table ties
 * events to script files. SetUp writes a one-page script for every event, so any event can be
 * played and followed with clicks. ShowAScene puts another scene's page on screen first, so each
 * case can tell a takeover from a queued scene. PlayMusic and SilenceMusic add a music slot to the
 * game's slot list and remove it, so stage-end silencing can be observed.
 */
#include "game/shell/stage_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/battle/unit.h"
#include "game/shell/game.h"
#include "game/shell/sound_slots.h"
#include "game/shell/tests/support/novel_fixture.h"

namespace {

class StageScriptsTest : public shelltest::NovelTest {
 protected:
  void SetUp() override {
    NovelTest::SetUp();
    // Event n plays "scn/e<n>.txt": a page, then the next waiting scene.
    for (int n = 0; n < kNovelEventCount; ++n) {
      // Entry n names "e<n>.txt", so each expectation can build the script name from the event
      // number.
      std::snprintf(Engine().nameTable[n], kNovelNameSize, "e%d.txt", n);
      WriteScript("scn/" + std::string(Engine().nameTable[n]), "event\n\n@pop\n@return\n");
    }
    // An empty unit list and script index 0 give event 69 and the stage script a known start.
    g_unitList.clear();
    g_scriptIndex = 0;
  }
  void TearDown() override {
    g_unitList.clear();
    SilenceMusic();
    NovelTest::TearDown();
  }
  // A page of another scene waiting for a click, the click state set.
  void ShowAScene() {
    WriteScript("scn/showing.txt", "showing\n\n@pop\n@return\n");
    loadFile(1, Engine(), "scn/showing.txt");
    RunUntilWaiting();
    ASSERT_EQ(Engine().state, kNovelClickWait);
    // Nonzero click state, so a test can check whether playing an event clears it.
    Engine().clickFlag = 1;
    Engine().clickHoldCounter = 5;
  }
  std::vector<std::string> Queue() {
    std::vector<std::string> out;
    for (const char* name : Engine().waitingQueue)
      if (name != nullptr) out.push_back(name);
    return out;
  }
  // A music slot standing in the game object's list, as the music of a stage.
  static void PlayMusic() {
    SilenceMusic();
    // Links the slot in right after the list head and fixes both neighbours, so SilenceMusic can
    // unlink it from either side.
    SoundSlot* slot = new SoundSlot;
    slot->kind = kMusicSlot;
    slot->owner = &g_game;
    slot->previous = g_game.soundSlots;
    slot->next = g_game.soundSlots->next;
    g_game.soundSlots->next->previous = slot;
    g_game.soundSlots->next = slot;
    g_game.musicSlot = slot;
  }
  static void SilenceMusic() {
    // Without music there is nothing to unlink, so the calls in TearDown and in PlayMusic work
    // when no slot exists.
    if (g_game.musicSlot == nullptr) return;
    SoundSlot* slot = g_game.musicSlot;
    slot->previous->next = slot->next;
    slot->next->previous = slot->previous;
    delete slot;
    g_game.musicSlot = nullptr;
  }
};

TEST_F(StageScriptsTest, FireEventIsOneShotOnlyForItsRanges) {
  struct Case {
    int32_t n;
    bool again;
  } cases[] = {{0, true},  {29, true}, {30, false}, {45, false}, {69, false}, {70, true},
               {73, true}, {74, false}, {79, false}, {80, true}, {90, true}};
  for (const Case& c : cases) {
    EXPECT_TRUE(FireEvent(c.n, Engine())) << c.n;
    EXPECT_EQ(Engine().eventFlags[c.n], 1) << c.n;
    EXPECT_EQ(FireEvent(c.n, Engine()), c.again) << c.n;
    EXPECT_EQ(Engine().eventFlags[c.n], 1) << c.n;
  }
  // Numbers beyond the 91 flags touch nothing.
  std::vector<uint8_t> flags(std::begin(Engine().eventFlags), std::end(Engine().eventFlags));
  // Out-of-range numbers must leave pictureErrorName unchanged as well as the flags.
  const std::string after(Engine().pictureErrorName, sizeof Engine().pictureErrorName);
  for (int32_t n : {-1, 91, 255, 100000}) EXPECT_FALSE(FireEvent(n, Engine())) << n;
  EXPECT_EQ(flags, std::vector<uint8_t>(std::begin(Engine().eventFlags), std::end(Engine().eventFlags)));
  EXPECT_EQ(after, std::string(Engine().pictureErrorName, sizeof Engine().pictureErrorName));
}

TEST_F(StageScriptsTest, EventScenesReplaceWhatShowsOrWaitBehindIt) {
  struct Case {
    int32_t n;
    bool replaces;
  } cases[] = {{0, false},  {36, true}, {45, true},  {46, false}, {47, true},  {55, true},  {56, false},
               {60, true},  {61, false}, {65, true}, {66, false}, {74, true},  {75, false}, {78, true},
               {79, true},  {80, false}, {82, false}, {90, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ShowAScene();
    const std::string script = "scn/e" + std::to_string(c.n) + ".txt";
    const int32_t result = PlayEventScenario(c.n, Engine());
    EXPECT_EQ(Engine().eventNumber, c.n);
    EXPECT_EQ(Engine().clickFlag, 0);
    EXPECT_EQ(Engine().clickHoldCounter, 0);
    if (c.replaces) {
      EXPECT_EQ(result, kNovelReading);
      EXPECT_EQ(Engine().scriptName, script);
      EXPECT_EQ(Engine().mode, 1);
      EXPECT_TRUE(Queue().empty());
    } else {
      EXPECT_EQ(result, kNovelClickWait);
      EXPECT_STREQ(Engine().scriptName, "scn/showing.txt");
      EXPECT_EQ(Queue(), std::vector<std::string>{script});
      // The waiting scene follows the one showing.
      Click();
      EXPECT_EQ(Engine().scriptName, script);
    }
  }
  // A spent one-shot event plays nothing.
  ShowAScene();
  // A spent event returns 0 and leaves even the click counter at the 5 that ShowAScene set.
  EXPECT_EQ(PlayEventScenario(36, Engine()), 0);
  EXPECT_STREQ(Engine().scriptName, "scn/showing.txt");
  EXPECT_EQ(Engine().clickHoldCounter, 5);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(StageScriptsTest, EventSixtyNineIsPlayedForTheClassOfTheFirstUnit) {
  struct Case {
    bool unit;
    int32_t unitClass;
    int32_t scene;
  } cases[] = {{false, 0, 69}, {true, 0, 70}, {true, 1, 71}, {true, 2, 72}, {true, 3, 69}, {true, 4, 69}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitClass);
    g_unitList.clear();
    if (c.unit) {
      g_unitList.emplace_back();
      g_unitList.back().unitClass = c.unitClass;
      g_unitList.emplace_back();
      g_unitList.back().unitClass = 1;
    }
    Engine().eventFlags[69] = 0;
    EXPECT_EQ(PlayEventScenario(69, Engine()), kNovelReading);
    EXPECT_EQ(Engine().eventNumber, c.scene);
    EXPECT_EQ(Engine().scriptName, "scn/e" + std::to_string(c.scene) + ".txt");
    EXPECT_EQ(Engine().eventFlags[69], 1);
    // Only flag 69 is set; the scenes 70..72 played for it stay unspent.
    for (int n : {70, 71, 72}) EXPECT_EQ(Engine().eventFlags[n], 0) << n;
  }
}

TEST_F(StageScriptsTest, TheStageScriptIsNumberedFromOne) {
  for (int32_t index : {0, 8, 26}) {
    g_scriptIndex = index;
    char name[32];
    // Index 0 loads scn/01.txt and index 26 loads scn/27.txt.
    std::snprintf(name, sizeof name, "scn/%02d.txt", index + 1);
    WriteScript(name, "text\n\n@return\n");
    ShowAScene();
    EXPECT_EQ(LoadStageScript(Engine()), kNovelReading);
    EXPECT_STREQ(Engine().scriptName, name);
    EXPECT_EQ(Engine().mode, 1);
  }
}

TEST_F(StageScriptsTest, TheStageStartShowsTheObjectiveOfEachMap) {
  // Index 0 is unused so that objectives[map] lines up with map numbers.
  const char* objectives[23] = {
      "階段へ到達",          // (no map 0)
      "階段へ到達",          "階段へ到達",   "敵全滅",         "敵大将を討伐", "松明を全て灯す",
      "敵全滅",              "敵全滅",       "敵大将を討伐",   "松明を全て灯す", "階段へ到達",
      "敵全滅",              "敵大将を討伐", "松明を全て灯す", "階段へ到達",   "敵全滅",
      "敵全滅",              "松明を全て灯す", "ルネへ到達",   "漏れた闇を全て塞ぐ", "階段へ到達",
      "漏れた闇を全て塞ぐ",  "階段へ到達",
  };
  // The objective text reaches the script as its single argument and shows where the page has '%'.
  WriteScript("scn/e0.txt", "【作戦】%\n\n@pop\n@return\n");
  for (int32_t map = 1; map <= 22; ++map) {
    SCOPED_TRACE(map);
    ResetNovel(Engine());
    StartStageScenario(Engine(), map);
    EXPECT_EQ(Engine().eventNumber, 0);
    EXPECT_STREQ(Engine().scriptName, "scn/e0.txt");
    EXPECT_EQ(Engine().argumentCount, 1);
    EXPECT_STREQ(Engine().arguments[0], objectives[map]);
    RunUntilWaiting();
    EXPECT_EQ(Lines(), std::string(objectives[map]) + "|");
  }
  // The event plays at every stage start.
  EXPECT_EQ(Engine().eventFlags[0], 1);
}

TEST_F(StageScriptsTest, MapEvents) {
  struct Case {
    const char* what;
    void (*play)(NovelEngine&, int32_t);
    int32_t map;
    // -1 means nothing plays, so eventNumber keeps the -7 placed before the call.
    int32_t event;  // -1: none
    bool replaces;
  } cases[] = {
      {"intro", PlayMapIntroEvent, 1, 47, true},    {"intro", PlayMapIntroEvent, 2, 56, false},
      {"intro", PlayMapIntroEvent, 9, 64, false},   {"intro", PlayMapIntroEvent, 10, 66, false},
      {"intro", PlayMapIntroEvent, 11, -1, false},  {"intro", PlayMapIntroEvent, 12, 67, false},
      {"intro", PlayMapIntroEvent, 15, -1, false},  {"intro", PlayMapIntroEvent, 17, 77, false},
      {"intro", PlayMapIntroEvent, 18, -1, false},  {"intro", PlayMapIntroEvent, 19, 73, false},
      {"intro", PlayMapIntroEvent, 20, -1, false},  {"end", PlayStageEndEvent, 5, 60, true},
      {"end", PlayStageEndEvent, 9, 65, true},      {"end", PlayStageEndEvent, 13, 69, true},
      {"end", PlayStageEndEvent, 18, 79, true},     {"end", PlayStageEndEvent, 19, 74, true},
      {"end", PlayStageEndEvent, 22, 78, true},     {"end", PlayStageEndEvent, 1, -1, false},
      {"clear", PlayStageClearEvent, 1, 36, true},  {"clear", PlayStageClearEvent, 2, 37, true},
      {"clear", PlayStageClearEvent, 3, 38, true},  {"clear", PlayStageClearEvent, 8, 42, true},
      {"clear", PlayStageClearEvent, 12, 43, true}, {"clear", PlayStageClearEvent, 16, 45, true},
      {"clear", PlayStageClearEvent, 5, -1, false}, {"clear", PlayStageClearEvent, 22, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.map));
    ShowAScene();
    Engine().eventNumber = -7;
    c.play(Engine(), c.map);
    const std::string script = "scn/e" + std::to_string(c.event) + ".txt";
    if (c.event < 0) {
      EXPECT_EQ(Engine().eventNumber, -7);
      EXPECT_STREQ(Engine().scriptName, "scn/showing.txt");
      EXPECT_TRUE(Queue().empty());
      continue;
    }
    EXPECT_EQ(Engine().eventNumber, c.event);
    EXPECT_EQ(Engine().eventFlags[c.event], 1);
    if (c.replaces) {
      EXPECT_EQ(Engine().scriptName, script);
    } else {
      EXPECT_EQ(Queue(), std::vector<std::string>{script});
    }
    // Once played, a one-shot scene is spent; map 19's intro (73) plays every time.
    ShowAScene();
    c.play(Engine(), c.map);
    EXPECT_STREQ(Engine().scriptName, "scn/showing.txt");
    // Map 19's intro queues again behind the page; every other event is spent.
    EXPECT_EQ(Queue().size(), c.event == 73 ? 1u : 0u);
  }
}

TEST_F(StageScriptsTest, TheMusicFallsSilentAtTheEndOfTheChapterMapsEveryTime) {
  for (int32_t map : {5, 9, 13, 18, 19, 22, 1}) {
    // Maps 5, 9, 18, 19 and 22 stop the music; 13 and 1 do not. Two wins each show that this is
    // not a one-shot.
    const bool silenced = map != 13 && map != 1;
    for (int win = 0; win < 2; ++win) {
      PlayMusic();
      PlayStageEndEvent(Engine(), map);
      EXPECT_EQ(g_game.musicSlot == nullptr, silenced) << map << " win " << win;
    }
  }
}

TEST_F(StageScriptsTest, ALevelRiseQueuesItsScenesInTableOrder) {
  struct Case {
    int32_t before, after;
    std::vector<int32_t> events;
  } cases[] = {
      {1, 9, {30, 31, 32, 33, 34}},
      {9, 13, {35}},
      {2, 3, {31}},
      {3, 4, {}},
      {1, 17, {30, 31, 32, 33, 34, 35}},
      {5, 5, {}},
      {9, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after));
    ResetNovel(Engine());
    for (int n = 30; n <= 35; ++n) Engine().eventFlags[n] = 0;
    PlayResultEvents(Engine(), c.before, c.after);
    std::vector<std::string> played;
    // The first scene starts at once on an idle engine, and the rest queue behind it.
    if (Engine().state != kNovelIdle) played.push_back(Engine().scriptName);
    for (const std::string& name : Queue()) played.push_back(name);
    std::vector<std::string> expected;
    for (int32_t n : c.events) expected.push_back("scn/e" + std::to_string(n) + ".txt");
    EXPECT_EQ(played, expected);
    if (!c.events.empty()) {
      // eventNumber holds the last scene queued, not the one showing.
      EXPECT_EQ(Engine().eventNumber, c.events.back());
    }
    for (int n = 30; n <= 35; ++n) {
      const bool fired = std::find(c.events.begin(), c.events.end(), n) != c.events.end();
      EXPECT_EQ(Engine().eventFlags[n], fired ? 1 : 0) << n;
    }
  }
  // The five scenes play one after the other.
  ResetNovel(Engine());
  for (int n = 30; n <= 35; ++n) Engine().eventFlags[n] = 0;
  PlayResultEvents(Engine(), 1, 9);
  int pages = 0;
  // The page cap stops the loop if the engine never reaches kNovelFinished.
  while (Engine().state != kNovelFinished && pages < 10) {
    RunUntilWaiting();
    Click();
    ++pages;
  }
  EXPECT_EQ(pages, 5);
  EXPECT_STREQ(Engine().scriptName, "scn/e34.txt");
}

TEST_F(StageScriptsTest, TheNameTableTakesOneNameALine) {
  std::string text;
  for (int n = 0; n < 91; ++n) text += "scene_" + std::to_string(n) + ".txt\n";
  WriteScript("data/directory.txt", text);
  ReadScenarioNameTable(Engine());
  EXPECT_STREQ(Engine().nameTable[0], "scene_0.txt");
  EXPECT_STREQ(Engine().nameTable[90], "scene_90.txt");

  // A short table fills its lines and leaves the rest; a missing one changes nothing.
  WriteScript("data/directory.txt", "a.txt\nb.txt\n");
  ReadScenarioNameTable(Engine());
  EXPECT_STREQ(Engine().nameTable[1], "b.txt");
  EXPECT_STREQ(Engine().nameTable[2], "scene_2.txt");
  // With the file gone the read changes nothing, so the short table's names remain.
  std::filesystem::remove(dir_.File("data/directory.txt"));
  ReadScenarioNameTable(Engine());
  EXPECT_STREQ(Engine().nameTable[0], "a.txt");
}

// The sample data's name table cut to half: a scene whose line is gone meets the file
// error, and the message names the line of "data/directory.txt" that is missing, where
// it would name the bare folder "scn/".
TEST_F(StageScriptsTest, ASceneWithoutANameNamesItsMissingLine) {
  const std::string sample = qztest::ReadWholeFile(std::string(QZ_SAMPLE_GAME_DIR) + "/data/directory.txt");
  const std::string cut = sample.substr(0, sample.size() / 2);
  // Fewer than 80 lines guarantees that event 85's line is among those cut away.
  const int lines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n'));
  ASSERT_LT(lines, 80);
  std::filesystem::create_directories(dir_.File("data"));
  qztest::WriteWholeFile(dir_.File("data/directory.txt"), cut);
  for (char* name : Engine().nameTable) name[0] = 0;
  ReadScenarioNameTable(Engine());
  // The last line read is filled and the one after it is empty, so the read stops where the text
  // does.
  EXPECT_NE(Engine().nameTable[lines - 1][0], 0);
  EXPECT_EQ(Engine().nameTable[lines + 1][0], 0);
  // Event 85 plays every time and replaces nothing: it starts at once on an idle engine.
  ResetNovel(Engine());
  PlayEventScenario(85, Engine());
  EXPECT_EQ(Engine().state, kNovelFileError);
  // The file error is shown as a message box during the next frame.
  Frame();
  EXPECT_EQ(shelltest::TakeBoxes(), std::vector<std::string>{"NovelEngine.loadFile()|scn/(data/directory.txt 86行目に"
                                                  "シナリオ名がありません) をシナリオファイルとして開けません。"});
  EXPECT_EQ(Engine().eventNumber, 85);
}

}  // namespace
