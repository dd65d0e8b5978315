// The library lock: recursive per thread and fair. Waiting threads are served in the
// order they arrived, each woken through an event of its own. Only the library's
// entry points take it.
#pragma once

constexpr int kLibraryLockQueueSize = 4096;

void LibraryLock();
void LibraryUnlock();
// Closes the events; the next acquisition builds them afresh. While threads wait in the
// queue the lock is left as it is (logged), since they wait on those events.
void DestroyLibraryLock();

// State, for tests and diagnostics.
struct LibraryLockState {
  int created;
  int depth;
  int held;
  int owner;        // thread id, -1 when free
  int queueLength;
};
LibraryLockState GetLibraryLockState();
// Thread id of queue entry i (0 for an empty slot).
int GetLibraryLockWaiter(int index);
