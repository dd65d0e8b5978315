// Covers the game's window with a window of another program, as a player's desktop does:
// a plain window of one colour, mapped over the game's window at its place, given the
// keyboard focus, and unmapped again, on an X connection of its own. The covering runs
// on a thread of its own, since the game's thread blocks in its pump while its window is
// inactive; that thread also looks at the screen while the game still waits, and then
// gives the focus back to the game's window, which lets the game go on. Kept apart from
// the tests, whose headers Xlib's macros would break.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

struct SDL_Window;

class CoveringWindow {
 public:
  // The covering window's colour, 0x00RRGGBB: one the game's screens do not fill.
  static constexpr uint32_t kColour = 0xFF00FF;

  explicit CoveringWindow(SDL_Window* game);
  ~CoveringWindow();
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;

  // False when the server or the game's X window could not be had.
  bool Ready() const { return display_ != nullptr && game_ != 0; }
  // The keyboard focus given to the game's window.
  void FocusGame();
  // On the covering thread: the window is mapped over the game's window and given the
  // focus, unmapped `shownMs` later; `afterMs` after that `look` is called on that thread,
  // and then the focus goes back to the game's window. Done() once all of it is over.
  void Start(int shownMs, int afterMs, std::function<void()> look);
  bool Done() const { return done_; }

 private:
  void Run(int shownMs, int afterMs, const std::function<void()>& look);

  void* display_ = nullptr;  // Display*
  unsigned long game_ = 0;   // the game's X window
  std::atomic<bool> done_{false};
  std::thread thread_;
};
