// Test helper: the library log written to "Log.txt" in a temporary start directory for
// the scope of a test, with the debugger output (stderr) silenced.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/platform/debug_output.h"
#include "testing/temp_dir.h"

namespace qztest {

class ScopedLogCapture {
 public:
  ScopedLogCapture() {
    plat::SetDebugOutputEnabled(false);
    cwd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
    std::strcpy(g_startDirectory, dir_.WindowsPath().c_str());
    EnableLogOutput(1);
    OpenLogFile();
  }
  ~ScopedLogCapture() {
    g_startDirectory[0] = 0;
    cwd_.reset();
    plat::SetDebugOutputEnabled(true);
  }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  // What the log holds so far.
  std::string Contents() const { return ReadWholeFile(dir_.File("Log.txt")); }

 private:
  TempDir dir_;
  std::unique_ptr<ScopedCurrentDir> cwd_;
};

}  // namespace qztest
