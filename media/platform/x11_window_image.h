// The software present's window pixels on an X window whose visual SDL names no pixel
// format for: the TrueColor visual of 30 bits, 10 a channel, that 10-bit desktops run.
// SDL gives such a window no surface of its own (only through a renderer, that is a GL
// context on the window, which an X server without direct GL refuses with an error that
// ends the process). The pixels are kept here, in the visual's own layout, and put on the
// window through Xlib, as SDL's own window surface is on every other screen.
//
// Made, used and ended on the thread that owns the windows, while SDL's X11 driver runs.
#pragma once

#include <SDL.h>

#include <memory>

#include "media/platform/window_backend.h"

namespace plat {

class X11WindowImage {
 public:
  X11WindowImage();
  ~X11WindowImage();
  X11WindowImage(const X11WindowImage&) = delete;
  X11WindowImage& operator=(const X11WindowImage&) = delete;

  // The pixels, sized to the window's client area (kept from the last present while the
  // size holds, made anew and black when it changes), in the layout of the window's
  // visual. False where the window is no X window, or its visual is not direct colour in
  // pixels of 16 or 32 bits.
  bool Lock(SDL_Window* window, ClientPixels& pixels);
  // Puts the rectangle of the pixels on the window; false without pixels to show.
  bool Show(int x, int y, int width, int height);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace plat
