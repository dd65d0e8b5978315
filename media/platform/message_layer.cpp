// The message layer over a backend: window table, per-thread queues, timers, paint,
// cursor count, key state, and the translation of backend events into messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "media/platform/clock.h"
#include "media/platform/input.h"
#include "media/platform/path.h"
#include "media/platform/text.h"
#include "media/platform/thread.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace plat {

// The names of one WM_DROPFILES, CP932. TranslateEvent allocates it and passes its address as
// wParam; DragQueryFile treats an HDROP as a pointer to one. It lives in LayerState::drops until
// DragFinish, ForgetDrop or the test reset deletes it.
struct DropRecord {
  std::vector<std::string> names;  // CP932
};

WindowBackend* CreateSdlWindowBackend();

namespace {

// One SetTimer entry, keyed by window and id. due is an absolute TimeGetTime value that
// PeekMessage compares with wrapping arithmetic; thread is the queue that reports it.
struct TimerRecord {
  HWND window;
  uintptr_t id;
  uint32_t period;
  uint32_t due;
  TIMERPROC routine;
  int thread;
};

// The layer's whole record of one window. It is keyed in LayerState::windows by the id its handle
// carries; native is the backend's handle.
struct WindowRecord {
  uintptr_t native = 0;
  int thread = 0;
  std::string className;
  WNDPROC proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  RECT rect{};  // outer rectangle, screen coordinates
  std::string title;  // CP932
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  // invalid marks a pending paint; invalidRect, in client coordinates, means something only while
  // invalid is set.
  bool invalid = false;
  RECT invalidRect{};
  // Set as soon as DestroyWindow begins, so a second DestroyWindow and IsWindow see the window as
  // gone during WM_DESTROY, and PeekMessage makes no WM_PAINT for it.
  bool destroying = false;
  bool imeEnabled = true;
  // Set by TrackMouseLeave and cleared when a WM_MOUSELEAVE is posted, so each request gives at
  // most one message.
  bool trackingLeave = false;
  int cursorId = 0;  // the registered cursor shown over the window, 0 for the arrow
  bool fullScreen = false;
  DisplayMode fullScreenMode{};
};

struct IconImage {
  std::vector<uint32_t> argb;
  int width = 0;
  int height = 0;
};

struct CursorImage {
  std::vector<uint32_t> argb;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
};

// One queue per thread id. The quit flag is reported only after the posted messages, and only to a
// PeekMessage that filters on no window.
struct ThreadQueue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
};

// Every piece of shared state, behind one mutex. The mutex is recursive, so a locked function can
// call another function that locks it on the same thread without deadlock.
struct LayerState {
  std::recursive_mutex mutex;
  std::map<std::string, WindowClass> classes;
  std::map<uintptr_t, WindowRecord> windows;
  uintptr_t nextWindowId = 1;
  std::map<int, ThreadQueue> queues;
  std::vector<TimerRecord> timers;
  // Thread timers (no window) get ids counted from here, unless the caller names an id that a
  // thread timer already has.
  uintptr_t nextThreadTimerId = 0x10000;
  // Per virtual key: bit 0x80 is down and bit 0x01 flips on each fresh press, the two bits
  // GetKeyState reports.
  uint8_t keys[256] = {};
  // Presses of each key and button as the messages are taken (wrapping counts, never
  // reset): readers that poll the state compare them with their previous read.
  uint32_t keyPresses[256] = {};
  // Buttons and modifiers as the backend's events report them, ahead of the key state
  // (which follows the messages as they are taken): the flags of mouse messages.
  WPARAM inputFlags = 0;
  // ShowCursor adds or takes one. The cursor is drawn only while the count is 0 or more, so it
  // starts out drawn.
  int cursorCount = 0;
  CursorKind cursor = CursorKind::Arrow;
  // Kept so ApplyCursor calls the backend only on a change; setting -1 makes the next ApplyCursor
  // call it again.
  int cursorDrawn = -1;  // what the backend was last told: -1 unknown
  POINT pointer{};
  HWND focus = nullptr;
  // Once any focus event has arrived, GetForegroundWindow trusts focus, even when it is null,
  // instead of picking the first visible window.
  bool focusReported = false;
  std::string composition;
  int compositionCursor = 0;
  std::vector<uint32_t> clauses;  // byte offsets: 0, the clause starts, the end
  bool composing = false;
  // Composition results waiting in the queue, and the one of the message taken last.
  std::deque<std::string> results;
  std::string result;
  std::map<int, IconImage> icons;
  std::map<int, CursorImage> cursors;
  std::vector<RecordedMessageBox> boxes;
  // The live drop records. Every lookup checks this set, so a finished or unknown handle finds
  // nothing.
  std::set<DropRecord*> drops;
  WindowBackend* backend = nullptr;
  bool backendStarted = false;
  // Users other than the windows that keep the display system open (HoldDisplaySystem).
  int displayHolds = 0;
  bool screenSaverEnabled = true;
};

// Created on first use and never destroyed, so calls made during static destruction still find it.
LayerState& S() {
  static auto* state = new LayerState;
  return *state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Thread ids as ints: the keys of the queues and the owners recorded for windows and timers.
int ThisThread() { return static_cast<int>(GetCurrentThreadId()); }

// Created on first use (SDL unless a test backend was chosen); creating it does not start it,
// EnsureBackend does.
WindowBackend& Backend() {
  LayerState& s = S();
  if (s.backend == nullptr) s.backend = CreateSdlWindowBackend();
  return *s.backend;
}

// Starts the backend once; a failed start is tried again on the next call. The screen saver
// setting is pushed on each start, since it may have changed while the backend was stopped.
bool EnsureBackend() {
  LayerState& s = S();
  if (!s.backendStarted) {
    s.backendStarted = Backend().Start();
    if (s.backendStarted) Backend().EnableScreenSaver(s.screenSaverEnabled);
  }
  return s.backendStarted;
}

// A handle is the window's id cast to a pointer. Ids start at 1 and nextWindowId only grows, so a
// handle of a destroyed window finds no record.
HWND ToHandle(uintptr_t id) { return reinterpret_cast<HWND>(id); }
uintptr_t ToId(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Takes no lock; every caller already holds the mutex.
WindowRecord* Find(HWND window) {
  auto it = S().windows.find(ToId(window));
  return it == S().windows.end() ? nullptr : &it->second;
}

// A linear search over the windows; a native of 0 maps to the highest id, the most recently
// created window.
HWND FindByNative(uintptr_t native) {
  LayerState& s = S();
  if (native == 0) {
    // The most recent window stands for events that name none.
    return s.windows.empty() ? nullptr : ToHandle(s.windows.rbegin()->first);
  }
  for (auto& [id, rec] : s.windows) {
    if (rec.native == native) return ToHandle(id);
  }
  return nullptr;
}

// Frame thickness of a window with these styles (this layer's own frame model).
RECT FrameOf(uint32_t style, uint32_t exStyle) {
  // The frame is this layer's own: the backend only ever hears of the client area.
  int border = 0;
  int caption = 0;
  // Both caption bits are needed. With WS_CAPTION and WS_EX_CLIENTEDGE the frame is 5 on the left,
  // right and bottom, and 5 + 23 = 28 at the top.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    border = 3;
    caption = 23;
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  return RECT{border, border + caption, border, border};
}

RECT ClientRectOnScreen(const WindowRecord& rec) {
  RECT f = FrameOf(rec.style, rec.exStyle);
  // Outer {100,100,740,580} with a caption and no edge gives a client area of {103,126,737,577},
  // which is 634 by 451.
  RECT c{rec.rect.left + f.left, rec.rect.top + f.top, rec.rect.right - f.right,
         rec.rect.bottom - f.bottom};
  // An outer rectangle smaller than its frame gives an empty client area at the inner corner, not
  // a negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Sends the client area, in screen coordinates, to the backend; the backend is never told the
// outer rectangle.
void PushNativeGeometry(const WindowRecord& rec) {
  RECT c = ClientRectOnScreen(rec);
  Backend().SetNativeGeometry(rec.native, c.left, c.top, c.right - c.left, c.bottom - c.top);
}

// Grows the pending area to the bounding box, in client coordinates; a null rect means the whole
// client area. Pending {0,0,10,10} plus {5,5,20,8} becomes {0,0,20,10}.
void Invalidate(WindowRecord& rec, const RECT* rect) {
  RECT c = ClientRectOnScreen(rec);
  RECT whole{0, 0, c.right - c.left, c.bottom - c.top};
  RECT r = rect != nullptr ? *rect : whole;
  if (!rec.invalid) {
    rec.invalidRect = r;
  } else {
    rec.invalidRect.left = std::min(rec.invalidRect.left, r.left);
    rec.invalidRect.top = std::min(rec.invalidRect.top, r.top);
    rec.invalidRect.right = std::max(rec.invalidRect.right, r.right);
    rec.invalidRect.bottom = std::max(rec.invalidRect.bottom, r.bottom);
  }
  rec.invalid = true;
}

// The flags come from the state at event time, not from the key state of the messages taken so
// far.
WPARAM MouseKeyFlags() { return S().inputFlags; }

void NoteInputFlag(WPARAM flag, bool down) {
  if (down) {
    S().inputFlags |= flag;
  } else {
    S().inputFlags &= ~flag;
  }
}

// Queues a message on the thread that owns the window (or on `thread` for thread
// messages). A mouse move replaces one that is still last in the queue.
void PostLocked(HWND window, int thread, UINT message, WPARAM wParam, LPARAM lParam,
                bool atFront = false) {
  // operator[] creates the queue of a thread that has none yet.
  LayerState& s = S();
  ThreadQueue& q = s.queues[thread];
  // The time and pointer are stamped when the message is posted, not when it is taken.
  MSG m{window, message, wParam, lParam, TimeGetTime(), s.pointer};
  // Only a mouse move for the same window that is still last is replaced, so unread motion
  // collapses to the newest position and nothing else is reordered.
  if (message == WM_MOUSEMOVE && !q.posted.empty() && q.posted.back().message == WM_MOUSEMOVE &&
      q.posted.back().hwnd == window) {
    q.posted.back() = m;
    return;
  }
  // TranslateMessage posts at the front so its WM_CHAR comes next, ahead of anything queued after
  // the key press.
  if (atFront) {
    q.posted.push_front(m);
  } else {
    q.posted.push_back(m);
  }
}

// Messages for unknown windows are dropped silently.
void PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* rec = Find(window);
  if (rec != nullptr) PostLocked(window, rec->thread, message, wParam, lParam);
}

// The toggle bit flips and the press count grows only from up to down, so repeated key downs while
// the key is held count once. Two downs then an up flip the toggle once and add one press.
void PressKey(int vk, bool down) {
  uint8_t* k = S().keys;
  // Code 0, which the keymap gives for an unmapped key, and codes past 255 are ignored.
  if (vk <= 0 || vk > 255) return;
  if (down) {
    if (!(k[vk] & 0x80)) {
      k[vk] ^= 0x01;
      ++S().keyPresses[vk];
    }
    k[vk] |= 0x80;
  } else {
    k[vk] &= static_cast<uint8_t>(~0x80);
  }
}

// A generic modifier is down while either side is. A press is counted only when the generic goes
// from up to down, so right Shift pressed while left Shift is held does not count again.
void RecomputeGenericModifiers() {
  uint8_t* k = S().keys;
  uint32_t* presses = S().keyPresses;
  auto merge = [k, presses](int generic, int left, int right) {
    const bool down = ((k[left] | k[right]) & 0x80) != 0;
    if (down) {
      if (!(k[generic] & 0x80)) ++presses[generic];
      k[generic] |= 0x80;
    } else {
      k[generic] &= static_cast<uint8_t>(~0x80);
    }
  };
  merge(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  merge(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  merge(VK_MENU, VK_LMENU, VK_RMENU);
}

// The key state follows the messages as they are taken out of the queue.
void NoteTaken(const MSG& m) {
  // Only messages that are removed reach here, so a message peeked without PM_REMOVE leaves the
  // key state as it was.
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      // TranslateEvent put the HID usage in bits 16 to 23 of lParam.
      const int usage = static_cast<int>((m.lParam >> 16) & 0xFF);
      // Right Shift (usage 229) comes as wParam VK_SHIFT and sided VK_RSHIFT, so both are pressed.
      // The Windows keys have sided equal to wParam and are pressed once.
      const int sided = SidedVirtualKeyFromScancode(usage);
      PressKey(static_cast<int>(m.wParam), down);
      if (sided != 0 && sided != static_cast<int>(m.wParam)) PressKey(sided, down);
      // Run after both presses, so releasing left Shift while right Shift is held first clears
      // VK_SHIFT and then sets it again from VK_RSHIFT.
      RecomputeGenericModifiers();
      break;
    }
    case WM_LBUTTONDOWN: PressKey(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: PressKey(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: PressKey(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: PressKey(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: PressKey(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: PressKey(VK_MBUTTON, false); break;
    case WM_IME_COMPOSITION:
      // Results move into result in queue order, so reading GCS_RESULTSTR after taking a message
      // gives the text of that message.
      if ((m.lParam & GCS_RESULTSTR) != 0 && !S().results.empty()) {
        S().result = std::move(S().results.front());
        S().results.pop_front();
      }
      break;
    default: break;
  }
}

// These usages set bit 24 of a key message's lParam.
bool IsExtendedKey(int usage) {
  // Navigation cluster, arrows, keypad Enter and '/', right Control and Alt.
  return (usage >= 73 && usage <= 82) || usage == 84 || usage == 88 || usage == 228 ||
         usage == 230 || usage == 70;
}

// The CP932 bytes of the first `characters` characters of composition text (UTF-8, as the
// backend counts in characters); a character without a CP932 form takes none.
uint32_t Cp932BytesBefore(const std::string& utf8, int characters) {
  // Characters without a CP932 form are skipped here as they are in the composition text, so the
  // offsets match that text.
  const std::string_view prefix = std::string_view(utf8).substr(0, Utf8PrefixBytes(utf8, characters));
  return static_cast<uint32_t>(Utf8ToCp932Skipping(prefix).size());
}

// The composition's clauses from the part being converted: the text before it, the
// part itself and the text after it, as byte offsets of the CP932 text.
std::vector<uint32_t> ClausesOf(const std::string& utf8, int cursor, int selection) {
  // Four characters of two CP932 bytes each, with cursor 1 and selection 2, give a total of 8, a
  // start of 2 and an end of 6, so the result is {0,2,6,8}. Cursor 0 with no selection gives
  // {0,8}.
  std::vector<uint32_t> offsets{0};
  const size_t total = Utf8ToCp932Skipping(utf8).size();
  // When nothing converts, there are no clauses at all, not even {0}.
  if (total == 0) return {};
  const uint32_t start = Cp932BytesBefore(utf8, cursor);
  const uint32_t end = selection > 0 ? Cp932BytesBefore(utf8, cursor + selection) : start;
  // A boundary at 0 or at the total is left out, so no clause is empty and no offset appears
  // twice.
  if (start > 0 && start < total) offsets.push_back(start);
  if (end > start && end < total) offsets.push_back(end);
  offsets.push_back(static_cast<uint32_t>(total));
  return offsets;
}

// A window whose class is missing uses the IDI_APPLICATION id. When no image is registered for the
// id, the backend gets no pixels.
void ApplyClassIcon(const WindowRecord& rec) {
  LayerState& s = S();
  auto cls = s.classes.find(rec.className);
  const int id = cls != s.classes.end() ? cls->second.iconId : IDI_APPLICATION;
  auto icon = s.icons.find(id);
  if (icon == s.icons.end()) {
    Backend().SetNativeIcon(rec.native, nullptr, 0, 0);
  } else {
    Backend().SetNativeIcon(rec.native, icon->second.argb.data(), icon->second.width, icon->second.height);
  }
}

// Id 0, or an id with no registered image, sends no pixels.
void ApplyWindowCursor(const WindowRecord& rec) {
  LayerState& s = S();
  auto cursor = s.cursors.find(rec.cursorId);
  if (rec.cursorId == 0 || cursor == s.cursors.end()) {
    Backend().SetNativeCursor(rec.native, nullptr, 0, 0, 0, 0);
  } else {
    const CursorImage& c = cursor->second;
    Backend().SetNativeCursor(rec.native, c.argb.data(), c.width, c.height, c.hotX, c.hotY);
  }
}

// Runs under the mutex, from TakeInEvents.
void TranslateEvent(const InputEvent& e) {
  LayerState& s = S();
  using K = InputEvent::Kind;
  // A display change goes to every window, not to the one the event names; it is dropped when the
  // desktop mode cannot be read.
  if (e.kind == K::DisplayChanged) {
    DisplayMode mode{};
    if (!Backend().GetDesktop(mode)) return;
    for (auto& [id, rec] : s.windows) {
      PostLocked(ToHandle(id), rec.thread, WM_DISPLAYCHANGE, static_cast<WPARAM>(mode.bitsPerPixel),
                 MakeLParam(mode.width, mode.height));
    }
    return;
  }
  // Quit goes to the lowest id, the oldest window; every other event goes to the window it names,
  // or to the newest when it names none.
  HWND window = e.kind == K::Quit ? (s.windows.empty() ? nullptr : ToHandle(s.windows.begin()->first))
                                  : FindByNative(e.native);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return;
  // Taken before the switch, so Moved and Resized compare against the geometry from before the
  // event.
  const RECT client = ClientRectOnScreen(*rec);
  // The pointer is kept in screen coordinates: the client origin plus the event's client position.
  auto notePointer = [&](int x, int y) { s.pointer = POINT{client.left + x, client.top + y}; };

  switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp: {
      const bool down = e.kind == K::KeyDown;
      // The keyboard device is fed before the virtual key check, so keys without a virtual code
      // still reach it.
      NoteKeyboardEvent(e.scancode, down);
      const int vk = VirtualKeyFromScancode(e.scancode);
      if (vk == 0) return;
      // The generic lookup gives VK_SHIFT and VK_CONTROL for either side, so both sides drive the
      // same flag.
      if (vk == VK_SHIFT) NoteInputFlag(MK_SHIFT, down);
      if (vk == VK_CONTROL) NoteInputFlag(MK_CONTROL, down);
      const bool sys = e.alt || vk == VK_F10 || vk == VK_MENU;
      // Right arrow (usage 79) pressed with no Alt and no repeat gives 1 | 0x4F0000 | 1 << 24 =
      // 0x014F0001; its release adds bits 30 and 31, giving 0xC14F0001.
      uint32_t l = 1u | (static_cast<uint32_t>(e.scancode & 0xFF) << 16);
      if (IsExtendedKey(e.scancode)) l |= 1u << 24;
      if (e.alt) l |= 1u << 29;
      if (!down || e.repeat) l |= 1u << 30;
      if (!down) l |= 1u << 31;
      const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      PostToWindow(window, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(l));
      break;
    }
    case K::Text: {
      const std::string text = Utf8ToCp932Skipping(e.text);
      // While a composition is open, committed text ends it. Otherwise each CP932 byte is a
      // WM_CHAR, so a double-byte character sends its lead byte first, then its trail byte.
      if (rec->imeEnabled && s.composing) {
        // The text that ends a composition is its result.
        s.composing = false;
        s.composition.clear();
        s.compositionCursor = 0;
        s.clauses.clear();
        // Queued here; NoteTaken moves it into result when this WM_IME_COMPOSITION is taken.
        s.results.push_back(text);
        PostToWindow(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR | GCS_COMPSTR | GCS_CURSORPOS | GCS_COMPCLAUSE);
        PostToWindow(window, WM_IME_ENDCOMPOSITION, 0, 0);
        break;
      }
      for (unsigned char c : text) PostToWindow(window, WM_CHAR, c, 1);
      break;
    }
    case K::Editing: {
      if (!rec->imeEnabled) return;
      // Empty editing text cancels the composition. The composition message has lParam 0, so there
      // is nothing to read.
      if (e.text.empty()) {
        if (!s.composing) return;
        s.composing = false;
        s.composition.clear();
        s.compositionCursor = 0;
        s.clauses.clear();
        PostToWindow(window, WM_IME_COMPOSITION, 0, 0);
        PostToWindow(window, WM_IME_ENDCOMPOSITION, 0, 0);
        return;
      }
      // The start message is posted only on the first editing event of a composition.
      if (!s.composing) PostToWindow(window, WM_IME_STARTCOMPOSITION, 0, 0);
      s.composing = true;
      s.composition = Utf8ToCp932Skipping(e.text);
      // The cursor arrives in characters; the layer reports it in bytes.
      s.compositionCursor = static_cast<int>(Cp932BytesBefore(e.text, e.cursor));
      s.clauses = ClausesOf(e.text, e.cursor, e.selection);
      PostToWindow(window, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS | GCS_COMPCLAUSE);
      break;
    }
    case K::MouseMotion:
      // The device gets the relative motion; the message gets the absolute client position.
      NoteMouseMotionEvent(e.dx, e.dy);
      notePointer(e.x, e.y);
      PostToWindow(window, WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(e.x, e.y));
      break;
    case K::MouseButtonDown:
    case K::MouseButtonUp: {
      const bool down = e.kind == K::MouseButtonDown;
      // The device sees every button, side buttons included; only buttons 1 to 3 become messages.
      NoteMouseButtonEvent(e.button, down);
      UINT message;
      switch (e.button) {
        case 1: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; NoteInputFlag(MK_LBUTTON, down); break;
        case 2: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; NoteInputFlag(MK_MBUTTON, down); break;
        case 3: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; NoteInputFlag(MK_RBUTTON, down); break;
        default: return;
      }
      notePointer(e.x, e.y);
      PostToWindow(window, message, MouseKeyFlags(), MakeLParam(e.x, e.y));
      break;
    }
    case K::MouseWheel: {
      // Events with only horizontal wheel motion give nothing. The device gets the whole notch
      // count, the message only its sign: wheelY 3 gives the device 3 and the message
      // +WHEEL_DELTA.
      if (e.wheelY == 0) return;
      NoteMouseWheelEvent(e.wheelY);
      const int delta = e.wheelY > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
      // The position is the last pointer noted, in screen coordinates, since wheel events carry
      // none.
      PostToWindow(window, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(MouseKeyFlags()), delta),
                   MakeLParam(s.pointer.x, s.pointer.y));
      break;
    }
    case K::FocusGained:
    case K::FocusLost: {
      const bool gained = e.kind == K::FocusGained;
      s.focusReported = true;
      if (gained) {
        s.focus = window;
      } else if (s.focus == window) {
        s.focus = nullptr;
      }
      // A window that takes the focus is shown: one left minimized without the desktop
      // saying so (no window manager iconifies it) is restored first, as the desktop
      // restores a minimized window it activates, so that its activation reads as shown.
      if (gained && rec->minimized) {
        rec->minimized = false;
        Invalidate(*rec, nullptr);
        PostToWindow(window, WM_SIZE, SIZE_RESTORED,
                     MakeLParam(client.right - client.left, client.bottom - client.top));
      }
      PostToWindow(window, WM_ACTIVATEAPP, gained ? 1 : 0, 0);
      // After the restore above, a window that gains focus always reports 0 in the high word.
      PostToWindow(window, WM_ACTIVATE, MakeWParam(gained ? WA_ACTIVE : WA_INACTIVE, rec->minimized ? 1 : 0),
                   0);
      break;
    }
    case K::Moved: {
      const RECT f = FrameOf(rec->style, rec->exStyle);
      if (client.left == e.x && client.top == e.y) return;  // our own move coming back
      // The outer size stays, and the outer origin is the client origin less the frame: a
      // captioned window whose client area moves to (200,150) gets an outer origin of (197,124).
      const int w = rec->rect.right - rec->rect.left;
      const int h = rec->rect.bottom - rec->rect.top;
      rec->rect = RECT{e.x - f.left, e.y - f.top, e.x - f.left + w, e.y - f.top + h};
      PostToWindow(window, WM_MOVE, 0, MakeLParam(e.x, e.y));
      break;
    }
    case K::Resized: {
      // A report of the size the window already has, such as its own resize coming back, is
      // ignored.
      if (client.right - client.left == e.x && client.bottom - client.top == e.y) return;
      const RECT f = FrameOf(rec->style, rec->exStyle);
      // The outer rectangle becomes the new client area plus the frame: a captioned 800 by 600
      // client area gives an outer 806 by 629.
      rec->rect.right = rec->rect.left + f.left + e.x + f.right;
      rec->rect.bottom = rec->rect.top + f.top + e.y + f.bottom;
      Invalidate(*rec, nullptr);
      PostToWindow(window, WM_SIZE, SIZE_RESTORED, MakeLParam(e.x, e.y));
      break;
    }
    case K::Minimized:
      // A repeated minimize is ignored; the message carries a size of 0.
      if (rec->minimized) return;
      rec->minimized = true;
      PostToWindow(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case K::Maximized:
      rec->maximized = true;
      rec->minimized = false;
      PostToWindow(window, WM_SIZE, SIZE_MAXIMIZED,
                   MakeLParam(client.right - client.left, client.bottom - client.top));
      break;
    case K::Restored:
      // Only a change of state posts a message.
      if (!rec->minimized && !rec->maximized) return;
      rec->minimized = rec->maximized = false;
      Invalidate(*rec, nullptr);
      PostToWindow(window, WM_SIZE, SIZE_RESTORED,
                   MakeLParam(client.right - client.left, client.bottom - client.top));
      break;
    case K::Exposed:
      // Only marks the window; PeekMessage makes the WM_PAINT once the queue is empty.
      Invalidate(*rec, nullptr);
      break;
    case K::CloseRequest:
    case K::Quit:
      // Both become SC_CLOSE, which DefWindowProc turns into WM_CLOSE and then DestroyWindow.
      PostToWindow(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case K::MouseLeave:
      // A leave is reported only after TrackMouseLeave asked for it.
      if (!rec->trackingLeave) return;
      rec->trackingLeave = false;
      PostToWindow(window, WM_MOUSELEAVE, 0, 0);
      break;
    case K::DropFiles: {
      // The record belongs to drops from here until DragFinish, ForgetDrop or the test reset.
      auto* drop = new DropRecord;
      for (const std::string& name : e.files) {
        std::string cp932;
        if (Utf8ToCp932(name, cp932)) drop->names.push_back(cp932);
      }
      // When no name converts, no message is posted.
      if (drop->names.empty()) {
        delete drop;
        return;
      }
      s.drops.insert(drop);
      PostToWindow(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
      break;
    }
    case K::DisplayChanged:
      break;
  }
}

// Frees the drop record of a WM_DROPFILES message that no window procedure will see:
// nothing could finish it any more.
void ForgetDrop(const MSG& m) {
  // Erasing from drops first means a record already finished is never deleted twice.
  if (m.message != WM_DROPFILES) return;
  auto* drop = reinterpret_cast<DropRecord*>(m.wParam);
  if (S().drops.erase(drop) != 0) delete drop;
}

// Events are drained only on threads that own windows, so they are taken in where their messages
// can be read.
bool ThreadOwnsWindows(int thread) {
  for (auto& [id, rec] : S().windows) {
    if (rec.thread == thread) return true;
  }
  return false;
}

// Every peek drains all pending backend events; nothing happens while the backend is stopped.
void TakeInEvents(int thread) {
  LayerState& s = S();
  if (!s.backendStarted || !ThreadOwnsWindows(thread)) return;
  InputEvent e;
  while (Backend().PollEvent(e)) TranslateEvent(e);
}

// The backend is told only on a change; cursorDrawn of -1 forces the call.
void ApplyCursor() {
  LayerState& s = S();
  const int drawn = (s.cursorCount >= 0 && s.cursor != CursorKind::None) ? 1 : 0;
  if (drawn == s.cursorDrawn) return;
  s.cursorDrawn = drawn;
  if (s.backendStarted) Backend().ShowSystemCursor(drawn != 0);
}

// The backend stops once neither a window nor a hold of the display system is left.
void StopBackendWhenUnused() {
  LayerState& s = S();
  // A hold taken by HoldDisplaySystem keeps the backend running after the last window goes.
  if (!s.windows.empty() || s.displayHolds > 0 || !s.backendStarted) return;
  Backend().Stop();
  s.backendStarted = false;
  // Makes the next start send the cursor visibility again.
  s.cursorDrawn = -1;
  // Nothing reports the release of what was held when the windows went.
  ResetInputDeviceStates();
}

// Timers of the window go with it, and the focus is cleared if it pointed at the window. Messages
// already queued stay; DispatchMessage and DiscardStaleMessages deal with them.
void DestroyNativeAndForget(uintptr_t id) {
  LayerState& s = S();
  auto it = s.windows.find(id);
  if (it == s.windows.end()) return;
  const HWND window = ToHandle(id);
  std::erase_if(s.timers, [window](const TimerRecord& t) { return t.window == window; });
  Backend().DestroyNative(it->second.native);
  s.windows.erase(it);
  if (s.focus == window) s.focus = nullptr;
  StopBackendWhenUnused();
}

}  // namespace

// --- backends ---

WindowBackend& CurrentWindowBackend() { return Backend(); }

// Does nothing while any window or hold uses the current backend.
void UseSdlWindowBackend() {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (!s.windows.empty() || s.displayHolds > 0) return;
  if (s.backendStarted) Backend().Stop();
  s.backendStarted = false;
  s.backend = CreateSdlWindowBackend();
}

bool SdlWindowBackendInUse() {
  Lock guard(S().mutex);
  return &Backend() == CreateSdlWindowBackend();
}

// The scripted backend is made once and reused. It is switched to only when nothing uses the
// current backend, yet it is returned either way.
ScriptedWindowBackend& UseScriptedWindowBackend() {
  static auto* scripted = new ScriptedWindowBackend;
  LayerState& s = S();
  Lock guard(s.mutex);
  if (s.backend != scripted && s.windows.empty() && s.displayHolds == 0) {
    if (s.backendStarted) Backend().Stop();
    s.backendStarted = false;
    s.backend = scripted;
  }
  return *scripted;
}

// keyPresses is left as it is, in line with its never-reset rule.
void ResetMessageLayerForTests() {
  LayerState& s = S();
  Lock guard(s.mutex);
  s.displayHolds = 0;
  while (!s.windows.empty()) DestroyNativeAndForget(s.windows.begin()->first);
  StopBackendWhenUnused();
  s.classes.clear();
  s.queues.clear();
  s.timers.clear();
  std::memset(s.keys, 0, sizeof s.keys);
  s.inputFlags = 0;
  s.screenSaverEnabled = true;
  s.cursorCount = 0;
  s.cursor = CursorKind::Arrow;
  s.cursorDrawn = -1;
  s.pointer = POINT{};
  s.focus = nullptr;
  s.focusReported = false;
  s.composition.clear();
  s.composing = false;
  s.compositionCursor = 0;
  s.clauses.clear();
  s.results.clear();
  s.result.clear();
  s.icons.clear();
  s.cursors.clear();
  ResetInputDeviceStates();
  s.boxes.clear();
  for (DropRecord* d : s.drops) delete d;
  s.drops.clear();
}

// --- classes and windows ---

bool RegisterWindowClass(const WindowClass& windowClass) {
  LayerState& s = S();
  Lock guard(s.mutex);
  // An empty name or no procedure is refused; for a repeated name emplace keeps the first class
  // and returns false.
  if (windowClass.name.empty() || windowClass.proc == nullptr) return false;
  return s.classes.emplace(windowClass.name, windowClass).second;
}

bool UnregisterWindowClass(const char* name) {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (name == nullptr) return false;
  auto it = s.classes.find(name);
  if (it == s.classes.end()) return false;
  // Refused while any window of the class exists.
  for (auto& [id, rec] : s.windows) {
    if (rec.className == name) return false;
  }
  s.classes.erase(it);
  return true;
}

// The new icon is applied at once to every existing window of the class.
bool SetClassIcon(const char* name, int iconId) {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (name == nullptr) return false;
  auto it = s.classes.find(name);
  if (it == s.classes.end()) return false;
  it->second.iconId = iconId;
  for (auto& [id, rec] : s.windows) {
    if (rec.className == name) ApplyClassIcon(rec);
  }
  return true;
}

bool RegisterIconResource(int iconId, const uint32_t* argb, int width, int height) {
  LayerState& s = S();
  Lock guard(s.mutex);
  // The pixels are copied, so the caller keeps its buffer; width times height is taken in size_t.
  if (argb == nullptr || width <= 0 || height <= 0 || width > 256 || height > 256) return false;
  IconImage& icon = s.icons[iconId];
  icon.argb.assign(argb, argb + static_cast<size_t>(width) * height);
  icon.width = width;
  icon.height = height;
  // Registering again under the same id updates every live window whose class uses it.
  for (auto& [id, rec] : s.windows) {
    auto cls = s.classes.find(rec.className);
    if (cls != s.classes.end() && cls->second.iconId == iconId) ApplyClassIcon(rec);
  }
  return true;
}

bool RegisterCursorResource(int cursorId, const uint32_t* argb, int width, int height, int hotX, int hotY) {
  LayerState& s = S();
  Lock guard(s.mutex);
  // Id 0 is kept for the arrow, and the hot spot must fall inside the image.
  if (cursorId == 0 || argb == nullptr || width <= 0 || height <= 0 || width > 256 || height > 256 || hotX < 0 ||
      hotY < 0 || hotX >= width || hotY >= height) {
    return false;
  }
  CursorImage& cursor = s.cursors[cursorId];
  cursor.argb.assign(argb, argb + static_cast<size_t>(width) * height);
  cursor.width = width;
  cursor.height = height;
  cursor.hotX = hotX;
  cursor.hotY = hotY;
  for (auto& [id, rec] : s.windows) {
    if (rec.cursorId == cursorId) ApplyWindowCursor(rec);
  }
  return true;
}

bool SetWindowCursor(HWND window, int cursorId) {
  LayerState& s = S();
  Lock guard(s.mutex);
  WindowRecord* rec = Find(window);
  // Id 0 is always accepted; any other id must already be registered.
  if (rec == nullptr || (cursorId != 0 && s.cursors.count(cursorId) == 0)) return false;
  rec->cursorId = cursorId;
  ApplyWindowCursor(*rec);
  return true;
}

HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                    int x, int y, int width, int height) {
  LayerState& s = S();
  HWND window;
  {
    Lock guard(s.mutex);
    if (className == nullptr) return nullptr;
    auto cls = s.classes.find(className);
    if (cls == s.classes.end()) return nullptr;
    // The first window starts the backend.
    if (!EnsureBackend()) return nullptr;
    WindowRecord rec;
    rec.thread = ThisThread();
    rec.className = className;
    rec.proc = cls->second.proc;
    rec.style = style;
    rec.exStyle = exStyle;
    rec.rect = RECT{x, y, x + width, y + height};
    rec.title = title != nullptr ? title : "";
    rec.visible = (style & WS_VISIBLE) != 0;
    NativeWindowParams params;
    params.titleUtf8 = Cp932ToUtf8Lossy(rec.title);
    // The backend is given the client area; the frame stays in this layer.
    const RECT c = ClientRectOnScreen(rec);
    params.x = c.left;
    params.y = c.top;
    params.width = c.right - c.left;
    params.height = c.bottom - c.top;
    params.visible = rec.visible;
    params.decorated = (style & WS_CAPTION) == WS_CAPTION;
    params.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    rec.native = Backend().CreateNative(params);
    if (rec.native == 0) {
      if (s.windows.empty()) {
        Backend().Stop();
        s.backendStarted = false;
      }
      return nullptr;
    }
    // A visible window starts with its whole client area invalid, so the first peek gives a
    // WM_PAINT.
    if (rec.visible) Invalidate(rec, nullptr);
    ApplyClassIcon(rec);
    const uintptr_t id = s.nextWindowId++;
    s.windows.emplace(id, rec);
    window = ToHandle(id);
    // Makes ApplyCursor send the cursor visibility again, now that a new window exists.
    s.cursorDrawn = -1;
    ApplyCursor();
  }
  // Sent after the lock is released, so the procedure can call back into the layer; its result is
  // ignored.
  SendMessage(window, WM_CREATE, 0, 0);
  return window;
}

bool DestroyWindow(HWND window) {
  LayerState& s = S();
  {
    Lock guard(s.mutex);
    WindowRecord* rec = Find(window);
    // A second call during destruction returns false.
    if (rec == nullptr || rec->destroying) return false;
    rec->destroying = true;
  }
  // The record stays until both are sent, so SendMessage still reaches the procedure.
  SendMessage(window, WM_DESTROY, 0, 0);
  SendMessage(window, WM_NCDESTROY, 0, 0);
  Lock guard(s.mutex);
  DestroyNativeAndForget(ToId(window));
  return true;
}

bool IsWindow(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && !rec->destroying;
}

bool ShowWindow(HWND window, int command) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  // The return value is the visibility before the call.
  const bool wasVisible = rec->visible;
  switch (command) {
    case SW_HIDE:
      rec->visible = false;
      rec->style &= ~WS_VISIBLE;
      Backend().SetNativeVisible(rec->native, false);
      break;
    // Minimizing leaves visible as it was.
    case SW_MINIMIZE:
      rec->minimized = true;
      Backend().SetNativeMinimized(rec->native, true);
      break;
    default:
      if (command == SW_RESTORE && rec->minimized) {
        rec->minimized = false;
        Backend().SetNativeMinimized(rec->native, false);
      }
      rec->visible = true;
      rec->style |= WS_VISIBLE;
      Backend().SetNativeVisible(rec->native, true);
      // A window that becomes visible is invalidated whole.
      if (!wasVisible) Invalidate(*rec, nullptr);
      break;
  }
  return wasVisible;
}

bool IsWindowVisible(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && rec->visible;
}

bool IsIconic(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && rec->minimized;
}

bool IsZoomed(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && rec->maximized;
}

bool UpdateWindow(HWND window) {
  bool paint;
  {
    Lock guard(S().mutex);
    WindowRecord* rec = Find(window);
    if (rec == nullptr) return false;
    // WM_PAINT is sent directly, bypassing the queue, and only when a paint is pending.
    paint = rec->visible && rec->invalid && !rec->minimized;
  }
  if (paint) SendMessage(window, WM_PAINT, 0, 0);
  return true;
}

bool SetWindowText(HWND window, const char* cp932Title) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  rec->title = cp932Title != nullptr ? cp932Title : "";
  Backend().SetNativeTitle(rec->native, Cp932ToUtf8Lossy(rec->title));
  return true;
}

std::string GetWindowText(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr ? rec->title : std::string();
}

uint32_t GetWindowStyle(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr ? rec->style : 0;
}

uint32_t GetWindowExStyle(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr ? rec->exStyle : 0;
}

bool SetWindowStyle(HWND window, uint32_t style) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  // The outer rectangle stays; the client area follows the new frame.
  rec->style = style;
  Backend().SetNativeDecorated(rec->native, (style & WS_CAPTION) == WS_CAPTION);
  PushNativeGeometry(*rec);
  if (((style & WS_VISIBLE) != 0) != rec->visible) {
    rec->visible = (style & WS_VISIBLE) != 0;
    Backend().SetNativeVisible(rec->native, rec->visible);
  }
  return true;
}

bool SetWindowExStyle(HWND window, uint32_t exStyle) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  rec->exStyle = exStyle;
  Backend().SetNativeTopmost(rec->native, (exStyle & WS_EX_TOPMOST) != 0);
  PushNativeGeometry(*rec);
  return true;
}

bool GetWindowRect(HWND window, RECT& rect) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  rect = rec->rect;
  return true;
}

bool GetClientRect(HWND window, RECT& rect) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  const RECT c = ClientRectOnScreen(*rec);
  rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return true;
}

bool ClientToScreen(HWND window, POINT& point) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  const RECT c = ClientRectOnScreen(*rec);
  point.x += c.left;
  point.y += c.top;
  return true;
}

bool AdjustWindowRectEx(RECT& rect, uint32_t style, uint32_t exStyle) {
  const RECT f = FrameOf(style, exStyle);
  rect.left -= f.left;
  rect.top -= f.top;
  rect.right += f.right;
  rect.bottom += f.bottom;
  return true;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  LayerState& s = S();
  bool moved = false;
  bool sized = false;
  RECT client{};
  {
    Lock guard(s.mutex);
    WindowRecord* rec = Find(window);
    if (rec == nullptr) return false;
    RECT r = rec->rect;
    if (!(flags & SWP_NOMOVE)) {
      const int w = r.right - r.left;
      const int h = r.bottom - r.top;
      // A move keeps the current size.
      r = RECT{x, y, x + w, y + h};
    }
    if (!(flags & SWP_NOSIZE)) {
      r.right = r.left + width;
      r.bottom = r.top + height;
    }
    // Compared with the old rectangle, so a call that changes nothing sends no WM_MOVE or WM_SIZE.
    moved = r.left != rec->rect.left || r.top != rec->rect.top;
    sized = (r.right - r.left) != (rec->rect.right - rec->rect.left) ||
            (r.bottom - r.top) != (rec->rect.bottom - rec->rect.top);
    rec->rect = r;
    if (moved || sized) PushNativeGeometry(*rec);
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST) {
        rec->exStyle |= WS_EX_TOPMOST;
        Backend().SetNativeTopmost(rec->native, true);
      } else if (insertAfter == HWND_NOTOPMOST) {
        rec->exStyle &= ~WS_EX_TOPMOST;
        Backend().SetNativeTopmost(rec->native, false);
      } else if (insertAfter == HWND_TOP) {
        Backend().RaiseNative(rec->native);
      }
    }
    if (flags & SWP_SHOWWINDOW) {
      if (!rec->visible) Invalidate(*rec, nullptr);
      rec->visible = true;
      rec->style |= WS_VISIBLE;
      Backend().SetNativeVisible(rec->native, true);
    }
    // SWP_NOREDRAW keeps a resize from invalidating the window.
    if (sized && !(flags & SWP_NOREDRAW)) Invalidate(*rec, nullptr);
    client = ClientRectOnScreen(*rec);
  }
  // Sent after the lock is released; WM_MOVE carries the client origin in screen coordinates.
  if (moved) SendMessage(window, WM_MOVE, 0, MakeLParam(client.left, client.top));
  if (sized) {
    SendMessage(window, WM_SIZE, SIZE_RESTORED,
                MakeLParam(client.right - client.left, client.bottom - client.top));
  }
  return true;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool SetForegroundWindow(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  Backend().RaiseNative(rec->native);
  return true;
}

bool BringWindowToTop(HWND window) { return SetForegroundWindow(window); }

// Before any focus event, the first visible window (lowest id) stands for the foreground.
HWND GetForegroundWindow() {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (s.focusReported) return s.focus;
  for (auto& [id, rec] : s.windows) {
    if (rec.visible) return ToHandle(id);
  }
  return nullptr;
}

void* GetNativeWindow(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr ? Backend().NativeObject(rec->native) : nullptr;
}

bool LockWindowClientPixels(HWND window, ClientPixels& pixels) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && Backend().LockClientPixels(rec->native, pixels);
}

bool ShowWindowClientPixels(HWND window, const RECT& rect) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && Backend().ShowClientPixels(rec->native, rect);
}

// --- messages ---

bool PeekMessage(MSG& msg, HWND window, UINT remove) {
  LayerState& s = S();
  Lock guard(s.mutex);
  const int thread = ThisThread();
  // Backend events are taken in first, so the messages they post can be returned by this same
  // call.
  TakeInEvents(thread);
  ThreadQueue& q = s.queues[thread];
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    // Order of choice: posted messages, then quit, then a made-up WM_PAINT, then the most overdue
    // timer.
    if (window != nullptr && it->hwnd != window) continue;
    msg = *it;
    if (remove & PM_REMOVE) {
      q.posted.erase(it);
      NoteTaken(msg);
    }
    return true;
  }
  // Quit is seen only when no posted message is left and no window filter is given.
  if (q.quit && window == nullptr) {
    msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, TimeGetTime(), s.pointer};
    if (remove & PM_REMOVE) q.quit = false;
    return true;
  }
  // The WM_PAINT is made up, not queued, and PM_REMOVE does not clear it; BeginPaint or
  // ValidateRect does.
  for (auto& [id, rec] : s.windows) {
    if (rec.thread != thread || !rec.visible || !rec.invalid || rec.minimized || rec.destroying) continue;
    if (window != nullptr && ToHandle(id) != window) continue;
    msg = MSG{ToHandle(id), WM_PAINT, 0, 0, TimeGetTime(), s.pointer};
    return true;
  }
  const uint32_t now = TimeGetTime();
  TimerRecord* best = nullptr;
  for (TimerRecord& t : s.timers) {
    if (t.thread != thread) continue;
    if (window != nullptr && t.window != window) continue;
    // Wrapping difference: a due time of 0xFFFFFFF0 with now at 0x10 gives late = 32.
    const int32_t late = static_cast<int32_t>(now - t.due);
    if (late < 0) continue;
    if (best == nullptr || late > static_cast<int32_t>(now - best->due)) best = &t;
  }
  if (best != nullptr) {
    msg = MSG{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->routine), now, s.pointer};
    // The next due time counts from now, not from due, so periods that were missed give one
    // message.
    if (remove & PM_REMOVE) best->due = now + best->period;
    return true;
  }
  return false;
}

// Ctrl with a letter and no Alt gives control codes 1 to 26, so Ctrl+C gives 3. The key state
// already includes the key down if it was removed.
bool TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  const int vk = static_cast<int>(msg.wParam);
  int code = 0;
  switch (vk) {
    case VK_BACK: code = 8; break;
    case VK_TAB: code = 9; break;
    case VK_RETURN: code = 13; break;
    case VK_ESCAPE: code = 27; break;
    default:
      if (vk >= 'A' && vk <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        code = vk - 'A' + 1;
      }
      break;
  }
  if (code == 0) return false;
  LayerState& s = S();
  Lock guard(s.mutex);
  PostLocked(msg.hwnd, ThisThread(), WM_CHAR, static_cast<WPARAM>(code), msg.lParam, true);
  return true;
}

LRESULT DispatchMessage(const MSG& msg) {
  // A timer with a routine calls it directly, whether or not the window still exists.
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, TimeGetTime());
    return 0;
  }
  if (msg.hwnd == nullptr) return 0;
  // A drop for a window that is gone is freed here, since no procedure will finish it.
  if (msg.message == WM_DROPFILES) {
    Lock guard(S().mutex);
    if (Find(msg.hwnd) == nullptr) {
      ForgetDrop(msg);
      return 0;
    }
  }
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LayerState& s = S();
  Lock guard(s.mutex);
  // With no window, a thread message goes to the caller's own thread.
  if (window == nullptr) {
    PostLocked(nullptr, ThisThread(), message, wParam, lParam);
    return true;
  }
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  PostLocked(window, rec->thread, message, wParam, lParam);
  return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Lock guard(S().mutex);
    WindowRecord* rec = Find(window);
    if (rec == nullptr) return 0;
    // The procedure is copied under the lock and called without it, so it may re-enter the layer;
    // an unknown window gives 0.
    proc = rec->proc;
  }
  return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  LayerState& s = S();
  Lock guard(s.mutex);
  ThreadQueue& q = s.queues[ThisThread()];
  // Calling again overwrites the code; one WM_QUIT is reported.
  q.quit = true;
  q.quitCode = exitCode;
}

void DiscardStaleMessages() {
  LayerState& s = S();
  Lock guard(s.mutex);
  ThreadQueue& q = s.queues[ThisThread()];
  // Messages for windows that no longer exist are removed and their drop records freed; thread
  // messages stay. A pending quit is cleared.
  std::erase_if(q.posted, [](const MSG& m) {
    if (m.hwnd == nullptr || Find(m.hwnd) != nullptr) return false;
    ForgetDrop(m);
    return true;
  });
  q.quit = false;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before comparing with SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_SETCURSOR: {
      LayerState& s = S();
      Lock guard(s.mutex);
      WindowRecord* rec = Find(window);
      // The class cursor is applied only while the cursor count is 0 or more.
      if (rec != nullptr && s.cursorCount >= 0) {
        auto cls = s.classes.find(rec->className);
        s.cursor = cls != s.classes.end() ? cls->second.cursor : CursorKind::Arrow;
        ApplyCursor();
      }
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Painting by default only validates the window, so no further WM_PAINT is made up.
      BeginPaint(window, ps);
      EndPaint(window, ps);
      return 0;
    }
    case WM_NCHITTEST:
      return 1;  // the client area
    default:
      return 0;
  }
}

uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t periodMs, TIMERPROC routine) {
  LayerState& s = S();
  Lock guard(s.mutex);
  int thread = ThisThread();
  if (window != nullptr) {
    WindowRecord* rec = Find(window);
    if (rec == nullptr) return 0;
    thread = rec->thread;
  } else {
    // A thread timer keeps the caller's id only if a thread timer already has it; otherwise it
    // gets the next generated id.
    bool existing = false;
    for (const TimerRecord& t : s.timers) existing |= (t.window == nullptr && t.id == id);
    if (!existing) id = s.nextThreadTimerId++;
  }
  // A period of 0 becomes 1 ms.
  if (periodMs == 0) periodMs = 1;
  const uint32_t due = TimeGetTime() + periodMs;
  for (TimerRecord& t : s.timers) {
    if (t.window == window && t.id == id) {
      t.period = periodMs;
      t.due = due;
      t.routine = routine;
      // Success must be nonzero, so id 0 is reported as 1; the timer itself stays under id 0 for
      // KillTimer.
      return id == 0 ? 1 : id;
    }
  }
  s.timers.push_back(TimerRecord{window, id, periodMs, due, routine, thread});
  return id == 0 ? 1 : id;
}

bool KillTimer(HWND window, uintptr_t id) {
  LayerState& s = S();
  Lock guard(s.mutex);
  const size_t before = s.timers.size();
  std::erase_if(s.timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
  // True only when a timer was removed.
  return s.timers.size() != before;
}

// --- paint ---

bool InvalidateRect(HWND window, const RECT* rect) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  Invalidate(*rec, rect);
  return true;
}

bool ValidateRect(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  // The whole pending area is cleared.
  rec->invalid = false;
  return true;
}

bool BeginPaint(HWND window, PAINTSTRUCT& paint) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  // When nothing is pending the paint rectangle is empty; either way the window is valid
  // afterwards.
  if (rec->invalid) {
    paint.paint = rec->invalidRect;
  } else {
    paint.paint = RECT{0, 0, 0, 0};
  }
  rec->invalid = false;
  return true;
}

bool EndPaint(HWND window, const PAINTSTRUCT&) { return IsWindow(window); }

bool FillRectBlack(HWND window, const RECT&) {
  // The native window's pixels belong to the graphics device once it runs; before that
  // the backend shows the window blank (black), so there is nothing further to draw.
  return IsWindow(window);
}

// --- cursor ---

int ShowCursor(bool show) {
  LayerState& s = S();
  Lock guard(s.mutex);
  // From 0, one hide gives -1 and hides the cursor; one show brings it back to 0.
  s.cursorCount += show ? 1 : -1;
  ApplyCursor();
  return s.cursorCount;
}

void SetCursor(CursorKind cursor) {
  LayerState& s = S();
  Lock guard(s.mutex);
  s.cursor = cursor;
  ApplyCursor();
}

CursorKind GetCursor() {
  Lock guard(S().mutex);
  return S().cursor;
}

bool IsCursorDrawn() {
  LayerState& s = S();
  Lock guard(s.mutex);
  return s.cursorCount >= 0 && s.cursor != CursorKind::None;
}

bool GetCursorPos(POINT& point) {
  LayerState& s = S();
  Lock guard(s.mutex);
  int x, y;
  // The global position comes from the backend while it runs, else the last pointer noted; the
  // call always succeeds.
  if (s.backendStarted && Backend().GetGlobalMouse(x, y)) {
    point = POINT{x, y};
  } else {
    point = s.pointer;
  }
  return true;
}

bool TrackMouseLeave(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return false;
  rec->trackingLeave = true;
  return true;
}

// --- key state ---

int16_t GetKeyState(int virtualKey) {
  Lock guard(S().mutex);
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const uint8_t k = S().keys[virtualKey];
  // Down gives 0x8000, which reads as negative; with the toggle bit it is 0x8001.
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

bool GetKeyboardState(uint8_t state[256]) {
  Lock guard(S().mutex);
  std::memcpy(state, S().keys, 256);
  return true;
}

void GetKeyPressCounts(uint32_t counts[256]) {
  Lock guard(S().mutex);
  std::memcpy(counts, S().keyPresses, sizeof S().keyPresses);
}

// --- dropped files ---

uint32_t DragQueryFile(HDROP drop, uint32_t index, char* buffer, uint32_t size) {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (drop == nullptr || s.drops.count(drop) == 0) return 0;
  // 0xFFFFFFFF asks for the count.
  if (index == 0xFFFFFFFFu) return static_cast<uint32_t>(drop->names.size());
  if (index >= drop->names.size()) return 0;
  const std::string& name = drop->names[index];
  // A null buffer gives the name's length without the terminator; otherwise the copy is cut to
  // size - 1 bytes plus a NUL, so a 10-byte name with size 4 copies 3 and returns 3.
  if (buffer == nullptr) return static_cast<uint32_t>(name.size());
  if (size == 0) return 0;
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(name.size()), size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return n;
}

void DragFinish(HDROP drop) {
  LayerState& s = S();
  Lock guard(s.mutex);
  // An unknown or already finished handle is ignored.
  if (s.drops.erase(drop) != 0) delete drop;
}

// --- input method ---

void SetImeEnabled(HWND window, bool enabled) {
  LayerState& s = S();
  Lock guard(s.mutex);
  WindowRecord* rec = Find(window);
  if (rec == nullptr) return;
  rec->imeEnabled = enabled;
  // Disabling drops an open composition without any messages; results already queued stay.
  if (!enabled) {
    s.composing = false;
    s.composition.clear();
    s.compositionCursor = 0;
    s.clauses.clear();
  }
}

bool IsImeEnabled(HWND window) {
  Lock guard(S().mutex);
  WindowRecord* rec = Find(window);
  return rec != nullptr && rec->imeEnabled;
}

bool GetImeComposition(std::string& text, int& cursorBytes) {
  LayerState& s = S();
  Lock guard(s.mutex);
  text = s.composition;
  cursorBytes = s.compositionCursor;
  return s.composing;
}

namespace {
// Copies whole CP932 characters, at most `size` bytes.
int CopyWholeCharacters(const std::string& text, void* buffer, uint32_t size) {
  // A null buffer gives the full length. A lead byte in the last place counts as one byte, and no
  // NUL is written.
  if (buffer == nullptr) return static_cast<int>(text.size());
  size_t n = 0;
  while (n < text.size()) {
    const size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    // A character is never split: with a one-byte character followed by a double-byte one and size
    // 2, one byte is copied.
    if (n + step > size) break;
    n += step;
  }
  std::memcpy(buffer, text.data(), n);
  return static_cast<int>(n);
}
}  // namespace

int ImmGetCompositionString(HWND, LPARAM kind, void* buffer, uint32_t size) {
  LayerState& s = S();
  Lock guard(s.mutex);
  switch (kind) {
    case GCS_COMPSTR: return CopyWholeCharacters(s.composition, buffer, size);
    case GCS_RESULTSTR: return CopyWholeCharacters(s.result, buffer, size);
    // The cursor position is returned directly; the buffer is not used.
    case GCS_CURSORPOS: return s.compositionCursor;
    case GCS_COMPCLAUSE: {
      const size_t all = s.clauses.size() * sizeof(uint32_t);
      if (buffer == nullptr) return static_cast<int>(all);
      // Cut to whole entries: size 10 copies 2 offsets, 8 bytes.
      const size_t n = std::min<size_t>(s.clauses.size(), size / sizeof(uint32_t));
      std::memcpy(buffer, s.clauses.data(), n * sizeof(uint32_t));
      return static_cast<int>(n * sizeof(uint32_t));
    }
    default: return -1;
  }
}

uint32_t ImmGetCandidateList(HWND, uint32_t, void*, uint32_t) { return 0; }

bool ImmGetOpenStatus(HWND window) { return IsImeEnabled(window); }

// --- clipboard ---

bool GetClipboardText(std::string& cp932) {
  LayerState& s = S();
  Lock guard(s.mutex);
  cp932.clear();
  std::string utf8;
  if (!EnsureBackend() || !Backend().GetClipboard(utf8)) return false;
  for (char c : Utf8ToCp932Skipping(utf8)) {
    // LF becomes CRLF and an existing CRLF is kept: "a\nb\r\nc" gives "a\r\nb\r\nc".
    if (c == '\n' && (cp932.empty() || cp932.back() != '\r')) cp932.push_back('\r');
    cp932.push_back(c);
  }
  return true;
}

bool SetClipboardText(const char* cp932) {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (cp932 == nullptr || !EnsureBackend()) return false;
  std::string text(cp932);
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i) {
    // CRLF becomes LF; a lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf.push_back(text[i]);
  }
  return Backend().SetClipboard(Cp932ToUtf8Lossy(lf));
}

// --- desktop ---

bool GetDesktopMode(DisplayMode& mode) {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (!EnsureBackend()) return false;
  return Backend().GetDesktop(mode);
}

bool GetDisplayModes(std::vector<DisplayMode>& modes) {
  LayerState& s = S();
  Lock guard(s.mutex);
  modes.clear();
  if (!EnsureBackend()) return false;
  return Backend().GetModes(modes);
}

bool ChangeDisplayMode(HWND window, const DisplayMode* mode) {
  LayerState& s = S();
  Lock guard(s.mutex);
  WindowRecord* rec = Find(window);
  // A null mode leaves full screen; if the backend refuses, the record is left unchanged and false
  // is returned.
  if (rec == nullptr || !Backend().SetNativeFullScreen(rec->native, mode)) return false;
  rec->fullScreen = mode != nullptr;
  rec->fullScreenMode = mode != nullptr ? *mode : DisplayMode{};
  DisplayMode shown{};
  if (mode != nullptr) {
    shown = *mode;
  } else if (!Backend().GetDesktop(shown)) {
    return true;
  }
  for (auto& [id, other] : s.windows) {
    PostLocked(ToHandle(id), other.thread, WM_DISPLAYCHANGE, static_cast<WPARAM>(shown.bitsPerPixel),
               MakeLParam(shown.width, shown.height));
  }
  return true;
}

bool HoldDisplaySystem() {
  LayerState& s = S();
  Lock guard(s.mutex);
  if (!EnsureBackend()) return false;
  // Each successful hold must be paired with ReleaseDisplaySystem, or the backend never stops.
  ++s.displayHolds;
  return true;
}

void ReleaseDisplaySystem() {
  LayerState& s = S();
  Lock guard(s.mutex);
  // Releases beyond the holds taken are ignored.
  if (s.displayHolds == 0) return;
  --s.displayHolds;
  StopBackendWhenUnused();
}

int GetDisplayRefreshRate() {
  LayerState& s = S();
  Lock guard(s.mutex);
  // The first full-screen window with a known rate wins; then the desktop rate while the backend
  // runs; otherwise 0.
  for (auto& [id, rec] : s.windows) {
    if (rec.fullScreen && rec.fullScreenMode.refreshRate > 0) return rec.fullScreenMode.refreshRate;
  }
  DisplayMode desktop{};
  if (!s.backendStarted || !Backend().GetDesktop(desktop)) return 0;
  return desktop.refreshRate > 0 ? desktop.refreshRate : 0;
}

bool GetFullScreenMode(DisplayMode& mode) {
  LayerState& s = S();
  Lock guard(s.mutex);
  for (auto& [id, rec] : s.windows) {
    if (rec.fullScreen) {
      mode = rec.fullScreenMode;
      return true;
    }
  }
  return false;
}

void SetScreenSaverEnabled(bool enabled) {
  LayerState& s = S();
  Lock guard(s.mutex);
  s.screenSaverEnabled = enabled;
  if (s.backendStarted) Backend().EnableScreenSaver(enabled);
}

DisplayRefusal DisplayStartRefusal() {
  Lock guard(S().mutex);
  // Tries to start the backend and returns an empty refusal once it runs.
  if (EnsureBackend()) return {};
  return Backend().StartRefusal();
}

// --- message boxes ---

int MessageBox(HWND owner, const char* cp932Text, const char* cp932Caption, UINT) {
  LayerState& s = S();
  std::string text = cp932Text != nullptr ? cp932Text : "";
  std::string caption = cp932Caption != nullptr ? cp932Caption : "";
  uintptr_t native = 0;
  bool show = false;
  {
    Lock guard(s.mutex);
    // Every box is recorded for TakeRecordedMessageBoxes, whether or not it is shown.
    s.boxes.push_back(RecordedMessageBox{caption, text});
    WindowRecord* rec = Find(owner);
    if (rec != nullptr) native = rec->native;
    show = s.backendStarted && !Backend().IsHeadless();
  }
  // The box waits for the player outside the layer's lock: other threads go on posting.
  if (show) {
    Backend().ShowBox(native, Cp932ToUtf8Lossy(caption), text);
  } else {
    const std::string line = Cp932ToUtf8Lossy(caption) + ": " + Cp932ToUtf8Lossy(text) + "\n";
    // With no backend or a headless one, the box becomes a line on standard error; the result of
    // the write is ignored.
    ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    (void)n;
  }
  return 1;
}

std::vector<RecordedMessageBox> TakeRecordedMessageBoxes() {
  LayerState& s = S();
  Lock guard(s.mutex);
  std::vector<RecordedMessageBox> out;
  out.swap(s.boxes);
  return out;
}

// --- single instance ---

namespace {
// Maps each descriptor this process holds to its lock path.
std::map<int, std::string>& InstanceLockPaths() {
  static auto* paths = new std::map<int, std::string>;
  return *paths;
}
}  // namespace

int AcquireInstanceLock(const char* cp932Name) {
  if (cp932Name == nullptr) return kInstanceLockUnavailable;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  std::string path = (dir != nullptr && *dir != 0) ? dir : "/tmp";
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  // Letters, digits, '_' and '-' stay as they are; every other byte becomes %XX, so "a b" gives
  // "a%20b".
  for (const char* p = cp932Name; *p != 0; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-') {
      escaped.push_back(static_cast<char>(c));
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 15]);
    }
  }
  // A file name holds at most 255 bytes: a longer escaped name keeps its start and
  // stands for the rest by a 64-bit hash (FNV-1a) of the whole name.
  constexpr size_t kMaxEscaped = 200;
  if (escaped.size() > kMaxEscaped) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* p = cp932Name; *p != 0; ++p) {
      hash ^= static_cast<unsigned char>(*p);
      hash *= 0x100000001B3ull;
    }
    // 183 characters, a '-' and 16 hex digits make exactly kMaxEscaped = 200.
    escaped.resize(kMaxEscaped - 17);
    escaped.push_back('-');
    for (int shift = 60; shift >= 0; shift -= 4) escaped.push_back(kHex[(hash >> shift) & 15]);
  }
  path += "/qzlib-" + escaped + ".lock";
  // The lock is a record lock (fcntl), which belongs to the process that took it: a child
  // forked meanwhile (SDL forks one to show a box on X11) does not hold it, so the lock
  // ends with its process even while such a child lives on. A record lock also ends when
  // its process closes any descriptor of the file, and a second request of the same
  // process would be granted: a name held here is refused before its file is opened.
  Lock guard(S().mutex);
  for (const auto& [fd, held] : InstanceLockPaths()) {
    if (held == path) return kInstanceLockHeld;
  }
  // The holder removes the file when it lets go; a lock taken on a file that was
  // removed meanwhile does not count, and the file is opened again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Opens the file, creating it if needed.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return kInstanceLockUnavailable;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_SETLK does not wait; the zeroed flock has l_len 0, which covers the whole file.
    if (::fcntl(fd, F_SETLK, &whole) != 0) {
      const int error = errno;
      ::close(fd);
      // EACCES or EAGAIN mean another process holds the lock; any other error means locking could
      // not be done.
      return (error == EACCES || error == EAGAIN) ? kInstanceLockHeld : kInstanceLockUnavailable;
    }
    struct stat held {}, named {};
    // The lock counts only while the path still names the locked file; if the path now names
    // another file, it is opened again.
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      InstanceLockPaths()[fd] = path;
      return fd;
    }
    ::close(fd);
  }
  // After eight tries that each locked a replaced file, the lock is given up as unavailable.
  return kInstanceLockUnavailable;
}

void ReleaseInstanceLock(int handle) {
  // Handles not in the map, such as error values, are ignored.
  if (handle < 0) return;
  Lock guard(S().mutex);
  auto it = InstanceLockPaths().find(handle);
  if (it == InstanceLockPaths().end()) return;
  ::unlink(it->second.c_str());
  InstanceLockPaths().erase(it);
  // Closing the file lets go of the record lock.
  ::close(handle);
}

}  // namespace plat
