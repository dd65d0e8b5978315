// The message layer: windows, their procedures, one message queue per thread, timers,
// paint, the cursor show counter and the virtual-key state, in the shape that the
// library's window code expects. Two backends feed it: SDL2 (a real window) and a
// scripted backend whose events and clock the tests drive (window_backend.h).
//
// Message numbers are this layer's own constants, except those that the library names
// by number (MM_MCINOTIFY 0x3B9, the socket notification 0x505, the screen-saver and
// monitor-power system commands). Virtual-key codes, window styles and the key-input
// flags keep the numbers that the library's tables are written in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct WindowTag;
using HWND = WindowTag*;  // never dereferenced: a key into the layer's window table
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct POINT {
  int32_t x;
  int32_t y;
};

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;  // TimeGetTime() when the message was queued
  POINT pt;       // cursor position (screen) when the message was queued
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, uintptr_t, uint32_t);

// --- messages ---
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_NCDESTROY = 0x0003;
constexpr UINT WM_MOVE = 0x0004;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_MOVING = 0x0006;
constexpr UINT WM_ACTIVATE = 0x0007;
constexpr UINT WM_ACTIVATEAPP = 0x0008;
constexpr UINT WM_PAINT = 0x0009;
constexpr UINT WM_CLOSE = 0x000A;
constexpr UINT WM_QUIT = 0x000B;
constexpr UINT WM_SYSCOMMAND = 0x000C;
constexpr UINT WM_SETCURSOR = 0x000D;
constexpr UINT WM_NCHITTEST = 0x000E;
constexpr UINT WM_DISPLAYCHANGE = 0x000F;
constexpr UINT WM_TIMER = 0x0010;
constexpr UINT WM_DROPFILES = 0x0011;
constexpr UINT WM_KEYDOWN = 0x0020;
constexpr UINT WM_KEYUP = 0x0021;
constexpr UINT WM_CHAR = 0x0022;
constexpr UINT WM_SYSKEYDOWN = 0x0023;
constexpr UINT WM_SYSKEYUP = 0x0024;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x0030;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x0031;
constexpr UINT WM_IME_COMPOSITION = 0x0032;
constexpr UINT WM_IME_SETCONTEXT = 0x0033;
constexpr UINT WM_IME_NOTIFY = 0x0034;
constexpr UINT WM_MOUSEMOVE = 0x0040;
constexpr UINT WM_LBUTTONDOWN = 0x0041;
constexpr UINT WM_LBUTTONUP = 0x0042;
constexpr UINT WM_RBUTTONDOWN = 0x0043;
constexpr UINT WM_RBUTTONUP = 0x0044;
constexpr UINT WM_MBUTTONDOWN = 0x0045;
constexpr UINT WM_MBUTTONUP = 0x0046;
constexpr UINT WM_MOUSEWHEEL = 0x0047;
constexpr UINT WM_MOUSELEAVE = 0x0048;
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr UINT WM_USER = 0x0400;  // first number free for programs

// WM_SYSCOMMAND requests.
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_ACTIVATE states (low word of wParam; the high word is 1 while minimised).
constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;
constexpr int WA_CLICKACTIVE = 2;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Key and button flags in wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x01;
constexpr WPARAM MK_RBUTTON = 0x02;
constexpr WPARAM MK_SHIFT = 0x04;
constexpr WPARAM MK_CONTROL = 0x08;
constexpr WPARAM MK_MBUTTON = 0x10;

constexpr int WHEEL_DELTA = 120;

// Composition flags in lParam of WM_IME_COMPOSITION.
constexpr LPARAM GCS_COMPSTR = 0x0008;
constexpr LPARAM GCS_COMPCLAUSE = 0x0020;
constexpr LPARAM GCS_CURSORPOS = 0x0080;
constexpr LPARAM GCS_RESULTSTR = 0x0800;

// WM_IME_NOTIFY requests (wParam).
constexpr WPARAM IMN_CLOSECANDIDATE = 0x0004;
constexpr WPARAM IMN_CHANGECANDIDATE = 0x0003;
constexpr WPARAM IMN_OPENCANDIDATE = 0x0005;
constexpr WPARAM IMN_SETOPENSTATUS = 0x0008;
constexpr WPARAM IMN_SETCANDIDATEPOS = 0x0009;

// PeekMessage removal.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Hit-test answer for the menu area.
constexpr LRESULT HTMENU = 5;

// --- styles ---
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100u;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200u;
constexpr uint32_t CS_VREDRAW = 0x0001u;
constexpr uint32_t CS_HREDRAW = 0x0002u;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos: the place in the stacking order, and flags.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;

// The icon id that stands for the default application icon.
constexpr int IDI_APPLICATION = 32512;

// --- virtual-key codes ---
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_KANA = 0x15;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_CONVERT = 0x1C;
constexpr int VK_NONCONVERT = 0x1D;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F13 = 0x7C;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_102 = 0xE2;

// Packing helpers of the message parameters.
inline LPARAM MakeLParam(int low, int high) {
  return static_cast<LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
inline WPARAM MakeWParam(int low, int high) {
  return static_cast<WPARAM>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
inline int LowWord(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
inline int HighWord(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
inline int SignedLowWord(uintptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int SignedHighWord(uintptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

// --- window classes and windows ---
enum class CursorKind { None, Arrow };
enum class BackgroundBrush { Hollow, Black };

struct WindowClass {
  uint32_t style = 0;
  WNDPROC proc = nullptr;
  int iconId = IDI_APPLICATION;
  CursorKind cursor = CursorKind::Arrow;
  BackgroundBrush background = BackgroundBrush::Hollow;
  std::string name;  // CP932
};

// False when the name is taken or empty.
bool RegisterWindowClass(const WindowClass& windowClass);
// False when no class of the name is registered, or a live window still uses it.
bool UnregisterWindowClass(const char* name);
// Changes the icon of a registered class; its windows show the image registered under
// the id (or the system's default icon when none is).
bool SetClassIcon(const char* name, int iconId);
// The program's icon images, in place of the icon resources of a module: 32-bit ARGB
// pixels, rows top-down. A later registration of an id replaces the earlier one.
bool RegisterIconResource(int iconId, const uint32_t* argb, int width, int height);
// The program's cursor images, in place of the cursor resources of a module: 32-bit ARGB
// pixels, rows top-down, with the hot spot inside the image. A later registration of an
// id replaces the earlier one (and the picture of a window that shows it).
bool RegisterCursorResource(int cursorId, const uint32_t* argb, int width, int height, int hotX, int hotY);
// Shows the cursor registered under the id whenever the pointer is over the window;
// 0 gives the window the default arrow back. Only this window's pointer changes. False
// for a window that does not exist or an id that is not registered (nothing changes).
bool SetWindowCursor(HWND window, int cursorId);

// Creates a top-level window of a registered class; x, y, width and height give the
// outer rectangle. The window belongs to the calling thread. WM_CREATE is sent.
// Null on failure.
HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                    int x, int y, int width, int height);
// Sends WM_DESTROY and then WM_NCDESTROY and removes the window. False for a window
// that does not exist (any more).
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
bool IsZoomed(HWND window);
// Sends WM_PAINT at once when the window is visible and has an invalid area.
bool UpdateWindow(HWND window);
bool SetWindowText(HWND window, const char* cp932Title);
std::string GetWindowText(HWND window);
uint32_t GetWindowStyle(HWND window);
uint32_t GetWindowExStyle(HWND window);
bool SetWindowStyle(HWND window, uint32_t style);
bool SetWindowExStyle(HWND window, uint32_t exStyle);
bool GetWindowRect(HWND window, RECT& rect);
bool GetClientRect(HWND window, RECT& rect);
bool ClientToScreen(HWND window, POINT& point);
// Grows a client rectangle into the outer rectangle of a window with these styles.
bool AdjustWindowRectEx(RECT& rect, uint32_t style, uint32_t exStyle);
// Moves, sizes and restacks; WM_MOVE and WM_SIZE are sent when they change.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
bool SetForegroundWindow(HWND window);
bool BringWindowToTop(HWND window);
// The window that has the input focus: the last one that gained it, or, while no
// focus event has ever arrived (no window manager), the first visible window.
HWND GetForegroundWindow();
// The backend's own window object (SDL_Window* on the SDL backend), for the graphics
// layer; null for a window that does not exist.
void* GetNativeWindow(HWND window);

// --- messages ---
// Takes the next message of the calling thread (of one window when `window` is not
// null): posted and input messages in arrival order, then WM_QUIT once they are all
// taken, then WM_PAINT while a window is invalid, then one due timer. Events of the
// backend are taken in on the thread that owns windows. False when nothing is there.
bool PeekMessage(MSG& msg, HWND window, UINT remove);
// Posts character messages for the key-down messages that have one: Backspace 8,
// Tab 9, Enter 13, Escape 27 and Ctrl+letter 1-26. True when one was posted.
bool TranslateMessage(const MSG& msg);
// Calls the window procedure, or the timer routine of a timer message that has one.
LRESULT DispatchMessage(const MSG& msg);
// Queues a message for the window's thread (the calling thread's when window is null).
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Drops what the calling thread's queue still holds for windows that no longer exist,
// and its pending quit message: what a window that is gone left behind.
void DiscardStaleMessages();
// Default processing: close destroys the window; the system close request becomes a
// close; set-cursor shows the class cursor while the show count is 0 or more; paint
// validates.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A timer of the window: id replaces an existing one; period in ms; a routine is called
// from DispatchMessage, else the window procedure gets WM_TIMER. Returns the id, 0 on
// failure. A due timer gives one message only when nothing else is queued, and then
// becomes due again one period later.
uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t periodMs, TIMERPROC routine);
bool KillTimer(HWND window, uintptr_t id);

// --- paint ---
struct PAINTSTRUCT {
  RECT paint;
};
bool InvalidateRect(HWND window, const RECT* rect);
bool ValidateRect(HWND window);
bool BeginPaint(HWND window, PAINTSTRUCT& paint);
bool EndPaint(HWND window, const PAINTSTRUCT& paint);
// Fills a client rectangle with the black stock brush.
bool FillRectBlack(HWND window, const RECT& rect);

// --- cursor ---
// Raises or lowers the display count; the cursor shows while it is 0 or more.
int ShowCursor(bool show);
void SetCursor(CursorKind cursor);
CursorKind GetCursor();
// Whether the pointer is drawn now (show count and current cursor together).
bool IsCursorDrawn();
// Cursor position in screen coordinates.
bool GetCursorPos(POINT& point);
// Asks for one WM_MOUSELEAVE when the pointer leaves the window.
bool TrackMouseLeave(HWND window);

// --- virtual-key state (kept from the key and button messages as they are taken) ---
// High bit set while down, low bit toggled by each press.
int16_t GetKeyState(int virtualKey);
bool GetKeyboardState(uint8_t state[256]);
// How many times each key or button went down, counted as the messages are taken (the
// counts wrap and are never reset). A reader that polls the state once a frame compares
// them with the counts of its previous read: a press released again before the read (a
// touchpad's tap) still counts as down at that read.
void GetKeyPressCounts(uint32_t counts[256]);

// --- dropped files ---
struct DropRecord;
using HDROP = DropRecord*;
// index 0xFFFFFFFF gives the count; a null buffer gives the name's length; otherwise
// copies at most size - 1 bytes and a terminator and returns the bytes copied.
uint32_t DragQueryFile(HDROP drop, uint32_t index, char* buffer, uint32_t size);
void DragFinish(HDROP drop);

// --- input method ---
// While a window's input method is off, the backend's composition events are dropped
// and typed text arrives as character messages only. While it is on, text that ends a
// composition arrives as a composition result (WM_IME_COMPOSITION with GCS_RESULTSTR,
// then WM_IME_ENDCOMPOSITION) and not as characters.
void SetImeEnabled(HWND window, bool enabled);
bool IsImeEnabled(HWND window);
// The current composition text (CP932) and its cursor in bytes.
bool GetImeComposition(std::string& text, int& cursorBytes);
// Reads one part of the composition: GCS_COMPSTR and GCS_RESULTSTR give CP932 bytes
// (whole characters only, at most `size`, no terminator), GCS_COMPCLAUSE the clause
// offsets as u32 byte offsets (whole entries only); each returns the bytes copied, or
// the bytes there are when buffer is null. GCS_CURSORPOS returns the cursor in bytes.
// The result is the one of the composition message taken last. -1 for another kind.
int ImmGetCompositionString(HWND window, LPARAM kind, void* buffer, uint32_t size);
// The candidate list of the composition: this platform offers none, so its size is 0.
uint32_t ImmGetCandidateList(HWND window, uint32_t index, void* buffer, uint32_t size);
// Whether the window's input method is open (on).
bool ImmGetOpenStatus(HWND window);

// --- clipboard ---
// Text on the clipboard, CP932 with CR LF line ends (characters without a CP932 form are
// left out). False when the clipboard cannot be had or holds no text.
bool GetClipboardText(std::string& cp932);
// Puts a copy of the text on the clipboard (line ends as the desktop keeps them).
// False when the clipboard cannot be had.
bool SetClipboardText(const char* cp932);

// --- desktop and display ---
struct DisplayMode {
  int width;
  int height;
  int bitsPerPixel;  // bytes per pixel x 8
  int refreshRate;   // 0 when unknown
};
bool GetDesktopMode(DisplayMode& mode);
bool GetDisplayModes(std::vector<DisplayMode>& modes);
// Allows or prevents the screen saver; the choice also holds for a backend started later.
void SetScreenSaverEnabled(bool enabled);
// Switches the display to `mode` with the window covering it (full screen), or, with
// null, puts the desktop's own mode back and the window with it. As on a display
// whose settings change, every window then gets WM_DISPLAYCHANGE (wParam bits per
// pixel, lParam width and height) with the mode now shown.
bool ChangeDisplayMode(HWND window, const DisplayMode* mode);
// The full-screen mode in force, false while the desktop's own mode is shown.
bool GetFullScreenMode(DisplayMode& mode);
// The display system held open by a user other than the windows, as a program holds a
// library it loaded: the backend stays started while a hold or a window remains. False
// (and no hold taken) when no display system can be had.
bool HoldDisplaySystem();
void ReleaseDisplaySystem();
// Why the display system cannot start for the program's windows, when it cannot:
// - NoDisplay: nothing names a display to show windows on (a start from a text console,
//   or over ssh without X forwarding), and no driver was asked for: a program would run
//   unseen. Asking for a headless driver (SDL_VIDEODRIVER=offscreen or dummy, as tests
//   do) is not a missing display.
// - CannotOpen: the display named (DISPLAY, WAYLAND_DISPLAY), or the driver asked for
//   (SDL_VIDEODRIVER), could not be had.
// - UnusableScreen: the display opened, but its screen is one the library cannot draw on
//   (a palette, fewer than 15 bits of colour): every picture would stay black.
// `detail` says which display or driver and why, in English (ASCII), for the player; it
// is empty for NoDisplay and None.
struct DisplayRefusal {
  enum class Kind { None, NoDisplay, CannotOpen, UnusableScreen };
  Kind kind = Kind::None;
  std::string detail;
};
// Starts the display system if it is not running; its refusal when it cannot start.
DisplayRefusal DisplayStartRefusal();
// The refresh rate in Hz of the mode shown now: the full-screen mode in force when it
// names one, else the desktop's; 0 when unknown or while no display system runs.
int GetDisplayRefreshRate();

// --- message boxes ---
struct RecordedMessageBox {
  std::string caption;  // CP932
  std::string text;     // CP932
};
// Shows a box with an OK button, drawn by the library with its own fonts in a small
// window of its own, waits until the player closes it, and returns 1. Without a display
// the text goes to stderr instead; every box is also recorded for tests.
int MessageBox(HWND owner, const char* cp932Text, const char* cp932Caption, UINT flags);
std::vector<RecordedMessageBox> TakeRecordedMessageBoxes();

// --- single instance ---
// An exclusive lock on a file named after `name` in $XDG_RUNTIME_DIR (or /tmp), held
// until released or until the process ends; a child process does not inherit it.
// Returns a handle (0 or more), kInstanceLockHeld when another holder has it (this
// process included), or kInstanceLockUnavailable when the file cannot be made or locked.
constexpr int kInstanceLockHeld = -1;
constexpr int kInstanceLockUnavailable = -2;
int AcquireInstanceLock(const char* cp932Name);
void ReleaseInstanceLock(int handle);

}  // namespace plat
