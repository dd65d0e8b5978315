// Threads standing in for the Win32 ones: a routine with one parameter and an exit code,
// a process-unique thread id, and a test of whether the thread has ended.
#pragma once

#include <pthread.h>
#include <sys/types.h>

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
  // True once the routine has returned (its exit code is then available). A thread
  // belongs to the process that started it: in a forked child it has ended.
  bool HasEnded() const;
  uint32_t ExitCode() const { return exitCode_; }
  // Asks for the highest real-time priority (time-critical); false when the system
  // refuses it, as it does an unprivileged process: the thread then runs on as it was.
  bool RaiseToTimeCritical();
  // Waits until the routine has returned and releases the thread; harmless when not
  // started, and in a forked child, which has no such thread to wait for.
  void Join();
  // Waits up to `timeoutMs` (on the monotonic clock: a step of the system's time changes
  // nothing) for the routine to return and releases the thread. A routine still running
  // then is let go: it runs on until the process ends, and the answer is false; it still
  // writes its ending into this object's memory, so the object, and whatever the routine
  // uses, must outlive it: ones never destroyed. For an exit that must not wait for ever
  // on a thread that may be unable to stop.
  bool JoinWithin(uint32_t timeoutMs);

 private:
  static void* Entry(void* self);

  pthread_t handle_{};
  bool started_ = false;
  pid_t process_ = 0;
  uint32_t id_ = 0;
  ThreadRoutine routine_ = nullptr;
  void* parameter_ = nullptr;
  uint32_t exitCode_ = 0;
  std::atomic<bool> ended_{false};
};

// Tests: the next n thread starts fail as if the system had refused them.
void FailThreadStartsForTest(int n);

}  // namespace plat
