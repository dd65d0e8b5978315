#include "media/platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "media/platform/path.h"

namespace plat {

int OpenFile(const char* windowsPath, FileOpen mode) {
  std::string posix;
  if (!MapPath(windowsPath, posix)) return -1;
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileOpen::ReadExisting: flags |= O_RDONLY; break;
    case FileOpen::WriteAppendOrCreate: flags |= O_WRONLY | O_CREAT; break;
    case FileOpen::WriteCreateNew: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  int fd;
  do {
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

}  // namespace plat
