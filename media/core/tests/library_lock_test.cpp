#include "media/core/library_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/core/log.h"
#include "media/platform/thread.h"
#include "testing/log_capture.h"

namespace {

void WaitForQueueLength(int n) {
  for (int i = 0; i < 5000 && GetLibraryLockState().queueLength != n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(GetLibraryLockState().queueLength, n);
}

class LibraryLockTest : public ::testing::Test {
 protected:
  void TearDown() override { DestroyLibraryLock(); }
};

TEST_F(LibraryLockTest, NestedAcquisitionOnlyRaisesTheDepth) {
  LibraryLock();
  LibraryLock();
  LibraryLockState s = GetLibraryLockState();
  EXPECT_EQ(s.depth, 2);
  EXPECT_EQ(s.owner, static_cast<int>(plat::GetCurrentThreadId()));

  std::atomic<bool> taken{false};
  std::thread other([&] {
    LibraryLock();
    taken = true;
    LibraryUnlock();
  });
  WaitForQueueLength(1);
  LibraryUnlock();  // depth 2 -> 1: still held, nobody is woken
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load());
  EXPECT_EQ(GetLibraryLockState().held, 1);
  LibraryUnlock();  // 1 -> 0: freed and the head woken
  other.join();
  EXPECT_TRUE(taken.load());
  s = GetLibraryLockState();
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.held, 0);
  EXPECT_EQ(s.owner, -1);
}

TEST_F(LibraryLockTest, WaitersAreServedInArrivalOrderAndANewcomerQueuesBehindThem) {
  std::mutex orderMutex;
  std::vector<int> order;
  auto record = [&](int who) {
    std::lock_guard<std::mutex> guard(orderMutex);
    order.push_back(who);
  };

  LibraryLock();
  std::vector<std::thread> threads;
  std::vector<int> ids(3);
  for (int i = 0; i < 3; ++i) {
    std::atomic<int> id{0};
    threads.emplace_back([&, i] {
      id = static_cast<int>(plat::GetCurrentThreadId());
      LibraryLock();
      record(i + 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      LibraryUnlock();
    });
    WaitForQueueLength(i + 1);
    while (id.load() == 0) std::this_thread::yield();
    ids[i] = id.load();
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetLibraryLockWaiter(i), ids[i]);

  // Released and taken again at once: the lock may be free for a moment, but the queue
  // is not empty, so this thread waits behind the three.
  LibraryUnlock();
  LibraryLock();
  record(0);
  LibraryUnlock();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(GetLibraryLockState().queueLength, 0);
}

TEST_F(LibraryLockTest, HeadTakesTheLockAndTheOthersMoveUpWithTheirEvents) {
  LibraryLock();
  std::atomic<int> stage{0};
  std::vector<int> ids(2);
  std::thread first([&] {
    ids[0] = static_cast<int>(plat::GetCurrentThreadId());
    LibraryLock();
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    LibraryUnlock();
  });
  WaitForQueueLength(1);
  std::thread second([&] {
    ids[1] = static_cast<int>(plat::GetCurrentThreadId());
    LibraryLock();
    LibraryUnlock();
  });
  WaitForQueueLength(2);
  LibraryUnlock();
  while (stage.load() != 1) std::this_thread::yield();
  // The first waiter holds the lock; the second moved to the head, its event with it.
  EXPECT_EQ(GetLibraryLockState().owner, ids[0]);
  EXPECT_EQ(GetLibraryLockState().queueLength, 1);
  EXPECT_EQ(GetLibraryLockWaiter(0), ids[1]);
  EXPECT_EQ(GetLibraryLockWaiter(1), 0);
  stage = 2;
  first.join();
  second.join();
  EXPECT_EQ(GetLibraryLockState().held, 0);
}

TEST_F(LibraryLockTest, ReleaseByAThreadThatDoesNotHoldTheLockIsIgnoredAndLogged) {
  qztest::ScopedLogCapture capture;
  LibraryLock();
  std::thread stranger([] { LibraryUnlock(); });
  stranger.join();
  LibraryLockState s = GetLibraryLockState();
  EXPECT_EQ(s.depth, 1);
  EXPECT_EQ(s.held, 1);
  EXPECT_EQ(s.owner, static_cast<int>(plat::GetCurrentThreadId()));
  LibraryUnlock();
  LibraryUnlock();  // one release too many by the former owner: ignored as well
  s = GetLibraryLockState();
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.held, 0);

  const std::string log = capture.Contents();
  std::string line = "ライブラリロックを所有していないスレッドからの解放を無視しました\r\n";
  size_t count = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
  EXPECT_EQ(count, 2u);
}

TEST_F(LibraryLockTest, DestroyedLockIsBuiltAfreshByTheNextAcquisition) {
  LibraryLock();
  LibraryUnlock();
  EXPECT_EQ(GetLibraryLockState().created, 1);
  DestroyLibraryLock();
  EXPECT_EQ(GetLibraryLockState().created, 0);
  DestroyLibraryLock();  // twice touches nothing
  LibraryLock();
  EXPECT_EQ(GetLibraryLockState().created, 1);
  EXPECT_EQ(GetLibraryLockState().depth, 1);
  LibraryUnlock();
}

// Threads that take the lock for the first time at once make one lock between them, and
// it keeps them apart.
TEST_F(LibraryLockTest, ThreadsTakingTheLockForTheFirstTimeAtOnceShareOneLock) {
  for (int round = 0; round < 20; ++round) {
    DestroyLibraryLock();
    ASSERT_EQ(GetLibraryLockState().created, 0);
    std::atomic<bool> go{false};
    int counter = 0;  // guarded by the library lock alone
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        for (int k = 0; k < 50; ++k) {
          LibraryLock();
          ++counter;
          LibraryUnlock();
        }
      });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, 200);
    const LibraryLockState s = GetLibraryLockState();
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(s.held, 0);
    EXPECT_EQ(s.queueLength, 0);
  }
}

// The end closes the lock while other threads take and release it: a closing that finds
// threads queued leaves the lock (and their events) alone and says so; the others close it,
// and the next acquisition builds it afresh. Nothing is used after it was freed (the
// sanitizer build checks), and no thread is left waiting.
TEST_F(LibraryLockTest, ClosingWhileOtherThreadsUseTheLockLeavesNoneWaitingOnAFreedEvent) {
  qztest::ScopedLogCapture capture;
  LibraryLock();
  std::thread waiter([] {
    LibraryLock();
    LibraryUnlock();
  });
  WaitForQueueLength(1);
  DestroyLibraryLock();
  EXPECT_EQ(GetLibraryLockState().created, 1);
  EXPECT_NE(GetLibraryLockWaiter(0), 0);
  EXPECT_NE(capture.Contents().find("ライブラリロックを待っているスレッドがあるため"), std::string::npos);
  LibraryUnlock();
  waiter.join();
  DestroyLibraryLock();
  EXPECT_EQ(GetLibraryLockState().created, 0);

  std::atomic<bool> stop{false};
  std::vector<std::thread> users;
  for (int i = 0; i < 3; ++i) {
    users.emplace_back([&] {
      while (!stop.load()) {
        LibraryLock();
        LibraryUnlock();
      }
    });
  }
  for (int i = 0; i < 2000; ++i) DestroyLibraryLock();
  stop = true;
  for (std::thread& t : users) t.join();
  DestroyLibraryLock();
  EXPECT_EQ(GetLibraryLockState().created, 0);
  LibraryLock();
  EXPECT_EQ(GetLibraryLockState().depth, 1);
  LibraryUnlock();
}

}  // namespace
