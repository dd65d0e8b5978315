/*
 * Brings the library up and down. RunInitSequence records the start directory and opens the log,
 * refuses 24-bit colour, then starts time sources, streams, the component runtime, window, input,
 * sound and graphics in that order. A failure once the window exists goes through FailInit and the
 * end steps. The entry points wrap both sequences in the library lock, while the fatal exit runs
 * the end sequence without taking it.
 */
#include "media/core/lifecycle.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "media/core/archive.h"
#include "media/core/file_access.h"
#include "media/core/input.h"
#include "media/core/library_lock.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/network.h"
#include "media/core/stream.h"
#include "media/core/system_info.h"
#include "media/core/timing.h"
#include "media/core/typed_text.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/soft_image.h"
#include "media/platform/system_info.h"
#include "media/sound/sound_system.h"

namespace {

// Set only when the runtime started, so only then is it uninitialised; a failed start is logged
// and init goes on.
int g_comInitialised = 0;

// The end sequence's steps. Init's own failure paths run them too: they come after
// the window or other modules were started, which must be stopped again although the
// library never reached the initialised state.
int EndSequenceSteps() {
  g_libEnding = 1;
  ReleaseScreenTextLogFont();

  EndNetwork();
  EndCurrentMusic();
  DeleteAllMeshes();
  EndGraphics();
  EndInput();
  EndSoundSystem();
  TeardownMainWindow();

  if (g_comInitialised) {
    plat::UninitComponentRuntime();
    WriteLog("ＣＯＭを終了... 完了\n");
    g_comInitialised = 0;
  }

  DeleteAllSoftImages();
  g_libInitialised = 0;

  // Pumps until a pass returns non-zero, an end is requested or the main window is gone.
  while (ProcessMessagesOnce() == 0 && !g_libEndRequest && !g_mainWindow.destroyed) {
  }

  GetFileFunctionTable()->setCurrentDirectory(g_startDirectory);
  CloseIdleArchives();
  DumpAllocations();
  return 0;
}

// Runs the end steps although g_libInitialised is still 0, and gives init its -1.
int FailInit() {
  EndSequenceSteps();
  g_libInitInProgress = 0;
  return -1;
}

// A full-screen start at a size that no display mode offers runs in window mode; a
// full-screen 320 by 240 screen is shown doubled on a 640 by 480 mode.
void ChooseStartScreen() {
  if (QueryWindowMode()) return;
  int width = 640, height = 480;
  QueryScreenSizeDefaulted(&width, &height);
  bool listed = false;
  const int count = CountDisplayModes();
  for (int i = 0; i < count && !listed; ++i) {
    int entry[4];
    GetDisplayModeEntry(i, entry);
    listed = entry[0] == width && entry[1] == height;
  }
  const bool small = width == 320 && height == 240;
  // For example, 800 by 600 with no such mode goes to window mode. An unlisted 320 by 240 stays
  // full screen, doubled onto 640 by 480, only while device rendering is allowed.
  if (!listed && !(small && IsDeviceRenderingAllowed() == 1)) SelectWindowMode(1);
  if (small && !QueryWindowMode()) {
    SetPixelDoublingFlag(1);
    SetWantedScreenSize(640, 480);
  }
}

}  // namespace

int IsComInitialised() { return g_comInitialised; }

int RunInitSequence() {
  // 1.
  if (g_libInitialised) return 0;
  g_libInitInProgress = 1;

  // 2.
  ChooseStartScreen();

  // 3.
  InitYuvTables();
  CloseIdleArchives();
  SetFileFunctionTable(nullptr);
  // Recorded before the first log line, since WriteLog writes nothing while the start directory is
  // empty.
  GetFileFunctionTable()->getCurrentDirectory(g_startDirectory);
  OpenLogFile();

  // 4.
  int desktopBits = 0;
  GetDesktopScreenInfo(nullptr, nullptr, &desktopBits);
  // Refused before the window or any later module starts, so it returns without FailInit.
  if ((QueryWindowMode() && desktopBits == 24) || QueryColorDepth() == 24) {
    WriteLog("ＱＺライブラリは２４ビットカラーモードに対応していません\n");
    g_libInitInProgress = 0;
    return -1;
  }

  // 5.
  InitTimeSources();
  LogSystemInfo();

  // 6.
  InitStreamInterfaces();
  SetGraphicsRestoreCallback(&RestoreGraphicsFromFiles);

  // 7.
  if (!g_comInitialised) {
    WriteLog("ＣＯＭの初期化... ");
    if (plat::InitComponentRuntime()) {
      WriteLog("成功しました\n");
      g_comInitialised = 1;
    } else {
      WriteLog("ＣＯＭの初期化に失敗しました\n");
    }
  }

  // 8.
  if (CreateMainWindow() == -1) return FailInit();
  // 9.
  if (InitDirectInput() == -1) return FailInit();
  // 10.
  InitSoundSystem();
  // 11.
  if (InitGraphicsSystem() < 0) return FailInit();

  // 12.
  InitKeyInputBuffer();
  // No step after this can fail, so the library counts as initialised here.
  g_libInitialised = 1;
  if (!QueryWindowMode()) ForceForegroundWindow(g_mainWindow.window, 1);

  // 13.
  InitScreenTextLog();
  SetDrawTarget(-2);
  SetDrawTarget(-4);
  InitMeshModule();
  g_libInitInProgress = 0;
  return 0;
}

int RunEndSequence() {
  // Does nothing before init, so a fatal exit then reaches no end step.
  if (!g_libInitialised) return 0;
  return EndSequenceSteps();
}

int InitMediaLibrary() {
  // Tested again under the lock inside RunInitSequence, so a caller that waited on another
  // thread's init returns 0.
  if (g_libInitialised) return 0;
  LibraryLock();
  const int result = RunInitSequence();
  LibraryUnlock();
  return result;
}

int EndMediaLibrary() {
  if (!g_libInitialised) return 0;
  LibraryLock();
  const int result = RunEndSequence();
  LibraryUnlock();
  // Destroyed only after the release; with threads still queued it stays as it is.
  DestroyLibraryLock();
  return result;
}

int PumpWindowMessages() {
  LibraryLock();
  const int result = ProcessMessagesOnce();
  LibraryUnlock();
  return result;
}

void TerminateAndExit(const char* message) {
  WriteLog(message);
  WriteLog("\n");
  RunEndSequence();
  DestroyLibraryLock();
  // std::_Exit runs no atexit handlers or static destructors, so the C streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(-1);
}

void FatalErrorExit(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  FormatStringV(message, sizeof message, format, args);
  va_end(args);
  TerminateAndExit(message);
}

int IsEndRequested() { return g_libEndRequest; }
