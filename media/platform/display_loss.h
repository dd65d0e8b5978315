// The program's end when its display goes away: an X server that ends (a logout, an
// ssh -X link that drops) or a Wayland compositor that closes the connection. Nothing can
// be shown any more and every later display call would fail, so the program ends at once
// with status 1, saying why, without touching the display again: no exit handler runs
// (they would wait on threads and windows that can no longer answer), and the program's
// start lock goes with the process.
#pragma once

struct SDL_Window;

namespace plat {

// The line for the library's log, handed to `report` (or nothing) before the end.
void SetDisplayLossReport(void (*report)(const char* cp932Line));

// Ends the program for a lost display: the report, the line on standard error, status 1.
[[noreturn]] void EndForLostDisplay();

// Called by the SDL backend once its video driver has started: under X11, Xlib's handler
// of a broken connection (which would run the exit handlers) becomes EndForLostDisplay,
// and SIGPIPE is ignored unless the program has a disposition of its own for it, so that
// a write to a closed connection reaches that handler instead of ending the program.
void WatchX11DisplayConnection();

// Under Wayland SDL turns a broken connection into a quit request: true when the
// connection of `wlDisplay` (a wl_display) has failed, so that the quit is the lost display.
bool WaylandConnectionFailed(void* wlDisplay);

// The wl_display of a window of SDL's Wayland driver, or null under another driver. The
// system-window header stays in the file that answers this: Xlib's macros (None, Status,
// Bool) would otherwise reach the names of the project's own headers.
void* WaylandDisplayOf(SDL_Window* window);

}  // namespace plat
