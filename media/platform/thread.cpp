#include "media/platform/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <thread>  // brings std::chrono durations; <chrono> itself cannot compile as CP932

namespace plat {

int CurrentThreadId() {
  thread_local const int id = static_cast<int>(::syscall(SYS_gettid));
  return id;
}

void Event::Set() {
  std::lock_guard<std::mutex> guard(mutex_);
  signalled_ = true;
  cond_.notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> guard(mutex_);
  signalled_ = false;
}

bool Event::IsSet() {
  std::lock_guard<std::mutex> guard(mutex_);
  return signalled_;
}

bool Event::Wait(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs < 0) {
    cond_.wait(lock, [this] { return signalled_; });
    return true;
  }
  return cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; });
}

}  // namespace plat
