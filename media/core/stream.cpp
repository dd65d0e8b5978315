/*
 * Gives file and memory streams one table of tell, seek, read, eof, idle and close functions, each
 * taking an opaque uintptr_t that the memory entries cast back to a MemoryStreamRecord. A memory
 * stream reads the caller's buffer in place: the record holds only the pointer, size, position and
 * end flag, and closing frees the record alone. The tables handed out are writable copies of
 * constant ones, which InitStreamInterfaces restores.
 */
#include "media/core/stream.h"

#include <cstring>

#include "media/core/file_access.h"
#include "media/core/memory.h"

namespace {

MemoryStreamRecord* Record(uintptr_t data) { return reinterpret_cast<MemoryStreamRecord*>(data); }

int32_t MemTell(uintptr_t data) { return MemStreamTell(Record(data)); }
int MemSeek(uintptr_t data, int32_t offset, int origin) { return MemStreamSeek(Record(data), offset, origin); }
size_t MemRead(void* destination, size_t elementSize, size_t count, uintptr_t data) {
  return MemStreamRead(destination, elementSize, count, Record(data));
}
int MemEof(uintptr_t data) { return MemStreamEof(Record(data)); }
int MemIsIdle(uintptr_t data) { return MemStreamIsIdle(Record(data)); }
int MemClose(uintptr_t data) { return CloseMemoryStream(Record(data)); }

constexpr StreamInterface kFileStream = {&FileTellThunk, &FileSeekThunk, &FileReadThunk,
                                         &FileEofThunk,  &FileWaitReadyThunk, &FileCloseThunk};
constexpr StreamInterface kMemoryStream = {&MemTell, &MemSeek, &MemRead, &MemEof, &MemIsIdle, &MemClose};

StreamInterface g_fileStream = kFileStream;
StreamInterface g_memoryStream = kMemoryStream;

}  // namespace

MemoryStreamRecord* CreateMemoryStream(const void* data, size_t size) {
  if (size > 0xFFFFFFFFu) return nullptr;
  auto* r = static_cast<MemoryStreamRecord*>(QZ_ALLOC(sizeof(MemoryStreamRecord)));
  if (r == nullptr) return nullptr;
  r->data = data;
  r->size = static_cast<uint32_t>(size);
  r->position = 0;
  r->endFlag = 0;
  return r;
}

int CloseMemoryStream(MemoryStreamRecord* record) {
  QZ_FREE(record);
  return 0;
}

int32_t MemStreamTell(MemoryStreamRecord* record) {
  return record != nullptr ? static_cast<int32_t>(record->position) : -1;
}

int MemStreamSeek(MemoryStreamRecord* record, int32_t offset, int origin) {
  if (record == nullptr) return -1;
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(record->position) + offset; break;
    case 2: target = static_cast<int64_t>(record->size) + offset; break;
    default: return -1;
  }
  // Targets outside the buffer are clamped: with size 100 and origin 2, offset 20 gives 100 and
  // offset -10 gives 90, and anything before 0 becomes 0. Seeking always clears the end flag.
  if (target < 0) target = 0;
  if (target > record->size) target = record->size;
  record->position = static_cast<uint32_t>(target);
  record->endFlag = 0;
  return 0;
}

size_t MemStreamRead(void* destination, size_t elementSize, size_t count, MemoryStreamRecord* record) {
  if (record == nullptr) return 0;
  // The end flag is set only by a read that starts at or past the end; a read that merely reaches
  // the end leaves it clear.
  if (record->position >= record->size) {
    record->endFlag = 1;
    return 0;
  }
  if (count == 0 || elementSize == 0) return 0;
  const uint32_t remaining = record->size - record->position;
  const auto* source = static_cast<const unsigned char*>(record->data) + record->position;
  // Only whole elements are copied: with size 10, position 4, element size 4 and count 3, one
  // element is copied and position becomes 8; the next call copies the last 2 bytes padded with 2
  // zeros and returns 1, and the call after that sets the end flag.
  if (count > remaining / elementSize) count = remaining / elementSize;
  if (count != 0) {
    const size_t bytes = elementSize * count;
    std::memcpy(destination, source, bytes);
    record->position += static_cast<uint32_t>(bytes);
    record->endFlag = 0;
    return count;
  }
  // Fewer bytes than one element are left: they make one element, zero-padded.
  std::memcpy(destination, source, remaining);
  std::memset(static_cast<unsigned char*>(destination) + remaining, 0, elementSize - remaining);
  record->position = record->size;
  record->endFlag = 0;
  return 1;
}

int MemStreamEof(MemoryStreamRecord* record) { return (record != nullptr && record->endFlag) ? 1 : 0; }

// Memory data is always at hand, so the idle check always answers 1.
int MemStreamIsIdle(MemoryStreamRecord*) { return 1; }

const StreamInterface* GetFileStreamFunctions() { return &g_fileStream; }

const StreamInterface* GetMemoryStreamFunctions() { return &g_memoryStream; }

void InitStreamInterfaces() {
  g_fileStream = kFileStream;
  g_memoryStream = kMemoryStream;
}
