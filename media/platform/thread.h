// Threads and events standing in for the Win32 ones.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

// A small, nonzero id of the calling thread, stable for the thread's life.
int CurrentThreadId();

// Manual-reset event: stays signalled until reset; every waiter sees it.
class Event {
 public:
  void Set();
  void Reset();
  bool IsSet();
  // Waits until the event is signalled; timeoutMs < 0 waits without a time-out.
  // False when the time ran out.
  bool Wait(int timeoutMs = -1);

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool signalled_ = false;
};

}  // namespace plat
