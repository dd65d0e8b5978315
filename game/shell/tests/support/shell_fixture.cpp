/*
 * Sets up the shell test fixtures: ShellTest enters a temporary current directory, drains recorded
 * message boxes and resets the game's globals, while ShellLibraryTest builds on the scripted
 * library fixture to start the media library, draw on the back screen and install the game's
 * message hook. MakePicture builds a BMP in memory for WritePicture, and Pass moves the manual
 * clock before pumping messages.
 */
#include "game/shell/tests/support/shell_fixture.h"

#include <filesystem>

#include "game/shell/buttons.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/messages.h"
#include "game/shell/mouse.h"
#include "media/platform/clock.h"
#include "media/qzlib.h"

namespace shelltest {

// Drains the recorded boxes, so the calls in SetUp and TearDown discard boxes left from earlier
// tests.
std::vector<std::string> TakeBoxes() {
  std::vector<std::string> out;
  for (const plat::RecordedMessageBox& box : plat::TakeRecordedMessageBoxes()) {
    out.push_back(box.caption + "|" + box.text);
  }
  return out;
}

void ResetShellState() {
  g_mouse = MouseRecord{};
  g_hoverColumn = 255;
  g_hoverRow = 255;
  g_currentCursor = 0;
  g_savedArrow = 0;
  g_mouseTracking = 0;
  g_playClock = 0;
  g_exitFlag = 0;
  g_errorFlag = 0;
  RemoveButtons(kAllButtonGroups, -1);
  g_buttonState = ButtonListState{};
  ForgetTextsShownOnce();
}

std::string MakePicture(int width, int height) {
  // Each BMP row is padded to a multiple of 4 bytes; for width 5, 15 bytes become 16.
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
  std::string out;
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out += "BM";
  // The file size is the 54-byte header (14 file bytes plus the 40-byte info header) plus the
  // pixel bytes.
  u32(54 + pixelBytes);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(width));
  u32(static_cast<uint32_t>(height));
  u16(1);
  u16(24);
  u32(0);
  u32(pixelBytes);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // A positive height means rows are stored bottom up, so the last row is written first; x and y
  // are truncated to one byte each.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      row.push_back(static_cast<char>(0x40));  // blue
      row.push_back(static_cast<char>(y));     // green
      row.push_back(static_cast<char>(x));     // red
    }
    row.resize(static_cast<size_t>(rowBytes), 0);
    out += row;
  }
  return out;
}

void ShellTest::SetUp() {
  plat::UseScriptedWindowBackend();
  // The temporary folder becomes the current directory before any state is reset, so files the
  // game writes land there.
  cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
  TakeBoxes();
  ResetShellState();
}

void ShellTest::TearDown() {
  TakeBoxes();
  cwd_.reset();
}

void ShellLibraryTest::SetUp() {
  ScriptedLibraryTest::SetUp();
  EnableLogOutput(0);
  // An ASSERT in SetUp returns at once on failure, leaving the hook and draw target unset.
  ASSERT_EQ(InitMediaLibrary(), 0);
  // The game draws on the back screen, as its start-up selects; the front screen's refresh
  // timer would otherwise wait for the vertical blank on the manual clock at every pass.
  SetDrawTarget(-2);
  SetUserMessageHook(&HookWindowProc);
  TakeBoxes();
  ResetShellState();
}

void ShellLibraryTest::TearDown() {
  FreeAllImages();
  SetUserMessageHook(nullptr);
  TakeBoxes();
  ScriptedLibraryTest::TearDown();
}

void ShellLibraryTest::WritePicture(const std::string& name, int width, int height) {
  const std::string path = dir_.File("Img/" + name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  qztest::WriteWholeFile(path, MakePicture(width, height));
}

plat::HWND ShellLibraryTest::Window() const { return GetMainWindowHandle(); }

int ShellLibraryTest::Pass() {
  // Advancing the manual clock a millisecond before the pump makes the pass read the input state
  // afresh.
  plat::AdvanceManualClock(1'000'000);
  return PumpWindowMessages();
}

}  // namespace shelltest
