#include "game/tests/xvfb_cover.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace {

// The covering window is driven from its own thread after the test's: Xlib's threads go
// on before any connection is made.
const bool kXlibThreads = XInitThreads() != 0;

Display* D(void* display) { return static_cast<Display*>(display); }

// Waits until the window is shown on the screen (or no longer is), at most two seconds:
// the focus can be given only to a window that is viewable.
bool AwaitMapState(Display* display, Window window, bool viewable) {
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        (attributes.map_state == IsViewable) == viewable) {
      return true;
    }
    ::usleep(10'000);
  }
  return false;
}

}  // namespace

CoveringWindow::CoveringWindow(SDL_Window* game) {
  (void)kXlibThreads;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (game == nullptr || !SDL_GetWindowWMInfo(game, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = XOpenDisplay(nullptr);
  game_ = info.info.x11.window;
}

CoveringWindow::~CoveringWindow() {
  if (thread_.joinable()) thread_.join();
  if (display_ != nullptr) XCloseDisplay(D(display_));
}

void CoveringWindow::FocusGame() {
  if (!Ready()) return;
  XSetInputFocus(D(display_), game_, RevertToParent, CurrentTime);
  XSync(D(display_), False);
}

void CoveringWindow::Start(int shownMs, int afterMs, std::function<void()> look) {
  thread_ = std::thread([this, shownMs, afterMs, look = std::move(look)] {
    Run(shownMs, afterMs, look);
    done_ = true;
  });
}

void CoveringWindow::Run(int shownMs, int afterMs, const std::function<void()>& look) {
  if (!Ready()) return;
  Display* display = D(display_);
  // The game's window on the screen: the covering window lies exactly over it.
  XWindowAttributes game{};
  Window child = 0;
  int x = 0, y = 0;
  if (XGetWindowAttributes(display, game_, &game) == 0 ||
      !XTranslateCoordinates(display, game_, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    return;
  }
  XColor colour{};
  colour.red = static_cast<unsigned short>(((kColour >> 16) & 0xFF) * 257);
  colour.green = static_cast<unsigned short>(((kColour >> 8) & 0xFF) * 257);
  colour.blue = static_cast<unsigned short>((kColour & 0xFF) * 257);
  const int screen = DefaultScreen(display);
  if (XAllocColor(display, DefaultColormap(display, screen), &colour) == 0) colour.pixel = WhitePixel(display, screen);
  const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                           static_cast<unsigned>(game.width), static_cast<unsigned>(game.height), 0,
                                           colour.pixel, colour.pixel);
  // Without a window manager the window is placed where it is asked to be; the hints say
  // so to one that runs all the same.
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = game.width;
  hints.height = game.height;
  XSetWMNormalHints(display, cover, &hints);
  XStoreName(display, cover, "Cover");
  XMapRaised(display, cover);
  XSync(display, False);
  if (AwaitMapState(display, cover, true)) {
    XSetInputFocus(display, cover, RevertToParent, CurrentTime);
    XSync(display, False);
  }
  ::usleep(static_cast<useconds_t>(shownMs) * 1000);
  XUnmapWindow(display, cover);
  XSync(display, False);
  AwaitMapState(display, cover, false);
  ::usleep(static_cast<useconds_t>(afterMs) * 1000);
  look();
  XDestroyWindow(display, cover);
  FocusGame();
}
