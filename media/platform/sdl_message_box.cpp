#include "media/platform/sdl_message_box.h"

#include <algorithm>
#include <vector>

#include "media/platform/box_picture.h"
#include "media/platform/x11_error_guard.h"

namespace plat {

namespace {

// Puts the picture on the window's own surface (the box carries no GL context).
void Show(SDL_Window* window, const BoxPicture& picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
  const int width = std::min(picture.width, surface->w);
  const int height = std::min(picture.height, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(), picture.width * 4,
                    surface->format->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

bool Inside(const BoxPicture& p, int x, int y) {
  return x >= p.buttonLeft && x < p.buttonRight && y >= p.buttonTop && y < p.buttonBottom;
}

bool ClosingKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return false;
  const SDL_Scancode key = e.key.keysym.scancode;
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || key == SDL_SCANCODE_SPACE ||
         key == SDL_SCANCODE_ESCAPE;
}

void Publish(SDL_Window* window, const BoxPicture& picture) {
  OpenBox open;
  open.native = SDL_GetWindowID(window);
  SDL_GetWindowPosition(window, &open.x, &open.y);
  open.picture = picture;
  SetOpenBox(&open);
}

}  // namespace

bool RunSdlMessageBox(SDL_Window* owner, const std::string& captionUtf8, const std::string& textCp932) {
  BoxPicture picture;
  if (!DrawBoxPicture(textCp932, picture)) return false;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (owner != nullptr) {
    int ox = 0, oy = 0, ow = 0, oh = 0;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    x = ox + (ow - picture.width) / 2;
    y = oy + (oh - picture.height) / 2;
  }
  // The window that has the keyboard before the box takes it: it gets the keyboard back.
  SDL_Window* focused = SDL_GetKeyboardFocus();
  const Uint32 focusedId = focused != nullptr ? SDL_GetWindowID(focused) : 0;
  SDL_Window* box = SDL_CreateWindow(captionUtf8.c_str(), x, y, picture.width, picture.height, SDL_WINDOW_SHOWN);
  if (box == nullptr) return false;
  if (owner != nullptr) SDL_SetWindowModalFor(box, owner);
  SDL_RaiseWindow(box);
  const Uint32 id = SDL_GetWindowID(box);
  Show(box, picture);
  Publish(box, picture);
  // The pointer over the box is the plain arrow, shown, whatever picture the game gave
  // its own window or however it hid it; both come back when the box goes.
  SDL_Cursor* gameCursor = SDL_GetCursor();
  const int cursorShown = SDL_ShowCursor(SDL_QUERY);
  SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_ShowCursor(SDL_ENABLE);

  // The box takes the keys wherever the program's keyboard focus is: with no owner the
  // game's window stays where it was, and the player answers the box with Enter all the
  // same. Every other event waits for the program's next pump.
  std::vector<SDL_Event> held;
  bool pressed = false;
  bool open = true;
  while (open) {
    // Polled rather than waited for: SDL wakes a waiting thread, when another thread
    // queues an event, with an X event sent to the newest window from a connection of its
    // own, and the server may take that after the box's window has gone, with an error
    // that ends the program.
    SDL_Event e;
    if (SDL_PollEvent(&e) == 0) {
      SDL_Delay(10);
      continue;
    }
    if (ClosingKey(e)) {
      open = false;
      // The character of the key that answered the box is the box's too.
      SDL_PumpEvents();
      SDL_FlushEvent(SDL_TEXTINPUT);
    } else if (e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING) {
      // Keys typed at the box are the box's.
    } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == id) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Show(box, picture);
      }
      if (e.window.event == SDL_WINDOWEVENT_MOVED) Publish(box, picture);
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == id) {
      pressed = e.button.button == SDL_BUTTON_LEFT && Inside(picture, e.button.x, e.button.y);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.windowID == id) {
      if (pressed && e.button.button == SDL_BUTTON_LEFT && Inside(picture, e.button.x, e.button.y)) open = false;
      pressed = false;
    } else if (e.type == SDL_MOUSEMOTION && e.motion.windowID == id) {
    } else if (e.type == SDL_QUIT) {
      // The session ends: the box goes, and the program hears of it at its next pump.
      held.push_back(e);
      open = false;
    } else {
      held.push_back(e);
    }
  }
  SetOpenBox(nullptr);
  SDL_SetCursor(gameCursor);
  SDL_ShowCursor(cursorShown);
  // The keyboard stays with the program unless the player went to another program
  // meanwhile (then no window of ours has it). It may still read as the window the box
  // took it from: news of the box's focus may be on its way from the server.
  SDL_Window* keyboard = SDL_GetKeyboardFocus();
  const bool ours = keyboard != nullptr && (keyboard == box || SDL_GetWindowID(keyboard) == focusedId);
  SDL_DestroyWindow(box);
  for (SDL_Event& e : held) SDL_PushEvent(&e);
  // The keyboard goes back to the window the box took it from: the game's window waits
  // while it is inactive, and where no window manager hands the focus on (a bare X
  // server) it would never be active again. It is given the focus itself, and is raised
  // and activated through the window manager, which may otherwise hand the focus
  // elsewhere once it hears that the box has gone. Its focus-gained event comes after the
  // focus-lost event held above. A minimized or hidden window takes no keyboard; and the
  // server refuses the focus to a window it does not show (its frame closed by a window
  // manager) with an error that must not end the program.
  SDL_Window* back = focusedId != 0 ? SDL_GetWindowFromID(focusedId) : nullptr;
  if (ours && back != nullptr &&
      (SDL_GetWindowFlags(back) & (SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == SDL_WINDOW_SHOWN) {
    XErrorGuard guard;
    guard.Watch(back);
    SDL_SetWindowInputFocus(back);
    SDL_RaiseWindow(back);
  }
  return true;
}

}  // namespace plat
