// Fixtures of the shell tests. ShellTest runs in a temporary current directory (where
// "log" is written) and collects the message boxes; ShellLibraryTest starts the real
// library on the scripted window backend with the manual clock, with the game's hook
// installed and the game's per-run state back at its start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/core/tests/support/scripted_library.h"
#include "media/platform/window_backend.h"
#include "testing/temp_dir.h"

namespace shelltest {

// The boxes shown since the last call, as "caption|text" (CP932).
std::vector<std::string> TakeBoxes();
// Puts the game's globals touched by these tests back to their start.
void ResetShellState();
// A 24-bit BMP file of the size whose pixel (x, y) is 0xRRGGBB = (x, y, 0x40).
std::string MakePicture(int width, int height);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string LogFile() const { return qztest::ReadWholeFile(dir_.File("log")); }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
};

class ShellLibraryTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string LogFile() const { return qztest::ReadWholeFile(dir_.File("log")); }
  // Writes a picture file under the game's picture folder "Img", making its folders.
  void WritePicture(const std::string& name, int width, int height);
  plat::HWND Window() const;
  // A pump pass in a millisecond of its own, so that the input state is read afresh.
  static int Pass();
};

}  // namespace shelltest
