#include "media/core/library_lock.h"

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
  plat::CriticalSection* section = nullptr;
};

LockBlock g_lock;

void CreateOnFirstUse() {
  if (g_lock.created) return;
  for (QueueEntry& entry : g_lock.queue) {
    entry.threadId = 0;
    entry.event = new plat::Event;
  }
  g_lock.section = new plat::CriticalSection;
  g_lock.created = 1;
}

void Take(int self) {
  ++g_lock.depth;
  g_lock.held = 1;
  g_lock.owner = self;
}

}  // namespace

void LibraryLock() {
  // Only the main thread creates the lock: the entry points are called from it.
  CreateOnFirstUse();
  const int self = static_cast<int>(plat::GetCurrentThreadId());
  for (;;) {
    g_lock.section->Enter();
    const int n = g_lock.length;
    if (!g_lock.held) {
      if (n == 0 || g_lock.owner == self) {
        Take(self);
        g_lock.section->Leave();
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
        g_lock.section->Leave();
        return;
      }
    } else if (g_lock.owner == self) {
      Take(self);
      g_lock.section->Leave();
      return;
    }
    if (n < kLibraryLockQueueSize) {
      g_lock.queue[n].threadId = self;
      plat::Event* event = g_lock.queue[n].event;
      g_lock.length = n + 1;
      g_lock.section->Leave();
      event->Wait(plat::kInfinite);
      event->Reset();
    } else {
      g_lock.section->Leave();
      plat::Sleep(1);
    }
  }
}

void LibraryUnlock() {
  if (!g_lock.created) return;
  const int self = static_cast<int>(plat::GetCurrentThreadId());
  bool wake = false;
  g_lock.section->Enter();
  if (!g_lock.held || g_lock.owner != self) {
    // A release by a thread that does not hold the lock would drive the count below
    // zero and free the lock under its owner: it is refused.
    g_lock.section->Leave();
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
  g_lock.section->Leave();
  if (head != nullptr) {
    head->Set();
    plat::Sleep(0);
  }
}

void DestroyLibraryLock() {
  if (!g_lock.created) return;
  for (QueueEntry& entry : g_lock.queue) {
    delete entry.event;
    entry.event = nullptr;
    entry.threadId = 0;
  }
  delete g_lock.section;
  g_lock.section = nullptr;
  g_lock.depth = 0;
  g_lock.held = 0;
  g_lock.owner = -1;
  g_lock.length = 0;
  g_lock.created = 0;
}

LibraryLockState GetLibraryLockState() {
  if (!g_lock.created) return LibraryLockState{0, g_lock.depth, g_lock.held, g_lock.owner, g_lock.length};
  plat::CriticalSectionGuard guard(*g_lock.section);
  return LibraryLockState{g_lock.created, g_lock.depth, g_lock.held, g_lock.owner, g_lock.length};
}

int GetLibraryLockWaiter(int index) {
  if (index < 0 || index >= kLibraryLockQueueSize || !g_lock.created) return 0;
  plat::CriticalSectionGuard guard(*g_lock.section);
  return g_lock.queue[index].threadId;
}
