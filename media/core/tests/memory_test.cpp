/*
 * Checks the tracked allocator. Each block carries an AllocationHeader in front of its data
 * holding the short file name, line, size, id and the newer and older links. The newest block
 * heads the list, which ends at a sentinel, and a live count and a total size are kept beside it.
 * The fixture moves the log onto the manual clock and reopens it, so captured dump lines can be
 * compared byte for byte with a "0:" stamp. Failed allocations are expected to return null and
 * dump the headers alone, never block bytes.
 */
#include "media/core/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "media/core/log.h"
#include "media/platform/clock.h"
#include "testing/log_capture.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log starts again on the manual clock, so that every stamp reads 0.
    plat::UseManualClock(true);
    OpenLogFile();
  }
  void TearDown() override { plat::UseManualClock(false); }
  // Returns all log text captured since the fixture was built.
  std::string Log() { return log_.Contents(); }

  qztest::ScopedLogCapture log_;
};

TEST_F(MemoryTest, HeaderRecordsNameLineSizeAndKeepsDataAligned) {
  // Only the part after the last slash is kept as the name.
  void* p = AllocTracked(100, "some/long/path/to/source_file.cpp", 77);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  const AllocationHeader* h = HeaderOfTracked(p);
  EXPECT_STREQ(h->name, "source_file.cpp");
  EXPECT_EQ(h->line, 77);
  EXPECT_EQ(h->size, 100u);
  EXPECT_EQ(GetTrackedListHead(), h);
  FreeTracked(p);
}

TEST_F(MemoryTest, ListLinksFollowAllocationAndFreeOrder) {
  const AllocationHeader* headBefore = GetTrackedListHead();
  // Blocks from elsewhere in the process may still be live, so counts and the head are compared
  // with their values before the test.
  const int liveBefore = GetTrackedLiveCount();
  const int64_t totalBefore = GetTrackedTotalSize();
  void* a = QZ_ALLOC(10);
  void* b = QZ_ALLOC(20);
  EXPECT_EQ(GetTrackedLiveCount(), liveBefore + 2);
  EXPECT_EQ(GetTrackedTotalSize(), totalBefore + 30);
  EXPECT_EQ(GetTrackedListHead(), HeaderOfTracked(b));
  EXPECT_EQ(HeaderOfTracked(b)->older, HeaderOfTracked(a));
  // Freeing the newest block makes its older block the head.
  FreeTracked(b);
  EXPECT_EQ(GetTrackedListHead(), HeaderOfTracked(a));
  EXPECT_EQ(HeaderOfTracked(a)->newer, nullptr);
  FreeTracked(a);
  EXPECT_EQ(GetTrackedLiveCount(), liveBefore);
  EXPECT_EQ(GetTrackedTotalSize(), totalBefore);
  // With no live blocks the head is the sentinel, not null.
  if (liveBefore == 0) EXPECT_EQ(GetTrackedListHead(), GetTrackedSentinel());
  else EXPECT_EQ(GetTrackedListHead(), headBefore);
  EXPECT_EQ(CheckAllocationHeaders(), 0);
  // A null pointer is accepted by FreeTracked.
  FreeTracked(nullptr);
}

TEST_F(MemoryTest, DumpShowsFirstSixteenBytesAsTextAndHex) {
  char* p = static_cast<char*>(AllocTrackedZeroed(100, "dump.cpp", 5));
  // The copy includes the terminating NUL, so byte 3 is 00. The zeroed allocation makes bytes 6 to
  // 15 zero.
  std::memcpy(p, "abc", 4);
  p[4] = 'Z';
  p[5] = static_cast<char>(0x90);
  const int id = HeaderOfTracked(p)->id;
  LogAllocationEntry(HeaderOfTracked(p));
  char addr[32];
  std::snprintf(addr, sizeof addr, "%016llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  // 100 bytes is 100/1024=0.0977 kb, printed as 0.098. Unprintable bytes show as '.' in the text
  // and as two hex digits in the bracket.
  const std::string expected = "0:\tsize:100(0.098kb)  file:dump.cpp  line:5  ID:" + std::to_string(id) +
                               "  addr:" + addr + "  data:<abc.Z...........> [61 62 63 00 5a 90 00 00 00 00 00 00 00 00 00 00]\r\n";
  EXPECT_EQ(Log(), expected);
  FreeTracked(p);
}

TEST_F(MemoryTest, ZeroSizeBlocksAreTracedOnAllocReallocAndFree) {
  void* p = AllocTracked(0, "zero.cpp", 9);
  ASSERT_NE(p, nullptr);
  std::string log = Log();
  // A zero-size block prints 0.000kb and an empty data field.
  EXPECT_NE(log.find("mem alloc  \tsize:0(0.000kb)  file:zero.cpp  line:9"), std::string::npos) << log;
  EXPECT_NE(log.find("data:<> ]\r\n"), std::string::npos) << log;
  void* q = ReallocTracked(p, 8, "zero.cpp", 10);
  q = ReallocTracked(q, 0, "zero.cpp", 11);
  FreeTracked(q);
  log = Log();
  EXPECT_NE(log.find("mem realloc  \tsize:0(0.000kb)  file:zero.cpp  line:11"), std::string::npos) << log;
  EXPECT_NE(log.find("mem free  \tsize:0"), std::string::npos) << log;
}

TEST_F(MemoryTest, ReallocKeepsDataZeroesGrowthAndRelinks) {
  void* a = QZ_ALLOC(4);
  char* b = static_cast<char*>(QZ_ALLOC(4));
  void* c = QZ_ALLOC(4);
  std::memcpy(b, "wxyz", 4);
  const int64_t total = GetTrackedTotalSize();
  // Growing 4 to 4096 keeps "wxyz" and zeroes the 4092 new bytes, so the total rises by exactly
  // 4092.
  char* nb = static_cast<char*>(ReallocTracked(b, 4096, "grow.cpp", 3));
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(std::memcmp(nb, "wxyz", 4), 0);
  for (int i = 4; i < 4096; ++i) ASSERT_EQ(nb[i], 0) << i;
  EXPECT_EQ(GetTrackedTotalSize(), total + 4092);
  // The resized block takes b's place between c and a, and takes the new file name.
  EXPECT_EQ(HeaderOfTracked(c)->older, HeaderOfTracked(nb));
  EXPECT_EQ(HeaderOfTracked(a)->newer, HeaderOfTracked(nb));
  EXPECT_STREQ(HeaderOfTracked(nb)->name, "grow.cpp");
  EXPECT_EQ(CheckAllocationHeaders(), 0);
  // A null pointer allocates with the requested size.
  void* d = ReallocTracked(nullptr, 33, "new.cpp", 1);
  EXPECT_EQ(HeaderOfTracked(d)->size, 33u);
  for (void* p : {a, static_cast<void*>(nb), c, d}) FreeTracked(p);
}

TEST_F(MemoryTest, OverwrittenHeaderIsReportedByCheck) {
  void* a = QZ_ALLOC(8);
  void* b = AllocTracked(8, "victim.cpp", 12);
  AllocationHeader* h = HeaderOfTracked(b);
  char saved = h->name[0];
  // One changed name byte is enough for the check to return -1 and log the damaged entry. Once the
  // byte is restored the check returns 0 again.
  h->name[0] = 'X';
  EXPECT_EQ(CheckAllocationHeaders(), -1);
  EXPECT_NE(Log().find("以下のメモリ確保情報が破損しました\tsize:8"), std::string::npos);
  h->name[0] = saved;
  EXPECT_EQ(CheckAllocationHeaders(), 0);
  FreeTracked(b);
  FreeTracked(a);
}

TEST_F(MemoryTest, FailedAllocationDumpsInsideTheLockAndReturnsNull) {
  void* keep = AllocTracked(5, "alive.cpp", 1);
  // SIZE_MAX/2 cannot be satisfied, so the call returns null and logs the dump of every live
  // header and the total.
  EXPECT_EQ(AllocTracked(SIZE_MAX / 2, "huge.cpp", 2), nullptr);
  const std::string log = Log();
  EXPECT_NE(log.find("Alloc memory dump\r\n"), std::string::npos);
  EXPECT_NE(log.find("file:alive.cpp"), std::string::npos);
  EXPECT_NE(log.find("\tTotal size:"), std::string::npos);
  // Only the headers, which the allocator owns, are shown; the blocks' bytes are not.
  EXPECT_EQ(log.find("data:<"), std::string::npos) << log;
  // A failed resize keeps the old block valid and listed.
  EXPECT_EQ(ReallocTracked(keep, SIZE_MAX / 2, "huge.cpp", 3), nullptr);
  EXPECT_STREQ(HeaderOfTracked(keep)->name, "alive.cpp");
  FreeTracked(keep);
}

// The blocks of other threads change while a failed allocation dumps the list: a
// decode thread goes on writing its pictures. The dump must not read those bytes.
TEST_F(MemoryTest, FailureDumpReadsNoBlockThatAnotherThreadWrites) {
  auto* busy = static_cast<char*>(AllocTracked(32, "busy.cpp", 7));
  std::atomic<int> writes{0};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (unsigned i = 0; !stop.load(std::memory_order_relaxed); ++i) {
      // Only the first 16 bytes change: the bytes a data dump would show.
      busy[i % 16] = static_cast<char>('a' + i % 26);
      writes.fetch_add(1, std::memory_order_release);
    }
  });
  while (writes.load(std::memory_order_acquire) == 0) std::this_thread::yield();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(AllocTracked(SIZE_MAX / 2, "huge.cpp", 2), nullptr);
  stop.store(true);
  writer.join();
  const std::string log = Log();
  char addr[32];
  std::snprintf(addr, sizeof addr, "%016llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(busy)));
  // 32 bytes is 0.03125 kb, printed as 0.031. The expected line ends right after the address, with
  // no data part.
  const std::string line = "\tsize:32(0.031kb)  file:busy.cpp  line:7  ID:" +
                           std::to_string(HeaderOfTracked(busy)->id) + "  addr:" + addr + "\r\n";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  FreeTracked(busy);
}

}  // namespace
