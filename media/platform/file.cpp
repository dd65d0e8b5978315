/*
 * Opens, reads, writes, sizes and deletes files, and makes temporary ones, through POSIX calls on
 * descriptors, after MapPath turns each Windows-form path into a POSIX one. A signal that
 * interrupts open, write or pread makes the call repeat.
 */
#include "media/platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "media/platform/path.h"

namespace plat {

int OpenFile(const char* windowsPath, FileOpen mode) {
  std::string posix;
  // A path MapPath cannot map gives -1 without opening anything.
  if (!MapPath(windowsPath, posix)) return -1;
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileOpen::ReadExisting: flags |= O_RDONLY; break;
    // Without O_APPEND, writing starts at offset 0 unless SeekFileEnd is called first.
    case FileOpen::WriteAppendOrCreate: flags |= O_WRONLY | O_CREAT; break;
    case FileOpen::WriteCreateNew: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  int fd;
  do {
    // The mode 0644 matters only when O_CREAT creates the file.
    fd = ::open(posix.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

bool WriteFileAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write loops for the rest: size 100 and n 60 means the next write is 40 bytes from
    // p+60.
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SeekFileEnd(int fd) { return ::lseek(fd, 0, SEEK_END) >= 0; }

bool DeleteFileWin(const char* windowsPath) {
  std::string posix;
  if (!MapPath(windowsPath, posix)) return false;
  return ::unlink(posix.c_str()) == 0;
}

bool GetFileSize(int fd, uint64_t& size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

int64_t ReadFileAt(int fd, void* data, size_t size, uint64_t offset) {
  char* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A read of zero is the end of the file, so fewer bytes than asked come back.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int CreateTempFileWin(std::string& windowsPath) {
  windowsPath.clear();
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != 0) ? base : "/tmp";
  if (pattern.back() != '/') pattern.push_back('/');
  pattern += "tmpXXXXXX";
  // mkostemp replaces the six X's in place, so pattern then holds the real path.
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // A path with no Windows form gets its file removed and closed, so nothing is left behind.
  if (!PosixToWindowsPath(pattern, windowsPath)) {
    ::unlink(pattern.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace plat
