// Streams: image loaders, sound decoders and the like read a file, an archive entry or a
// memory block alike through a small table of operations and one data word.
#pragma once

#include <cstddef>
#include <cstdint>

// Six operations in this order; the data word is handed to each. Same meanings and
// results as the file-access table's slots of the same name.
struct StreamInterface {
  int32_t (*tell)(uintptr_t data);
  int (*seek)(uintptr_t data, int32_t offset, int origin);
  size_t (*read)(void* destination, size_t elementSize, size_t count, uintptr_t data);
  int (*eof)(uintptr_t data);
  int (*isIdle)(uintptr_t data);
  int (*close)(uintptr_t data);
};

// A copy of the operations and their data word (a file handle or a MemoryStreamRecord*).
struct StreamDescriptor {
  StreamInterface functions;
  uintptr_t data;
};

// A stream over a caller's memory block (not owned).
struct MemoryStreamRecord {
  const void* data;
  uint32_t size;
  uint32_t position;
  int32_t endFlag;
};

// A stream over the block (position 0), or null when memory runs out or the block is
// larger than 32-bit positions can reach.
MemoryStreamRecord* CreateMemoryStream(const void* data, size_t size);
// Frees the record (not the data); 0.
int CloseMemoryStream(MemoryStreamRecord* record);

int32_t MemStreamTell(MemoryStreamRecord* record);
// The target is clamped to 0..size; clears the end flag; 0 (-1 for an unknown origin).
int MemStreamSeek(MemoryStreamRecord* record, int32_t offset, int origin);
// Whole elements read. When fewer bytes than one element remain, they are copied, the
// rest of that element is zeroed, and 1 is answered; at the end: 0 and the end flag set.
size_t MemStreamRead(void* destination, size_t elementSize, size_t count, MemoryStreamRecord* record);
// 1 when the end flag is set, else 0.
int MemStreamEof(MemoryStreamRecord* record);
// Always 1.
int MemStreamIsIdle(MemoryStreamRecord* record);

// The two instances. The file one reads a file handle through whatever file-access table
// is installed at the time of each call; the memory one reads a MemoryStreamRecord.
const StreamInterface* GetFileStreamFunctions();
const StreamInterface* GetMemoryStreamFunctions();
// Fills both instances (library start-up).
void InitStreamInterfaces();
