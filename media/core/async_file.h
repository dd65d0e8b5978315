// Plain files: the file operations of the plain set of the file-access table.
//
// A file opened without the cache and asynchronous flags is read directly on the calling
// thread. With either flag it gets its own reader thread, driven by a command event and
// a done event; with the cache flag the thread also keeps a 128 KB read-ahead buffer
// topped up every 100 ms while the file is idle. With the asynchronous flag reads return
// at once and the caller polls AsyncFileIsIdle before it uses the data; seeks of a
// threaded file never wait.
//
// The handle is the address of the file's record.
#pragma once

#include "media/core/file_access.h"

FileHandle OpenAsyncFile(const char* path, int cacheFlag, int unused, int asyncFlag);
int CloseAsyncFile(FileHandle file);
int32_t AsyncFileTell(FileHandle file);
// A target before the start, or beyond the 32-bit position range, is refused with -1;
// a target at or past the end is allowed and reads there report the end.
int AsyncFileSeek(FileHandle file, int32_t offset, int origin);
size_t AsyncFileRead(void* destination, size_t elementSize, size_t count, FileHandle file);
int AsyncFileEof(FileHandle file);
int AsyncFileIsIdle(FileHandle file);

// The size of the read-ahead cache of a file opened with the cache flag.
constexpr uint32_t kFileReadAheadSize = 0x20000;
