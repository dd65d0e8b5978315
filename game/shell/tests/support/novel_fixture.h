// The scenario engine's test fixture: the library started as for the other shell tests,
// with a clock that moves only when a test moves it, and an engine of the test's own
// (reset, so that its page-wait icon is made). Scripts are written under "scn/" of the
// test's folder with CR LF line ends; clicks go through the game's mouse record.
#pragma once

#include <memory>
#include <string>

#include "game/shell/novel_engine.h"
#include "game/shell/tests/support/shell_fixture.h"

namespace shelltest {

class NovelTest : public ShellLibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  NovelEngine& Engine() { return *engine_; }
  // Writes the text under the path, each "\n" becoming CR LF.
  void WriteScript(const std::string& path, const std::string& text);
  // A picture file (see MakePicture) under the path.
  void WriteImage(const std::string& path, int width, int height);
  static void Advance(int ms);
  // One frame with the left button down or up.
  int32_t Frame(bool down = false);
  // A press of one frame and its release in the next.
  int32_t Click();
  // Frames with the button up, `ms` apart, until the state leaves the playing states
  // or waits for a click; the number of frames run.
  int RunUntilWaiting(int ms = 10, int limit = 10'000);
  // The page's visible lines, in order, joined with "|".
  std::string Lines();

  std::unique_ptr<NovelEngine> engine_;
};

}  // namespace shelltest
