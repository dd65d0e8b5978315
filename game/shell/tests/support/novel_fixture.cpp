/*
 * Sets up a scenario engine on a manual clock and drives it frame by frame for tests. SetUp writes
 * the page-wait picture and initialises and resets the engine; TearDown frees its resources before
 * the base teardown. Frame feeds the mouse button in and advances one frame, and Click,
 * RunUntilWaiting and Lines build on it and on the engine's shown lines.
 */
#include "game/shell/tests/support/novel_fixture.h"

#include <filesystem>

#include "game/shell/mouse.h"
#include "media/platform/clock.h"
#include "media/platform/text.h"

namespace shelltest {

void NovelTest::SetUp() {
  ShellLibraryTest::SetUp();
  // With a step of 0 the clock moves only when Advance is called.
  plat::SetManualClockStep(0);
  WritePicture("nextpagewait.png", 32, 32);
  engine_ = std::make_unique<NovelEngine>();
  InitNovel(*engine_);
  ResetNovel(*engine_);
}

void NovelTest::TearDown() {
  FreeNovelResources(*engine_);
  engine_.reset();
  ShellLibraryTest::TearDown();
}

void NovelTest::WriteScript(const std::string& path, const std::string& text) {
  std::string bytes;
  for (char c : text) {
    // Scripts are written with CRLF line ends, for example "a\nb" becomes "a\r\nb".
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  // The name reaches the file system in UTF-8, as the library's paths do.
  const std::string file = dir_.File(plat::Cp932ToUtf8Lossy(path));
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  qztest::WriteWholeFile(file, bytes);
}

void NovelTest::WriteImage(const std::string& path, int width, int height) {
  std::filesystem::create_directories(std::filesystem::path(dir_.File(path)).parent_path());
  qztest::WriteWholeFile(dir_.File(path), MakePicture(width, height));
}

// Milliseconds are converted to the nanoseconds the manual clock takes, for example 16 becomes
// 16,000,000.
void NovelTest::Advance(int ms) { plat::AdvanceManualClock(static_cast<uint64_t>(ms) * 1'000'000u); }

int32_t NovelTest::Frame(bool down) {
  // The previous button state is kept so the engine can see a press as the change from up to down.
  g_mouse.prevLeft = g_mouse.left;
  g_mouse.left = down ? 1 : 0;
  return AdvanceNovel(*engine_);
}

int32_t NovelTest::Click() {
  // Returns the state from the pressed frame; the release frame that follows lets the next Click
  // count as a new press.
  const int32_t state = Frame(true);
  Frame(false);
  return state;
}

int NovelTest::RunUntilWaiting(int ms, int limit) {
  for (int frames = 1; frames <= limit; ++frames) {
    Advance(ms);
    const int32_t state = Frame(false);
    // A state below 100 or a click wait ends the run. Reaching the limit also returns the limit,
    // so that value alone doesn't show whether a wait was reached.
    if (state < 100 || state == kNovelClickWait) return frames;
  }
  return limit;
}

std::string NovelTest::Lines() {
  std::string out;
  for (int i = 0; i < engine_->lineCount; ++i) {
    if (i > 0) out += "|";
    out += engine_->lines[i];
  }
  return out;
}

}  // namespace shelltest
