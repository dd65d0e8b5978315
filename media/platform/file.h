// Plain file access at the OS boundary: descriptors over POSIX files, opened by
// Windows-form CP932 paths.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace plat
