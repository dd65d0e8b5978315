// The depth and kind of colour of the X screen that SDL's X11 driver opened, for a screen
// that SDL itself cannot describe (it names no pixel format for a palette visual).
#pragma once

namespace plat {

struct X11Screen {
  int depth = 0;         // bits per pixel of the default visual
  bool palette = false;  // colours come from a colour map (PseudoColor, StaticColor, the grey kinds)
};

// Asks the X display named by DISPLAY, on a short connection of its own, about its default
// screen. False where SDL's X11 driver has not loaded Xlib or the display cannot be opened.
bool DescribeX11Screen(X11Screen& screen);

}  // namespace plat
