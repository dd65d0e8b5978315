// Time sources standing in for the multimedia timer, the performance counter,
// the processor's time-stamp counter, Sleep and the local time.
//
// A manual (settable) clock replaces the real one for deterministic tests: while it is
// on, every reading comes from it, Sleep(n) advances it instead of sleeping, and each
// reading may advance it by a fixed step so that busy-waits still finish.
#pragma once

#include <cstdint>
#include <ctime>

namespace plat {

// Milliseconds since an arbitrary start, wrapping at 2^32 (timeGetTime).
uint32_t TimeGetTime();

// High-resolution counter and its ticks per second (always 1e9 here).
uint64_t PerfCounter();
uint64_t PerfFrequency();

// The processor's time-stamp counter (the manual clock's nanoseconds while it is on).
uint64_t ReadTimeStampCounter();
bool HasTimeStampCounter();

// Sleep(0) yields; Sleep(n) sleeps for n milliseconds.
void Sleep(uint32_t ms);

// Local broken-down time of a POSIX time; false when it cannot be converted.
bool LocalTime(std::time_t t, std::tm& out);
// Current wall-clock time (the manual clock's own value while it is on).
std::time_t WallClockNow();

// --- manual clock for tests ---
struct ManualClockStats {
  uint64_t sleepCalls = 0;       // Sleep calls with n > 0
  uint64_t sleptMilliseconds = 0;
  uint64_t readings = 0;         // readings of any time source
};

void UseManualClock(bool on, uint64_t startNanoseconds = 1'000'000'000ull);
bool ManualClockActive();
void AdvanceManualClock(uint64_t nanoseconds);
// Every reading of a time source advances the manual clock by this many nanoseconds (0 = none).
void SetManualClockStep(uint64_t nanoseconds);
void SetManualWallClock(std::time_t t);
ManualClockStats GetManualClockStats();

}  // namespace plat
