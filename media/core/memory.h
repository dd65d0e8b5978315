// Tracked memory: every block of the media library carries a header in front of it
// (requesting source, line, size, serial number, list links and a mirror of the
// header's own fields) and is linked into one list that can be checked and dumped.
#pragma once

#include <cstddef>
#include <cstdint>

struct AllocationHeader {
  char name[16];            // last 15 characters of the source name
  uint16_t id;              // serial number at allocation or reallocation
  uint16_t line;            // source line (-1 when none)
  uint32_t size;            // caller's bytes
  AllocationHeader* older;  // allocated before this one (toward the sentinel)
  AllocationHeader* newer;  // allocated after this one (null for the newest)
  // Copy of every field above, to find headers that were overwritten.
  unsigned char mirror[40];
  unsigned char reserved[16];  // keeps the caller's bytes 16-byte aligned
};
static_assert(sizeof(AllocationHeader) == 96, "header size");
static_assert(offsetof(AllocationHeader, mirror) == 40, "the mirror covers the fields before it");

constexpr size_t kAllocationHeaderSize = sizeof(AllocationHeader);

void* AllocTracked(size_t size, const char* name, int line);
void* AllocTrackedZeroed(size_t size, const char* name, int line);
void FreeTracked(void* pointer);
void* ReallocTracked(void* pointer, size_t size, const char* name, int line);
int CheckAllocationHeaders();
void DumpAllocations();
void LogAllocationEntry(const AllocationHeader* header);
void LogAllocationTotals();

// Allocator state, for tests and the end-of-library dump.
int64_t GetTrackedTotalSize();
int GetTrackedLiveCount();
const AllocationHeader* GetTrackedListHead();
const AllocationHeader* GetTrackedSentinel();
// The header of a block returned by the allocator.
AllocationHeader* HeaderOfTracked(void* pointer);

// Tests: once `successes` more allocations have succeeded, the next one fails as if
// memory had run out (once); -1 turns this off.
void FailTrackedAllocationForTest(int successes);

#define QZ_ALLOC(size) AllocTracked((size), __FILE__, __LINE__)
#define QZ_ALLOC_ZEROED(size) AllocTrackedZeroed((size), __FILE__, __LINE__)
#define QZ_REALLOC(pointer, size) ReallocTracked((pointer), (size), __FILE__, __LINE__)
#define QZ_FREE(pointer) FreeTracked(pointer)
