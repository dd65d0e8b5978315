/*
 * Creates, pumps and tears down the library's single main window, keeping its state in
 * g_mainWindow and the caller's choices in g_mainWindowSettings. CreateMainWindow resets the
 * state, refuses to start without a usable display, logs memory, sets up timers, picks the
 * character set, takes the single-instance lock and makes a windowed or full-screen window; every
 * failure goes through FailCreation. MainWindowProc feeds keys and characters into the typed-text
 * ring, records wheel notches, clicks and dropped files, and handles activation, display changes
 * and closing. ProcessMessagesOnce drains the queue and then runs the per-pass work, and
 * TeardownMainWindow closes the window through that pump and releases what creation took.
 */
#include "media/core/window.h"

#include <cstring>
#include <string>

#include "media/core/input.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/network.h"
#include "media/core/random.h"
#include "media/core/system_info.h"
#include "media/core/timing.h"
#include "media/core/typed_text.h"
#include "media/core/utils.h"
#include "media/core/window_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/display_loss.h"
#include "media/platform/system_info.h"
#include "media/platform/thread.h"
#include "media/sound/sound_system.h"

// Zero at start. CreateMainWindow resets the state block but leaves the settings, so the class
// name, title and hook carry over to the next creation.
MainWindowState g_mainWindow = {};
MainWindowSettings g_mainWindowSettings = {};

namespace {

using namespace plat;

// Used only when neither a class name nor a title has been set.
const char kDefaultClassName[] = "X789710J";
const char kDefaultTitle[] = "QzLib";
// Linux has no module handles; the window keeps a fixed value in their place.
constexpr uintptr_t kModuleInstance = 0x400000;

struct EditKey {
  int virtualKey;
  int code;
};
// The codes are the same values as typed_text.h's kEditCode constants; the {0, 0} entry ends the
// WM_KEYDOWN scan.
const EditKey kEditKeys[] = {
    {VK_DELETE, 0x10}, {VK_LEFT, 0x1D}, {VK_RIGHT, 0x1C}, {VK_UP, 0x1E}, {VK_DOWN, 0x1F},
    {VK_HOME, 0x1A},   {VK_END, 0x19},  {VK_PRIOR, 0x17}, {VK_NEXT, 0x15}, {0, 0},
};

void HideCursorNow() {
  plat::SetCursor(CursorKind::None);
  // Repeats until the returned count falls below zero, so the cursor ends up hidden however many
  // earlier calls showed it.
  while (plat::ShowCursor(false) >= 0) {
  }
}

// Time-source test: the clock that updates more often serves the microsecond time.
void TestTimeSources() {
  WriteLog("タイマーの精度を検査します\n");
  int lastClock = GetMilliTime();
  uint64_t lastCounter = PerfCounter();
  const int start = GetMilliTime();
  int clockUpdates = 0;
  int counterUpdates = 0;
  int pump = ProcessMessagesOnce();
  // Samples until either source has changed 60 times, a second has passed or the pump reports the
  // end. The 31-bit mask keeps the elapsed time non-negative across a wrap of the millisecond
  // clock.
  while (pump == 0 && clockUpdates < 60 && counterUpdates < 60 &&
         static_cast<int>(static_cast<uint32_t>(GetMilliTime() - start) & 0x7FFFFFFFu) < 1000) {
    const uint64_t counter = PerfCounter();
    if (counter != lastCounter) {
      ++counterUpdates;
      lastCounter = counter;
    }
    const int clock = GetMilliTime();
    if (clock != lastClock) {
      ++clockUpdates;
      lastClock = clock;
    }
    pump = ProcessMessagesOnce();
  }
  WriteLogFormat("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d", clockUpdates,
                 counterUpdates);
  // The millisecond clock is used only when it changed strictly more often; on a tie the
  // performance counter stays in use.
  if (clockUpdates > counterUpdates) {
    char line[256];
    FormatString(line, "マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms ",
                 static_cast<int>(g_mainWindow.timerPeriod));
    WriteLog(line);
    g_perfCounterFlag = 0;
  } else {
    char line[256];
    FormatString(line, "パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz ",
                 static_cast<double>(g_perfFrequency) / 1000.0);
    WriteLog(line);
  }
  WriteLog("\n");
}

void ChooseCharacterSet() {
  // A code page already chosen, that is anything but -1, is kept.
  if (g_charSetCodePage != -1) return;
  switch (GetOemCodePage()) {
    case 932: g_charSetKind = 1; g_charSetCodePage = 932; break;
    case 936: g_charSetKind = 4; g_charSetCodePage = 936; break;
    case 949: g_charSetKind = 2; g_charSetCodePage = 949; break;
    case 950: g_charSetKind = 3; g_charSetCodePage = 950; break;
    default: g_charSetKind = 1; g_charSetCodePage = 0; break;
  }
}

// Logs the message, requests the end, releases a held lock and ends creation mode, then gives -1
// for the caller to return.
int FailCreation(const char* message) {
  WriteLog(message);
  g_libEndRequest = 1;
  if (g_mainWindow.instanceLock >= 0) {
    ReleaseInstanceLock(g_mainWindow.instanceLock);
    g_mainWindow.instanceLock = -1;
  }
  g_mainWindow.inCreation = 0;
  return -1;
}

void StoreClientRect() {
  RECT client{};
  if (!GetClientRect(g_mainWindow.window, client)) return;
  POINT origin{0, 0};
  ClientToScreen(g_mainWindow.window, origin);
  // Client coordinates made screen-relative: a 640x480 client at (100, 50) gives {100, 50, 740,
  // 530}.
  g_mainWindow.clientRect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

void ApplyHiddenCursorRule() {
  if (g_mainWindow.cursorShown == 0) HideCursorNow();
}

void CollectDroppedFiles(HDROP drop) {
  // The all-ones index asks for the number of files. Each name gets size + 1 bytes for its
  // terminator; files past kDroppedFileLimit, or past a failed allocation, are dropped, and the
  // drop is always finished.
  const uint32_t count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  for (uint32_t i = 0; i < count && g_mainWindow.droppedCount < kDroppedFileLimit; ++i) {
    const uint32_t size = DragQueryFile(drop, i, nullptr, 0);
    char* name = static_cast<char*>(QZ_ALLOC(static_cast<size_t>(size) + 1));
    if (name == nullptr) break;
    DragQueryFile(drop, i, name, size + 1);
    g_mainWindow.droppedFiles[g_mainWindow.droppedCount++] = name;
  }
  DragFinish(drop);
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, ps);
  // Draws only in window mode. Before the library is initialised the area is filled black; with
  // draw target -2 the dirty rect is presented with the vblank wait turned off and then put back,
  // so a repaint does not wait.
  if (QueryWindowMode()) {
    g_mainWindow.inPaint = 1;
    if (!g_libInitialised) {
      FillRectBlack(window, ps.paint);
    } else if (GetDrawTarget() == -2) {
      const int wait = GetVBlankWaitOnPresent();
      SetVBlankWaitOnPresent(0);
      const QzRect rect{ps.paint.left, ps.paint.top, ps.paint.right, ps.paint.bottom};
      PresentScreen(&rect);
      SetVBlankWaitOnPresent(wait);
    }
    g_mainWindow.inPaint = 0;
  }
  EndPaint(window, ps);
}

void RequestClose(HWND window) {
  // The flag lets any number of callers post just one WM_CLOSE.
  if (!g_mainWindow.closing) {
    g_mainWindow.closing = 1;
    PostMessage(window, WM_CLOSE, 0, 0);
  }
}

void OnActivation(HWND window, int state, WPARAM wParam) {
  g_mainWindow.active = state != 0 ? 1 : 0;
  // The flag is recorded even during creation, but nothing else is done until creation ends.
  if (g_mainWindow.inCreation) return;
  if (g_mainWindow.active) {
    if (QueryWindowMode()) {
      // In window mode with rendering path 1 the scene is ended and a present is tested; the
      // device is restored only when that test fails.
      if (GetRenderingPathInUse() == 1) {
        EndDeviceScene();
        if (PresentDeviceTest() != 0) RestoreGraphicsDevice();
      }
    } else if (g_libInitialised) {
      if (HighWord(wParam) == 0) RestoreGraphicsDevice();
    }
    ResumeAllMovies();
    ResetInputCooperation();
  } else {
    bool stop = false;
    if (!QueryWindowMode()) {
      // osCode 0x108 or above, or rendering path 0, brings the desktop mode back and minimises the
      // window.
      if (g_systemInfo.osCode >= 0x108 || GetRenderingPathInUse() == 0) {
        RestoreDesktopDisplayMode();
        ShowWindow(window, SW_MINIMIZE);
      }
      if (IsGraphicsInitialised() && GetDirectDrawObject() != nullptr) {
        // With a device but no restore callback, deactivation closes the program instead of
        // pausing it, and the inactive picture is skipped.
        if (!HasGraphicsRestoreCallback()) {
          WriteLog("復元関数が登録されていないため終了します\n");
          RequestClose(window);
          stop = true;
        } else {
          PauseAllMovies();
        }
      } else {
        PauseAllMovies();
        ResetInputCooperation();
      }
    } else {
      PauseAllMovies();
      ResetInputCooperation();
    }
    if (!stop) ShowInactiveWindowPicture();
  }
  ApplyJoypadVibration();
}

void CheckDisplayChange(HWND window, WPARAM wParam, LPARAM lParam) {
  const int newBits = static_cast<int>(wParam);
  const int newWidth = LowWord(static_cast<uintptr_t>(lParam));
  const int newHeight = HighWord(static_cast<uintptr_t>(lParam));
  int width = 0, height = 0, bits = 0;
  QueryScreenState(&width, &height, &bits);
  // Closes when there is no restore callback, the new depth is 24, the depth changes to 8 from
  // something else, or the screen shrinks: 1024x768 going to 800x600 closes, while a larger screen
  // with a callback just resumes the movies.
  if (newWidth != width || newHeight != height || newBits != bits) {
    if (!HasGraphicsRestoreCallback() || newBits == 24 || (newBits == 8 && bits != 8) ||
        newWidth < width || newHeight < height) {
      WriteLog("復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n");
      WriteLog("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
      RequestClose(window);
    } else {
      ResumeAllMovies();
    }
  }
}

void OnDisplayChange(HWND window, WPARAM wParam, LPARAM lParam) {
  // The check is for window mode outside a mode switch; the flag is set in every case,
  // since a mode switch waits for it.
  if (QueryWindowMode() && !g_mainWindow.modeChangeInProgress) CheckDisplayChange(window, wParam, lParam);
  g_mainWindow.displayChanged = 1;
}

}  // namespace

int CreateMainWindow() {
  // 1. A fresh state block; the settings live outside it and stay.
  ClearDroppedFileList();
  g_mainWindow = MainWindowState{};
  // -1 means no lock is held, so FailCreation releases nothing before step 10.
  g_mainWindow.instanceLock = -1;
  // Holds OnActivation to setting the active flag until creation finishes.
  g_mainWindow.inCreation = 1;
  g_libEndRequest = 0;
  // What a previous main window left in this thread's queue (its quit message above
  // all) would end a library started again at once.
  DiscardStaleMessages();

  // 2. Class name.
  const char* className = g_mainWindowSettings.className[0] != 0 ? g_mainWindowSettings.className
                          : g_mainWindowSettings.title[0] != 0   ? g_mainWindowSettings.title
                                                                 : kDefaultClassName;
  // Precedence: the set class name, then the title, then the default, cut to fit without splitting
  // a pair.
  CopyStringBounded(g_mainWindow.className, className, static_cast<int>(sizeof g_mainWindow.className));

  // 3. Instance and window thread.
  g_mainWindow.instance = kModuleInstance;
  // ProcessMessagesOnce compares this thread with the calling one to decide how much it pumps.
  g_mainWindow.threadId = static_cast<int>(GetCurrentThreadId());

  // Without a display the window would be made on a driver with no screen, and the
  // program would run unseen; a display that cannot be opened, or whose screen the
  // library cannot draw on, would end the start with nothing said or leave a black window.
  // The player is told why nothing opens, with the display or driver at fault, on the
  // error output as a box is where there is no display, and the start ends.
  const DisplayRefusal refusal = DisplayStartRefusal();
  if (refusal.kind != DisplayRefusal::Kind::None) {
    std::string text;
    switch (refusal.kind) {
      case DisplayRefusal::Kind::NoDisplay:
        text = "表示できるディスプレイがないため終了します (no display: set DISPLAY or WAYLAND_DISPLAY)";
        break;
      case DisplayRefusal::Kind::CannotOpen:
        text = "ディスプレイを開けないため終了します (" + refusal.detail + ")";
        break;
      case DisplayRefusal::Kind::UnusableScreen:
        text = "この画面の色数では表示できないため終了します (" + refusal.detail + ")";
        break;
      case DisplayRefusal::Kind::None: break;
    }
    WriteLog(text.c_str());
    // The lock is not taken yet; the "\n" ends the logged line before the box is shown.
    const int result = FailCreation("\n");
    MessageBox(nullptr, text.c_str(), g_mainWindow.className, 0);
    return result;
  }
  // A display that goes away later ends the program at once, with this line in the log.
  plat::SetDisplayLossReport([](const char* line) { WriteLog(line); });

  // 4. Memory.
  uint64_t total = 0, free = 0;
  GetPhysicalMemory(total, free);
  g_systemInfo.memoryTotal = total;
  g_systemInfo.memoryFree = free;
  {
    char line[256];
    FormatString(line, "メモリ総量:%.2fMB  空きメモリ領域:%.2fMB ", static_cast<double>(total) / 1048576.0,
                 static_cast<double>(free) / 1048576.0);
    WriteLog(line);
    FormatString(line, "%.2fMB\n", static_cast<double>(free) / 1048576.0);
    DebugOutput(line);
  }

  // 5. Desktop.
  DisplayMode desktop{};
  // When the desktop cannot be read, the earlier desktop values stay and are used for centring
  // below.
  if (GetDesktopMode(desktop)) {
    g_systemInfo.desktopWidth = desktop.width;
    g_systemInfo.desktopHeight = desktop.height;
    g_systemInfo.desktopColorBits = desktop.bitsPerPixel;
  }

  // 6. Screen size, counter, timer period.
  int screenWidth = 640, screenHeight = 480;
  // 640x480 is the starting size handed to the query.
  QueryScreenSizeDefaulted(&screenWidth, &screenHeight);
  InitTimeSources();
  g_mainWindow.timerPeriod = TimerMinimumPeriod();
  // TeardownMainWindow ends the period with TimerMinimumPeriod again.
  TimeBeginPeriod(g_mainWindow.timerPeriod);

  // 7. Time sources.
  if (g_perfCounterFlag) TestTimeSources();

  // 8. Random seed; no screen saver while the window lives.
  SeedRandomState(static_cast<uint32_t>(GetMilliTime()));
  SetScreenSaverEnabled(false);

  // 9. Character set.
  ChooseCharacterSet();

  // 10. Double start.
  WriteLog("ソフトの二重起動検査... ");
  // The lock is named after the class name, so two starts with the same class name exclude each
  // other.
  const int instanceLock = AcquireInstanceLock(g_mainWindow.className);
  if (instanceLock == kInstanceLockHeld) {
    // The player is told why nothing opens: a box titled with the class name, and the
    // line also on the error output when the log file is off.
    static const char kRefusal[] = "二重起動されています、ソフトを終了します\n";
    if (!IsLogOutputEnabled()) DebugOutput(kRefusal);
    const int result = FailCreation(kRefusal);
    MessageBox(nullptr, "二重起動されています、ソフトを終了します", g_mainWindow.className, 0);
    return result;
  }
  // Other negative results mean the check could not be made; the program starts without a lock.
  if (instanceLock < 0) {
    // Without a lock file the check cannot be made; the program starts all the same.
    WriteLog("二重起動を検査できませんでした\n");
  } else {
    g_mainWindow.instanceLock = instanceLock;
    WriteLog("二重起動はされていませんでした\n");
  }

  // 11. Class.
  WindowClass windowClass;
  windowClass.style = CS_VREDRAW | CS_HREDRAW;
  windowClass.proc = &MainWindowProc;
  windowClass.iconId = GetWindowIconId() != 0 ? GetWindowIconId() : IDI_APPLICATION;
  windowClass.cursor = CursorKind::Arrow;
  // The class paints no background; Paint fills or presents the area itself.
  windowClass.background = BackgroundBrush::Hollow;
  windowClass.name = g_mainWindow.className;
  WriteLog("ウインドウクラスを登録します... ");
  if (!RegisterWindowClass(windowClass)) {
    return FailCreation("ウインドウクラスの登録に失敗しました\n");
  }
  WriteLog("登録に成功しました\n");

  // 12. Title.
  if (g_mainWindowSettings.title[0] == 0) {
    // The default title is written into the settings, so it stays for later creations.
    CopyStringBounded(g_mainWindowSettings.title, kDefaultTitle, static_cast<int>(sizeof g_mainWindowSettings.title));
  }

  // 13. The window.
  HWND window;
  if (QueryWindowMode()) {
    WriteLog("ウインドウモード起動用のウインドウを作成します\n");
    g_mainWindow.cursorWanted = 1;
    double scaleX = 1.0, scaleY = 1.0;
    GetWindowScale(&scaleX, &scaleY);
    // Client size is the screen size times the window scale, truncated: 640x480 at 1.5 gives
    // 960x720.
    const int clientWidth = DoubleToIntTrunc(screenWidth * scaleX);
    const int clientHeight = DoubleToIntTrunc(screenHeight * scaleY);
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(outer, kWindowModeStyle, kWindowModeExStyle);
    // AdjustWindowRectEx grows the rect to the outer frame, so a negative left is the border
    // width.
    g_mainWindow.frameLeft = -outer.left;
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    // Centred on the desktop: a 1920-wide desktop and a 976-wide frame give x = 472.
    const int x = (g_systemInfo.desktopWidth - outerWidth) / 2;
    const int y = (g_systemInfo.desktopHeight - outerHeight) / 2;
    window = CreateWindowEx(kWindowModeExStyle, g_mainWindow.className, g_mainWindowSettings.title,
                            kWindowModeStyle, x, y, outerWidth, outerHeight);
  } else {
    WriteLog("フルスクリーンモード用のウインドウを作成します\n");
    g_mainWindow.cursorWanted = 0;
    window = CreateWindowEx(kFullScreenExStyle, g_mainWindow.className, g_mainWindowSettings.title,
                            kFullScreenStyle, 0, 0, screenWidth, screenHeight);
  }
  if (window == nullptr) {
    // The class is unregistered before the failure path, since creation will not be retried with
    // it.
    UnregisterWindowClass(g_mainWindow.className);
    return FailCreation("ウインドウの作成に失敗しました\n");
  }
  WriteLog("ウインドウの作成に成功しました\n");
  g_mainWindow.window = window;

  // 14. Show it.
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  g_mainWindow.closing = 0;
  g_mainWindow.destroyed = 0;
  g_mainWindow.active = 1;
  if (!QueryWindowMode()) {
    WriteLog("カーソルを不可視にしました\n");
    plat::SetCursor(CursorKind::None);
  }
  WriteLog("ＩＭＥを無効にしました\n");
  // Disabled while the window lives; TeardownMainWindow enables it again.
  SetImeEnabled(window, false);

  // 15. Place and cursor.
  if (QueryWindowMode()) StoreClientRect();
  ApplyCursorVisibility(-1);
  g_libEnding = 0;
  BringWindowToTop(window);
  FitWindowToClientSize();
  // Cleared last, so activation messages sent during creation only set the flag.
  g_mainWindow.inCreation = 0;
  return 0;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The hook sees every message first; its result is ignored and handling continues.
  if (g_mainWindowSettings.userHook != nullptr) g_mainWindowSettings.userHook(window, message, wParam, lParam);

  switch (message) {
    case WM_KEYDOWN:
      // Only the editing keys push here, and only while the ring has room; characters arrive
      // through WM_CHAR.
      if (!IsTypedCharBufferFull()) {
        for (const EditKey* k = kEditKeys; k->virtualKey != 0; ++k) {
          if (k->virtualKey == static_cast<int>(wParam)) {
            PushTypedChar(k->code);
            break;
          }
        }
      }
      break;
    case WM_CHAR: {
      const int c = static_cast<int>(wParam);
      // A line feed is stored as a carriage return. Among codes below 32 only the listed ones
      // pass, and bytes from 32 up, trail bytes included, are pushed one per message.
      if (c == 10) {
        PushTypedChar(13);
      } else if (c >= 32 || c == 1 || c == 3 || c == 8 || c == 9 || c == 13 || c == 16 || c == 22 ||
                 c == 24 || c == 27) {
        PushTypedChar(c);
      }
      break;
    }
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
      return HandleImeMessage(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // Swallows screen-saver and monitor power-off commands without default handling.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 1;
      break;
    case WM_MOUSEWHEEL:
      // Each message counts one notch whatever the size of its delta.
      g_mainWindow.wheelCount += SignedHighWord(wParam) > 0 ? 1 : -1;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The codes are 1 for left, 2 for right and 4 for middle.
      PushClickLogEntry(message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4);
      ApplyHiddenCursorRule();
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_SETCURSOR:
      ApplyHiddenCursorRule();
      break;
    case WM_NCHITTEST:
      if (!QueryWindowMode() && GetRenderingPathInUse() == 1) {
        const int y = SignedHighWord(static_cast<uintptr_t>(lParam));
        // In full screen with rendering path 1, y values 0 to 7 answer HTMENU.
        if (y >= 0 && y <= 7) return HTMENU;
      }
      break;
    case WM_DROPFILES:
      CollectDroppedFiles(reinterpret_cast<HDROP>(wParam));
      break;
    case WM_MOVE:
      GetWindowRect(window, g_mainWindow.windowRect);
      if (QueryWindowMode() && !g_mainWindow.modeChangeInProgress) OnWindowMoved(lParam);
      break;
    case WM_SIZE:
      GetWindowRect(window, g_mainWindow.windowRect);
      if (wParam != SIZE_MAXIMIZED) FitWindowToClientSize();
      break;
    case WM_MOVING:
      // In full screen the proposed rect is overwritten with the current one, so the window stays
      // where it is.
      if (!QueryWindowMode() && lParam != 0) GetWindowRect(window, *reinterpret_cast<RECT*>(lParam));
      break;
    case WM_PAINT:
      Paint(window);
      break;
    case WM_ACTIVATE:
      OnActivation(window, LowWord(wParam), wParam);
      break;
    case WM_ACTIVATEAPP:
      // Only a deactivation is taken from WM_ACTIVATEAPP; activation comes through WM_ACTIVATE.
      if (wParam == 0) OnActivation(window, 0, 0);
      break;
    case WM_DISPLAYCHANGE:
      OnDisplayChange(window, wParam, lParam);
      break;
    case WM_CLOSE:
      WriteLog("ウインドウを閉じようとしています\n");
      DestroyWindow(window);
      // 4 is recorded only when no other end reason has been set.
      if (g_libEnding == 0) g_libEnding = 4;
      return 0;
    case WM_DESTROY:
      WriteLog("ウインドウが破棄されようとしています\n");
      // This flag ends TeardownMainWindow's wait loop.
      g_mainWindow.destroyed = 1;
      PostQuitMessage(0);
      g_libEndRequest = 1;
      WriteLog("ソフトを終了する準備が整いました\n");
      break;
    case MM_MCINOTIFY:
      HandleMciMusicNotify();
      break;
    case kSocketNotifyMessage:
      // Returns the socket handler's result without default handling.
      return HandleSocketMessage(LowWord(static_cast<uintptr_t>(lParam)), wParam);
    default:
      break;
  }
  // Messages that were handled and broke out of the switch also get default handling.
  return DefWindowProc(window, message, wParam, lParam);
}

int ProcessMessagesOnce() {
  // Set while ProcessKeyInput runs, so a pump call from inside it returns at once.
  if (g_mainWindow.keyInputReentry) return 0;
  if (g_mainWindow.window == nullptr) return g_libEndRequest ? -1 : 0;

  // A thread other than the window's makes one pass over the queue and leaves.
  const bool windowThread = static_cast<int>(GetCurrentThreadId()) == g_mainWindow.threadId;
  bool first = true;
  for (;;) {
    // a. An active (or closing) window leaves after one pass over the queue.
    if ((g_mainWindow.closing || g_mainWindow.active) && (g_libEndRequest || !first)) break;
    // b.
    if (!g_mainWindow.active) plat::Sleep(1);
    // c.
    int taken = 0;
    MSG msg;
    bool endNow = false;
    // At most 5 messages per pass. On the window thread an inactive window keeps the loop going,
    // sleeping and serving network and overlay movies, until it becomes active or the end is
    // requested.
    while (PeekMessage(msg, nullptr, PM_REMOVE)) {
      // In window mode the active flag follows WM_ACTIVATEAPP before the message is dispatched.
      if (msg.message == WM_ACTIVATEAPP && QueryWindowMode()) g_mainWindow.active = msg.wParam != 0 ? 1 : 0;
      // Once the end is requested, the message just taken is left undispatched.
      if (g_libEndRequest) {
        endNow = true;
        break;
      }
      // WM_QUIT requests the end but is still dispatched.
      if (msg.message == WM_QUIT) g_libEndRequest = 1;
      TranslateMessage(msg);
      DispatchMessage(msg);
      if (++taken == 5) break;
    }
    if (endNow) break;
    // d.
    if (!g_mainWindow.active) {
      ProcessNetworkEvents(1);
      RefreshOverlayMovies();
      plat::Sleep(1);
    }
    // e.
    if (g_libEndRequest || !windowThread) break;
    first = false;
  }

  // 3. Per-pass work.
  if (windowThread) UpdateFullScreenMenu();
  UpdateMusicPlayState();
  RefreshKeyboardState();
  UpdateJoypadTimers();
  ProcessNetworkEvents(1);
  g_mainWindow.keyInputReentry = 1;
  ProcessKeyInput();
  g_mainWindow.keyInputReentry = 0;
  // -1 from the moment the end is requested, which callers use to stop their loops.
  return g_libEndRequest ? -1 : 0;
}

void WaitWhileInactive() {
  // Without a main window nothing can activate one: there is nothing to wait for.
  if (g_mainWindow.inPaint || g_mainWindow.window == nullptr) return;
  // Returns once the window is active or the pump reports the end.
  while (!g_mainWindow.active) {
    if (ProcessMessagesOnce() != 0) break;
  }
}

int TeardownMainWindow() {
  HWND window = g_mainWindow.window;
  // Without a window it returns at once, so a second call does nothing.
  if (window == nullptr) return 0;
  // 1.
  SetScreenSaverEnabled(true);
  SetImeEnabled(window, true);
  // 2.
  g_mainWindow.cursorWanted = 1;
  if (g_mainWindow.cursorShown == 0) {
    // Raises the show count until it is non-negative, then posts WM_SETCURSOR so the cursor shape
    // is applied again.
    while (plat::ShowCursor(true) < 0) {
    }
    PostMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0);
    g_mainWindow.cursorShown = 1;
  }
  // 3.
  RequestClose(window);
  // Pumps until the pump reports the end or WM_DESTROY has set the flag.
  while (ProcessMessagesOnce() == 0 && !g_mainWindow.destroyed) {
  }
  // A window that the pump did not get to close (the end was requested before its
  // close message came up) is destroyed here, so that nothing of it outlives the end.
  if (IsWindow(window)) DestroyWindow(window);
  UnregisterWindowClass(g_mainWindow.className);
  if (g_mainWindow.instanceLock >= 0) {
    ReleaseInstanceLock(g_mainWindow.instanceLock);
    g_mainWindow.instanceLock = -1;
  }
  // 4.
  FreeAllKeyInputHandles();
  ClearDroppedFileList();
  // 5.
  TimeEndPeriod(TimerMinimumPeriod());
  // 6.
  g_mainWindow.window = nullptr;
  return 0;
}

int IsWindowActive() { return g_mainWindow.active; }
int IsWindowClosing() { return g_mainWindow.closing; }
HWND GetMainWindowHandle() { return g_mainWindow.window; }

int SetUserMessageHook(UserMessageHook hook) {
  g_mainWindowSettings.userHook = hook;
  return 0;
}

int SetMainWindowClassName(const char* name) {
  CopyStringBounded(g_mainWindowSettings.className, name != nullptr ? name : "",
                    static_cast<int>(sizeof g_mainWindowSettings.className));
  return 0;
}

int GetMouseWheelCount(int reset) {
  const int count = g_mainWindow.wheelCount;
  // Gives the notches counted since the last reset; the count is read before any reset.
  if (reset) g_mainWindow.wheelCount = 0;
  return count;
}

int PushClickLogEntry(int code) {
  // A full log drops new clicks; the position is read when the message is handled, not when it was
  // posted.
  if (g_mainWindow.clickCount >= kClickLogSize) return 0;
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  g_mainWindow.clicks[g_mainWindow.clickCount++] = ClickLogEntry{code, x, y};
  return 0;
}

int ReadClickLog(ClickLogEntry* out, int max, int reset) {
  const int count = g_mainWindow.clickCount;
  // The full count comes back even when max is smaller or out is null, and a reset clears the
  // entries that were not copied too.
  for (int i = 0; out != nullptr && i < count && i < max; ++i) out[i] = g_mainWindow.clicks[i];
  if (reset) g_mainWindow.clickCount = 0;
  return count;
}

int ClearDroppedFileList() {
  // Frees every name and empties the list; creation and teardown both call it.
  for (int i = 0; i < g_mainWindow.droppedCount; ++i) {
    QZ_FREE(g_mainWindow.droppedFiles[i]);
    g_mainWindow.droppedFiles[i] = nullptr;
  }
  g_mainWindow.droppedCount = 0;
  return 0;
}

int GetDroppedFileCount() { return g_mainWindow.droppedCount; }

const char* GetDroppedFileName(int index) {
  // An out-of-range index gives null. The list owns the names, so they become invalid after
  // ClearDroppedFileList.
  if (index < 0 || index >= g_mainWindow.droppedCount) return nullptr;
  return g_mainWindow.droppedFiles[index];
}
