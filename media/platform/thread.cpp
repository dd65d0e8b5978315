#include "media/platform/thread.h"

#include <sched.h>
#include <unistd.h>

#include <thread>

namespace plat {
namespace {

std::atomic<uint32_t> g_nextThreadId{1};
std::atomic<int> g_failStarts{0};
thread_local uint32_t t_threadId = 0;

uint32_t NewThreadId() {
  uint32_t id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
  if (id == 0) id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
  return id;
}

}  // namespace

uint32_t GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}

Thread::~Thread() { Join(); }

bool Thread::Start(ThreadRoutine routine, void* parameter) {
  if (started_ || routine == nullptr) return false;
  int fail = g_failStarts.load(std::memory_order_relaxed);
  while (fail > 0 && !g_failStarts.compare_exchange_weak(fail, fail - 1)) {
  }
  if (fail > 0) return false;
  routine_ = routine;
  parameter_ = parameter;
  ended_.store(false, std::memory_order_relaxed);
  id_ = NewThreadId();
  if (pthread_create(&handle_, nullptr, &Thread::Entry, this) != 0) {
    id_ = 0;
    return false;
  }
  started_ = true;
  process_ = getpid();
  return true;
}

void* Thread::Entry(void* self) {
  auto* t = static_cast<Thread*>(self);
  t_threadId = t->id_;
  t->exitCode_ = t->routine_(t->parameter_);
  t->ended_.store(true, std::memory_order_release);
  return nullptr;
}

bool Thread::RaiseToTimeCritical() {
  if (!started_ || process_ != getpid()) return false;
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  return pthread_setschedparam(handle_, SCHED_FIFO, &param) == 0;
}

bool Thread::HasEnded() const {
  if (started_ && process_ != getpid()) return true;
  return ended_.load(std::memory_order_acquire);
}

void Thread::Join() {
  if (!started_) return;
  if (process_ == getpid()) pthread_join(handle_, nullptr);
  started_ = false;
}

bool Thread::JoinWithin(uint32_t timeoutMs) {
  if (!started_) return true;
  started_ = false;
  if (process_ != getpid()) return true;
  // The routine's end is awaited on the monotonic clock, and only then is the thread
  // joined: a timed join counts to a time of the real-time clock, which a step of the
  // system's time (an hour back, say) moves while it waits, and the join on another clock
  // is one the thread sanitizer does not see. Setting the ending is the routine's last
  // step, so the join that follows is at once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ended_.load(std::memory_order_acquire)) {
    if (std::chrono::steady_clock::now() >= until) {
      pthread_detach(handle_);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pthread_join(handle_, nullptr);
  return true;
}

void FailThreadStartsForTest(int n) { g_failStarts.store(n, std::memory_order_relaxed); }

}  // namespace plat
