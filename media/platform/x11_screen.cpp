#include "media/platform/x11_screen.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

// Last: Xlib's macros (None, Status, Bool) would reach whatever follows.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)

bool DescribeX11Screen(X11Screen& screen) {
  // The copy of Xlib that SDL loaded: the library is not linked, so that a program without
  // an X display never needs it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  auto close = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
  auto defaultScreen = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XDefaultScreen"));
  auto defaultDepth = reinterpret_cast<int (*)(Display*, int)>(dlsym(xlib, "XDefaultDepth"));
  auto defaultVisual = reinterpret_cast<Visual* (*)(Display*, int)>(dlsym(xlib, "XDefaultVisual"));
  bool described = false;
  if (open != nullptr && close != nullptr && defaultScreen != nullptr && defaultDepth != nullptr &&
      defaultVisual != nullptr) {
    if (Display* display = open(std::getenv("DISPLAY"))) {
      const int number = defaultScreen(display);
      const Visual* visual = defaultVisual(display, number);
      screen.depth = defaultDepth(display, number);
      screen.palette = visual != nullptr && visual->c_class != TrueColor && visual->c_class != DirectColor;
      close(display);
      described = true;
    }
  }
  dlclose(xlib);
  return described;
}

#else

bool DescribeX11Screen(X11Screen&) { return false; }

#endif

}  // namespace plat
