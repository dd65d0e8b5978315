// The SDL2 backend of the message layer: real windows, and SDL's events handed to the
// layer as InputEvents. SDL is called only on the thread that owns the windows.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/platform/debug_output.h"
#include "media/platform/display_loss.h"
#include "media/platform/gl_device.h"
#include "media/platform/sdl_message_box.h"
#include "media/platform/text.h"
#include "media/platform/window_backend.h"
#include "media/platform/x11_error_guard.h"
#include "media/platform/x11_screen.h"
#include "media/platform/x11_window_image.h"

namespace plat {
namespace {

// SDL's reason for a failure, on the debugger output (the library's log has its own line).
void ReportError(const char* what) {
  const std::string line = std::string(what) + ": " + SDL_GetError() + "\n";
  DebugOutput(line.c_str());
}

// A variable of the environment, empty when it is unset.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string XDisplayFailure() {
  const std::string display = Environment("DISPLAY");
  return display.empty() ? "DISPLAY is not set" : "cannot open the X display " + display;
}

// libwayland's own default when WAYLAND_DISPLAY is unset.
std::string WaylandDisplayFailure() {
  const std::string display = Environment("WAYLAND_DISPLAY");
  return "cannot connect to the Wayland display " + (display.empty() ? std::string("wayland-0") : display);
}

// No driver was asked for, and none with a screen could be had: the displays the
// environment names could not be opened, or it names none.
DisplayRefusal MissingDisplayRefusal() {
  std::string detail;
  if (!Environment("DISPLAY").empty()) detail = XDisplayFailure();
  if (!Environment("WAYLAND_DISPLAY").empty()) {
    detail += (detail.empty() ? "" : "; ") + WaylandDisplayFailure();
  }
  if (detail.empty()) return DisplayRefusal{DisplayRefusal::Kind::NoDisplay, {}};
  return DisplayRefusal{DisplayRefusal::Kind::CannotOpen, detail};
}

// The driver (or list of drivers) asked for in SDL_VIDEODRIVER did not start. SDL says
// only "<driver> not available": the display each windowing driver asked for would have
// opened is named before it.
DisplayRefusal DriverRefusal(const std::string& asked, const char* reason) {
  std::string detail;
  size_t from = 0;
  while (from <= asked.size()) {
    size_t to = asked.find(',', from);
    if (to == std::string::npos) to = asked.size();
    const std::string name = asked.substr(from, to - from);
    const std::string display = name == "x11" ? XDisplayFailure() : name == "wayland" ? WaylandDisplayFailure() : "";
    if (!display.empty()) detail += display + "; ";
    from = to + 1;
  }
  detail += "SDL_VIDEODRIVER=" + asked + ": " + (reason != nullptr && reason[0] != 0 ? reason : "cannot start");
  return DisplayRefusal{DisplayRefusal::Kind::CannotOpen, detail};
}

// Why the library cannot draw on the screen of the driver just started, or empty when it
// can. Both drawing paths need colour given directly, not through a palette, of 15 bits
// or more: the software present writes channels by their masks, and the GL device's
// window image is RGB. SDL names no pixel format for an X visual it has none of: a palette,
// and the 30-bit TrueColor of 10-bit desktops, which the library draws on (a GL context
// draws there as anywhere; the software present keeps the window's pixels itself,
// x11_window_image.h). Xlib then tells the two apart.
std::string UnusableScreen(const char* driver) {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
  const Uint32 format = mode.format;
  const bool known = format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_FOURCC(format);
  if (known && !SDL_ISPIXELFORMAT_INDEXED(format) && SDL_BITSPERPIXEL(format) >= 15) return {};
  int bits = known ? SDL_BITSPERPIXEL(format) : 0;
  bool palette = known && SDL_ISPIXELFORMAT_INDEXED(format);
  bool described = known;
  std::string where = "the display";
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    where = "the X display " + Environment("DISPLAY");
    X11Screen screen;
    if (DescribeX11Screen(screen)) {
      bits = screen.depth;
      palette = screen.palette;
      described = true;
    }
  }
  if (!described) return "cannot draw on " + where + ": SDL names no pixel format for its screen";
  const std::string has = "cannot draw on " + where + ": its screen has " + std::to_string(bits) + "-bit colour";
  if (palette) return has + " through a palette; 15-bit colour or more, without a palette, is needed";
  if (bits < 15) return has + "; 15-bit colour or more is needed";
  return {};
}

class SdlWindowBackend : public WindowBackend {
 public:
  bool Start() override {
    if (started_) return true;
    // The library decides about the screen saver itself, and a close request of the
    // last window is a request, not the end of the program.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Compositions longer than SDL's fixed event text arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The software present writes into the window's own framebuffer: SDL would otherwise
    // put a renderer, and with it a GL context, on the window to show its surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL falls back to a driver without a screen when no display can be opened; only
    // where the environment asked for one (SDL_VIDEODRIVER, as tests and tools do) is a
    // headless run wanted. Otherwise the program would run unseen: the start is refused.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked != nullptr && asked[0] != 0;
    refusal_ = DisplayRefusal{};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      ReportError("SDL video start");
      refusal_ = driverAsked ? DriverRefusal(asked, SDL_GetError()) : MissingDisplayRefusal();
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    headless_ = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                std::strcmp(driver, "dummy") == 0;
    if (headless_ && !driverAsked) {
      DebugOutput("SDL video start: no display, only the headless driver\n");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      refusal_ = MissingDisplayRefusal();
      return false;
    }
    // On a screen of a palette (as VNC servers still offer) or of fewer than 15 bits,
    // neither drawing path shows anything: the window would stay black for good. The
    // start is refused, saying what the screen lacks.
    if (!headless_) {
      const std::string unusable = UnusableScreen(driver);
      if (!unusable.empty()) {
        DebugOutput(("SDL video start: " + unusable + "\n").c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        refusal_ = DisplayRefusal{DisplayRefusal::Kind::UnusableScreen, unusable};
        return false;
      }
    }
    started_ = true;
    x11_ = driver != nullptr && std::strcmp(driver, "x11") == 0;
    wayland_ = driver != nullptr && std::strcmp(driver, "wayland") == 0;
    waylandDisplay_ = nullptr;
    if (x11_) WatchX11DisplayConnection();
    dropping_.clear();
    inDrop_ = false;
    return true;
  }

  void Stop() override {
    if (!started_) return;
    FreeCursor();
    // Their graphics contexts go with SDL's display connection.
    ownPixels_.clear();
    lockedOwn_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_ = false;
    waylandDisplay_ = nullptr;
  }

  bool IsHeadless() override { return headless_; }
  DisplayRefusal StartRefusal() override { return refusal_; }

  uintptr_t CreateNative(const NativeWindowParams& p) override {
    if (!started_) return 0;
    Uint32 flags = p.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!p.decorated) flags |= SDL_WINDOW_BORDERLESS;
    if (p.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const int w = p.width > 0 ? p.width : 1;
    const int h = p.height > 0 ? p.height : 1;
    // The graphics device draws into the window through OpenGL when it can; a window
    // that cannot carry a GL context still serves the software path. Making a GL window
    // loads the GL library and tries a context: where the X server refuses it (indirect
    // GLX, a driver that cannot load), the window is made again without GL. On a machine
    // without a GPU no GL window is made at all (gl_device.h).
    SDL_Window* window = nullptr;
    {
      // GLX may report its refusal late, at the next round trip: the guard stays until
      // the window made in the end has had its display flushed.
      XErrorGuard guard;
      if (gfx::GlWindowWanted()) {
        window = SDL_CreateWindow(p.titleUtf8.c_str(), p.x, p.y, w, h, flags | SDL_WINDOW_OPENGL);
        guard.Watch(window);
        if (window != nullptr && guard.Failed()) {
          DebugOutput(("GL window: " + guard.What() + "; the window is made without GL\n").c_str());
          SDL_DestroyWindow(window);
          window = nullptr;
        }
      }
      if (window == nullptr) {
        window = SDL_CreateWindow(p.titleUtf8.c_str(), p.x, p.y, w, h, flags);
        guard.Watch(window);
      }
    }
    if (window == nullptr) {
      ReportError("SDL window creation");
      return 0;
    }
    if (wayland_ && waylandDisplay_ == nullptr) waylandDisplay_ = WaylandDisplayOf(window);
    return static_cast<uintptr_t>(SDL_GetWindowID(window));
  }

  void DestroyNative(uintptr_t native) override {
    ownPixels_.erase(static_cast<Uint32>(native));
    SDL_Window* w = Get(native);
    if (w != nullptr && !gfx::DeferWindowDestruction(w)) SDL_DestroyWindow(w);
  }

  void SetNativeVisible(uintptr_t native, bool visible) override {
    if (SDL_Window* w = Get(native)) visible ? SDL_ShowWindow(w) : SDL_HideWindow(w);
  }

  void SetNativeMinimized(uintptr_t native, bool minimized) override {
    if (SDL_Window* w = Get(native)) minimized ? SDL_MinimizeWindow(w) : SDL_RestoreWindow(w);
  }

  void SetNativeTitle(uintptr_t native, const std::string& utf8) override {
    if (SDL_Window* w = Get(native)) SDL_SetWindowTitle(w, utf8.c_str());
  }

  void SetNativeGeometry(uintptr_t native, int x, int y, int width, int height) override {
    SDL_Window* w = Get(native);
    if (w == nullptr) return;
    SDL_SetWindowPosition(w, x, y);
    SDL_SetWindowSize(w, width > 0 ? width : 1, height > 0 ? height : 1);
  }

  void SetNativeDecorated(uintptr_t native, bool decorated) override {
    if (SDL_Window* w = Get(native)) SDL_SetWindowBordered(w, decorated ? SDL_TRUE : SDL_FALSE);
  }

  void SetNativeTopmost(uintptr_t native, bool topmost) override {
    if (SDL_Window* w = Get(native)) SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
  }

  void RaiseNative(uintptr_t native) override {
    if (SDL_Window* w = Get(native)) SDL_RaiseWindow(w);
  }

  void SetNativeIcon(uintptr_t native, const uint32_t* argb, int width, int height) override {
    SDL_Window* w = Get(native);
    // SDL keeps a window's icon until another replaces it: without an image of the
    // program's, the window keeps the one it has (the desktop's default at first).
    if (w == nullptr || argb == nullptr || width <= 0 || height <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) {
      ReportError("SDL window icon");
      return;
    }
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
  }

  // SDL shows its cursor over the program's own windows only, so a picture set here never
  // reaches the pointer of any other program.
  void SetNativeCursor(uintptr_t native, const uint32_t* argb, int width, int height, int hotX, int hotY) override {
    if (Get(native) == nullptr) return;
    if (argb == nullptr || width <= 0 || height <= 0) {
      SDL_SetCursor(SDL_GetDefaultCursor());
      FreeCursor();
      return;
    }
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* made = image != nullptr ? SDL_CreateColorCursor(image, hotX, hotY) : nullptr;
    if (image != nullptr) SDL_FreeSurface(image);
    if (made == nullptr) {
      ReportError("SDL cursor");
      return;
    }
    SDL_SetCursor(made);
    FreeCursor();
    cursor_ = made;
  }

  bool SetNativeFullScreen(uintptr_t native, const DisplayMode* mode) override {
    SDL_Window* w = Get(native);
    if (w == nullptr) return false;
    if (mode == nullptr) return SDL_SetWindowFullscreen(w, 0) == 0;
    SDL_DisplayMode wanted{};
    wanted.w = mode->width;
    wanted.h = mode->height;
    wanted.refresh_rate = mode->refreshRate;
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(w);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) == nullptr ||
        SDL_SetWindowDisplayMode(w, &closest) != 0 || SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
      ReportError("SDL full screen");
      return false;
    }
    return true;
  }

  void* NativeObject(uintptr_t native) override { return Get(native); }

  bool PollEvent(InputEvent& out) override {
    if (!started_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (Translate(e, out)) return true;
    }
    return false;
  }

  bool GetDesktop(DisplayMode& mode) override {
    SDL_DisplayMode m;
    if (!started_ || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    mode = DisplayMode{m.w, m.h, BitsOf(m.format), m.refresh_rate};
    return true;
  }

  bool GetModes(std::vector<DisplayMode>& modes) override {
    modes.clear();
    if (!started_) return false;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back(DisplayMode{m.w, m.h, BitsOf(m.format), m.refresh_rate});
    }
    return true;
  }

  bool GetGlobalMouse(int& x, int& y) override {
    if (!started_) return false;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
  }

  void ShowSystemCursor(bool shown) override {
    if (started_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  }

  void EnableScreenSaver(bool enabled) override {
    if (!started_) return;
    enabled ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver();
  }

  // The library draws its box itself, with its own fonts: the desktop's box would draw
  // with the X server's core fonts, which most servers hold no Japanese in. Only where the
  // library's box cannot be had does the desktop's show the text.
  void ShowBox(uintptr_t owner, const std::string& caption, const std::string& textCp932) override {
    if (RunSdlMessageBox(Get(owner), caption, textCp932)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), Cp932ToUtf8Lossy(textCp932).c_str(),
                             Get(owner));
  }

  bool GetClipboard(std::string& utf8) override {
    if (!started_ || !SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return false;
    utf8 = text;
    SDL_free(text);
    return true;
  }

  bool SetClipboard(const std::string& utf8) override {
    if (!started_) return false;
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
      ReportError("SDL clipboard");
      return false;
    }
    return true;
  }

  // The window surface is fetched for every present: SDL makes it anew after a resize.
  // The present layer counts the failures; SDL's reason would only repeat every frame.
  // A window that carries a GL context has no surface to give: under X11, taking it
  // would end the process.
  // A window whose visual SDL names no pixel format for (a 30-bit X screen) gets no
  // surface from SDL: the window's pixels are then kept here and put on it through Xlib.
  bool LockClientPixels(uintptr_t native, ClientPixels& pixels) override {
    SDL_Window* w = Get(native);
    if (w == nullptr || gfx::GlContextLivesOn(w)) return false;
    const auto own = ownPixels_.find(static_cast<Uint32>(native));
    SDL_Surface* surface = own == ownPixels_.end() ? SDL_GetWindowSurface(w) : nullptr;
    if (surface == nullptr) return x11_ && LockOwnPixels(w, static_cast<Uint32>(native), pixels);
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 2 && format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    locked_ = surface;
    pixels.pixels = surface->pixels;
    pixels.pitch = surface->pitch;
    pixels.width = surface->w;
    pixels.height = surface->h;
    pixels.bytesPerPixel = format->BytesPerPixel;
    pixels.redMask = format->Rmask;
    pixels.greenMask = format->Gmask;
    pixels.blueMask = format->Bmask;
    return true;
  }

  bool ShowClientPixels(uintptr_t native, const RECT& rect) override {
    if (locked_ != nullptr && SDL_MUSTLOCK(locked_)) SDL_UnlockSurface(locked_);
    locked_ = nullptr;
    X11WindowImage* own = lockedOwn_;
    lockedOwn_ = nullptr;
    SDL_Window* w = Get(native);
    if (w == nullptr) return false;
    const SDL_Rect shown{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    if (shown.w <= 0 || shown.h <= 0) return true;
    if (own != nullptr) return own->Show(shown.x, shown.y, shown.w, shown.h);
    return SDL_UpdateWindowSurfaceRects(w, &shown, 1) == 0;
  }

 private:
  void FreeCursor() {
    if (cursor_ == nullptr) return;
    // Freeing the cursor shown puts SDL's default arrow back first.
    SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
  }

  // The window's own pixels, made at its first present; none (and SDL asked again at
  // the next) where they cannot be had either.
  bool LockOwnPixels(SDL_Window* w, Uint32 id, ClientPixels& pixels) {
    auto own = ownPixels_.find(id);
    if (own == ownPixels_.end()) own = ownPixels_.emplace(id, std::make_unique<X11WindowImage>()).first;
    if (!own->second->Lock(w, pixels)) {
      ownPixels_.erase(own);
      return false;
    }
    lockedOwn_ = own->second.get();
    return true;
  }

  static SDL_Window* Get(uintptr_t native) {
    return native != 0 ? SDL_GetWindowFromID(static_cast<Uint32>(native)) : nullptr;
  }

  // SDL reports 24 bits for the 32-bit formats of X11 and of the offscreen driver: the
  // depth that the library compares is bytes per pixel x 8. A screen SDL names no format
  // for is one of 32-bit pixels: the 30-bit X screen (a palette one is refused at start).
  static int BitsOf(Uint32 format) {
    const int bytes = SDL_BYTESPERPIXEL(format);
    return bytes > 0 ? bytes * 8 : 32;
  }

  bool Translate(const SDL_Event& e, InputEvent& out) {
    out = InputEvent{};
    using K = InputEvent::Kind;
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        out.native = e.key.windowID;
        out.scancode = static_cast<int>(e.key.keysym.scancode);
        out.repeat = e.key.repeat != 0;
        out.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        out.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        out.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        return true;
      case SDL_TEXTINPUT:
        out.kind = K::Text;
        out.native = e.text.windowID;
        out.text = e.text.text;
        return true;
      case SDL_TEXTEDITING:
        out.kind = K::Editing;
        out.native = e.edit.windowID;
        out.text = e.edit.text;
        out.cursor = e.edit.start;
        out.selection = e.edit.length;
        return true;
      case SDL_TEXTEDITING_EXT:
        out.kind = K::Editing;
        out.native = e.editExt.windowID;
        if (e.editExt.text != nullptr) {
          out.text = e.editExt.text;
          SDL_free(e.editExt.text);
        }
        out.cursor = e.editExt.start;
        out.selection = e.editExt.length;
        return true;
      case SDL_MOUSEMOTION:
        out.kind = K::MouseMotion;
        out.native = e.motion.windowID;
        out.x = e.motion.x;
        out.y = e.motion.y;
        out.dx = e.motion.xrel;
        out.dy = e.motion.yrel;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::MouseButtonDown : K::MouseButtonUp;
        out.native = e.button.windowID;
        out.button = e.button.button == SDL_BUTTON_LEFT     ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                     : e.button.button == SDL_BUTTON_RIGHT  ? 3
                     : e.button.button == SDL_BUTTON_X1     ? 4
                     : e.button.button == SDL_BUTTON_X2     ? 5
                                                            : 0;
        out.x = e.button.x;
        out.y = e.button.y;
        return out.button != 0;
      case SDL_MOUSEWHEEL: {
        out.kind = K::MouseWheel;
        out.native = e.wheel.windowID;
        int y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        out.wheelY = y;
        return y != 0;
      }
      case SDL_WINDOWEVENT:
        out.native = e.window.windowID;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = K::FocusGained; return true;
          case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = K::FocusLost; return true;
          case SDL_WINDOWEVENT_MOVED:
            out.kind = K::Moved;
            out.x = e.window.data1;
            out.y = e.window.data2;
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = K::Resized;
            out.x = e.window.data1;
            out.y = e.window.data2;
            return true;
          case SDL_WINDOWEVENT_MINIMIZED: out.kind = K::Minimized; return true;
          case SDL_WINDOWEVENT_MAXIMIZED: out.kind = K::Maximized; return true;
          case SDL_WINDOWEVENT_RESTORED: out.kind = K::Restored; return true;
          case SDL_WINDOWEVENT_EXPOSED: out.kind = K::Exposed; return true;
          case SDL_WINDOWEVENT_CLOSE: out.kind = K::CloseRequest; return true;
          case SDL_WINDOWEVENT_LEAVE: out.kind = K::MouseLeave; return true;
          default: return false;
        }
      case SDL_QUIT:
        // SDL's Wayland driver turns a broken connection into a quit request: the program
        // cannot go on to its end, which would talk to the compositor.
        if (wayland_ && WaylandConnectionFailed(waylandDisplay_)) EndForLostDisplay();
        out.kind = K::Quit;
        return true;
      case SDL_DROPBEGIN:
        inDrop_ = true;
        dropping_.clear();
        return false;
      case SDL_DROPFILE: {
        if (e.drop.file != nullptr) {
          dropping_.push_back(e.drop.file);
          SDL_free(e.drop.file);
        }
        dropWindow_ = e.drop.windowID;
        if (inDrop_) return false;
        // A drop without a frame carries one file.
        out.kind = K::DropFiles;
        out.native = dropWindow_;
        out.files.swap(dropping_);
        return true;
      }
      case SDL_DROPTEXT:
        if (e.drop.file != nullptr) SDL_free(e.drop.file);
        return false;
      case SDL_DROPCOMPLETE:
        inDrop_ = false;
        if (dropping_.empty()) return false;
        out.kind = K::DropFiles;
        out.native = e.drop.windowID != 0 ? e.drop.windowID : dropWindow_;
        out.files.swap(dropping_);
        return true;
      case SDL_DISPLAYEVENT:
        out.kind = K::DisplayChanged;
        return true;
      default:
        return false;
    }
  }

  bool started_ = false;
  bool headless_ = true;
  DisplayRefusal refusal_;  // why the last Start failed
  bool x11_ = false;
  bool wayland_ = false;
  void* waylandDisplay_ = nullptr;  // the connection of the first window, under Wayland
  SDL_Cursor* cursor_ = nullptr;  // the picture set last, while one is
  bool inDrop_ = false;
  SDL_Surface* locked_ = nullptr;  // the window surface a present holds locked
  std::map<Uint32, std::unique_ptr<X11WindowImage>> ownPixels_;  // by window, where SDL gives no surface
  X11WindowImage* lockedOwn_ = nullptr;  // the pixels a present holds, of those
  Uint32 dropWindow_ = 0;
  std::vector<std::string> dropping_;
};

}  // namespace

WindowBackend* CreateSdlWindowBackend() {
  static auto* backend = new SdlWindowBackend;
  return backend;
}

}  // namespace plat
