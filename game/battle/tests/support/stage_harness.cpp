/*
 * Plays the stage scene frame by frame for tests. SetUp layers on the command world, writes a
 * one-page scenario for every novel event, the two music files and the game-over picture, then
 * resets the stage controller for map 2 in the play state. Frame advances both clocks, copies the
 * scripted button and hover fields into the global mouse and hover state, and steps UpdateScene.
 * The click helpers wait for the animation gate, then press for one frame and release for the
 * next, because a press is read as a change from the previous frame's button.
 */
#include "game/battle/tests/support/stage_harness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "game/battle/attack_command.h"
#include "game/battle/field_grid.h"
#include "game/battle/stage_flow.h"
#include "game/presentation/animation_list.h"
#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/monitor.h"
#include "game/shell/mouse.h"
#include "game/shell/scenes.h"
#include "media/platform/clock.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"
#include "testing/temp_dir.h"

namespace battletest {

namespace {

void ResetFlowState() {
  g_markersOpaque = 1;
  g_gameOverEntry = 1;
  g_gameOverFade = 0;
  g_retireLatch = 1;
  g_retireStamp = 0;
  g_skipTurnEnd = 0;
  g_winState = WinState{};
  g_animationGateOpen = 1;
  g_mouse = MouseRecord{};
  g_hoverColumn = g_hoverRow = 255;
}

}  // namespace

StageController& StageHarnessTest::Stage() { return g_game.stage; }

void StageHarnessTest::SetUp() {
  CommandWorldTest::SetUp();
  ResetFlowState();
  // Event n plays "scn/e<n>.txt": one page, then the engine is idle again.
  NovelEngine& engine = g_game.novel;
  std::filesystem::create_directories(dir_.File("scn"));
  for (int n = 0; n < kNovelEventCount; ++n) {
    // Names run "e0.txt", "e1.txt" and onward, cut to kNovelNameSize, and the file written for
    // each is named from the same table entry.
    std::snprintf(engine.nameTable[n], kNovelNameSize, "e%d.txt", n);
    qztest::WriteWholeFile(dir_.File("scn/" + std::string(engine.nameTable[n])), "event\r\n\r\n@pop\r\n@return\r\n");
  }
  std::fill(std::begin(engine.eventFlags), std::end(engine.eventFlags), 0);
  ResetNovel(engine);
  // The music that the retire and the last map start, longer than the title music's loop
  // position (88,917 samples).
  static const sndfix::Bytes music = sndfix::VorbisEncode(22050, 1, sndfix::Signal(90000, 1));
  for (const char* name : {"sound/BGM/interval.ogg", "sound/BGM/prayer.ogg"}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.File(name)).parent_path());
    qztest::WriteWholeFile(dir_.File(name), std::string(music.begin(), music.end()));
  }
  WriteSheet("UI/gameover.png", 1, 1);
  g_playClock = 1000;
  g_buttonState.lastClickStamp = 0;
  StageController& stage = Stage();
  // The controller owns its monitor from here on.
  stage.monitor = nullptr;
  // The stage pointer is cleared first, so it never points at the monitor freed here.
  monitor_.reset();
  stage.mapNumber = 2;
  g_game.grid = &g_fieldGrid;
  // g_game.grid is set before the reset, which is given g_fieldGrid and the game.
  ResetStageController(stage, g_fieldGrid, g_game);
  // State and counters are set after the reset so that they override whatever it chose.
  stage.state = stage.previousState = kStagePlay;
  stage.turnCount = 0;
  stage.killCounts.clear();
  g_game.scene = g_game.previousScene = kSceneStage;
  g_game.chosenCharacter = 0;
  std::fill(std::begin(g_game.clearCount), std::end(g_game.clearCount), 0);
  std::fill(std::begin(g_levelCap), std::end(g_levelCap), 1);
}

void StageHarnessTest::TearDown() {
  StageController& stage = Stage();
  // Frees whatever monitor the controller holds at the end, before CommandWorldTest's TearDown
  // clears the pointer.
  if (stage.monitor != nullptr) DeleteMonitor(stage.monitor);
  stage.monitor = nullptr;
  stage.state = stage.previousState = 0;
  stage.phase = stage.previousPhase = 0;
  stage.commandMode = stage.settledMode = 0;
  stage.waitFrames = 0;
  stage.killCounts.clear();
  SetBgm(g_game, kSilence);
  ResetNovel(g_game.novel);
  ResetFlowState();
  CommandWorldTest::TearDown();
}

int32_t StageHarnessTest::Frame() {
  g_playClock += 1;
  plat::AdvanceManualClock(10'000);
  // Last frame's buttons become the previous ones before the new values go in, so a scripted press
  // shows as left 1 with prevLeft 0 for exactly one frame.
  g_mouse.prevLeft = g_mouse.left;
  g_mouse.prevRight = g_mouse.right;
  g_mouse.left = left_;
  g_mouse.right = right_;
  g_hoverColumn = hoverColumn_;
  g_hoverRow = hoverRow_;
  // After UpdateScene, a scene change shows as `scene` differing from previousScene.
  g_game.previousScene = g_game.scene;
  UpdateScene(g_game);
  return g_game.scene;
}

bool StageHarnessTest::RunUntil(const std::function<bool()>& done, int cap) {
  for (int i = 0; i < cap; ++i) {
    // Checked before each frame, so no frame runs when `done` already holds; with cap 400 there
    // are at most 400 frames and 401 checks.
    if (done()) return true;
    Frame();
  }
  return done();
}

bool StageHarnessTest::RunUntilGateOpens(int cap) {
  for (int i = 0; i < cap; ++i) {
    // At least one frame always runs, even when the gate is already open; false after `cap` frames
    // with it still shut.
    Frame();
    if (g_animationGateOpen) return true;
  }
  return false;
}

void StageHarnessTest::ClickCell(int32_t column, int32_t row) {
  // The result is ignored, so the click goes ahead even if the gate never opened.
  RunUntilGateOpens();
  const CellPoint anchor = CellScreenPoint(g_fieldGrid, column, row);
  g_mouse.x = anchor.x;
  g_mouse.y = anchor.y;
  hoverColumn_ = column;
  hoverRow_ = row;
  left_ = 1;
  Frame();
  left_ = 0;
  Frame();
}

void StageHarnessTest::RightClick() {
  right_ = 1;
  Frame();
  right_ = 0;
  Frame();
}

bool StageHarnessTest::ClickButton(int32_t id, bool rightOnRelease) {
  RunUntilGateOpens();
  // Past the buttons' click spacing.
  for (int i = 0; i < 30; ++i) Frame();
  for (const Button& button : g_buttonList) {
    if (button.id != id) continue;
    // Scans the 1280 by 1024 screen on a 2-pixel grid, row by row, and clicks at the first point
    // where HitTestButton returns the id.
    for (int32_t y = 0; y < 1024; y += 2) {
      for (int32_t x = 0; x < 1280; x += 2) {
        g_mouse.x = x;
        g_mouse.y = y;
        if (HitTestButton(button) != id) continue;
        // Hover is moved off the field so the click does not also land on a cell.
        hoverColumn_ = hoverRow_ = 255;
        left_ = 1;
        Frame();
        left_ = 0;
        right_ = rightOnRelease ? 1 : 0;
        Frame();
        if (rightOnRelease) {
          right_ = 0;
          Frame();
        }
        // Stops at the first hit; a button with the id but no hit point found lets the search go
        // on to the next button with that id.
        return true;
      }
    }
  }
  return false;
}

bool StageHarnessTest::ScenarioPlaying() {
  // Any state from kNovelReading through kNovelClickWait counts as playing, which relies on their
  // order of values.
  return g_game.novel.state >= kNovelReading && g_game.novel.state <= kNovelClickWait;
}

bool StageHarnessTest::PlayOutScenario(int cap) {
  // The scripted hover is saved and restored afterwards, so the scenario clicks do not land on a
  // cell.
  const int32_t column = hoverColumn_, row = hoverRow_;
  hoverColumn_ = hoverRow_ = 255;
  for (int i = 0; i < cap && ScenarioPlaying(); ++i) {
    // The button is down on frames 0, 4, 8 and so on, and up in between, so each down frame is a
    // fresh press.
    left_ = i % 4 == 0 ? 1 : 0;
    Frame();
  }
  // One frame with the button up, so no press is left held after the loop.
  left_ = 0;
  Frame();
  hoverColumn_ = column;
  hoverRow_ = row;
  return !ScenarioPlaying();
}

void StageHarnessTest::HoldKey(int usage, bool down) {
  backend_->PushKey(usage, down);
  // Queues the key, then moves the manual clock 1,000,000 on, the same as Key.
  plat::AdvanceManualClock(1'000'000);
}

void StageHarnessTest::WriteMapFile(const std::string& lines) {
  std::filesystem::create_directories(dir_.File("data"));
  qztest::WriteWholeFile(dir_.File("data/check.csv"), CrLf(lines));
}

}  // namespace battletest
