#include "media/core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/core/log.h"
#include "media/platform/sync.h"

namespace {

AllocationHeader g_sentinel{};
AllocationHeader* g_head = nullptr;
int64_t g_totalSize = 0;
int g_liveCount = 0;
uint16_t g_serial = 0;
int g_failAfter = -1;

// True when a test asked for this allocation to fail.
bool InjectedFailure() {
  if (g_failAfter < 0) return false;
  if (g_failAfter-- > 0) return false;
  return true;
}

// Created on first use and never deleted, so that blocks freed by late destructors
// still find it.
plat::CriticalSection& MemoryLock() {
  static auto* cs = new plat::CriticalSection;
  return *cs;
}

void RefreshMirror(AllocationHeader* h) {
  if (h != nullptr) std::memcpy(h->mirror, h, sizeof h->mirror);
}

void FillHeader(AllocationHeader* h, size_t size, const char* name, int line) {
  std::memset(h->name, 0, sizeof h->name);
  if (name != nullptr) {
    size_t len = std::strlen(name);
    const char* tail = len > 15 ? name + (len - 15) : name;
    std::memcpy(h->name, tail, std::strlen(tail));
  }
  h->line = static_cast<uint16_t>(line);
  h->size = static_cast<uint32_t>(size);
  h->id = g_serial++;
}

void TraceZeroSize(const char* what, const AllocationHeader* h) {
  WriteLog(what);
  LogAllocationEntry(h);
}

bool SizeFits(size_t size) { return size <= 0xFFFFFFFFull - kAllocationHeaderSize; }

// One block's line. The header belongs to the allocator and is read under its lock; the
// caller's bytes belong to whoever holds the block, maybe another thread writing them
// this moment, so they are shown only where no other thread can be at work on them.
void WriteBlockLine(const AllocationHeader* header, bool withData) {
  char line[320];
  char name[16];
  std::memcpy(name, header->name, sizeof name);
  name[15] = 0;
  const void* data = reinterpret_cast<const unsigned char*>(header) + kAllocationHeaderSize;
  int n = std::snprintf(line, sizeof line, "\tsize:%d(%.3fkb)  file:%s  line:%d  ID:%d  addr:%0*llx",
                        static_cast<int>(header->size), static_cast<double>(header->size) / 1024.0, name,
                        static_cast<int>(header->line), static_cast<int>(header->id),
                        static_cast<int>(sizeof(void*) * 2),
                        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)));
  if (!withData) {
    std::snprintf(line + n, sizeof line - n, "\n");
    WriteLog(line);
    return;
  }
  n += std::snprintf(line + n, sizeof line - n, "  data:<");
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  const uint32_t shown = header->size < 16 ? header->size : 16;
  for (uint32_t i = 0; i < shown; ++i) {
    const unsigned char c = bytes[i];
    line[n++] = (c < 32 || c >= 128) ? '.' : static_cast<char>(c);
  }
  n += std::snprintf(line + n, sizeof line - n, "> [");
  for (uint32_t i = 0; i < shown; ++i) n += std::snprintf(line + n, sizeof line - n, "%02x ", bytes[i]);
  // The last blank (or, with no data, the "[") becomes "]\n".
  --n;
  line[n++] = ']';
  line[n++] = '\n';
  line[n] = 0;
  WriteLog(line);
}

int CheckHeaders(bool withData) {
  plat::CriticalSectionGuard guard(MemoryLock());
  for (AllocationHeader* h = g_head; h != nullptr && h != &g_sentinel; h = h->older) {
    if (std::memcmp(h, h->mirror, sizeof h->mirror) != 0) {
      WriteLog("以下のメモリ確保情報が破損しました");
      WriteBlockLine(h, withData);
      return -1;
    }
  }
  return 0;
}

void Dump(bool withData) {
  plat::CriticalSectionGuard guard(MemoryLock());
  WriteLog("\n");
  WriteLog("Alloc memory dump\n");
  for (AllocationHeader* h = g_head; h != nullptr && h != &g_sentinel; h = h->older) WriteBlockLine(h, withData);
  LogAllocationTotals();
  WriteLog("\n");
}

// A failed allocation lists the live blocks while the program's other threads go on
// with theirs (a movie's decode thread writing its pictures, the sound thread its
// buffers): the lines leave out the blocks' bytes. The dump at the library's end, with
// those threads stopped, shows them.
void DumpHeadersOnFailure() { Dump(false); }

}  // namespace

void* AllocTracked(size_t size, const char* name, int line) {
  plat::CriticalSectionGuard guard(MemoryLock());
  auto* h = (SizeFits(size) && !InjectedFailure())
                ? static_cast<AllocationHeader*>(std::malloc(size + kAllocationHeaderSize))
                : nullptr;
  if (h == nullptr) {
    DumpHeadersOnFailure();
    CheckHeaders(false);
    return nullptr;
  }
  std::memset(h, 0, kAllocationHeaderSize);
  FillHeader(h, size, name, line);
  if (g_head == nullptr) {
    g_sentinel = AllocationHeader{};
    RefreshMirror(&g_sentinel);
    g_head = &g_sentinel;
  }
  AllocationHeader* oldHead = g_head;
  h->older = oldHead;
  h->newer = nullptr;
  oldHead->newer = h;
  g_head = h;
  RefreshMirror(h);
  RefreshMirror(oldHead);
  g_totalSize += static_cast<int64_t>(size);
  ++g_liveCount;
  if (size == 0) TraceZeroSize("mem alloc  ", h);
  return reinterpret_cast<unsigned char*>(h) + kAllocationHeaderSize;
}

void* AllocTrackedZeroed(size_t size, const char* name, int line) {
  void* p = AllocTracked(size, name, line);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

AllocationHeader* HeaderOfTracked(void* pointer) {
  return reinterpret_cast<AllocationHeader*>(static_cast<unsigned char*>(pointer) - kAllocationHeaderSize);
}

void FreeTracked(void* pointer) {
  if (pointer == nullptr) return;
  plat::CriticalSectionGuard guard(MemoryLock());
  AllocationHeader* h = HeaderOfTracked(pointer);
  g_totalSize -= h->size;
  --g_liveCount;
  if (h->older != nullptr) h->older->newer = h->newer;
  if (h->newer != nullptr) h->newer->older = h->older;
  if (g_head == h) g_head = h->older;
  RefreshMirror(h->older);
  RefreshMirror(h->newer);
  if (h->size == 0) TraceZeroSize("mem free  ", h);
  std::free(h);
}

void* ReallocTracked(void* pointer, size_t size, const char* name, int line) {
  if (pointer == nullptr) return AllocTracked(size, name, line);
  plat::CriticalSectionGuard guard(MemoryLock());
  AllocationHeader* old = HeaderOfTracked(pointer);
  const uint32_t oldSize = old->size;
  const bool wasHead = (g_head == old);
  auto* h = SizeFits(size) ? static_cast<AllocationHeader*>(std::realloc(old, size + kAllocationHeaderSize))
                           : nullptr;
  if (h == nullptr) {
    DumpHeadersOnFailure();
    return nullptr;
  }
  // New bytes read as zero, as the heap's zero-filling resize gives them.
  if (size > oldSize) {
    std::memset(reinterpret_cast<unsigned char*>(h) + kAllocationHeaderSize + oldSize, 0, size - oldSize);
  }
  FillHeader(h, size, name, line);
  if (h->older != nullptr) h->older->newer = h;
  if (h->newer != nullptr) h->newer->older = h;
  if (wasHead) g_head = h;
  g_totalSize += static_cast<int64_t>(size) - static_cast<int64_t>(oldSize);
  RefreshMirror(h);
  RefreshMirror(h->older);
  RefreshMirror(h->newer);
  if (size == 0) TraceZeroSize("mem realloc  ", h);
  return reinterpret_cast<unsigned char*>(h) + kAllocationHeaderSize;
}

void FailTrackedAllocationForTest(int successes) {
  plat::CriticalSectionGuard guard(MemoryLock());
  g_failAfter = successes;
}

int CheckAllocationHeaders() { return CheckHeaders(true); }

void DumpAllocations() { Dump(true); }

void LogAllocationEntry(const AllocationHeader* header) { WriteBlockLine(header, true); }

void LogAllocationTotals() {
  plat::CriticalSectionGuard guard(MemoryLock());
  WriteLogFormat("\tTotal size:%lld(%.3fkb)  Alloc num:%d", static_cast<long long>(g_totalSize),
                 static_cast<double>(g_totalSize) / 1024.0, g_liveCount);
}

int64_t GetTrackedTotalSize() {
  plat::CriticalSectionGuard guard(MemoryLock());
  return g_totalSize;
}
int GetTrackedLiveCount() {
  plat::CriticalSectionGuard guard(MemoryLock());
  return g_liveCount;
}
const AllocationHeader* GetTrackedListHead() {
  plat::CriticalSectionGuard guard(MemoryLock());
  return g_head;
}
const AllocationHeader* GetTrackedSentinel() { return &g_sentinel; }
