#include "media/platform/x11_error_guard.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib's entry points, taken from the copy SDL loaded; the library is not linked, so that
// a program without an X display never needs it.
struct Xlib {
  void* handle = nullptr;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*getErrorText)(Display*, int, char*, int) = nullptr;

  Xlib() {
    handle = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return;
    setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(dlsym(handle, "XSetErrorHandler"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(handle, "XSync"));
    getErrorText = reinterpret_cast<decltype(getErrorText)>(dlsym(handle, "XGetErrorText"));
  }
  ~Xlib() {
    if (handle != nullptr) dlclose(handle);
  }
  bool Usable() const { return setErrorHandler != nullptr && sync != nullptr; }
};

// Errors noted by any guard, and the numbers of the first one since the newest guard began.
unsigned long g_errorCount = 0;
int g_errorCode = 0, g_requestCode = 0, g_minorCode = 0;

int NoteError(Display*, XErrorEvent* event) {
  ++g_errorCount;
  if (g_errorCode == 0) {
    g_errorCode = event->error_code;
    g_requestCode = event->request_code;
    g_minorCode = event->minor_code;
  }
  return 0;
}

}  // namespace

XErrorGuard::XErrorGuard() {
  Xlib lib;
  if (!lib.Usable()) return;
  previous_ = reinterpret_cast<void*>(lib.setErrorHandler(NoteError));
  errorsBefore_ = g_errorCount;
  g_errorCode = 0;
  installed_ = true;
}

XErrorGuard::~XErrorGuard() {
  if (!installed_) return;
  Sync();
  Xlib lib;
  if (lib.Usable()) lib.setErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

void XErrorGuard::Watch(SDL_Window* window) {
  if (!installed_ || window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
  }
}

void XErrorGuard::Sync() {
  if (display_ == nullptr) return;
  Xlib lib;
  if (lib.Usable()) lib.sync(static_cast<Display*>(display_), False);
}

bool XErrorGuard::Failed() {
  if (!installed_) return false;
  Sync();
  if (g_errorCount == errorsBefore_) return false;
  if (what_.empty()) {
    char text[128] = "";
    Xlib lib;
    if (lib.getErrorText != nullptr && display_ != nullptr) {
      lib.getErrorText(static_cast<Display*>(display_), g_errorCode, text, sizeof text);
    }
    char line[256];
    std::snprintf(line, sizeof line, "X error %d (%s) on request %d.%d", g_errorCode, text, g_requestCode,
                  g_minorCode);
    what_ = line;
  }
  return true;
}

#else  // no X11 in this SDL: nothing to guard

XErrorGuard::XErrorGuard() = default;
XErrorGuard::~XErrorGuard() = default;
void XErrorGuard::Watch(SDL_Window*) {}
void XErrorGuard::Sync() {}
bool XErrorGuard::Failed() { return false; }

#endif

}  // namespace plat
