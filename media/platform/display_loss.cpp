#include "media/platform/display_loss.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "media/platform/text.h"

// Last: it brings Xlib's macros.
#include <SDL_syswm.h>

namespace plat {
namespace {

std::atomic<void (*)(const char*)> g_report{nullptr};

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Xlib calls this for a connection it can no longer use, on the thread that found it out;
// returning would make Xlib end the process through exit.
int OnXConnectionLost(void*) { EndForLostDisplay(); }

}  // namespace

void SetDisplayLossReport(void (*report)(const char*)) { g_report.store(report); }

void EndForLostDisplay() {
  static const char kLine[] = "ディスプレイとの接続が切れたため終了します (the display connection was lost)\n";
  if (auto* report = g_report.load()) report(kLine);
  WriteAll(STDERR_FILENO, Cp932ToUtf8Lossy(kLine));
  _exit(1);
}

void WatchX11DisplayConnection() {
  // Xlib's transport writes to the server's socket with writev and sendmsg, which do not
  // spare the process the signal of a closed connection: a request written after the
  // server closed its end would end the program by SIGPIPE, with nothing said, before
  // Xlib could call the handler below. With the signal ignored the write fails, and the
  // handler ends the program with its line. A handler of the program's own, or a signal
  // it ignores already, stays as it is.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
      current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
  // The copy of Xlib that SDL loaded; a process without it has no X connection to watch.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using Handler = int (*)(void*);
  auto* set = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) set(&OnXConnectionLost);
  dlclose(xlib);
}

bool WaylandConnectionFailed(void* wlDisplay) {
  if (wlDisplay == nullptr) return false;
  void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (client == nullptr) return false;
  auto* error = reinterpret_cast<int (*)(void*)>(dlsym(client, "wl_display_get_error"));
  const bool failed = error != nullptr && error(wlDisplay) != 0;
  dlclose(client);
  return failed;
}

void* WaylandDisplayOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND) {
    return info.info.wl.display;
  }
#else
  (void)window;
#endif
  return nullptr;
}

}  // namespace plat
