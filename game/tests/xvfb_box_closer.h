// Closes the message boxes a program shows on the X server as a player closes them: it
// gives the box the keyboard (a click on it would) and presses Return once, again only if
// the box is still there seconds later. It runs on a connection and a thread of its own,
// polling the server's top windows for boxes (windows named "Message") every 50 ms, and
// counts the boxes it has met. Kept apart from the tests, whose headers Xlib's macros
// would break.
#pragma once

#include <atomic>
#include <thread>

class BoxCloser {
 public:
  BoxCloser();
  ~BoxCloser();
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;
  // The boxes met so far.
  int Seen() const { return seen_; }

 private:
  void Run();

  std::atomic<bool> stop_{false};
  std::atomic<int> seen_{0};
  void* previousHandler_ = nullptr;
  std::thread thread_;
};
