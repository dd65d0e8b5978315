// A guard around the steps that make GL windows and contexts on an X display. Xlib hands
// a protocol error to its default handler, which prints it and ends the process; GLX
// raises such errors where a context cannot be had at all (indirect GLX refused by the
// server, a driver that cannot load and falls back to it). While a guard lives, such an
// error is noted instead, and the caller treats the step as failed. Only the errors of the
// display the guard watches count: the program may have connections of its own, on other
// threads, whose errors are no fault of the step (they go on to the handler that was there
// before the guard once the guard knows its display).
//
// The guard only acts where SDL's X11 driver has loaded Xlib into the process; elsewhere
// (the offscreen driver, Wayland) it notes nothing. Guards nest; the main thread makes
// them.
#pragma once

#include <SDL.h>

#include <string>

namespace plat {

class XErrorGuard {
 public:
  XErrorGuard();
  // Flushes what the display still holds (errors come back late), then puts the handler
  // that was there before back.
  ~XErrorGuard();
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;

  // The display to flush before the guard judges or ends: the one the window lives on.
  void Watch(SDL_Window* window);
  // Flushes the watched display and answers whether an X error has arrived meanwhile.
  bool Failed();
  // The first error, as "X error <code> (<text>) on request <major>.<minor>".
  std::string What() const { return what_; }

 private:
  void Sync();

  void* previous_ = nullptr;  // the handler before this guard
  void* display_ = nullptr;
  std::string what_;
  bool installed_ = false;
};

}  // namespace plat
