#include "media/core/async_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/platform/file.h"
#include "media/platform/sync.h"
#include "media/platform/thread.h"

namespace {

enum ReaderCommand : int32_t {
  kCommandOpen = 0,
  kCommandCloseFile = 1,  // closes the OS file; the thread stays
  kCommandRead = 2,
  kCommandSeek = 3,
  kCommandQuit = 4,
};

// Bytes a directly read file keeps from its last small read, so that byte-by-byte and
// line readers do not pay one system call per byte.
constexpr uint32_t kDirectBufferSize = 8192;

// The reader thread's view of a file, handed to the thread as its parameter.
//
// Hand-over: the caller writes the command word, the request and the seek target only
// while the done event is signalled (the thread is idle), then resets the done event and
// sets the command event; the thread reads them only after the command event, and sets
// the done event when it has finished. The events order every access, so no lock is
// taken. The thread alone touches the OS file and the cache.
struct ReaderView {
  uint32_t threadId = 0;
  plat::Thread thread;
  int fd = -1;
  plat::Event commandEvent{false};
  plat::Event doneEvent{true};
  int32_t command = kCommandOpen;
  std::atomic<int32_t> exited{0};
  int32_t errorFlag = 0;
  char path[kQzMaxPath] = {};
  uint8_t* requestDestination = nullptr;
  uint32_t requestPosition = 0;
  uint32_t requestBytes = 0;  // bytes wanted; the thread writes back the bytes delivered
  uint32_t seekTarget = 0;
  uint8_t* cache = nullptr;   // kFileReadAheadSize bytes, or null
  uint32_t cacheOffset = 0;   // file position of the first valid cache byte
  uint32_t cacheFill = 0;     // valid bytes
  uint32_t cacheStart = 0;    // index of the first valid byte within the block
};

}  // namespace

struct AsyncFileRecord {
  int fd = -1;  // the OS file of the direct mode
  int32_t threadFlag = 0;
  int32_t cacheFlag = 0;
  int32_t asyncFlag = 0;
  int32_t endFlag = 0;
  uint32_t position = 0;  // kept by the caller side
  uint32_t size = 0;      // taken at open
  // Direct mode: the bytes of the last small read.
  uint8_t* buffer = nullptr;
  uint32_t bufferOffset = 0;
  uint32_t bufferFill = 0;
  ReaderView view;
};

namespace {

AsyncFileRecord* RecordOf(FileHandle file) { return reinterpret_cast<AsyncFileRecord*>(file); }

AsyncFileRecord* NewRecord() {
  void* memory = QZ_ALLOC(sizeof(AsyncFileRecord));
  return memory != nullptr ? new (memory) AsyncFileRecord : nullptr;
}

void DeleteRecord(AsyncFileRecord* r) {
  QZ_FREE(r->view.cache);
  QZ_FREE(r->buffer);
  r->~AsyncFileRecord();
  QZ_FREE(r);
}

// Serves a read command: the front of the cache first when the request starts there,
// the rest straight from the file.
void ServeRead(ReaderView* v) {
  uint8_t* destination = v->requestDestination;
  uint32_t position = v->requestPosition;
  uint32_t wanted = v->requestBytes;
  uint32_t delivered = 0;
  if (v->cache != nullptr && position == v->cacheOffset && v->cacheFill != 0) {
    const uint32_t n = std::min(wanted, v->cacheFill);
    std::memcpy(destination, v->cache + v->cacheStart, n);
    destination += n;
    position += n;
    wanted -= n;
    delivered += n;
    v->cacheOffset += n;
    v->cacheFill -= n;
    v->cacheStart = v->cacheFill != 0 ? v->cacheStart + n : 0;
  }
  if (wanted > 0) {
    int64_t got = v->fd >= 0 ? plat::ReadFileAt(v->fd, destination, wanted, position) : -1;
    if (got < 0) got = 0;
    delivered += static_cast<uint32_t>(got);
    if (v->cache != nullptr) {
      v->cacheOffset = position + static_cast<uint32_t>(got);
      v->cacheFill = 0;
      v->cacheStart = 0;
    }
  }
  v->requestBytes = delivered;
}

// Reads ahead after the cache's valid part while the file is idle.
void TopUpCache(ReaderView* v) {
  if (v->fd < 0 || v->cacheFill >= kFileReadAheadSize) return;
  if (v->cacheStart != 0) {
    std::memmove(v->cache, v->cache + v->cacheStart, v->cacheFill);
    v->cacheStart = 0;
  }
  const int64_t got = plat::ReadFileAt(v->fd, v->cache + v->cacheFill, kFileReadAheadSize - v->cacheFill,
                                       static_cast<uint64_t>(v->cacheOffset) + v->cacheFill);
  if (got > 0) v->cacheFill += static_cast<uint32_t>(got);
}

uint32_t FileReaderThread(void* parameter) {
  auto* v = static_cast<ReaderView*>(parameter);
  for (;;) {
    if (v->cache == nullptr) {
      v->commandEvent.Wait(plat::kInfinite);
    } else {
      while (!v->commandEvent.Wait(100)) TopUpCache(v);
    }
    v->commandEvent.Reset();
    v->doneEvent.Reset();
    switch (v->command) {
      case kCommandOpen:
        v->fd = plat::OpenFile(v->path, plat::FileOpen::ReadExisting);
        if (v->fd < 0) {
          v->errorFlag = 1;
          v->doneEvent.Set();
          v->exited.store(1, std::memory_order_release);
          return 1;
        }
        break;
      case kCommandCloseFile:
        plat::CloseFile(v->fd);
        v->fd = -1;
        break;
      case kCommandRead:
        ServeRead(v);
        break;
      case kCommandSeek:
        // Reads name their own position, so only the cache follows the move.
        if (v->cache != nullptr) {
          v->cacheFill = 0;
          v->cacheStart = 0;
          v->cacheOffset = v->seekTarget;
        }
        break;
      case kCommandQuit:
        plat::CloseFile(v->fd);
        v->fd = -1;
        v->doneEvent.Set();
        v->exited.store(1, std::memory_order_release);
        return 0;
      default:
        break;
    }
    v->doneEvent.Set();
  }
}

// Caller side: waits until the previous command has finished. Only then may the command
// word and its arguments be written.
void WaitUntilIdle(AsyncFileRecord* r) { r->view.doneEvent.Wait(plat::kInfinite); }

void StartCommand(AsyncFileRecord* r, int32_t command) {
  r->view.command = command;
  r->view.doneEvent.Reset();
  r->view.commandEvent.Set();
}

// Ends a thread that is about to exit or has exited, and frees everything.
void EndThreadAndDelete(AsyncFileRecord* r) {
  r->view.thread.Join();
  DeleteRecord(r);
}

int64_t DirectRead(AsyncFileRecord* r, void* destination, uint32_t bytes) {
  const uint32_t position = r->position;
  if (bytes >= kDirectBufferSize) return plat::ReadFileAt(r->fd, destination, bytes, position);
  const bool held = r->buffer != nullptr && position >= r->bufferOffset &&
                    static_cast<uint64_t>(position) + bytes <= static_cast<uint64_t>(r->bufferOffset) + r->bufferFill;
  if (!held) {
    if (r->buffer == nullptr) r->buffer = static_cast<uint8_t*>(QZ_ALLOC(kDirectBufferSize));
    if (r->buffer == nullptr) return plat::ReadFileAt(r->fd, destination, bytes, position);
    const int64_t got = plat::ReadFileAt(r->fd, r->buffer, kDirectBufferSize, position);
    if (got < 0) {
      r->bufferFill = 0;
      return -1;
    }
    r->bufferOffset = position;
    r->bufferFill = static_cast<uint32_t>(got);
  }
  const uint32_t available = r->bufferOffset + r->bufferFill - position;
  const uint32_t n = std::min(bytes, available);
  std::memcpy(destination, r->buffer + (position - r->bufferOffset), n);
  return n;
}

}  // namespace

FileHandle OpenAsyncFile(const char* path, int cacheFlag, int unused, int asyncFlag) {
  if (path == nullptr || std::strlen(path) >= kQzMaxPath) return 0;
  AsyncFileRecord* r = NewRecord();
  if (r == nullptr) return 0;
  r->cacheFlag = cacheFlag != 0 ? 1 : 0;
  r->asyncFlag = asyncFlag != 0 ? 1 : 0;
  r->threadFlag = (r->cacheFlag || r->asyncFlag) ? 1 : 0;

  const int fd = plat::OpenFile(path, plat::FileOpen::ReadExisting);
  uint64_t size = 0;
  if (fd < 0 || !plat::GetFileSize(fd, size) || size > 0xFFFFFFFFull) {
    plat::CloseFile(fd);
    DeleteRecord(r);
    return 0;
  }
  r->size = static_cast<uint32_t>(size);
  if (!r->threadFlag) {
    r->fd = fd;
    return reinterpret_cast<FileHandle>(r);
  }
  plat::CloseFile(fd);

  ReaderView& v = r->view;
  if (r->cacheFlag) {
    v.cache = static_cast<uint8_t*>(QZ_ALLOC(kFileReadAheadSize));
    if (v.cache == nullptr) {
      WriteLog("ファイル読み込みキャッシュ用メモリの確保に失敗しました\n");
      DeleteRecord(r);
      return 0;
    }
  }
  std::memcpy(v.path, path, std::strlen(path) + 1);
  if (!v.thread.Start(&FileReaderThread, &v)) {
    WriteLog("ファイルアクセス専用スレッドの作成に失敗しました\n");
    DeleteRecord(r);
    return 0;
  }
  v.threadId = v.thread.Id();

  WaitUntilIdle(r);
  StartCommand(r, kCommandOpen);
  WaitUntilIdle(r);
  if (v.errorFlag) {
    EndThreadAndDelete(r);
    WriteLog("ファイルのオープンに失敗しました\n");
    return 0;
  }
  r->position = 0;
  r->endFlag = 0;
  return reinterpret_cast<FileHandle>(r);
}

int CloseAsyncFile(FileHandle file) {
  AsyncFileRecord* r = RecordOf(file);
  if (r == nullptr) return -1;
  if (!r->threadFlag) {
    plat::CloseFile(r->fd);
    DeleteRecord(r);
    return 0;
  }
  WaitUntilIdle(r);
  StartCommand(r, kCommandQuit);
  WaitUntilIdle(r);
  EndThreadAndDelete(r);
  return 0;
}

int32_t AsyncFileTell(FileHandle file) {
  AsyncFileRecord* r = RecordOf(file);
  return r != nullptr ? static_cast<int32_t>(r->position) : -1;
}

int AsyncFileSeek(FileHandle file, int32_t offset, int origin) {
  AsyncFileRecord* r = RecordOf(file);
  if (r == nullptr) return -1;
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(r->position) + offset; break;
    case 2: target = static_cast<int64_t>(r->size) + offset; break;
    default: return -1;
  }
  if (target < 0 || target > 0xFFFFFFFFll) return -1;
  if (r->threadFlag) {
    WaitUntilIdle(r);
    r->view.seekTarget = static_cast<uint32_t>(target);
    StartCommand(r, kCommandSeek);
  }
  r->position = static_cast<uint32_t>(target);
  r->endFlag = 0;
  return 0;
}

size_t AsyncFileRead(void* destination, size_t elementSize, size_t count, FileHandle file) {
  AsyncFileRecord* r = RecordOf(file);
  if (r == nullptr || elementSize == 0) return 0;
  // A position at or past the end (a seek may go there) reads as the end.
  if (r->position >= r->size) {
    r->endFlag = 1;
    return 0;
  }
  const uint64_t remaining = r->size - r->position;
  if (count > remaining / elementSize) count = static_cast<size_t>(remaining / elementSize);
  if (count == 0) {
    r->endFlag = 1;
    return 0;
  }
  const auto bytes = static_cast<uint32_t>(elementSize * count);  // at most `remaining`
  if (!r->threadFlag) {
    const int64_t got = DirectRead(r, destination, bytes);
    if (got < 0) return 0;
    r->position += static_cast<uint32_t>(got);
    return static_cast<size_t>(got) / elementSize;
  }
  WaitUntilIdle(r);
  r->view.requestDestination = static_cast<uint8_t*>(destination);
  r->view.requestPosition = r->position;
  r->view.requestBytes = bytes;
  StartCommand(r, kCommandRead);
  if (r->asyncFlag) {
    r->position += bytes;
    return count;
  }
  WaitUntilIdle(r);
  const uint32_t delivered = r->view.requestBytes;
  r->position += delivered;
  return delivered / elementSize;
}

int AsyncFileEof(FileHandle file) {
  AsyncFileRecord* r = RecordOf(file);
  if (r == nullptr) return -1;
  return r->endFlag ? -1 : 0;
}

int AsyncFileIsIdle(FileHandle file) {
  AsyncFileRecord* r = RecordOf(file);
  if (r == nullptr || !r->threadFlag) return 1;
  return r->view.doneEvent.IsSet() ? 1 : 0;
}
