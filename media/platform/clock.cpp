/*
 * Every time source reads one nanosecond value: the monotonic clock normally, or a shared atomic
 * counter while the manual clock is on. Manual readings and sleeps advance that counter and are
 * counted, so tests can run timing loops with no real waiting and check how much the code slept.
 * The wall-clock time is a separate value that the tests set themselves.
 */
#include "media/platform/clock.h"

#include <atomic>
#include <thread>  // brings std::chrono durations; <chrono> itself cannot compile as CP932

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace plat {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualNs{0};
std::atomic<uint64_t> g_manualStep{0};
std::atomic<std::time_t> g_manualWall{0};
std::atomic<uint64_t> g_sleepCalls{0};
std::atomic<uint64_t> g_sleptMs{0};
std::atomic<uint64_t> g_readings{0};

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Each manual reading returns the current value and then adds the step: with a step of 1000 the
// readings go 1e9, 1e9 + 1000, and so on, so a busy-wait ends.
uint64_t NowNs() {
  if (g_manual.load(std::memory_order_acquire)) {
    g_readings.fetch_add(1, std::memory_order_relaxed);
    return g_manualNs.fetch_add(g_manualStep.load(std::memory_order_relaxed),
                                std::memory_order_acq_rel);
  }
  return MonotonicNs();
}

}  // namespace

// Truncated to 32 bits, so it wraps about every 49.7 days.
uint32_t TimeGetTime() { return static_cast<uint32_t>(NowNs() / 1'000'000ull); }

uint64_t PerfCounter() { return NowNs(); }

uint64_t PerfFrequency() { return 1'000'000'000ull; }

uint64_t ReadTimeStampCounter() {
  // A manual reading here is counted and steps the clock like any other.
  if (g_manual.load(std::memory_order_acquire)) return NowNs();
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return MonotonicNs();
#endif
}

bool HasTimeStampCounter() { return true; }

void Sleep(uint32_t ms) {
  // Sleep(0) gives the processor away on either clock: loops that wait for another
  // thread with it must let that thread run.
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  if (g_manual.load(std::memory_order_acquire)) {
    g_sleepCalls.fetch_add(1, std::memory_order_relaxed);
    g_sleptMs.fetch_add(ms, std::memory_order_relaxed);
    g_manualNs.fetch_add(static_cast<uint64_t>(ms) * 1'000'000ull, std::memory_order_acq_rel);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool LocalTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

std::time_t WallClockNow() {
  // Separate from the manual nanoseconds: neither sleeping nor stepping moves it, and it is not
  // counted as a reading.
  if (g_manual.load(std::memory_order_acquire)) return g_manualWall.load();
  return std::time(nullptr);
}

void UseManualClock(bool on, uint64_t startNanoseconds) {
  if (on) {
    // Values are stored before the release store of the flag, so a thread that sees the flag on
    // also sees them; turning the clock off leaves the counters for GetManualClockStats.
    g_manualNs.store(startNanoseconds);
    g_manualStep.store(0);
    g_sleepCalls.store(0);
    g_sleptMs.store(0);
    g_readings.store(0);
  }
  g_manual.store(on, std::memory_order_release);
}

bool ManualClockActive() { return g_manual.load(std::memory_order_acquire); }

void AdvanceManualClock(uint64_t nanoseconds) { g_manualNs.fetch_add(nanoseconds); }

void SetManualClockStep(uint64_t nanoseconds) { g_manualStep.store(nanoseconds); }

void SetManualWallClock(std::time_t t) { g_manualWall.store(t); }

ManualClockStats GetManualClockStats() {
  ManualClockStats s;
  s.sleepCalls = g_sleepCalls.load();
  s.sleptMilliseconds = g_sleptMs.load();
  s.readings = g_readings.load();
  return s;
}

}  // namespace plat
