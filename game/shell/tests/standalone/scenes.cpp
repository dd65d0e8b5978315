// The game run in process through StartGame and RunGameFrame on the scripted window
// backend, with the manual clock, a fixed wall clock and a small tree of fixture files:
// the animation gate, the scenes and their buttons, the errors that end the program, the
// window's close and the status panel. The picture and text draws of the intro and the
// status panel are seen on their way into the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/battle/boss.h"
#include "game/battle/bosses.h"
#include "game/battle/enemy.h"
#include "game/battle/field_grid.h"
#include "game/battle/game_over.h"
#include "game/battle/goal_stairs.h"
#include "game/battle/items.h"
#include "game/battle/map_object.h"
#include "game/battle/stage_flow.h"
#include "game/battle/unit.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/banners.h"
#include "game/presentation/motion_queue.h"
#include "game/presentation/sprite_sets.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/image_table.h"
#include "game/shell/mouse.h"
#include "game/shell/scenes.h"
#include "game/shell/sound_slots.h"
#include "game/shell/stage_scripts.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/platform/clock.h"
#include "media/platform/text.h"
#include "media/qzlib.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"

namespace {

struct PieceDraw {
  int x, y, sx, sy, w, h, graph;
};

std::vector<PieceDraw>& PieceDraws() {
  static std::vector<PieceDraw> draws;
  return draws;
}

std::vector<std::string>& Texts() {
  static std::vector<std::string> texts;
  return texts;
}

}  // namespace

extern "C" {
int __real__Z13DrawGraphPartiiiiiiiii(int x, int y, int sx, int sy, int w, int h, int graph, int trans, int turn);
int __real__Z18DrawStringWithFontiiPKcjiji(int x, int y, const char* text, uint32_t colour, int font, uint32_t edge,
                                           int vertical);

int __wrap__Z13DrawGraphPartiiiiiiiii(int x, int y, int sx, int sy, int w, int h, int graph, int trans, int turn) {
  PieceDraws().push_back({x, y, sx, sy, w, h, graph});
  return __real__Z13DrawGraphPartiiiiiiiii(x, y, sx, sy, w, h, graph, trans, turn);
}
int __wrap__Z18DrawStringWithFontiiPKcjiji(int x, int y, const char* text, uint32_t colour, int font, uint32_t edge,
                                           int vertical) {
  Texts().push_back(std::to_string(x) + "," + std::to_string(y) + ":" + (text != nullptr ? text : ""));
  return __real__Z18DrawStringWithFontiiPKcjiji(x, y, text, colour, font, edge, vertical);
}
}

namespace {

using shelltest::TakeBoxes;

constexpr int kTitleX = 320;
constexpr int kTitleY = 160;
constexpr int kStackStep = 21;  // 16 pixels high and 5 apart

// 12:00:00 on a fixed day: the seed is 12 × 0 + 0.
constexpr std::time_t kWallClock = 1'700'000'000 - 1'700'000'000 % 86'400 + 12 * 3600;

class ScenesTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    ScriptedLibraryTest::SetUp();
    plat::SetManualWallClock(kWallClock);
    WriteFixtures();
    ResetGame();
  }

  void TearDown() override {
    if (running_) ShutdownGame();
    ResetGame();
    TakeBoxes();
    ScriptedLibraryTest::TearDown();
  }

  // The game's globals as a fresh program holds them.
  static void ResetGame() {
    shelltest::ResetShellState();
    RemoveButtons(5, -1);
    ClearAnimationList(g_game.staticList);
    ClearAnimationList(g_game.fieldList);
    ClearAnimationList(g_game.overlayList);
    g_enemyList.clear();
    // The sounds of an ended library are gone with it.
    while (g_game.soundSlots->next != g_game.soundSlots) {
      g_game.soundSlots->next->handle = -1;
      DeleteSoundSlot(g_game.soundSlots->next);
    }
    g_soundEffectsLoaded = 0;
    g_game.scene = 1;
    g_game.previousScene = 0;
    g_game.stage.state = 0;
    g_animationGateOpen = 1;
    std::fill(std::begin(g_bonusUnlocked), std::end(g_bonusUnlocked), 0);
    std::fill(std::begin(g_game.enemyKindsMet), std::end(g_game.enemyKindsMet), 0);
    std::fill(std::begin(g_game.novel.eventFlags), std::end(g_game.novel.eventFlags), 0);
    g_savePresent = 0;
    g_unitList.clear();
  }

  void Write(const std::string& name, const std::string& bytes) {
    const std::string file = dir_.File(name);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    qztest::WriteWholeFile(file, bytes);
  }

  void WriteFixtures() {
    std::string names;
    for (int n = 0; n < kNovelEventCount; ++n) names += "e" + std::to_string(n) + ".txt\r\n";
    Write("data/directory.txt", names);
    Write("scn/e82.txt", "opening\r\n\r\n@pop\r\n@return\r\n");
    Write("scn/e0.txt", "stage start\r\n\r\n@pop\r\n@return\r\n");
    Write("Img/ui/arrow.png", shelltest::MakePicture(32, 16));
    Write("Img/nextpagewait.png", shelltest::MakePicture(16, 16));
    Write("Img/ui/brackwell-logo1-vesk.png", shelltest::MakePicture(40, 14));
    Write("Img/ui/title_01.png", shelltest::MakePicture(519, 30));
    Write("Img/ui/title_02.png", shelltest::MakePicture(64, 48));
    Write("Img/ui/buck/title.png", shelltest::MakePicture(64, 48));
    Write("Img/ui/buck/back_ground.png", shelltest::MakePicture(64, 48));
    // The background a stage of the first maps shows.
    Write("Img/ui/buck/ababa_c.png", shelltest::MakePicture(64, 48));
    Write("Img/ui/stage_pictures.png", shelltest::MakePicture(96, 36));
    Write("Img/ui/name_background.png", shelltest::MakePicture(150, 218));
    Write("Img/ui/command_background.png", shelltest::MakePicture(30, 30));
    Write("Img/ui/command_background2.png", shelltest::MakePicture(30, 30));
    Write("Img/ui/arrow.png", shelltest::MakePicture(40, 20));
    // A config of no pictures or items of its own, five classes with one picture, a
    // parameter row per enemy kind, no objects and the boss lines: a new game reads it.
    std::string config = "0,\r\n0,\r\nclasses\r\n";
    for (int c = 0; c < 5; ++c) config += "c" + std::to_string(c) + ",class.png,1,1,10,5,3,0,1.0,1,0,0\r\n";
    config += "enemies\r\n";
    for (int kind = 0; kind < kEnemyKindCount; ++kind) config += "kind" + std::to_string(kind) + ",10,0,3,1,0,1,0,0\r\n";
    config += "\r\n\r\n";
    for (int kind = 0; kind < kBossDark; ++kind) config += "boss" + std::to_string(kind) + ",b,0,0,10,1.0,0\r\n";
    Write("data/config.csv", config + "dark,b,0,0,40,30,1.0,30,6,0,0\r\n");
    Write("Img/class.png", shelltest::MakePicture(16, 16));
    // The characters' field pictures, loaded as a stage places its units.
    for (const char* name : {"aleksandr", "dolgorukii", "george", "michael", "sable"})
      Write(std::string("Img/chara/") + name + "_nomal.png", shelltest::MakePicture(64, 32));
    // Maps 1 to 3, each eight empty sections.
    std::string maps;
    for (int i = 0; i < 3 * 8; ++i) maps += "0\r\n";
    Write("data/check.csv", maps);
    // Longer than the loop positions of the title music (88,917 samples) and the first
    // maps' music (116,110).
    static const sndfix::Bytes music = sndfix::VorbisEncode(22050, 1, sndfix::Signal(120000, 1));
    for (const char* name : {"sound/BGM/interval.ogg", "sound/BGM/cooking.ogg", "sound/BGM/ousen.ogg"}) {
      Write(name, std::string(music.begin(), music.end()));
    }
    static const sndfix::Bytes effect = sndfix::VorbisEncode(22050, 1, sndfix::Signal(2205, 1));
    for (int n = 1; n <= 38; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "sound/SE/%02d.ogg", n);
      Write(name, std::string(effect.begin(), effect.end()));
    }
  }

  // A save of a new game's progress with that highest map, under key 0 (the values stand
  // plain).
  static std::string NewGameSave(int32_t highest) {
    auto repeat = [](const char* value, int count) {
      std::string out = value;
      for (int i = 1; i < count; ++i) out += std::string(",") + value;
      return out + "\r\n";
    };
    return "0\r\n" + std::to_string(highest) + ",0\r\n" + repeat("1", 5) + "1,0,0,0,0\r\n" + repeat("5", 22) +
           repeat("0", 22) + repeat("0", 6) + "0,0\r\n0\r\n" + repeat("0", 6);
  }

  void Start() {
    ASSERT_EQ(StartGame(), 0);
    running_ = true;
    TakeBoxes();
  }

  // One frame, a play-clock tick after the last.
  bool Frame() {
    if (!running_) return false;
    plat::AdvanceManualClock(11'000'000);
    running_ = RunGameFrame();
    return running_;
  }

  // A left click at the point: the pointer moved there first, then pressed and released.
  // Buttons take no second click within 200 ms of the last one (nor in the first 200 ms of
  // the play clock), so the player waits that long first.
  void Click(int x, int y) {
    backend_->PushMouseMove(x, y);
    Frame();
    for (int i = 0; i < 40 && std::llabs(int64_t{g_playClock} - g_buttonState.lastClickStamp) <= 20; ++i) Frame();
    backend_->PushButton(1, true, x, y);
    Frame();
    backend_->PushButton(1, false, x, y);
    Frame();
  }

  // The title menu's k-th button, counted from "はじめから".
  void ClickTitle(int k) { Click(kTitleX, kTitleY + kStackStep * k); }

  void ClickOwnPlace(int32_t id) {
    for (const Button& b : g_buttonList) {
      if (b.id == id && (b.group == 2 || b.group == 3)) return Click(b.centreX, b.centreY);
    }
    ADD_FAILURE() << "no button " << id;
  }

  void EnterTitle() {
    g_game.scene = kSceneTitle;
    ASSERT_TRUE(Frame());
    ASSERT_EQ(g_game.previousScene, kSceneTitle);
  }

  static std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (const Button& b : g_buttonList) out.push_back(std::to_string(b.id) + ":" + b.label);
    return out;
  }

  static bool Playing() { return g_game.novel.state >= 200 && g_game.novel.state <= 260; }

  bool running_ = false;
};

TEST_F(ScenesTest, StartUpSeedsFromTheLocalTimeAndReadsTheNameTable) {
  // 13:07:45 local time: the seed is 13 × 45 + 7, and 40 draws are dropped.
  std::tm parts{};
  plat::LocalTime(kWallClock, parts);
  const std::time_t wall = kWallClock + (13 - parts.tm_hour) * 3600 + 7 * 60 + 45;
  plat::SetManualWallClock(wall);
  SeedRandom(13 * 45 + 7);
  for (int i = 0; i < 40; ++i) GetRandom(20);
  std::vector<int> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(GetRandom(1000));

  Start();
  std::vector<int> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(GetRandom(1000));
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(plat::GetWindowText(GetMainWindowHandle()), "Corvane");
  EXPECT_NE(g_gameFont, -1);
  EXPECT_STREQ(g_game.novel.nameTable[82], "e82.txt");
  EXPECT_EQ(g_game.grid, &g_fieldGrid);
  EXPECT_EQ(g_screenWidth, 640);
  EXPECT_EQ(g_screenHeight, 480);
}

TEST_F(ScenesTest, TheGateHoldsTheSceneStepUntilTheFieldListHasSteppedIdle) {
  Start();
  EnterTitle();
  Animation waiting = ConstructAnimation(0, 0, -1, 0, 0, -1, -1, -1);
  QueueMotionWait(waiting, 3);
  QueueMotionEnd(waiting);
  g_game.overlayList.push_back(waiting);
  g_game.scene = kSceneExit;
  // While the field list is kept from stepping, an idle overlay list alone does not
  // open the gate again.
  for (int i = 0; i < 12; ++i) {
    g_fieldStepStamp = g_playClock;
    ASSERT_TRUE(Frame()) << i;
  }
  EXPECT_TRUE(g_game.overlayList.empty());
  EXPECT_FALSE(g_animationGateOpen);
  EXPECT_EQ(g_exitFlag, 0);
  int frames = 0;
  while (Frame() && frames < 20) ++frames;
  EXPECT_FALSE(running_);
  EXPECT_EQ(g_exitFlag, 1);
  EXPECT_LE(frames, 6);
}

TEST_F(ScenesTest, TheIntroFlashesOnlyOnceItsMotionsHavePlayed) {
  Start();
  int frames = 0;
  int firstFlash = -1;
  PieceDraws().clear();
  while (g_game.scene == kSceneIntro && frames < 1000) {
    ASSERT_TRUE(Frame());
    ++frames;
    if (firstFlash < 0 && !PieceDraws().empty()) firstFlash = frames;
  }
  const int32_t picture = GetImageHandleByKey(13, 120, 120, 0);
  ASSERT_GE(PieceDraws().size(), 2u);
  // The title picture keeps time for 673 frames; the square grows from (442, 88).
  EXPECT_GE(firstFlash, 673);
  const PieceDraw& first = PieceDraws()[0];
  const PieceDraw& second = PieceDraws()[1];
  EXPECT_EQ(first.graph, picture);
  EXPECT_EQ((std::vector<int>{first.x, first.y, first.sx, first.sy, first.w, first.h}),
            (std::vector<int>{420, 66, 420, 66, 45, 45}));
  EXPECT_EQ((std::vector<int>{second.x, second.y, second.w}), (std::vector<int>{397, 43, 90}));
  // 29 growing steps to the peak, one falling, one to leave.
  EXPECT_EQ(PieceDraws().size(), 29u);
  EXPECT_EQ(g_game.scene, kSceneTitle);
  EXPECT_TRUE(TakeBoxes().empty());
}

// A sliding phase banner as each whole frame leaves the back screen: on the row through
// its middle exactly its own columns are painted, none of the place it left.
TEST_F(ScenesTest, ASlidingBannerIsDrawnOnlyWhereItStands) {
  // Five opaque banners of 200 by 30, one above the other.
  Write("Img/turn_indication.png", shelltest::MakePicture(200, 150));
  Start();
  EnterTitle();
  RemoveButtons(5, -1);
  ShowBanner(0);
  const Animation* banner = &g_overlayList->back();
  ASSERT_EQ(banner->width, 200);
  int frames = 0, checked = 0;
  while (frames < 60 && !g_overlayList->empty()) {
    ASSERT_TRUE(Frame());
    ++frames;
    if (g_overlayList->empty()) break;
    banner = &g_overlayList->back();
    const int left = banner->x - banner->width / 2, row = banner->y - banner->height / 2;
    BaseImage image{};
    const QzRect line{0, row, g_screenWidth, row + 1};
    ASSERT_EQ(LockBackBuffer(&line, &image), 0);
    const int bytes = image.Format.BytesPerPixel;
    std::vector<int> painted;
    for (int x = 0; x < g_screenWidth; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, image.Pixels + x * bytes, static_cast<size_t>(bytes));
      if ((bytes == 4 ? v & 0xFFFFFFu : v) != 0) painted.push_back(x);
    }
    UnlockBackBuffer();
    std::vector<int> expected;
    for (int x = std::max(left, 0); x < std::min(left + banner->width, g_screenWidth); ++x) expected.push_back(x);
    EXPECT_EQ(painted, expected) << "frame " << frames << ", banner at " << banner->x;
    checked += painted.empty() ? 0 : 1;
  }
  // In over 14 frames, 15 in the centre, out over 14.
  EXPECT_GE(checked, 40);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, TheTitleOffersContinueOnlyWhenTheSaveOpens) {
  Start();
  EnterTitle();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"3:はじめから", "4:画像閲覧", "5:敵図鑑", "1:終了"}));
  EXPECT_EQ(g_savePresent, 0);
  EXPECT_EQ(g_currentCursor, 1);

  Write("save", "0\r\n");
  g_game.previousScene = 0;
  EnterTitle();
  EXPECT_EQ(Labels(),
            (std::vector<std::string>{"3:はじめから", "6:続きから", "4:画像閲覧", "5:敵図鑑", "1:終了"}));
  EXPECT_EQ(g_savePresent, 1);
  ClickTitle(4);
  EXPECT_FALSE(running_);
  EXPECT_EQ(g_exitFlag, 1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, TheGalleryShowsTheUnlockedPicturesAndOneAtATime) {
  for (int i = 1; i <= 8; ++i) {
    Write("Img/bonus/cg" + std::to_string(i) + "_final.png", shelltest::MakePicture(300, 200));
  }
  Start();
  EnterTitle();
  g_bonusUnlocked[0] = 1;
  g_bonusUnlocked[5] = 1;
  ClickTitle(1);
  ASSERT_EQ(g_game.scene, kSceneGallery);
  ASSERT_TRUE(Frame());
  auto thumbnails = [] {
    std::vector<std::string> out;
    for (const Button& b : g_buttonList) {
      if (b.group == 2) {
        out.push_back(std::to_string(b.id) + "@" + std::to_string(b.centreX) + "," + std::to_string(b.centreY) +
                      " " + std::to_string(b.drawnWidth) + "x" + std::to_string(b.drawnHeight));
      }
    }
    return out;
  };
  // Four to a row, each picture in its own place, fitted into 150 pixels.
  EXPECT_EQ(thumbnails(), (std::vector<std::string>{"0@80,130 150x100", "5@240,300 150x100"}));
  ClickOwnPlace(5);
  EXPECT_TRUE(thumbnails().empty());
  ClickOwnPlace(102);
  EXPECT_EQ(thumbnails().size(), 2u);
  ClickOwnPlace(103);
  EXPECT_EQ(g_game.scene, kSceneTitle);
  uint8_t found = 1;
  FindImageRecord(2, 101, -1, &found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, EveryNewGameFromTheTitlePlaysTheOpeningAgain) {
  Start();
  // The title's new-game reset includes the saved progress word.
  g_progressWord = 9;
  g_game.previousScene = 0;
  EnterTitle();
  EXPECT_EQ(g_progressWord, 0);
  for (int round = 0; round < 2; ++round) {
    EnterTitle();
    g_game.novel.eventNumber = 0;
    ClickTitle(0);
    EXPECT_EQ(g_game.scene, kSceneScenario) << round;
    EXPECT_EQ(g_game.stage.state, 2);
    EXPECT_EQ(g_game.novel.eventNumber, 82) << round;
    EXPECT_EQ(g_game.novel.eventFlags[82], 1);
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(g_buttonList.empty());
    EXPECT_EQ(g_game.musicSlot, nullptr);  // silence
    // Clicks page through the scenario; its end leads to stage select.
    for (int i = 0; i < 50 && g_game.scene == kSceneScenario; ++i) Click(10, 10);
    ASSERT_EQ(g_game.scene, kSceneStageSelect);
    ASSERT_TRUE(Frame());
    ClickOwnPlace(102);
    ASSERT_EQ(g_game.scene, kSceneTitle);
    ASSERT_TRUE(Frame());
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, TheEncyclopediaWithNoKindMetOffersOnlyTheWayBack) {
  Start();
  EnterTitle();
  ClickTitle(2);
  ASSERT_EQ(g_game.scene, kSceneEncyclopedia);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Labels(), std::vector<std::string>{"102:戻る"});
  EXPECT_TRUE(g_enemyList.empty());
  ClickOwnPlace(102);
  EXPECT_EQ(g_game.scene, kSceneTitle);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, TheEncyclopediaBrowsesTheMetKindsOneFigureAtATime) {
  // Kinds 0, 3 and 26 met, 5 met without a portrait; the arrows stop at 0 and 25. The
  // book's texts stay on the page without waiting for a click.
  for (int kind : {0, 3, 5}) {
    Write(std::string("scn/0") + std::to_string(kind + 1) + ".txt", "kind\r\n@set state=210 continue=false\r\n");
    const SpriteSetDescriptor& idle = g_sharedSpriteSets[kind][kIdlePose];
    Write(std::string("Img/") + idle.fileName,
          shelltest::MakePicture(8 * idle.xDivisions, 10 * idle.yDivisions));
  }
  Start();
  EnterTitle();
  g_game.enemyKindsMet[0] = 1;
  g_game.enemyKindsMet[3] = 1;
  g_game.enemyKindsMet[5] = 2;
  g_game.enemyKindsMet[26] = 1;
  RegisterImage("ui/arrow.png", 2, 1, 12, 10, -1);
  ClickTitle(2);
  ASSERT_TRUE(Frame());
  auto shown = [](int32_t kind) {
    ASSERT_EQ(g_scriptIndex, kind);
    // One figure stands by the text, turned to face the reader, 20 pixels high.
    ASSERT_EQ(g_enemyList.size(), 1u);
    EXPECT_EQ(g_enemyList.front().kind, kind);
    EXPECT_EQ(g_enemyList.front().name, "kind" + std::to_string(kind));
    uint8_t found = 0;
    const AnimationPosition sprite = FindCellSprite(g_game.fieldList, 8, -1, -1, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(sprite->pictureIndex, kind);
    EXPECT_EQ((std::vector<int>{sprite->x, sprite->y, sprite->facing, sprite->visible}),
              (std::vector<int>{158, 362 + 5, 2, 1}));
    EXPECT_EQ(std::count_if(g_game.fieldList.begin(), g_game.fieldList.end(),
                            [](const Animation& a) { return a.layer == 8; }),
              1);
  };
  shown(0);
  ClickOwnPlace(100);
  shown(0);
  ClickOwnPlace(101);
  shown(3);
  // A kind met without its portrait shows its text alone.
  ClickOwnPlace(101);
  EXPECT_EQ(g_scriptIndex, 5);
  EXPECT_TRUE(g_enemyList.empty());
  ClickOwnPlace(101);
  EXPECT_EQ(g_scriptIndex, 5);
  ClickOwnPlace(100);
  shown(3);
  ClickOwnPlace(102);
  EXPECT_EQ(g_game.scene, kSceneTitle);
  EXPECT_TRUE(g_enemyList.empty());
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, SceneNumbersOutsideTheTenEndTheProgram) {
  struct Case {
    int32_t scene;
    const char* message;
  } cases[] = {
      {0, "例外が発生しました\n0"},
      {11, "例外が発生しました\n11"},
      {255, "例外が発生しました"},
  };
  for (const Case& c : cases) {
    ResetGame();
    g_game.scene = c.scene;
    EXPECT_EQ(WinMain(), 0) << c.scene;
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{std::string("Message|") + c.message,
                                                     "Message|問題が発生したため終了します。"}));
    EXPECT_EQ(qztest::ReadWholeFile(dir_.File("log")), "問題が発生したため終了します。\r\n");
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
  }
}

TEST_F(ScenesTest, ThePlaceholderSceneSaysSoAndGoesBackToTheTitle) {
  Start();
  EnterTitle();
  g_game.scene = kScenePlaceholder;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|未実装です"});
  EXPECT_EQ(g_game.scene, kSceneTitle);
  EXPECT_TRUE(g_buttonList.empty());
}

TEST_F(ScenesTest, StageSelectOpensOnTheHighestMapWithLockedStagesVeiled) {
  struct Case {
    int32_t highest;
    std::vector<int> open;  // per stage button of the shown chapter
  } cases[] = {
      {1, {1}}, {3, {1, 1, 0}}, {5, {1}}, {6, {1, 0, 0}}, {8, {1, 1, 1}}, {9, {1}}, {18, {1}},
  };
  Start();
  for (const Case& c : cases) {
    Write("save", NewGameSave(c.highest));
    g_game.previousScene = 0;
    EnterTitle();
    // The 18 stage pictures, 16 by 12 each, as the data files register them.
    RegisterImage("ui/stage_pictures.png", 6, 3, 8, 0, -1);
    ClickTitle(1);
    ASSERT_EQ(g_game.scene, kSceneStageSelect);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(g_game.stage.mapNumber, c.highest);
    std::vector<int> open;
    for (const Button& b : g_buttonList) {
      if (b.id < 4) {
        open.push_back(b.active);
        EXPECT_EQ(b.dimmed, b.active ? 0 : 1);
      }
    }
    EXPECT_EQ(open, c.open) << c.highest;
    // A locked stage never answers; an open one leads to the unit status of its map.
    const auto locked = std::find_if(g_buttonList.begin(), g_buttonList.end(),
                                     [](const Button& b) { return b.id < 4 && !b.active; });
    if (locked != g_buttonList.end()) {
      ClickOwnPlace(locked->id);
      EXPECT_EQ(g_game.scene, kSceneStageSelect);
    }
    const int32_t last = static_cast<int32_t>(std::count(c.open.begin(), c.open.end(), 1)) - 1;
    ClickOwnPlace(last);
    EXPECT_EQ(g_game.scene, kSceneUnitStatus);
    EXPECT_EQ(g_game.stage.mapNumber, c.highest) << c.highest;
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// Unit status on map 3: characters 0 and 1 have joined, 1 may rise to level 2; a button
// left over from stage select shares an id with the screen's own.
TEST_F(ScenesTest, UnitStatusChoosesAJoinedCharacterAndALevelWithinItsCap) {
  Start();
  EnterTitle();
  RegisterImage("ui/arrow.png", 2, 1, 12, 10, -1);
  g_characterJoined[1] = 1;
  g_levelCap[1] = 2;
  g_game.highestMap = 3;
  g_game.stage.mapNumber = 3;
  g_game.scene = kSceneUnitStatus;
  g_buttonList.push_back(MakeButton(2, 100, "", 102, 100, 0, 1, 0));  // a stage-select button left over
  ASSERT_TRUE(Frame());
  const std::string choosing = "0:,100:,101:,104:決定,105:戻す,106:キャンセル";
  const std::string levels = "0:,102:,103:,104:決定,105:戻す,106:キャンセル";
  auto ids = [] {
    std::vector<std::string> out;
    for (const Button& b : g_buttonList) out.push_back(std::to_string(b.id) + ":" + b.label);
    std::sort(out.begin(), out.end());
    std::string joined;
    for (const std::string& id : out) joined += (joined.empty() ? "" : ",") + id;
    return joined;
  };
  EXPECT_EQ(ids(), choosing);
  auto portraitActive = [] {
    for (const Button& b : g_buttonList) {
      if (b.id == 0) return b.active;
    }
    return uint8_t{255};
  };
  auto drawn = [&](const char* level) {
    Texts().clear();
    ASSERT_TRUE(Frame());
    std::vector<std::string> lines;
    for (const std::string& t : Texts()) lines.push_back(t.substr(t.find(':') + 1));
    ASSERT_EQ(lines.size(), 6u);
    char recommended[64];
    std::snprintf(recommended, sizeof recommended, "RECOMMENDED MAP LEVEL：%02d", GetRecommendedLevel(3));
    EXPECT_EQ(lines[3], recommended);
    EXPECT_EQ(lines[4], "LEVEL");
    EXPECT_EQ(lines[5], level);
  };
  // No number before a level is offered.
  drawn("--");
  ClickOwnPlace(101);
  ClickOwnPlace(101);
  EXPECT_EQ(portraitActive(), 0);  // character 2 has not joined: 決定 does nothing
  ClickOwnPlace(104);
  EXPECT_EQ(ids(), choosing);
  ClickOwnPlace(101);
  ClickOwnPlace(101);
  ClickOwnPlace(101);  // stops at 4
  ClickOwnPlace(100);
  ClickOwnPlace(100);
  ClickOwnPlace(100);
  EXPECT_EQ(portraitActive(), 1);
  // A held right button starts the screen over on character 0.
  backend_->PushButton(3, true, 10, 10);
  ASSERT_TRUE(Frame());
  backend_->PushButton(3, false, 10, 10);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(ids(), choosing);
  ClickOwnPlace(101);
  ClickOwnPlace(104);
  EXPECT_EQ(ids(), levels);
  drawn("01");
  for (int i = 0; i < 3; ++i) ClickOwnPlace(103);
  drawn("02");
  // 戻す after the first 決定 stays; the level still lies within 1..cap.
  ClickOwnPlace(105);
  EXPECT_EQ(g_game.scene, kSceneUnitStatus);
  for (int i = 0; i < 3; ++i) ClickOwnPlace(102);
  drawn("01");
  ClickOwnPlace(103);
  // The map's load plays its own scenario (event 57 for map 3); the stage waits for it.
  Write("scn/e57.txt", "map 3\r\n\r\n@pop\r\n@return\r\n");
  Write("Img/ui/boss_toka_no_are/senmetsu.png", shelltest::MakePicture(16, 16));
  ClickOwnPlace(104);
  EXPECT_EQ(g_game.chosenCharacter, 1);
  EXPECT_EQ(g_game.chosenLevel, 2);
  EXPECT_EQ(g_currentCursor, 3);
  EXPECT_TRUE(g_buttonList.empty());
  EXPECT_EQ(g_game.stage.mapNumber, 3);
  // Under the map's opening scenes the texts show the confirmed level.
  drawn("02");
  EXPECT_EQ(g_game.scene, kSceneUnitStatus);
  EXPECT_EQ(g_game.novel.eventNumber, 57);
  for (int i = 0; i < 50 && g_game.scene == kSceneUnitStatus; ++i) Click(10, 10);
  EXPECT_EQ(g_game.scene, kSceneStage);
  EXPECT_EQ(g_game.novel.eventNumber, 0);
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, UnitStatusGoesBackToStageSelectOnlyBeforeTheFirstDecision) {
  struct Case {
    std::vector<int32_t> clicks;
    int32_t scene;
  } cases[] = {
      {{105}, kSceneStageSelect},
      {{104, 105}, kSceneUnitStatus},
      {{106}, kSceneTitle},
      {{104, 106}, kSceneTitle},
  };
  Start();
  for (const Case& c : cases) {
    g_game.previousScene = 0;
    EnterTitle();
    RegisterImage("ui/arrow.png", 2, 1, 12, 10, -1);
    g_game.stage.mapNumber = 1;
    g_game.scene = kSceneUnitStatus;
    ASSERT_TRUE(Frame());
    for (int32_t id : c.clicks) ClickOwnPlace(id);
    EXPECT_EQ(g_game.scene, c.scene) << c.clicks.size();
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, ClosingTheWindowShutsTheGameDown) {
  static const std::vector<uint32_t> arrow(32 * 32, 0xFF000000u);
  plat::RegisterCursorResource(108, arrow.data(), 32, 32, 1, 1);
  Start();
  EnterTitle();
  ASSERT_EQ(g_savedArrow, 1);
  ASSERT_FALSE(g_imageTable.empty());
  // A boss of a stage still in play goes with the game.
  g_game.stage.bosses.push_back(new Dammy(0, 0, 1, 1));
  backend_->PushSimple(plat::InputEvent::Kind::CloseRequest);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(g_game.stage.bosses.empty());
  EXPECT_TRUE(g_imageTable.empty());
  EXPECT_EQ(g_savedArrow, 0);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScenesTest, TheStatusPanelKeepsItsBarsWithinTheirHundredPixels) {
  Start();
  UnitRecord unit;
  unit.name = "ジョージ";
  g_unitList.push_back(unit);
  // Before the name plate is loaded only the three texts are drawn.
  PieceDraws().clear();
  Texts().clear();
  DrawStatusPanel();
  EXPECT_TRUE(PieceDraws().empty());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"520,14:ジョージ", "538,40:HP:0", "538,65:MP:0"}));

  RegisterImage("ui/name_background.png", 1, 1, 9, 10, -1);
  AddButtonFramePiece(0, 150, 100);
  AddButtonFramePiece(100, 100, 118);
  struct Case {
    int32_t value, maximum, width;
  } cases[] = {
      {50, 100, 50}, {100, 100, 100}, {150, 100, 100}, {30, 0, 0}, {30, -4, 0}, {-5, 100, 0}, {1, 3, 33},
  };
  for (const Case& c : cases) {
    g_unitList.front().hp = c.value;
    g_unitList.front().maxHp = c.maximum;
    g_unitList.front().mp = c.value;
    g_unitList.front().maxMp = c.maximum;
    PieceDraws().clear();
    DrawStatusPanel();
    ASSERT_EQ(PieceDraws().size(), 2u);
    for (const PieceDraw& bar : PieceDraws()) {
      // The bar strip is 100 pixels wide: the bars stand 125 pixels from the right edge.
      EXPECT_EQ(bar.x, 640 - 125);
      EXPECT_EQ(bar.w, c.width) << c.value << "/" << c.maximum;
      EXPECT_EQ(bar.h, 18);
    }
    EXPECT_EQ(PieceDraws()[0].y, 40);
    EXPECT_EQ(PieceDraws()[1].y, 65);
  }
}

}  // namespace
