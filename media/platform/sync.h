// Synchronisation objects standing in for the Win32 ones: recursive critical sections
// and manual-reset events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

// A wait that never times out.
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Scoped entry.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~CriticalSectionGuard() { cs_.Leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  CriticalSection& cs_;
};

// A manual-reset event: once set it stays signalled, releasing every waiter, until it
// is reset. Everything a thread writes before Set is visible to a thread whose Wait
// (or IsSet) has seen the event signalled.
class Event {
 public:
  explicit Event(bool initiallySet = false) : set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set() {
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = true;
    changed_.notify_all();
  }

  void Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = false;
  }

  // True when the event was (or became) signalled within the time-out.
  bool Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs == kInfinite) {
      changed_.wait(lock, [this] { return set_; });
      return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
  }

  // The state at this moment (a wait with a zero time-out).
  bool IsSet() {
    std::lock_guard<std::mutex> guard(mutex_);
    return set_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;
};

}  // namespace plat
