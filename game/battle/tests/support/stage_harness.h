// The stage harness: the command world played frame by frame through the scene step of
// the stage scene (the animation gate, then the stage state machine), with the play clock
// advanced per frame and the mouse and keys scripted: a click on a cell, a click on a
// button by id, a key held or let go.
#pragma once

#include <cstdint>
#include <functional>

#include "game/battle/stage_controller.h"
#include "game/battle/tests/support/command_world.h"

namespace battletest {

// USB usage of the space key.
constexpr int kUsbSpace = 44;

class StageHarnessTest : public CommandWorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  static StageController& Stage();
  // One frame: the clock one tick on, the scripted input taken, the scene stepped. The
  // scene number after it.
  int32_t Frame();
  // Frames until the predicate holds, at most `cap`; whether it held.
  bool RunUntil(const std::function<bool()>& done, int cap = 400);
  // Frames until the animation gate is open (the field is still).
  bool RunUntilGateOpens(int cap = 400);
  // Once the field is still: the left button down over the cell's anchor for one frame,
  // then up for one.
  void ClickCell(int32_t column, int32_t row);
  // The same with the right button.
  void RightClick();
  // Once the field is still and the buttons' click spacing has passed: the mouse on the
  // button with the id, pressed for one frame and let go for one (with `rightOnRelease`
  // the right button goes down as the left one is let go, for one frame). False when no
  // shown button has that id.
  bool ClickButton(int32_t id, bool rightOnRelease = false);
  // Clicks through the scenario playing until the engine is idle again (at most `cap`
  // frames); whether it ended.
  bool PlayOutScenario(int cap = 2000);
  static bool ScenarioPlaying();
  // A key held (or let go) from the next frame on.
  void HoldKey(int usage, bool down);
  // Writes "data/check.csv" from LF-separated lines, ended with CR LF.
  void WriteMapFile(const std::string& lines);

  uint8_t left_ = 0, right_ = 0;
  int32_t hoverColumn_ = 255, hoverRow_ = 255;
};

}  // namespace battletest
