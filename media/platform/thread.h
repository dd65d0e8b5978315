// Threads standing in for the Win32 ones: a routine with one parameter and an exit code,
// a process-unique thread id, and a test of whether the thread has ended.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace plat {

using ThreadRoutine = uint32_t (*)(void* parameter);

// The calling thread's id: unique in the process, never 0.
uint32_t GetCurrentThreadId();

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins a thread still running
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the routine; false when the system cannot create the thread.
  bool Start(ThreadRoutine routine, void* parameter);
  // The new thread's id, known as soon as Start returns (0 when not started).
  uint32_t Id() const { return id_; }
  // True once the routine has returned (its exit code is then available).
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }
  uint32_t ExitCode() const { return exitCode_; }
  // Waits until the routine has returned and releases the thread; harmless when not started.
  void Join();

 private:
  static void* Entry(void* self);

  pthread_t handle_{};
  bool started_ = false;
  uint32_t id_ = 0;
  ThreadRoutine routine_ = nullptr;
  void* parameter_ = nullptr;
  uint32_t exitCode_ = 0;
  std::atomic<bool> ended_{false};
};

// Tests: the next n thread starts fail as if the system had refused them.
void FailThreadStartsForTest(int n);

}  // namespace plat
