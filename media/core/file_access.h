// The file-access table: every file that the media library reads, and every data file
// that the game reads, passes through one replaceable table of twelve file operations.
//
// A file handle means something only to the set of operations that handed it out; 0 means
// that no file is open. Handles are pointer-sized, since the plain set hands out the
// address of its record.
//
// Paths are CP932 text in Windows form ("data\config.csv", "UI/x.png", "Z:\tmp\a");
// they resolve on Linux case-insensitively (see media/platform/path.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/library_state.h"

using FileHandle = uintptr_t;
// A directory-search handle; -1 means none.
using FindHandle = intptr_t;

// One entry found by a directory search.
struct FindFileRecord {
  char name[260];            // NUL-terminated
  int32_t directory;         // 1 when the entry is a directory
  uint32_t sizeLow;
  uint32_t sizeHigh;
  int32_t creationTime[6];   // year, month, day, hour, minute, second in local time
  int32_t lastWriteTime[6];  // likewise
};

// The twelve operations, in their slot order.
struct FileFunctionTable {
  // path, cache flag, a word the plain set ignores (callers pass 1), asynchronous flag;
  // the file's handle, 0 on failure
  FileHandle (*open)(const char* path, int cacheFlag, int unused, int asyncFlag);
  int (*close)(FileHandle file);                                  // 0, -1 on failure
  int32_t (*tell)(FileHandle file);                               // position in bytes
  int (*seek)(FileHandle file, int32_t offset, int origin);       // origin 0 start, 1 current, 2 end
  size_t (*read)(void* destination, size_t elementSize, size_t count, FileHandle file);  // whole elements
  int (*eof)(FileHandle file);                                    // -1 at the end, else 0
  int (*isIdle)(FileHandle file);                                 // 1 when no read or seek is running
  int (*setCurrentDirectory)(const char* path);
  int (*getCurrentDirectory)(char* buffer);                       // buffer of kQzMaxPath bytes
  FindHandle (*findFirst)(const char* pattern, FindFileRecord* record);  // -1 when nothing matches
  int (*findNext)(FindHandle search, FindFileRecord* record);     // 0, -1 when none is left
  int (*findClose)(FindHandle search);                            // 0, -1 on failure
};

// With a table, copies its slots into the installed table. With null, installs the
// default set, or the plain set while the no-archive option is 1. Returns 0.
int SetFileFunctionTable(const FileFunctionTable* table);
// The installed table (the file stream, the front ends and the library's directory
// operations call through it).
const FileFunctionTable* GetFileFunctionTable();
// The plain set: plain files, each optionally with its own reader thread.
const FileFunctionTable* GetPlainFileFunctionTable();
// The set that SetFileFunctionTable(nullptr) installs unless the no-archive option is on.
const FileFunctionTable* DefaultFileFunctionTable();
// The no-archive option: 1 makes SetFileFunctionTable(nullptr) install the plain set.
extern int g_noArchiveOption;

// Slots 0 to 6 of the installed table, arguments and result handed through unchanged.
FileHandle FileOpenThunk(const char* path, int cacheFlag, int unused, int asyncFlag);
int FileCloseThunk(FileHandle file);
int32_t FileTellThunk(FileHandle file);
int FileSeekThunk(FileHandle file, int32_t offset, int origin);
size_t FileReadThunk(void* destination, size_t elementSize, size_t count, FileHandle file);
int FileEofThunk(FileHandle file);
int FileWaitReadyThunk(FileHandle file);

// Opens a file for reading through the installed table (no read-ahead cache; with
// `async` nonzero the file gets a reader thread and reads return at once).
FileHandle OpenFileForRead(const char* path, int async);
// 1 when the read position equals the file's size, else 0; the position is kept.
int IsFileAtEnd(FileHandle file);
// Reads one line of at most bufferSize - 1 bytes. A line ends only at CR LF (consumed,
// not stored); a double-byte character is never split. Returns the line's length, or -1
// at the end of the file (the buffer is then left as it was). A longer line is cut and
// its rest read by the next call.
int ReadFileLine(char* buffer, int bufferSize, FileHandle file);

// Plain-set directory operations: set answers 1 on success, 0 on failure; get writes the
// current directory in Windows form and answers its length (0 when it does not fit).
int PlainSetCurrentDirectory(const char* path);
int PlainGetCurrentDirectory(char* buffer);
// Plain-set directory search over the file system (see plat::FindFirstFileWin).
FindHandle PlainFindFirstFile(const char* pattern, FindFileRecord* record);
int PlainFindNextFile(FindHandle search, FindFileRecord* record);
int PlainFindClose(FindHandle search);

// Creates a new empty file in the temporary folder with a name starting with "tmp",
// open for writing, and returns its descriptor (write with plat::WriteFileAll, close with
// plat::CloseFile), or -1. The file's full path in Windows form goes to `pathOut` when
// given; a path that does not fit in pathSize bytes fails the call.
int CreateTempFile(char* pathOut, size_t pathSize = kQzMaxPath);
