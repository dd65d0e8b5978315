/*
 * Places vertical blanks on a fixed grid where blank k starts at k/rate seconds, rounded up to
 * whole nanoseconds. The rate comes from the display. Waits first use test-scripted times from a
 * mutex-guarded queue and then fall back to the grid. Sleeping is an absolute clock_nanosleep on
 * the monotonic clock, or a forward step of the manual clock when that clock is active.
 */
#include "media/platform/vblank_clock.h"

#include <cerrno>
#include <ctime>
#include <deque>
#include <mutex>

#include "media/platform/clock.h"
#include "media/platform/window.h"

namespace plat {
namespace {

constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000ull;
constexpr int kDefaultRate = 60;

std::mutex g_scriptMutex;
// Shared by the waits, KnownPeriod and the script calls, and always accessed under g_scriptMutex.
std::deque<uint64_t> g_scripted;

// The next scripted blank, taken from the list; false when none is left.
bool TakeScriptedBlank(uint64_t& time) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  if (g_scripted.empty()) return false;
  time = g_scripted.front();
  g_scripted.pop_front();
  return true;
}

}  // namespace

void SleepUntilCounter(uint64_t target) {
  if (ManualClockActive()) {
    const uint64_t now = PerfCounter();
    // A target at or before now leaves the manual clock where it is; it is never moved back.
    if (target > now) AdvanceManualClock(target - now);
    return;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(target / kNanosecondsPerSecond);
  ts.tv_nsec = static_cast<long>(target % kNanosecondsPerSecond);
  // The deadline is absolute, so repeating the call after EINTR does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

int VerticalBlankRate() {
  const int rate = GetDisplayRefreshRate();
  return rate > 0 ? rate : kDefaultRate;
}

uint64_t NextVerticalBlankAfter(uint64_t now, int rate) {
  if (rate <= 0) rate = kDefaultRate;
  // Blank k begins at k / rate seconds, rounded up to whole nanoseconds; counting blanks
  // rather than adding a rounded period keeps them from drifting.
  using Wide = unsigned __int128;
  // The product is held in 128 bits because 1e18 × 60 overflows 64 bits. At now 16,666,667 and 60
  // Hz: 1,000,000,020 / 1e9 + 1 gives k = 2, and ceil(2e9 / 60) gives 33,333,334.
  const Wide k = Wide{now} * static_cast<unsigned>(rate) / kNanosecondsPerSecond + 1;
  const Wide scaled = k * kNanosecondsPerSecond;
  return static_cast<uint64_t>((scaled + static_cast<unsigned>(rate) - 1) / static_cast<unsigned>(rate));
}

uint64_t LatestVerticalBlankAtOrBefore(uint64_t now, int rate) {
  if (rate <= 0) rate = kDefaultRate;
  using Wide = unsigned __int128;
  // Blank k begins at ceil(k * 1e9 / rate); the largest such start not after now.
  Wide k = Wide{now} * static_cast<unsigned>(rate) / kNanosecondsPerSecond;
  // Rounds up as NextVerticalBlankAfter does, so both functions agree on the grid. For example,
  // 16,666,666 at 60 Hz gives k = 0 and start 0.
  auto start = [rate](Wide blank) {
    return static_cast<uint64_t>((blank * kNanosecondsPerSecond + static_cast<unsigned>(rate) - 1) /
                                 static_cast<unsigned>(rate));
  };
  while (k > 0 && start(k) > now) --k;
  return start(k);
}

uint64_t VerticalBlankClock::KnownPeriod() const {
  {
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    if (!g_scripted.empty()) return 0;
  }
  // The result is truncated: 60 Hz gives 16,666,666, although the grid's spacing alternates
  // between 16,666,666 and 16,666,667.
  return kNanosecondsPerSecond / static_cast<unsigned>(VerticalBlankRate());
}

uint64_t VerticalBlankClock::LatestBlank() const {
  return LatestVerticalBlankAtOrBefore(PerfCounter(), VerticalBlankRate());
}

void VerticalBlankClock::WaitForVerticalBlank() {
  uint64_t target = 0;
  if (!TakeScriptedBlank(target)) target = NextVerticalBlankAfter(PerfCounter(), VerticalBlankRate());
  SleepUntilCounter(target);
}

void ScriptVerticalBlanks(const std::vector<uint64_t>& times) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  // Replaces any times still pending rather than appending to them.
  g_scripted.assign(times.begin(), times.end());
}

void ClearScriptedVerticalBlanks() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted.clear();
}

}  // namespace plat
