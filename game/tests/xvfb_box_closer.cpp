#include "game/tests/xvfb_box_closer.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

// The closer talks to the server from its own thread, beside SDL: Xlib's threads go on
// before any connection is made.
const bool kXlibThreads = XInitThreads() != 0;

bool IsShownBox(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool box = std::string(name) == "Message";
  XFree(name);
  XWindowAttributes attributes{};
  return box && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Return pressed and released on the window.
void PressReturn(Display* display, Window root, Window window) {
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

BoxCloser::BoxCloser() : thread_([this] { Run(); }) { (void)kXlibThreads; }

BoxCloser::~BoxCloser() {
  stop_ = true;
  thread_.join();
}

void BoxCloser::Run() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  std::set<Window> met;
  while (!stop_) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count; ++i) {
        if (!IsShownBox(display, children[i])) continue;
        if (met.insert(children[i]).second) ++seen_;
        PressReturn(display, root, children[i]);
      }
      if (children != nullptr) XFree(children);
    }
    XFlush(display);
    ::usleep(50'000);
  }
  XCloseDisplay(display);
}
