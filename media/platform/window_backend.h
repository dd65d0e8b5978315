// Backends of the message layer. A backend owns the native windows and hands the
// layer its input as InputEvents; the layer turns them into messages (window.h).
// The SDL2 backend is the default; the scripted backend lets tests push events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "media/platform/window.h"

namespace plat {

struct InputEvent {
  enum class Kind {
    KeyDown,        // scancode (USB HID usage), repeat, modifiers
    KeyUp,
    Text,           // text (UTF-8)
    Editing,        // text (UTF-8), cursor and selection (characters): the part being
                    // converted; empty text ends the composition
    MouseMotion,    // x, y (client); dx, dy: the motion
    MouseButtonDown,  // button 1 left, 2 middle, 3 right, 4 and 5 the side buttons; x, y (client)
    MouseButtonUp,
    MouseWheel,     // wheelY: positive away from the user
    FocusGained,
    FocusLost,
    Moved,          // x, y: new client origin (screen)
    Resized,        // x, y: new client width and height
    Minimized,
    Maximized,
    Restored,
    Exposed,
    CloseRequest,   // the user asked to close the window
    Quit,           // the session asked the program to end
    MouseLeave,
    DropFiles,      // files (UTF-8 paths)
    DisplayChanged,
  };
  Kind kind = Kind::Exposed;
  uintptr_t native = 0;  // the backend's window id; 0 = the most recent window
  int scancode = 0;
  bool repeat = false;
  bool shift = false, ctrl = false, alt = false;
  int x = 0, y = 0;
  int button = 0;
  int wheelY = 0;
  int cursor = 0;
  int selection = 0;
  int dx = 0, dy = 0;
  std::string text;
  std::vector<std::string> files;
};

// A window's client pixels as the software present writes them: the buffer the window
// shows, sized to its client area, with its layout.
struct ClientPixels {
  void* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0, height = 0;
  int bytesPerPixel = 0;  // 2 or 4
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

struct NativeWindowParams {
  std::string titleUtf8;
  int x = 0, y = 0;                 // client origin, screen coordinates
  int width = 0, height = 0;        // client size
  bool visible = false;
  bool decorated = true;
  bool topmost = false;
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  // Starts the backend (idempotent); false when no display system can be had. The layer
  // starts it for its first window or desktop query...
  virtual bool Start() = 0;
  // ...and stops it when its last window is destroyed.
  virtual void Stop() = 0;
  // True when boxes cannot be shown (no display): they go to stderr instead.
  virtual bool IsHeadless() = 0;
  // Why the last Start was refused (window.h); Kind::None after a Start that succeeded,
  // or one that failed for no reason the player can act on.
  virtual DisplayRefusal StartRefusal() { return {}; }
  // Returns the native id (nonzero), or 0 on failure.
  virtual uintptr_t CreateNative(const NativeWindowParams& params) = 0;
  virtual void DestroyNative(uintptr_t native) = 0;
  virtual void SetNativeVisible(uintptr_t native, bool visible) = 0;
  virtual void SetNativeMinimized(uintptr_t native, bool minimized) = 0;
  virtual void SetNativeTitle(uintptr_t native, const std::string& utf8) = 0;
  virtual void SetNativeGeometry(uintptr_t native, int x, int y, int width, int height) = 0;
  virtual void SetNativeDecorated(uintptr_t native, bool decorated) = 0;
  virtual void SetNativeTopmost(uintptr_t native, bool topmost) = 0;
  virtual void RaiseNative(uintptr_t native) = 0;
  // The window's icon: 32-bit ARGB pixels, or null for the system's default icon.
  virtual void SetNativeIcon(uintptr_t native, const uint32_t* argb, int width, int height) = 0;
  // The pointer's picture over the window: 32-bit ARGB pixels with the hot spot, or null
  // for the default arrow.
  virtual void SetNativeCursor(uintptr_t native, const uint32_t* argb, int width, int height, int hotX,
                               int hotY) = 0;
  // Full screen at the mode (the display switches to it), or back to the desktop (null).
  virtual bool SetNativeFullScreen(uintptr_t native, const DisplayMode* mode) = 0;
  virtual void* NativeObject(uintptr_t native) = 0;
  // Takes one pending event; false when none is waiting.
  virtual bool PollEvent(InputEvent& event) = 0;
  virtual bool GetDesktop(DisplayMode& mode) = 0;
  virtual bool GetModes(std::vector<DisplayMode>& modes) = 0;
  virtual bool GetGlobalMouse(int& x, int& y) = 0;
  virtual void ShowSystemCursor(bool shown) = 0;
  virtual void EnableScreenSaver(bool enabled) = 0;
  // Shows a message box and waits until it is closed. The text is CP932, the caption UTF-8.
  virtual void ShowBox(uintptr_t owner, const std::string& captionUtf8, const std::string& textCp932) = 0;
  // The clipboard's text; false when it cannot be had or holds none.
  virtual bool GetClipboard(std::string& utf8) = 0;
  virtual bool SetClipboard(const std::string& utf8) = 0;
  // The window's client pixels for a software present, held until ShowClientPixels puts
  // the rectangle written on the screen and lets them go. False when the window has none.
  virtual bool LockClientPixels(uintptr_t native, ClientPixels& pixels) = 0;
  virtual bool ShowClientPixels(uintptr_t native, const RECT& rect) = 0;
};

// The same for a window of the message layer; false for a window that does not exist.
bool LockWindowClientPixels(HWND window, ClientPixels& pixels);
bool ShowWindowClientPixels(HWND window, const RECT& rect);

// The backend in use (the SDL2 one unless a test chose another).
WindowBackend& CurrentWindowBackend();
void UseSdlWindowBackend();
// True while the SDL2 backend is in use: its native objects are SDL windows.
bool SdlWindowBackendInUse();

// The scripted backend: no display; events, desktop, display modes and the pointer are
// set by the test; every native window is a record the test can read.
class ScriptedWindowBackend : public WindowBackend {
 public:
  struct NativeWindow {
    std::string titleUtf8;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false, minimized = false, decorated = true, topmost = false;
    int raises = 0;
    bool fullScreen = false;
    DisplayMode fullScreenMode{};
    int iconWidth = 0, iconHeight = 0;  // 0: the default icon
    uint32_t iconFirstPixel = 0;
    int cursorWidth = 0, cursorHeight = 0;  // 0: the default arrow
    int cursorHotX = 0, cursorHotY = 0;
    uint32_t cursorFirstPixel = 0;
    int cursorChanges = 0;
    // What the software presents left in the client area: X8R8G8B8 rows of clientWidth
    // pixels (the client size at the last present), and the number of presents shown.
    std::vector<uint32_t> clientPixels;
    int clientWidth = 0, clientHeight = 0;
    int presents = 0;
  };

  // Test controls.
  void Reset();
  void Push(const InputEvent& event);
  void PushKey(int scancode, bool down, bool ctrl = false, bool alt = false, bool shift = false);
  void PushText(const std::string& utf8);
  void PushEditing(const std::string& utf8, int cursor, int selection = 0);
  void PushMouseMove(int x, int y, int dx = 0, int dy = 0);
  void PushButton(int button, bool down, int x, int y);
  void PushWheel(int y);
  void PushFocus(bool gained);
  void PushSimple(InputEvent::Kind kind);
  void PushDrop(const std::vector<std::string>& utf8Paths);
  void SetDesktopMode(const DisplayMode& mode) { desktop_ = mode; }
  void SetModes(const std::vector<DisplayMode>& modes) { modes_ = modes; }
  // Fixes the pointer's screen position; until then it follows the pushed mouse events.
  void SetPointer(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    pointerSet_ = true;
  }
  void FailWindowCreation(bool fail) { failCreation_ = fail; }
  // Full-screen requests: every mode asked for is recorded in order; those the rule
  // answers true for are refused (the display keeps its mode). No rule: all are taken.
  void RefuseFullScreen(std::function<bool(const DisplayMode&)> rule) { refuseFullScreen_ = std::move(rule); }
  const std::vector<DisplayMode>& FullScreenRequests() const { return fullScreenRequests_; }
  // The clipboard: its text (UTF-8), or none; and whether it can be had at all.
  void SetClipboardContents(const std::string& utf8) {
    clipboard_ = utf8;
    clipboardHasText_ = true;
  }
  void ClearClipboard() { clipboardHasText_ = false; }
  void FailClipboard(bool fail) { failClipboard_ = fail; }
  // A window whose client pixels cannot be had, as a window a present cannot reach.
  void FailClientPixels(bool fail) { failClientPixels_ = fail; }
  bool ClipboardContents(std::string& utf8) const {
    utf8 = clipboard_;
    return clipboardHasText_;
  }
  size_t PendingEvents() const { return events_.size(); }
  uintptr_t LastNative() const { return lastNative_; }
  const NativeWindow* Native(uintptr_t native) const;
  size_t LiveNativeCount() const { return windows_.size(); }
  bool systemCursorShown() const { return cursorShown_; }
  bool screenSaverEnabled() const { return screenSaver_; }
  bool started() const { return started_; }

  // WindowBackend.
  bool Start() override;
  void Stop() override;
  bool IsHeadless() override { return true; }
  uintptr_t CreateNative(const NativeWindowParams& params) override;
  void DestroyNative(uintptr_t native) override;
  void SetNativeVisible(uintptr_t native, bool visible) override;
  void SetNativeMinimized(uintptr_t native, bool minimized) override;
  void SetNativeTitle(uintptr_t native, const std::string& utf8) override;
  void SetNativeGeometry(uintptr_t native, int x, int y, int width, int height) override;
  void SetNativeDecorated(uintptr_t native, bool decorated) override;
  void SetNativeTopmost(uintptr_t native, bool topmost) override;
  void RaiseNative(uintptr_t native) override;
  void SetNativeIcon(uintptr_t native, const uint32_t* argb, int width, int height) override;
  void SetNativeCursor(uintptr_t native, const uint32_t* argb, int width, int height, int hotX, int hotY) override;
  bool SetNativeFullScreen(uintptr_t native, const DisplayMode* mode) override;
  void* NativeObject(uintptr_t native) override;
  bool PollEvent(InputEvent& event) override;
  bool GetDesktop(DisplayMode& mode) override;
  bool GetModes(std::vector<DisplayMode>& modes) override;
  bool GetGlobalMouse(int& x, int& y) override;
  void ShowSystemCursor(bool shown) override { cursorShown_ = shown; }
  void EnableScreenSaver(bool enabled) override { screenSaver_ = enabled; }
  void ShowBox(uintptr_t, const std::string&, const std::string&) override {}
  bool GetClipboard(std::string& utf8) override;
  bool SetClipboard(const std::string& utf8) override;
  bool LockClientPixels(uintptr_t native, ClientPixels& pixels) override;
  bool ShowClientPixels(uintptr_t native, const RECT& rect) override;

 private:
  NativeWindow* Find(uintptr_t native);

  std::deque<InputEvent> events_;
  std::map<uintptr_t, NativeWindow> windows_;
  uintptr_t nextNative_ = 1;
  uintptr_t lastNative_ = 0;
  DisplayMode desktop_{1280, 1024, 32, 60};
  std::vector<DisplayMode> modes_{{640, 480, 32, 60}, {800, 600, 32, 60}, {1280, 1024, 32, 60}};
  int pointerX_ = 0, pointerY_ = 0;
  bool pointerSet_ = false;
  bool failCreation_ = false;
  std::function<bool(const DisplayMode&)> refuseFullScreen_;
  std::vector<DisplayMode> fullScreenRequests_;
  std::string clipboard_;
  bool clipboardHasText_ = false;
  bool failClipboard_ = false;
  bool failClientPixels_ = false;
  bool cursorShown_ = true;
  bool screenSaver_ = true;
  bool started_ = false;
};

// Installs the scripted backend (once no window exists) and returns it.
ScriptedWindowBackend& UseScriptedWindowBackend();

// The layer's own state, for tests: drops every window record, queue, timer, class,
// key state and cursor count without calling any procedure.
void ResetMessageLayerForTests();

// The USB HID usage to virtual-key table: generic code (Shift, Control, Alt for both
// sides) and the side-specific code; 0 when the key has none.
int VirtualKeyFromScancode(int scancode);
int SidedVirtualKeyFromScancode(int scancode);
// The USB HID usage to DirectInput key code table (the key's position, as the PC
// keyboard's scan codes number it, 0x80 added for the extended keys); 0 when none.
int DirectInputKeyFromScancode(int scancode);

}  // namespace plat
