#include "media/core/library_lock.h"

#include <mutex>

#include "media/core/log.h"
#include "media/platform/clock.h"
#include "media/platform/sync.h"
#include "media/platform/thread.h"

namespace {

struct QueueEntry {
  int threadId;
  plat::Event* event;
};

struct LockBlock {
  int depth = 0;
  int held = 0;
  int owner = -1;
  int length = 0;
  int created = 0;
  QueueEntry queue[kLibraryLockQueueSize] = {};
};

LockBlock g_lock;

// Guards the block: the making of its events on first use, every look at or change of its
// state, and its closing at the end. Of static storage and constant-initialised, it exists
// before the first acquisition and after the end, so two threads taking the lock for the
// first time, or one taking it while the end closes it, are served one after the other.
constinit std::mutex g_guard;

// With g_guard held.
void CreateOnFirstUse() {
  if (g_lock.created) return;
  for (QueueEntry& entry : g_lock.queue) {
    entry.threadId = 0;
    entry.event = new plat::Event;
  }
  g_lock.created = 1;
}

void Take(int self) {
  ++g_lock.depth;
  g_lock.held = 1;
  g_lock.owner = self;
}

}  // namespace

void LibraryLock() {
  const int self = static_cast<int>(plat::GetCurrentThreadId());
  for (;;) {
    g_guard.lock();
    CreateOnFirstUse();
    const int n = g_lock.length;
    if (!g_lock.held) {
      if (n == 0 || g_lock.owner == self) {
        Take(self);
        g_guard.unlock();
        return;
      }
      if (g_lock.queue[0].threadId == self) {
        // The head takes the lock; the rest move up one place, each with its event,
        // and the head's event goes to the freed last slot.
        if (n > 1) {
          plat::Event* headEvent = g_lock.queue[0].event;
          for (int i = 0; i < n - 1; ++i) g_lock.queue[i] = g_lock.queue[i + 1];
          g_lock.queue[n - 1] = QueueEntry{0, headEvent};
        }
        g_lock.length = n - 1;
        Take(self);
        g_guard.unlock();
        return;
      }
    } else if (g_lock.owner == self) {
      Take(self);
      g_guard.unlock();
      return;
    }
    if (n < kLibraryLockQueueSize) {
      g_lock.queue[n].threadId = self;
      plat::Event* event = g_lock.queue[n].event;
      g_lock.length = n + 1;
      g_guard.unlock();
      event->Wait(plat::kInfinite);
      event->Reset();
    } else {
      g_guard.unlock();
      plat::Sleep(1);
    }
  }
}

void LibraryUnlock() {
  const int self = static_cast<int>(plat::GetCurrentThreadId());
  bool wake = false;
  g_guard.lock();
  if (!g_lock.created) {
    g_guard.unlock();
    return;
  }
  if (!g_lock.held || g_lock.owner != self) {
    // A release by a thread that does not hold the lock would drive the count below
    // zero and free the lock under its owner: it is refused.
    g_guard.unlock();
    WriteLog("ライブラリロックを所有していないスレッドからの解放を無視しました\n");
    return;
  }
  if (g_lock.depth == 1) {
    g_lock.held = 0;
    g_lock.owner = -1;
    wake = g_lock.length >= 1;
  }
  --g_lock.depth;
  plat::Event* head = wake ? g_lock.queue[0].event : nullptr;
  g_guard.unlock();
  if (head != nullptr) {
    head->Set();
    plat::Sleep(0);
  }
}

void DestroyLibraryLock() {
  std::unique_lock<std::mutex> guard(g_guard);
  if (!g_lock.created) return;
  if (g_lock.length > 0) {
    // Queued threads wait on their events, and the head's may be set at this moment: the
    // events stay until those threads are served, and the lock works on as before.
    guard.unlock();
    WriteLog("ライブラリロックを待っているスレッドがあるため、ロックを閉じませんでした\n");
    return;
  }
  for (QueueEntry& entry : g_lock.queue) {
    delete entry.event;
    entry.event = nullptr;
    entry.threadId = 0;
  }
  g_lock.depth = 0;
  g_lock.held = 0;
  g_lock.owner = -1;
  g_lock.length = 0;
  g_lock.created = 0;
}

LibraryLockState GetLibraryLockState() {
  std::lock_guard<std::mutex> guard(g_guard);
  return LibraryLockState{g_lock.created, g_lock.depth, g_lock.held, g_lock.owner, g_lock.length};
}

int GetLibraryLockWaiter(int index) {
  if (index < 0 || index >= kLibraryLockQueueSize) return 0;
  std::lock_guard<std::mutex> guard(g_guard);
  if (!g_lock.created) return 0;
  return g_lock.queue[index].threadId;
}
