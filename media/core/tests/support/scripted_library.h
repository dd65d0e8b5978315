// A fixture for tests that start the library on the scripted window backend with the
// manual clock: each test runs in a temporary current directory (the log lands there)
// under a window class of its own, in window mode at the default screen size.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/text.h"
#include "media/platform/window_backend.h"
#include "testing/temp_dir.h"

namespace qztest {

class ScriptedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    backend_ = &plat::UseScriptedWindowBackend();
    backend_->Reset();
    plat::UseManualClock(true);
    plat::SetManualClockStep(100'000);  // each reading of a clock moves it on by 0.1 ms
    cwd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
    className_ = "QzScripted-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SetMainWindowClassName(className_.c_str());
    SetMainWindowTitle("");
    SetWindowModeFlag(1);
    SetWantedScreenSize(0, 0);
    SetPixelDoublingFlag(0);
    EnableLogOutput(1);
  }

  void TearDown() override {
    EndMediaLibrary();
    plat::ResetMessageLayerForTests();
    cwd_.reset();
    plat::UseManualClock(false);
    plat::SetDebugOutputEnabled(true);
  }

  std::string Log() { return ReadWholeFile(dir_.File("Log.txt")); }

  // Each text must appear in the log, in this order, from `from` on.
  void ExpectInOrder(std::initializer_list<const char*> texts, size_t from = 0) {
    const std::string log = Log();
    size_t at = from;
    for (const char* text : texts) {
      const size_t found = log.find(text, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << plat::Cp932ToUtf8Lossy(text);
      at = found + std::strlen(text);
    }
  }

  const plat::ScriptedWindowBackend::NativeWindow* MainNative() {
    return backend_->Native(backend_->LastNative());
  }

  TempDir dir_;
  std::unique_ptr<ScopedCurrentDir> cwd_;
  plat::ScriptedWindowBackend* backend_ = nullptr;
  std::string className_;
};

}  // namespace qztest
