/*
 * Provides the library's clocks, date conversion and a wait that keeps the window serviced.
 * GetMicroTime picks the time-stamp counter, the performance counter or the millisecond clock by
 * flags that InitTimeSources and start-up set, scaling counter ticks to microseconds through
 * 128-bit arithmetic so large counts stay exact. WaitMilliseconds measures against
 * GetMicroTime(0), pumping and sleeping while more than 4 ms remain and spinning through the rest.
 */
#include "media/core/timing.h"

#include <ctime>

#include "media/core/lifecycle.h"
#include "media/core/library_state.h"
#include "media/platform/clock.h"

namespace {
// Null makes WaitMilliseconds use PumpWindowMessages.
WaitPumpFunction g_waitPump = nullptr;
}

// Clearing the top bit keeps the int non-negative, so the value wraps every 2^31 ms.
int GetMilliTime() { return static_cast<int>(plat::TimeGetTime() & 0x7FFFFFFFu); }

void Multiply64To128(uint64_t a, uint64_t b, uint64_t product[2]) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  product[0] = static_cast<uint64_t>(p);
  product[1] = static_cast<uint64_t>(p >> 64);
}

void Divide128By64(const uint64_t dividend[2], uint64_t divisor, uint64_t* quotient) {
  // A zero divisor gives a quotient of 0; a quotient wider than 64 bits keeps only its low half.
  if (divisor == 0) {
    *quotient = 0;
    return;
  }
  const unsigned __int128 n = (static_cast<unsigned __int128>(dividend[1]) << 64) | dividend[0];
  *quotient = static_cast<uint64_t>(n / divisor);
}

namespace {
// ticks × 10^6 / rate in 128 bits: 2^60 ticks at 1 GHz give exactly 2^60 / 1000 µs, though the
// product alone would overflow 64 bits.
uint64_t ScaleToMicroseconds(uint64_t ticks, uint64_t rate) {
  uint64_t product[2];
  uint64_t q;
  Multiply64To128(ticks, 1'000'000ull, product);
  Divide128By64(product, rate, &q);
  return q;
}
}  // namespace

uint64_t GetMicroTime(int useTimeStampCounter) {
  // The time-stamp counter is used only when asked for and when its flag, a nonzero rate and an
  // initialised library all hold.
  if (useTimeStampCounter == 1 && g_timeStampCounterFlag && g_timeStampRate != 0 && g_libInitialised) {
    return ScaleToMicroseconds(plat::ReadTimeStampCounter(), g_timeStampRate);
  }
  // Without the performance counter, the millisecond clock × 1000 is used, wrapping with that
  // clock at 2^32 ms.
  if (!g_perfCounterFlag || g_perfFrequency == 0) {
    return static_cast<uint64_t>(plat::TimeGetTime()) * 1000ull;
  }
  return ScaleToMicroseconds(plat::PerfCounter(), g_perfFrequency);
}

void InitTimeSources() {
  g_perfFrequency = plat::PerfFrequency();
  g_perfCounterFlag = g_perfFrequency != 0 ? 1 : 0;
}

namespace {
void FillParts(const std::tm& t, int parts[6]) {
  parts[0] = t.tm_year + 1900;
  parts[1] = t.tm_mon + 1;
  parts[2] = t.tm_mday;
  parts[3] = t.tm_hour;
  parts[4] = t.tm_min;
  parts[5] = t.tm_sec;
}
}  // namespace

int GetLocalDateTime(int parts[6]) {
  std::tm t{};
  plat::LocalTime(plat::WallClockNow(), t);
  FillParts(t, parts);
  return 0;
}

void FileTimeToDateParts(uint64_t fileTime, int parts[6]) {
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  const int64_t seconds = static_cast<int64_t>(fileTime / 10'000'000ull) - 11'644'473'600ll;
  std::tm t{};
  plat::LocalTime(static_cast<std::time_t>(seconds), t);
  FillParts(t, parts);
}

void SetWaitPumpFunction(WaitPumpFunction pump) { g_waitPump = pump; }

int WaitMilliseconds(int ms) {
  // Elapsed time is always a difference of two readings, so a clock wrap never
  // freezes the wait. Of the clocks that serve GetMicroTime(0), only the millisecond
  // clock wraps within a lifetime, at 2^32 ms: a reading below the start has come
  // round it.
  constexpr uint64_t kMilliClockSpan = (1ull << 32) * 1000ull;
  const uint64_t start = GetMicroTime(0);
  // Kept in 64 bits so that 3,000,000 ms becomes 3×10^9 µs without overflow.
  const int64_t span = static_cast<int64_t>(ms) * 1000;
  auto elapsed = [start] {
    const uint64_t now = GetMicroTime(0);
    // Across the wrap, e.g. start 2 ms before it and now 3 ms past, now + kMilliClockSpan − start
    // gives 5000 µs.
    return static_cast<int64_t>(now >= start ? now - start : now + kMilliClockSpan - start);
  };
  WaitPumpFunction pump = g_waitPump != nullptr ? g_waitPump : &PumpWindowMessages;
  // Only waits over 4 ms pump and sleep; e.g. 5 ms pumps and sleeps until 1000 µs have passed, 3
  // ms only spins. A nonzero pump answer stops the sleeping, but the spin below still fills the
  // whole span.
  if (span > 4000) {
    int r = pump();
    while (r == 0 && elapsed() < span - 4000) {
      plat::Sleep(1);
      r = pump();
    }
  }
  while (elapsed() < span) {
  }
  return 0;
}
