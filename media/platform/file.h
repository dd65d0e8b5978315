// Plain file access at the OS boundary: descriptors over POSIX files, opened by
// Windows-form CP932 paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class FileOpen {
  ReadExisting,      // read only; the file must exist
  WriteAppendOrCreate,  // write; opens an existing file or creates it
  WriteCreateNew,    // write; truncates or creates
};

// Returns a descriptor, or -1.
int OpenFile(const char* windowsPath, FileOpen mode);
void CloseFile(int fd);
// Whole-buffer write; false on failure.
bool WriteFileAll(int fd, const void* data, size_t size);
// Moves to the end; false on failure.
bool SeekFileEnd(int fd);
// Deletes a file; false when it did not exist or could not be removed.
bool DeleteFileWin(const char* windowsPath);

// Size of an open file in bytes; false on failure.
bool GetFileSize(int fd, uint64_t& size);
// Reads up to `size` bytes at `offset` (not moving any file pointer), repeating short
// reads; returns the bytes read (fewer only at the end of the file), or -1 on failure.
int64_t ReadFileAt(int fd, void* data, size_t size, uint64_t offset);

// Creates a new empty file, open for writing, in $TMPDIR (or /tmp) with a unique name
// that starts with "tmp". Returns its descriptor and its full path in Windows form
// (CP932), or -1.
int CreateTempFileWin(std::string& windowsPath);

}  // namespace plat
