#include "game/tests/xvfb_box_closer.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

// The closer talks to the server from its own thread, beside SDL: Xlib's threads go on
// before any connection is made.
const bool kXlibThreads = XInitThreads() != 0;

// The closer's connection. A box may go between the moment the closer lists it and the
// moment it looks at it or answers it: the errors that this brings on the closer's own
// connection are expected and dropped. Those of other connections go to the handler that
// was there before.
std::atomic<Display*> g_closerDisplay{nullptr};
XErrorHandler g_previousHandler = nullptr;

int DropOwnErrors(Display* display, XErrorEvent* event) {
  if (display == g_closerDisplay.load()) return 0;
  return g_previousHandler != nullptr ? g_previousHandler(display, event) : 0;
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool IsShownBox(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool box = std::string(name) == "Message";
  XFree(name);
  XWindowAttributes attributes{};
  return box && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The box takes the keyboard, then Return is pressed and released on it. SDL hands a key
// to the window that has its keyboard focus, so the focus comes first, as a player's
// click on the box gives it.
void AnswerWithReturn(Display* display, Window root, Window window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  for (const int type : {KeyPress, KeyRelease}) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = root;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
}

}  // namespace

BoxCloser::BoxCloser() {
  (void)kXlibThreads;
  // Put in place before the program under test makes its own connection; the program's
  // own guards nest inside it and put it back.
  g_previousHandler = XSetErrorHandler(DropOwnErrors);
  previousHandler_ = reinterpret_cast<void*>(g_previousHandler);
  thread_ = std::thread([this] { Run(); });
}

BoxCloser::~BoxCloser() {
  stop_ = true;
  thread_.join();
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

void BoxCloser::Run() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  g_closerDisplay = display;
  // The boxes on the screen and when each was last answered. A box is answered once, and
  // again only if it is still there two seconds later (a loaded machine is slow, but a
  // second Return must not reach the program after the box has gone).
  std::map<Window, int64_t> answered;
  while (!stop_) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      std::map<Window, int64_t> shown;
      for (unsigned int i = 0; i < count; ++i) {
        if (!IsShownBox(display, children[i])) continue;
        const auto before = answered.find(children[i]);
        if (before == answered.end()) ++seen_;
        if (before == answered.end() || NowMs() - before->second > 2000) {
          AnswerWithReturn(display, root, children[i]);
          shown[children[i]] = NowMs();
        } else {
          shown[children[i]] = before->second;
        }
      }
      answered.swap(shown);
      if (children != nullptr) XFree(children);
    }
    XFlush(display);
    ::usleep(50'000);
  }
  g_closerDisplay = nullptr;
  XCloseDisplay(display);
}
