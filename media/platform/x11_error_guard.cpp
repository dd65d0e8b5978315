#include "media/platform/x11_error_guard.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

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

// Xlib's error handler is one for the whole process, and a program's connections may be
// served on other threads: while a guard lives, the errors of the program's own second
// connection (another thread's, say) arrive at the guard's handler too. Each guard therefore
// keeps the errors by the connection they came on, and judges only those of the display it
// watches. An error on a connection that no live guard watches goes on to the handler that
// was there before the guards.
struct Noted {
  Display* display;
  int code, request, minor;
};

struct LiveGuard {
  const XErrorGuard* guard;
  Display* display;     // null until the guard watches a window
  Noted connections[4]; // the first error of each connection
  size_t used;
  bool overflowed;      // errors came on more connections than are kept
};

std::mutex g_mutex;
std::vector<LiveGuard> g_live;  // the guards alive, the newest last
XErrorHandler g_outerHandler = nullptr;

LiveGuard* Find(const XErrorGuard* guard) {
  for (LiveGuard& live : g_live) {
    if (live.guard == guard) return &live;
  }
  return nullptr;
}

void Keep(LiveGuard& live, Display* display, const XErrorEvent& event) {
  for (size_t i = 0; i < live.used; ++i) {
    if (live.connections[i].display == display) return;
  }
  if (live.used == std::size(live.connections)) {
    live.overflowed = true;
    return;
  }
  live.connections[live.used++] = Noted{display, event.error_code, event.request_code, event.minor_code};
}

int NoteError(Display* display, XErrorEvent* event) {
  XErrorHandler forward = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    bool kept = false;
    for (LiveGuard& live : g_live) {
      // A guard that does not know its display yet keeps every error, and sorts them out
      // when it judges.
      if (live.display != nullptr && live.display != display) continue;
      Keep(live, display, *event);
      kept = true;
    }
    if (!kept) forward = g_outerHandler;
  }
  return forward != nullptr ? forward(display, event) : 0;
}

}  // namespace

XErrorGuard::XErrorGuard() {
  Xlib lib;
  if (!lib.Usable()) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  previous_ = reinterpret_cast<void*>(lib.setErrorHandler(NoteError));
  if (g_live.empty()) g_outerHandler = reinterpret_cast<XErrorHandler>(previous_);
  g_live.push_back(LiveGuard{this, nullptr, {}, 0, false});
  installed_ = true;
}

XErrorGuard::~XErrorGuard() {
  if (!installed_) return;
  Sync();
  Xlib lib;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (lib.Usable()) lib.setErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
  g_live.erase(std::remove_if(g_live.begin(), g_live.end(), [this](const LiveGuard& live) { return live.guard == this; }),
               g_live.end());
}

void XErrorGuard::Watch(SDL_Window* window) {
  if (!installed_ || window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (LiveGuard* live = Find(this)) live->display = static_cast<Display*>(display_);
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
  Noted error{};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const LiveGuard* live = Find(this);
    if (live == nullptr) return false;
    // Without a watched display every error counts; with one, the errors of other
    // connections do not. When errors came on more connections than are kept, the guard
    // cannot tell whether one was its display's, and counts them.
    bool found = false;
    for (size_t i = 0; i < live->used && !found; ++i) {
      if (display_ == nullptr || live->connections[i].display == display_) {
        error = live->connections[i];
        found = true;
      }
    }
    if (!found && !live->overflowed) return false;
    if (!found) error = live->connections[0];
  }
  if (what_.empty()) {
    char text[128] = "";
    Xlib lib;
    if (lib.getErrorText != nullptr && error.display != nullptr) {
      lib.getErrorText(error.display, error.code, text, sizeof text);
    }
    char line[256];
    std::snprintf(line, sizeof line, "X error %d (%s) on request %d.%d", error.code, text, error.request, error.minor);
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
