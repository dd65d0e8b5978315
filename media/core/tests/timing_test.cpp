#include "media/core/timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "media/core/library_state.h"
#include "media/platform/clock.h"

namespace {

int g_pumpCalls = 0;
int CountingPump() {
  ++g_pumpCalls;
  return 0;
}

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseManualClock(true);
    plat::SetManualClockStep(1000);  // every reading advances 1 µs, so spinning ends
    InitTimeSources();
    SetWaitPumpFunction(&CountingPump);
    g_pumpCalls = 0;
  }
  void TearDown() override {
    SetWaitPumpFunction(nullptr);
    plat::UseManualClock(false);
  }
};

TEST_F(WaitTest, ShortWaitsOnlySpin) {
  WaitMilliseconds(3);
  EXPECT_EQ(g_pumpCalls, 0);
  EXPECT_EQ(plat::GetManualClockStats().sleepCalls, 0u);
}

TEST_F(WaitTest, LongerWaitsPumpSleepUntilFourMillisecondsRemainThenSpin) {
  const uint64_t before = GetMicroTime(0);
  WaitMilliseconds(5);
  const uint64_t after = GetMicroTime(0);
  EXPECT_GE(g_pumpCalls, 1);
  EXPECT_GE(plat::GetManualClockStats().sleepCalls, 1u);
  EXPECT_LE(plat::GetManualClockStats().sleptMilliseconds, 1u);
  EXPECT_GE(after - before, 5000u);

  g_pumpCalls = 0;
  plat::UseManualClock(true);
  plat::SetManualClockStep(1000);
  WaitMilliseconds(50);
  EXPECT_GE(plat::GetManualClockStats().sleptMilliseconds, 40u);
  EXPECT_LE(plat::GetManualClockStats().sleptMilliseconds, 46u);
  EXPECT_EQ(static_cast<uint64_t>(g_pumpCalls), plat::GetManualClockStats().sleepCalls + 1);
}

TEST_F(WaitTest, VeryLongWaitsDoNotOverflow) {
  // 3,000,000 ms x 1000 does not fit in 32 bits.
  plat::SetManualClockStep(10'000'000);  // 10 ms a reading keeps the spin short
  const uint64_t before = GetMicroTime(0);
  WaitMilliseconds(3'000'000);
  EXPECT_GE(GetMicroTime(0) - before, 3'000'000'000ull);
}

TEST_F(WaitTest, PumpAnsweringEndStopsSleepingButStillWaits) {
  SetWaitPumpFunction([] { return -1; });
  const uint64_t before = GetMicroTime(0);
  WaitMilliseconds(20);
  EXPECT_EQ(plat::GetManualClockStats().sleepCalls, 0u);
  EXPECT_GE(GetMicroTime(0) - before, 20000u);
}

TEST_F(WaitTest, AWaitOnTheMillisecondClockEndsAcrossItsWrap) {
  // Without the performance counter (before the start-up finds it, or once the timer
  // test chose the multimedia timer) the microsecond time is the millisecond clock x 1000,
  // which wraps at 2^32 ms.
  g_perfCounterFlag = 0;
  plat::UseManualClock(true, (0x100000000ull - 2) * 1'000'000ull);  // 2 ms before the wrap
  plat::SetManualClockStep(100'000);
  static std::atomic<bool> done;
  done = false;
  std::thread waiter([] {
    WaitMilliseconds(10);
    done = true;
  });
  for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  InitTimeSources();
  if (!done) {
    waiter.detach();  // it would wait until the clock came round once more
    FAIL() << "the wait did not end across the wrap";
  }
  waiter.join();
  EXPECT_GE(g_pumpCalls, 1);
}

TEST(TimeTest, MilliTimeIsNeverNegative) {
  plat::UseManualClock(true, 0xFFFFFFF0ull * 1'000'000ull);
  EXPECT_GE(GetMilliTime(), 0);
  plat::AdvanceManualClock(0x7FFFFFFFull * 1'000'000ull);
  EXPECT_GE(GetMilliTime(), 0);
  plat::UseManualClock(false);
  EXPECT_GE(GetMilliTime(), 0);
}

TEST(TimeTest, MicroTimeConvertsLargeCounterValuesExactly) {
  // 2^60 ticks at 1 GHz: the product with 1e6 needs more than 64 bits.
  plat::UseManualClock(true, 1ull << 60);
  InitTimeSources();
  EXPECT_EQ(GetMicroTime(0), (1ull << 60) / 1000ull);
  plat::UseManualClock(false);
}

TEST(TimeTest, WideArithmeticHelpers) {
  uint64_t p[2];
  Multiply64To128(0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, p);
  EXPECT_EQ(p[0], 1ull);
  EXPECT_EQ(p[1], 0xFFFFFFFFFFFFFFFEull);
  uint64_t q = 0;
  Divide128By64(p, 0xFFFFFFFFFFFFFFFFull, &q);
  EXPECT_EQ(q, 0xFFFFFFFFFFFFFFFFull);
  const uint64_t d[2] = {0, 3};  // 3 * 2^64
  Divide128By64(d, 1ull << 62, &q);
  EXPECT_EQ(q, 12ull);
}

TEST(TimeTest, DatePartsComeInOrderYearToSecond) {
  setenv("TZ", "UTC", 1);
  tzset();
  plat::UseManualClock(true);
  plat::SetManualWallClock(1700000000);  // 2023-11-14 22:13:20 UTC
  int parts[6];
  EXPECT_EQ(GetLocalDateTime(parts), 0);
  EXPECT_EQ(parts[0], 2023);
  EXPECT_EQ(parts[1], 11);
  EXPECT_EQ(parts[2], 14);
  EXPECT_EQ(parts[3], 22);
  EXPECT_EQ(parts[4], 13);
  EXPECT_EQ(parts[5], 20);
  plat::UseManualClock(false);
  // The same instant as a file time (100-ns units since 1601).
  FileTimeToDateParts((1700000000ull + 11644473600ull) * 10000000ull, parts);
  EXPECT_EQ(parts[0], 2023);
  EXPECT_EQ(parts[5], 20);
}

}  // namespace
