/*
 * Keeps one installed copy of the twelve-slot file-operation table and routes every file call
 * through it. Each thunk calls one slot of that copy and answers a fixed value when the slot is
 * null: 0 for open and read, -1 for close, tell, seek and eof, and 1 for the idle check.
 * SetFileFunctionTable copies a whole table by value, so later edits to the caller's table never
 * reach the installed one. The front ends work only through the thunks and wait on the idle check
 * after each read, so an asynchronous file has delivered its bytes before they are examined.
 */
#include "media/core/file_access.h"

#include <cstring>
#include <string>

#include "media/core/archive.h"
#include "media/core/async_file.h"
#include "media/core/timing.h"
#include "media/core/utils.h"
#include "media/platform/clock.h"
#include "media/platform/file.h"
#include "media/platform/path.h"

namespace {

// Positional initialisation: the entries must follow FileFunctionTable's field order exactly, or
// each call lands in the wrong slot.
constexpr FileFunctionTable kPlainSet = {
    &OpenAsyncFile,           &CloseAsyncFile,          &AsyncFileTell,      &AsyncFileSeek,
    &AsyncFileRead,           &AsyncFileEof,            &AsyncFileIsIdle,    &PlainSetCurrentDirectory,
    &PlainGetCurrentDirectory, &PlainFindFirstFile,     &PlainFindNextFile,  &PlainFindClose,
};

// Until the library start-up installs a table, the default set serves.
FileFunctionTable g_table = kArchiveAwareFileFunctions;

// A name that fills all 260 bytes is cut to 259 by the forced terminator. The 64-bit size is split
// in two: 0x100000002 gives sizeHigh 1 and sizeLow 2.
void FillFindRecord(const plat::FindData& data, FindFileRecord* record) {
  if (record == nullptr) return;
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->name, data.name, sizeof record->name);
  record->name[sizeof record->name - 1] = 0;
  record->directory = (data.attributes & plat::kFileAttributeDirectory) != 0 ? 1 : 0;
  record->sizeLow = static_cast<uint32_t>(data.size);
  record->sizeHigh = static_cast<uint32_t>(data.size >> 32);
  int parts[6];
  FileTimeToDateParts(data.creationTime, parts);
  for (int i = 0; i < 6; ++i) record->creationTime[i] = parts[i];
  FileTimeToDateParts(data.lastWriteTime, parts);
  for (int i = 0; i < 6; ++i) record->lastWriteTime[i] = parts[i];
}

// Yields with Sleep(0) while the idle check answers 0. A table with no idle slot answers 1, so the
// loop ends at once.
void WaitUntilReady(FileHandle file) {
  while (FileWaitReadyThunk(file) == 0) plat::Sleep(0);
}

}  // namespace

int g_noArchiveOption = 0;

const FileFunctionTable* GetPlainFileFunctionTable() { return &kPlainSet; }

// The default set lets an archive file stand in for a directory.
const FileFunctionTable* DefaultFileFunctionTable() { return &kArchiveAwareFileFunctions; }

int SetFileFunctionTable(const FileFunctionTable* table) {
  if (table != nullptr) {
    g_table = *table;
  } else {
    // Only the exact value 1 selects the plain set; any other value, nonzero included, installs
    // the default set.
    g_table = g_noArchiveOption == 1 ? kPlainSet : *DefaultFileFunctionTable();
  }
  return 0;
}

const FileFunctionTable* GetFileFunctionTable() { return &g_table; }

// ---------------------------------------------------------------- thunks

FileHandle FileOpenThunk(const char* path, int cacheFlag, int unused, int asyncFlag) {
  return g_table.open != nullptr ? g_table.open(path, cacheFlag, unused, asyncFlag) : 0;
}

int FileCloseThunk(FileHandle file) { return g_table.close != nullptr ? g_table.close(file) : -1; }

int32_t FileTellThunk(FileHandle file) { return g_table.tell != nullptr ? g_table.tell(file) : -1; }

int FileSeekThunk(FileHandle file, int32_t offset, int origin) {
  return g_table.seek != nullptr ? g_table.seek(file, offset, origin) : -1;
}

size_t FileReadThunk(void* destination, size_t elementSize, size_t count, FileHandle file) {
  return g_table.read != nullptr ? g_table.read(destination, elementSize, count, file) : 0;
}

int FileEofThunk(FileHandle file) { return g_table.eof != nullptr ? g_table.eof(file) : -1; }

int FileWaitReadyThunk(FileHandle file) { return g_table.isIdle != nullptr ? g_table.isIdle(file) : 1; }

// ---------------------------------------------------------------- front ends

FileHandle OpenFileForRead(const char* path, int async) {
  return FileOpenThunk(path, 0, 1, async != 0 ? 1 : 0);
}

// Learns the size by seeking to the end, then seeks back to the saved position.
int IsFileAtEnd(FileHandle file) {
  const int32_t position = FileTellThunk(file);
  FileSeekThunk(file, 0, 2);
  const int32_t end = FileTellThunk(file);
  FileSeekThunk(file, position, 0);
  return position == end ? 1 : 0;
}

int ReadFileLine(char* buffer, int bufferSize, FileHandle file) {
  if (buffer == nullptr || bufferSize < 2) return -1;
  if (FileEofThunk(file) != 0) return -1;
  // The start position lets later seeks hand back the part of the buffer that is not consumed.
  const int32_t start = FileTellThunk(file);
  // One byte is kept for the terminator: i never exceeds n, which is at most wanted, so buffer[i]
  // stays in range.
  const size_t wanted = static_cast<size_t>(bufferSize - 1);
  const size_t n = FileReadThunk(buffer, 1, wanted, file);
  WaitUntilReady(file);
  if (n == 0) return -1;

  size_t i = 0;
  while (i < n) {
    const char c = buffer[i];
    if (c == 0) break;  // the position stays after the bytes read
    // A lead byte and its trail are stepped over together, so a trail byte equal to '\r' is never
    // taken as a line end.
    if (IsLeadByte(buffer + i)) {
      if (i + 1 >= n) {
        if (i == 0) {
          // A lone lead byte at the end of the file, or a buffer that holds one byte:
          // taken alone, so that a caller reading until -1 gets there.
          i = 1;
          break;
        }
        // Example: start 100, n 10, lead byte at i 9. The position goes to 109, and 9 bytes are
        // returned.
        FileSeekThunk(file, start + static_cast<int32_t>(i), 0);  // left for the next call
        break;
      }
      i += 2;
      continue;
    }
    if (c == '\r') {
      if (i + 1 < n) {
        if (buffer[i + 1] == '\n') {
          // Example: CR at i 4 from start 100. The position becomes 106, and the length is 4
          // because the terminator overwrites the CR.
          FileSeekThunk(file, start + static_cast<int32_t>(i + 2), 0);
          break;
        }
      } else if (n == wanted) {
        // The read ended between CR and what follows it: look at the next byte, so that
        // a CR LF split by the buffer's limit still ends the line.
        char next = 0;
        const size_t got = FileReadThunk(&next, 1, 1, file);
        WaitUntilReady(file);
        if (got == 1 && next == '\n') break;  // the position is after the LF
        // No LF follows, so the position goes back to just after the CR. The CR is kept, and the
        // loop then ends with i equal to n.
        FileSeekThunk(file, start + static_cast<int32_t>(n), 0);
      }
    }
    ++i;
  }
  buffer[i] = 0;
  return static_cast<int>(i);
}

// ---------------------------------------------------------------- plain directories

int PlainSetCurrentDirectory(const char* path) {
  return (path != nullptr && plat::SetCurrentDirectoryWin(path)) ? 1 : 0;
}

int PlainGetCurrentDirectory(char* buffer) {
  if (buffer == nullptr) return 0;
  std::string cwd;
  // The size check counts the terminator. A path that would fill more than kQzMaxPath bytes leaves
  // an empty string and answers 0.
  if (!plat::GetCurrentDirectoryWin(cwd) || cwd.size() + 1 > static_cast<size_t>(kQzMaxPath)) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return static_cast<int>(cwd.size());
}

FindHandle PlainFindFirstFile(const char* pattern, FindFileRecord* record) {
  plat::FindData data;
  const intptr_t search = plat::FindFirstFileWin(pattern, &data);
  // On failure the record is left untouched.
  if (search == -1) return -1;
  FillFindRecord(data, record);
  return search;
}

int PlainFindNextFile(FindHandle search, FindFileRecord* record) {
  plat::FindData data;
  if (!plat::FindNextFileWin(search, &data)) return -1;
  FillFindRecord(data, record);
  return 0;
}

int PlainFindClose(FindHandle search) { return plat::FindCloseWin(search) ? 0 : -1; }

// ---------------------------------------------------------------- temporary file

int CreateTempFile(char* pathOut, size_t pathSize) {
  std::string path;
  const int fd = plat::CreateTempFileWin(path);
  if (fd < 0) return -1;
  if (pathOut != nullptr) {
    // If the path does not fit, the new file is closed and deleted, so no stray file remains. A
    // null pathOut skips this check.
    if (path.size() + 1 > pathSize) {
      plat::CloseFile(fd);
      plat::DeleteFileWin(path.c_str());
      return -1;
    }
    std::memcpy(pathOut, path.c_str(), path.size() + 1);
  }
  return fd;
}
