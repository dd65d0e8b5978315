// The scripted backend: native windows are records, events come from the test.
#include "media/platform/window_backend.h"

namespace plat {

// Restores the script's defaults: an empty queue, a 1280x1024 32-bit 60 Hz desktop with three
// modes, no pointer, no clipboard text and no forced failures. The window records, their ids and
// the started flag are left as they are.
void ScriptedWindowBackend::Reset() {
  events_.clear();
  desktop_ = DisplayMode{1280, 1024, 32, 60};
  modes_ = {{640, 480, 32, 60}, {800, 600, 32, 60}, {1280, 1024, 32, 60}};
  pointerX_ = pointerY_ = 0;
  pointerSet_ = false;
  failCreation_ = false;
  refuseFullScreen_ = nullptr;
  fullScreenRequests_.clear();
  clipboard_.clear();
  clipboardHasText_ = false;
  failClipboard_ = false;
  failClientPixels_ = false;
}

// Appends to the back of the queue, and PollEvent takes from the front, so events come out in the
// order the test pushed them.
void ScriptedWindowBackend::Push(const InputEvent& event) { events_.push_back(event); }

// Repeat and the window id keep InputEvent's defaults, so every scripted key reads as a first
// press.
void ScriptedWindowBackend::PushKey(int scancode, bool down, bool ctrl, bool alt, bool shift) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.scancode = scancode;
  e.ctrl = ctrl;
  e.alt = alt;
  e.shift = shift;
  Push(e);
}

void ScriptedWindowBackend::PushText(const std::string& utf8) {
  InputEvent e;
  e.kind = InputEvent::Kind::Text;
  e.text = utf8;
  Push(e);
}

void ScriptedWindowBackend::PushEditing(const std::string& utf8, int cursor, int selection) {
  InputEvent e;
  e.kind = InputEvent::Kind::Editing;
  e.text = utf8;
  e.cursor = cursor;
  e.selection = selection;
  Push(e);
}

// Position and delta are taken as given, not worked out from the last move, and the pointer that
// GetGlobalMouse reports is not changed.
void ScriptedWindowBackend::PushMouseMove(int x, int y, int dx, int dy) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMotion;
  e.x = x;
  e.y = y;
  e.dx = dx;
  e.dy = dy;
  Push(e);
}

// The button number goes through unchanged; the SDL backend hands out 1 to 5 for left, middle,
// right, X1 and X2.
void ScriptedWindowBackend::PushButton(int button, bool down, int x, int y) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::MouseButtonDown : InputEvent::Kind::MouseButtonUp;
  e.button = button;
  e.x = x;
  e.y = y;
  Push(e);
}

void ScriptedWindowBackend::PushWheel(int y) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseWheel;
  e.wheelY = y;
  Push(e);
}

void ScriptedWindowBackend::PushFocus(bool gained) {
  PushSimple(gained ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost);
}

void ScriptedWindowBackend::PushSimple(InputEvent::Kind kind) {
  InputEvent e;
  e.kind = kind;
  Push(e);
}

void ScriptedWindowBackend::PushDrop(const std::vector<std::string>& utf8Paths) {
  InputEvent e;
  e.kind = InputEvent::Kind::DropFiles;
  e.files = utf8Paths;
  Push(e);
}

// Null for an id that was never made or was destroyed; every setter below does nothing for such an
// id.
const ScriptedWindowBackend::NativeWindow* ScriptedWindowBackend::Native(uintptr_t native) const {
  auto it = windows_.find(native);
  return it == windows_.end() ? nullptr : &it->second;
}

ScriptedWindowBackend::NativeWindow* ScriptedWindowBackend::Find(uintptr_t native) {
  auto it = windows_.find(native);
  return it == windows_.end() ? nullptr : &it->second;
}

bool ScriptedWindowBackend::Start() {
  started_ = true;
  return true;
}

void ScriptedWindowBackend::Stop() { started_ = false; }

// Ids come from a counter that erasing never rewinds, so a destroyed window's id is not handed out
// again. Sizes are kept as given, even zero or negative, and such a window later gets no client
// pixels.
uintptr_t ScriptedWindowBackend::CreateNative(const NativeWindowParams& params) {
  if (failCreation_) return 0;
  NativeWindow w;
  w.titleUtf8 = params.titleUtf8;
  w.x = params.x;
  w.y = params.y;
  w.width = params.width;
  w.height = params.height;
  w.visible = params.visible;
  w.decorated = params.decorated;
  w.topmost = params.topmost;
  const uintptr_t id = nextNative_++;
  windows_[id] = w;
  lastNative_ = id;
  return id;
}

// Erasing an unknown id does nothing; lastNative_ keeps the id of the last window made, even after
// that window is gone.
void ScriptedWindowBackend::DestroyNative(uintptr_t native) { windows_.erase(native); }

void ScriptedWindowBackend::SetNativeVisible(uintptr_t native, bool visible) {
  if (NativeWindow* w = Find(native)) w->visible = visible;
}

void ScriptedWindowBackend::SetNativeMinimized(uintptr_t native, bool minimized) {
  if (NativeWindow* w = Find(native)) w->minimized = minimized;
}

void ScriptedWindowBackend::SetNativeTitle(uintptr_t native, const std::string& utf8) {
  if (NativeWindow* w = Find(native)) w->titleUtf8 = utf8;
}

void ScriptedWindowBackend::SetNativeGeometry(uintptr_t native, int x, int y, int width, int height) {
  NativeWindow* w = Find(native);
  if (w == nullptr) return;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
}

void ScriptedWindowBackend::SetNativeDecorated(uintptr_t native, bool decorated) {
  if (NativeWindow* w = Find(native)) w->decorated = decorated;
}

void ScriptedWindowBackend::SetNativeTopmost(uintptr_t native, bool topmost) {
  if (NativeWindow* w = Find(native)) w->topmost = topmost;
}

void ScriptedWindowBackend::RaiseNative(uintptr_t native) {
  auto it = windows_.find(native);
  if (it != windows_.end()) ++it->second.raises;
}

// Only the size and the first pixel are kept, as a test's check on the image. A null image or a
// non-positive size records 0x0 with pixel 0.
void ScriptedWindowBackend::SetNativeIcon(uintptr_t native, const uint32_t* argb, int width, int height) {
  NativeWindow* w = Find(native);
  if (w == nullptr) return;
  const bool image = argb != nullptr && width > 0 && height > 0;
  w->iconWidth = image ? width : 0;
  w->iconHeight = image ? height : 0;
  w->iconFirstPixel = image ? argb[0] : 0;
}

// The change count goes up on every call, including one that clears the picture, so a test can
// count resets to the default arrow too.
void ScriptedWindowBackend::SetNativeCursor(uintptr_t native, const uint32_t* argb, int width, int height, int hotX,
                                            int hotY) {
  NativeWindow* w = Find(native);
  if (w == nullptr) return;
  const bool image = argb != nullptr && width > 0 && height > 0;
  w->cursorWidth = image ? width : 0;
  w->cursorHeight = image ? height : 0;
  w->cursorHotX = image ? hotX : 0;
  w->cursorHotY = image ? hotY : 0;
  w->cursorFirstPixel = image ? argb[0] : 0;
  ++w->cursorChanges;
}

// The request is recorded before the refusal check, so refused modes still show in
// fullScreenRequests_, and the window record is left untouched. Leaving full screen (null) keeps
// the mode's geometry: after 800x600 the window stays at 0,0 with size 800x600.
bool ScriptedWindowBackend::SetNativeFullScreen(uintptr_t native, const DisplayMode* mode) {
  NativeWindow* w = Find(native);
  if (w == nullptr) return false;
  if (mode != nullptr) {
    fullScreenRequests_.push_back(*mode);
    if (refuseFullScreen_ && refuseFullScreen_(*mode)) return false;
  }
  w->fullScreen = mode != nullptr;
  w->fullScreenMode = mode != nullptr ? *mode : DisplayMode{};
  if (mode != nullptr) {
    w->x = 0;
    w->y = 0;
    w->width = mode->width;
    w->height = mode->height;
  }
  return true;
}

// False until some text has been set since Reset, and while failClipboard_ is on; a failed
// SetClipboard keeps the earlier text.
bool ScriptedWindowBackend::GetClipboard(std::string& utf8) {
  if (failClipboard_ || !clipboardHasText_) return false;
  utf8 = clipboard_;
  return true;
}

bool ScriptedWindowBackend::SetClipboard(const std::string& utf8) {
  if (failClipboard_) return false;
  clipboard_ = utf8;
  clipboardHasText_ = true;
  return true;
}

// Hands out the window's record itself, or null for an unknown id.
void* ScriptedWindowBackend::NativeObject(uintptr_t native) { return Find(native); }

bool ScriptedWindowBackend::PollEvent(InputEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool ScriptedWindowBackend::GetDesktop(DisplayMode& mode) {
  mode = desktop_;
  return true;
}

bool ScriptedWindowBackend::GetModes(std::vector<DisplayMode>& modes) {
  modes = modes_;
  return true;
}

// False until the test has placed the pointer, as it is after Reset.
bool ScriptedWindowBackend::GetGlobalMouse(int& x, int& y) {
  if (!pointerSet_) return false;
  x = pointerX_;
  y = pointerY_;
  return true;
}

// The buffer follows the client size: a window that was resized gets a new, black one,
// as a real window's surface is made anew.
bool ScriptedWindowBackend::LockClientPixels(uintptr_t native, ClientPixels& pixels) {
  NativeWindow* w = Find(native);
  if (w == nullptr || failClientPixels_ || w->width <= 0 || w->height <= 0) return false;
  // The size check compares against the window's size, so setting the same size again keeps the
  // picture. For example, 640x480 gives 307200 zeroed pixels and a pitch of 2560 bytes, while a
  // move to 800x600 starts a black buffer of 480000 pixels.
  if (w->clientWidth != w->width || w->clientHeight != w->height) {
    w->clientWidth = w->width;
    w->clientHeight = w->height;
    w->clientPixels.assign(static_cast<size_t>(w->width) * static_cast<size_t>(w->height), 0u);
  }
  pixels.pixels = w->clientPixels.data();
  pixels.pitch = static_cast<ptrdiff_t>(w->clientWidth) * 4;
  pixels.width = w->clientWidth;
  pixels.height = w->clientHeight;
  pixels.bytesPerPixel = 4;
  // Masks of X8R8G8B8, so the converter writes 0x00RRGGBB words into the buffer unchanged.
  pixels.redMask = 0xFF0000u;
  pixels.greenMask = 0xFF00u;
  pixels.blueMask = 0xFFu;
  return true;
}

// Nothing is locked here, so nothing is released. The rectangle is ignored and the call only
// counts presents, failing for an unknown window.
bool ScriptedWindowBackend::ShowClientPixels(uintptr_t native, const RECT&) {
  NativeWindow* w = Find(native);
  if (w == nullptr) return false;
  ++w->presents;
  return true;
}

}  // namespace plat
