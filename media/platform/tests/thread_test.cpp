#include "media/platform/thread.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "media/platform/sync.h"

// The real-time clock as this program reads it, moved by g_realTimeStep seconds: the
// program's calls of clock_gettime come here (the platform tests' link wraps them).
namespace {
std::atomic<int64_t> g_realTimeStep{0};
}  // namespace

extern "C" int __real_clock_gettime(clockid_t clock, timespec* time);
extern "C" int __wrap_clock_gettime(clockid_t clock, timespec* time) {
  const int result = __real_clock_gettime(clock, time);
  if (result == 0 && clock == CLOCK_REALTIME) time->tv_sec += static_cast<time_t>(g_realTimeStep.load());
  return result;
}

namespace {

TEST(EventTest, ManualResetStaysSignalledUntilReset) {
  plat::Event event(false);
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(5));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(plat::kInfinite));  // still set: a manual-reset event
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
  plat::Event on(true);
  EXPECT_TRUE(on.IsSet());
}

struct PingPong {
  plat::Event command{false};
  plat::Event done{true};
  int value = 0;  // written by one side at a time, ordered by the events
  int rounds = 0;
  uint32_t seenId = 0;
};

uint32_t Responder(void* parameter) {
  auto* p = static_cast<PingPong*>(parameter);
  p->seenId = plat::GetCurrentThreadId();
  for (int i = 0; i < p->rounds; ++i) {
    p->command.Wait(plat::kInfinite);
    p->command.Reset();
    p->value = p->value * 2 + 1;
    p->done.Set();
  }
  return 7;
}

TEST(ThreadTest, HandsWorkBackAndForthThroughEvents) {
  PingPong p;
  p.rounds = 2000;
  plat::Thread thread;
  ASSERT_TRUE(thread.Start(&Responder, &p));
  EXPECT_NE(thread.Id(), 0u);
  EXPECT_NE(thread.Id(), plat::GetCurrentThreadId());
  for (int i = 0; i < p.rounds; ++i) {
    p.done.Wait(plat::kInfinite);
    ASSERT_EQ(p.value, i == 0 ? 0 : 1);
    p.value = 0;
    p.done.Reset();
    p.command.Set();
  }
  p.done.Wait(plat::kInfinite);
  EXPECT_EQ(p.value, 1);
  thread.Join();
  EXPECT_TRUE(thread.HasEnded());
  EXPECT_EQ(thread.ExitCode(), 7u);
  EXPECT_EQ(p.seenId, thread.Id());
}

uint32_t Nothing(void*) { return 0; }

TEST(ThreadTest, AStartCanBeMadeToFail) {
  plat::FailThreadStartsForTest(1);
  plat::Thread refused;
  EXPECT_FALSE(refused.Start(&Nothing, nullptr));
  EXPECT_EQ(refused.Id(), 0u);
  refused.Join();  // harmless
  plat::Thread started;
  EXPECT_TRUE(started.Start(&Nothing, nullptr));
  started.Join();
}

uint32_t WaitForEvent(void* event) {
  static_cast<plat::Event*>(event)->Wait(plat::kInfinite);
  return 0;
}

// A forked child has none of its parent's threads: one still running there has ended
// for the child, and joining it does not wait.
TEST(ThreadTest, AThreadOfTheParentHasEndedInAForkedChild) {
  GTEST_FLAG_SET(death_test_style, "fast");
  plat::Event release;
  plat::Thread thread;
  ASSERT_TRUE(thread.Start(&WaitForEvent, &release));
  EXPECT_FALSE(thread.HasEnded());
  EXPECT_EXIT(
      {
        const bool ended = thread.HasEnded();
        thread.Join();
        std::_Exit(ended ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_FALSE(thread.HasEnded());
  release.Set();
  thread.Join();
  EXPECT_TRUE(thread.HasEnded());
}

// A routine that runs until it is released, or for `ms` at most.
struct Held {
  plat::Event release;
  uint32_t ms = 0;
};
uint32_t RunUntilReleased(void* held) {
  auto* h = static_cast<Held*>(held);
  h->release.Wait(h->ms);
  return 0;
}

// A step of the system's time while an exit waits for a thread (a time service setting the
// clock) changes nothing of the wait. The step comes between the reading of the clock and
// the wait: here the reading is an hour off. The limits are far from what the thread takes
// (a thread starved on a busy machine has a minute to end; one that is not let go keeps
// running a minute), so only a wait moved by the step fails them.
TEST(ThreadTest, AJoinWithinALimitIsNotMovedByAStepOfTheSystemsTime) {
  struct Case {
    const char* step;
    int64_t readingOffSeconds;
    uint32_t routineMs;  // how long the thread runs unless released
    uint32_t limitMs;
    bool joined;
  } cases[] = {
      {"an hour forward: the limit is not already past", -3600, 50, 60000, true},
      {"an hour back: the wait does not last an hour", 3600, 60000, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    plat::Thread thread;
    Held held;
    held.ms = c.routineMs;
    ASSERT_TRUE(thread.Start(&RunUntilReleased, &held));
    g_realTimeStep = c.readingOffSeconds;
    const auto start = std::chrono::steady_clock::now();
    const bool joined = thread.JoinWithin(c.limitMs);
    const auto waited = std::chrono::steady_clock::now() - start;
    g_realTimeStep = 0;
    EXPECT_EQ(joined, c.joined);
    if (!joined) {
      EXPECT_LT(waited, std::chrono::milliseconds(c.routineMs / 2));
      // The thread let go writes its ending into the object: it must outlive it.
      held.release.Set();
      while (!thread.HasEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

}  // namespace
