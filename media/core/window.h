// The main window: its creation, window procedure, the pump body and the teardown.
#pragma once

#include <cstdint>

#include "media/platform/window.h"

using UserMessageHook = plat::LRESULT (*)(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);

constexpr int kClickLogSize = 32;
constexpr int kDroppedFileLimit = 1000;
// The library's socket notification message.
constexpr plat::UINT kSocketNotifyMessage = 0x505;

struct ClickLogEntry {
  int32_t button;  // 1 left, 2 right, 4 middle
  int32_t x;
  int32_t y;
};

// Window state: cleared when the window is created.
struct MainWindowState {
  plat::HWND window;
  uintptr_t instance;
  int threadId;
  char className[256];  // the class in use (the setting, the title or the default)
  int instanceLock;     // the double-start lock, -1 when not held
  int active;
  int closing;
  int destroyed;
  int inCreation;
  int inPaint;
  int displayChanged;
  int modeChangeInProgress;
  int cursorWanted;
  int cursorShown;
  plat::RECT clientRect;  // screen coordinates
  plat::RECT windowRect;
  int frameLeft;
  int wheelCount;
  ClickLogEntry clicks[kClickLogSize];
  int clickCount;
  char* droppedFiles[kDroppedFileLimit];
  int droppedCount;
  uint32_t timerPeriod;
  int keyInputReentry;
};

// Settings stored before init; they survive the window's creation.
struct MainWindowSettings {
  char className[256];
  char title[256];
  UserMessageHook userHook;
};

extern MainWindowState g_mainWindow;
extern MainWindowSettings g_mainWindowSettings;

int CreateMainWindow();
plat::LRESULT MainWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam);
int ProcessMessagesOnce();
void WaitWhileInactive();
int TeardownMainWindow();

int IsWindowActive();
int IsWindowClosing();
plat::HWND GetMainWindowHandle();
int SetUserMessageHook(UserMessageHook hook);
// The class name of the main window (before init); "" goes back to the default.
int SetMainWindowClassName(const char* name);
int GetMouseWheelCount(int reset);
int PushClickLogEntry(int code);
// Copies up to `max` clicks and returns how many are stored; reset empties the log.
int ReadClickLog(ClickLogEntry* out, int max, int reset);
int ClearDroppedFileList();
int GetDroppedFileCount();
// The name of dropped file `index` (CP932), or null.
const char* GetDroppedFileName(int index);
