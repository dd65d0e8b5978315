// A fixture for tests of the file calls: each test runs in a temporary directory that is
// both the current and the library's start directory (so the log lands there), with the
// default file-access table installed and the debugger output silenced.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "media/core/file_access.h"
#include "media/core/library_state.h"
#include "media/platform/debug_output.h"
#include "testing/temp_dir.h"

namespace qztest {

class StartDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    std::strcpy(g_startDirectory, dir_.WindowsPath().c_str());
    SetFileFunctionTable(nullptr);
  }
  void TearDown() override {
    g_noArchiveOption = 0;
    SetFileFunctionTable(nullptr);
    g_startDirectory[0] = 0;
    plat::SetDebugOutputEnabled(true);
  }

  // Writes a file of the directory, making the folders on its way.
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir_.File(name)).parent_path());
    WriteWholeFile(dir_.File(name), bytes);
  }
  std::string Log() { return ReadWholeFile(dir_.File("Log.txt")); }

  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
};

}  // namespace qztest
