// The list of open archives, the path search, and the archive-aware set of the
// file-access table with its 512 open files.
#include <algorithm>
#include <cstring>
#include <string>

#include "media/core/archive.h"
#include "media/core/async_file.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/platform/path.h"

namespace {

// Log lines written by this file: the first when the open-file table is full, the second when a
// file or search record cannot be allocated, the third when a path resolves to an archive but its
// entry does not open, the fourth when a list entry cannot be allocated.
constexpr char kTooManyFilesMessage[] = "同時に開けるファイルの数が限界を超えました\n";
constexpr char kNoFileMemoryMessage[] = "ファイルの情報を格納するメモリの確保に失敗しました\n";
constexpr char kNotInArchiveMessage[] = "ＱＺＡファイルの中に指定のファイルは見つかりませんでした\n";
constexpr char kNoListMemoryMessage[] = "ＱＺＡファイルの情報を格納するメモリの確保に失敗しました\n";

// ---------------------------------------------------------------- settings

char g_keyString[kArchiveKeySize + 1] = {};
// Stored upper-cased, because the candidate names built from it are compared with upper-cased full
// paths. Sixteen bytes allow 1 to 15 bytes of extension plus the terminator.
char g_extension[16] = "QZA";

// An empty key setting reaches OpenArchiveFile as null rather than as an empty string.
const char* KeyStringSetting() { return g_keyString[0] != 0 ? g_keyString : nullptr; }

// ---------------------------------------------------------------- the archive list

struct ListedArchive {
  // Taken by OpenListed and given back by ReleaseArchiveUse. CloseIdle closes an entry once this
  // is 0 or below.
  int32_t useCount;
  ArchiveRecord record;
  // Lookups compare it with strcmp, so a name matches only when both are the same upper-cased full
  // path.
  char name[kQzMaxPath];  // the upper-cased full path of the archive file
};

// Empty slots may sit anywhere in the array; g_archiveCount counts the non-null ones.
ListedArchive* g_archives[kMaxOpenArchives] = {};
int g_archiveCount = 0;

// The archive that served the last path resolution: its directory prefix (the full path
// without the extension) and list index.
char g_lastPrefix[kQzMaxPath] = {};
// 0 means no cached resolution, and the fast path in ResolveArchivePath is skipped.
size_t g_lastPrefixLength = 0;
int g_lastIndex = -1;

bool ValidIndex(int index) { return index >= 0 && index < kMaxOpenArchives && g_archives[index] != nullptr; }

// Returns how many archives it closed, which lets OpenListed tell whether a full list made room.
int CloseIdle() {
  int closed = 0;
  for (int i = 0; i < kMaxOpenArchives; ++i) {
    ListedArchive* a = g_archives[i];
    if (a == nullptr || a->useCount >= 1) continue;
    CloseArchive(&a->record);
    QZ_FREE(a);
    g_archives[i] = nullptr;
    --g_archiveCount;
    ++closed;
  }
  return closed;
}

// OpenArchiveByPath for a name that is already an upper-cased full path.
int OpenListed(int hint, const char* name, int mode, int async) {
  // The hint is only a shortcut: a stale or wrong hint falls through to the full scan.
  if (ValidIndex(hint) && std::strcmp(g_archives[hint]->name, name) == 0) {
    ++g_archives[hint]->useCount;
    return hint;
  }
  for (int i = 0; i < kMaxOpenArchives; ++i) {
    if (g_archives[i] != nullptr && std::strcmp(g_archives[i]->name, name) == 0) {
      ++g_archives[i]->useCount;
      return i;
    }
  }
  // A full list first closes idle archives. When none is idle the open fails; an archive that is
  // in use is not closed.
  if (g_archiveCount >= kMaxOpenArchives && CloseIdle() == 0) return -1;
  auto* a = static_cast<ListedArchive*>(QZ_ALLOC_ZEROED(sizeof(ListedArchive)));
  if (a == nullptr) {
    WriteLog(kNoListMemoryMessage);
    return -1;
  }
  // The archive opens before it takes a slot, so a failed open leaves the list and its count
  // untouched.
  InitArchiveRecord(&a->record);
  if (OpenArchiveFile(&a->record, name, mode, async, KeyStringSetting()) != 0) {
    QZ_FREE(a);
    return -1;
  }
  // A null slot exists here: either the count was below 512, or CloseIdle emptied at least one
  // slot.
  int slot = 0;
  while (g_archives[slot] != nullptr) ++slot;
  a->useCount = 1;
  std::memcpy(a->name, name, std::strlen(name) + 1);
  g_archives[slot] = a;
  ++g_archiveCount;
  return slot;
}

// The archive candidate for the directory named by the first `length` bytes of a full
// path: that prefix, a dot and the extension. False when it does not fit.
bool CandidateName(const char* full, size_t length, char* out) {
  const size_t extension = std::strlen(g_extension);
  // For example, the prefix "C:\GAME\IMG" (11 bytes) with "QZA" needs 11 + 1 + 3 + 1 = 16 bytes
  // and gives "C:\GAME\IMG.QZA".
  if (length + 1 + extension + 1 > kQzMaxPath) return false;
  std::memcpy(out, full, length);
  out[length] = '.';
  std::memcpy(out + length + 1, g_extension, extension + 1);
  return true;
}

// A false result makes ResolveArchivePath answer -1, and its callers then treat the path as a
// plain one.
bool CopyInner(const char* inner, char* out, size_t outSize) {
  const size_t n = std::strlen(inner);
  if (n + 1 > outSize) return false;
  std::memcpy(out, inner, n + 1);
  return true;
}

// ---------------------------------------------------------------- open files

struct OpenFileRecord {
  int32_t inArchive;
  FileHandle plainFile;
  int32_t archiveIndex;
  ArchiveFileState state;
};

OpenFileRecord* g_files[kMaxOpenFiles] = {};
int g_fileCount = 0;

// Handles are the tag ORed with a slot number, so slot 5 becomes 0xF0000005. A value without the
// tag in its top four bits, a slot of 512 or more, or an empty slot gives null.
OpenFileRecord* FileOf(FileHandle handle) {
  if ((handle & ~static_cast<FileHandle>(0x0FFFFFFF)) != kArchiveFileHandleTag) return nullptr;
  const FileHandle slot = handle & 0x0FFFFFFF;
  return slot < static_cast<FileHandle>(kMaxOpenFiles) ? g_files[slot] : nullptr;
}

// ---------------------------------------------------------------- searches

struct FindRecord {
  int32_t inArchive;
  int32_t archiveIndex;
  ArchiveFindState* state;
  FindHandle plainSearch;
  FindRecord* nextLive;  // the live searches, so that a stale handle is refused
};

FindRecord* g_finds = nullptr;

// The handle is the record's address. Only records still on the live list match, so a handle that
// was already closed is refused.
FindRecord* FindOf(FindHandle handle) {
  for (FindRecord* f = g_finds; f != nullptr; f = f->nextLive) {
    if (reinterpret_cast<FindHandle>(f) == handle) return f;
  }
  return nullptr;
}

// Walking with a pointer to the link removes the head and an inner record the same way.
void Unlink(FindRecord* record) {
  for (FindRecord** p = &g_finds; *p != nullptr; p = &(*p)->nextLive) {
    if (*p == record) {
      *p = record->nextLive;
      return;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- settings

int SetArchiveKeyString(const char* keyString) {
  // The whole buffer is cleared so that a shorter key keeps no bytes of an older one. At most
  // kArchiveKeySize bytes are copied, so the last byte stays a terminator.
  std::memset(g_keyString, 0, sizeof g_keyString);
  if (keyString != nullptr) {
    std::memcpy(g_keyString, keyString, std::min(std::strlen(keyString), kArchiveKeySize));
  }
  return 0;
}

int SetArchiveExtension(const char* extension) {
  if (extension == nullptr) return -1;
  const size_t n = std::strlen(extension);
  if (n == 0 || n >= sizeof g_extension) return -1;
  for (size_t i = 0; i < n; ++i) {
    // The extension is appended after a dot to a directory path, so separators, dots and colons
    // would change which file is named.
    if (plat::IsPathSeparator(extension[i]) || extension[i] == '.' || extension[i] == ':') return -1;
  }
  std::memcpy(g_extension, extension, n + 1);
  UpperCaseString(g_extension);
  return 0;
}

// ---------------------------------------------------------------- paths

int MakeUpperFullPath(const char* path, char* out, size_t outSize) {
  if (path == nullptr || out == nullptr || outSize == 0) return -1;
  std::string cwd;
  // A current directory of kQzMaxPath bytes or more makes the whole conversion fail.
  if (!plat::GetCurrentDirectoryWin(cwd) || cwd.size() >= kQzMaxPath) return -1;
  UpperCaseString(cwd.data());

  size_t length = 0;
  bool overflow = false;
  auto append = [&](const char* s, size_t n) {
    if (length + n + 1 > outSize) {
      overflow = true;
      return;
    }
    std::memcpy(out + length, s, n);
    length += n;
  };
  const char* p = path;
  size_t root = 0;  // what ".." never removes: a drive and its colon, or a network start
  // There are four starts. "\\S\X" keeps one backslash and the component loop adds the second,
  // giving "\\S\X" with root 1. "\X" takes the drive of the current directory, as in "D:\X". "d:x"
  // gives "D:\X". A relative path starts from the current directory.
  if (plat::IsPathSeparator(p[0]) && p[1] == p[0]) {
    append("\\", 1);
    p += 2;
    root = 1;
  } else if (plat::IsPathSeparator(p[0])) {
    append(cwd.c_str(), std::min<size_t>(2, cwd.size()));
    p += 1;
    root = length;
  } else if (p[0] != 0 && p[1] == ':') {
    const char drive[2] = {(p[0] >= 'a' && p[0] <= 'z') ? static_cast<char>(p[0] - 'a' + 'A') : p[0], ':'};
    append(drive, 2);
    p += 2;
    root = 2;
  } else {
    size_t n = cwd.size();
    // A trailing backslash is dropped unless it is the second byte of a double-byte character, so
    // "C:\" becomes "C:" before components are added.
    if (n > 0 && plat::IsPathSeparator(cwd[n - 1]) && !(n >= 2 && IsLeadByte(cwd.c_str() + n - 2))) --n;
    append(cwd.c_str(), n);
    root = (cwd.size() >= 2 && cwd[1] == ':') ? 2 : std::min<size_t>(1, n);
  }

  while (*p != 0 && !overflow) {
    const char* start = p;
    while (*p != 0 && !plat::IsPathSeparator(*p)) p += (IsLeadByte(p) && p[1] != 0) ? 2 : 1;
    const size_t n = static_cast<size_t>(p - start);
    if (*p != 0) ++p;
    // Doubled separators give empty components; those and "." are skipped.
    if (n == 0 || (n == 1 && start[0] == '.')) continue;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      // Back to the last backslash, never into the root.
      size_t cut = root;
      for (size_t i = 0; i < length;) {
        if (IsLeadByte(out + i) && i + 1 < length) {
          i += 2;
          continue;
        }
        if (out[i] == '\\' && i >= root) cut = i;
        ++i;
      }
      length = std::max(cut, root);
      continue;
    }
    append("\\", 1);
    const size_t at = length;
    append(start, n);
    if (overflow) break;
    // The component is terminated first so that only it is upper-cased. The append check keeps one
    // byte free, so this write stays in bounds.
    out[length] = 0;
    UpperCaseString(out + at);
  }
  if (overflow) {
    out[0] = 0;
    return -1;
  }
  out[length] = 0;
  return 0;
}

int ResolveArchivePath(const char* path, int* archiveIndex, char* innerPath, size_t innerSize) {
  char full[kQzMaxPath];
  if (MakeUpperFullPath(path, full, sizeof full) != 0) return -1;
  char candidate[kQzMaxPath];

  // The archive of the last resolution serves every path below its directory.
  if (g_lastPrefixLength > 0 && std::strncmp(full, g_lastPrefix, g_lastPrefixLength) == 0 &&
      full[g_lastPrefixLength] == '\\' && CandidateName(g_lastPrefix, g_lastPrefixLength, candidate)) {
    const int index = OpenListed(g_lastIndex, candidate, kArchiveTablesOnly, 0);
    if (index >= 0) {
      if (!CopyInner(full + g_lastPrefixLength + 1, innerPath, innerSize)) {
        ReleaseArchiveUse(index);
        return -1;
      }
      g_lastIndex = index;
      *archiveIndex = index;
      return 0;
    }
    // The cached archive no longer opens, so the cache is dropped and the full level search runs.
    g_lastPrefixLength = 0;
    g_lastIndex = -1;
  }

  // Every directory level from the left, below the drive.
  const size_t length = std::strlen(full);
  size_t i = 0;
  bool first = true;
  // For "C:\GAME\IMG\B.PNG", "C:" is skipped, then C:\GAME.QZA and C:\GAME\IMG.QZA are tried in
  // that order. Reaching "B.PNG" ends the search with -1.
  while (i < length) {
    size_t end = i;
    while (end < length && full[end] != '\\') end += (IsLeadByte(full + end) && end + 1 < length) ? 2 : 1;
    if (end >= length) return -1;  // the last component names the file itself
    // A network path begins with an empty component, so it never resolves to an archive.
    if (end == i) return -1;       // an empty component: a network path
    const bool drive = first && full[end - 1] == ':';
    first = false;
    if (!drive && CandidateName(full, end, candidate)) {
      const int index = OpenListed(-1, candidate, kArchiveTablesOnly, 0);
      if (index >= 0) {
        if (!CopyInner(full + end + 1, innerPath, innerSize)) {
          ReleaseArchiveUse(index);
          return -1;
        }
        std::memcpy(g_lastPrefix, full, end);
        g_lastPrefix[end] = 0;
        g_lastPrefixLength = end;
        g_lastIndex = index;
        *archiveIndex = index;
        return 0;
      }
    }
    i = end + 1;
  }
  return -1;
}

// ---------------------------------------------------------------- the archive list

int OpenArchiveByPath(int hint, const char* name, int mode, int async) {
  char full[kQzMaxPath];
  // The name is normalized the same way as resolved paths, so both kinds of call find the same
  // list entry.
  if (name == nullptr || MakeUpperFullPath(name, full, sizeof full) != 0) return -1;
  return OpenListed(hint, full, mode, async);
}

void ReleaseArchiveUse(int index) {
  // Giving back the last use does not close the archive; that waits for CloseIdleArchives or a
  // full list.
  if (ValidIndex(index)) --g_archives[index]->useCount;
}

int CloseIdleArchives() {
  CloseIdle();
  return 0;
}

int GetOpenArchiveCount() { return g_archiveCount; }

ArchiveRecord* GetListedArchive(int index) { return ValidIndex(index) ? &g_archives[index]->record : nullptr; }

// ---------------------------------------------------------------- the archive-aware set

FileHandle OpenFileAnywhere(const char* path, int cacheFlag, int unused, int asyncFlag) {
  // Checking the count first guarantees that the slot loop below finds a free slot.
  if (g_fileCount >= kMaxOpenFiles) {
    WriteLog(kTooManyFilesMessage);
    return 0;
  }
  int slot = 0;
  while (g_files[slot] != nullptr) ++slot;
  auto* f = static_cast<OpenFileRecord*>(QZ_ALLOC_ZEROED(sizeof(OpenFileRecord)));
  if (f == nullptr) {
    WriteLog(kNoFileMemoryMessage);
    return 0;
  }
  if (path == nullptr) {
    QZ_FREE(f);
    return 0;
  }
  int index = -1;
  char inner[kQzMaxPath];
  // A path with no archive level opens as a plain file. A path that did resolve but whose entry is
  // missing fails without a plain fallback.
  if (ResolveArchivePath(path, &index, inner, sizeof inner) != 0) {
    f->plainFile = OpenAsyncFile(path, cacheFlag, 1, asyncFlag);
    if (f->plainFile == 0) {
      QZ_FREE(f);
      return 0;
    }
  } else {
    if (OpenArchiveEntry(&f->state, GetListedArchive(index), inner, asyncFlag) != 0) {
      WriteLog(kNotInArchiveMessage);
      ReleaseArchiveUse(index);
      QZ_FREE(f);
      return 0;
    }
    f->inArchive = 1;
    f->archiveIndex = index;
  }
  g_files[slot] = f;
  ++g_fileCount;
  return kArchiveFileHandleTag | static_cast<FileHandle>(slot);
}

int CloseFileAnywhere(FileHandle file) {
  OpenFileRecord* f = FileOf(file);
  if (f == nullptr) return -1;
  if (f->inArchive) {
    CloseArchiveEntry(&f->state);
    ReleaseArchiveUse(f->archiveIndex);
  } else {
    CloseAsyncFile(f->plainFile);
  }
  // The slot comes from the low bits of a handle that FileOf has already checked.
  g_files[file & 0x0FFFFFFF] = nullptr;
  --g_fileCount;
  QZ_FREE(f);
  return 0;
}

int32_t TellFileAnywhere(FileHandle file) {
  OpenFileRecord* f = FileOf(file);
  if (f == nullptr) return -1;
  return f->inArchive ? TellArchiveEntry(&f->state) : AsyncFileTell(f->plainFile);
}

int SeekFileAnywhere(FileHandle file, int32_t offset, int origin) {
  OpenFileRecord* f = FileOf(file);
  if (f == nullptr) return -1;
  return f->inArchive ? SeekArchiveEntry(&f->state, offset, origin) : AsyncFileSeek(f->plainFile, offset, origin);
}

size_t ReadFileAnywhere(void* destination, size_t elementSize, size_t count, FileHandle file) {
  OpenFileRecord* f = FileOf(file);
  if (f == nullptr || elementSize == 0) return 0;
  if (!f->inArchive) return AsyncFileRead(destination, elementSize, count, f->plainFile);
  // The product is clamped to 32 bits. For example, elementSize 4 with count 0x50000000 asks for
  // 0xFFFFFFFF bytes.
  const uint32_t bytes =
      count > 0xFFFFFFFFu / elementSize ? 0xFFFFFFFFu : static_cast<uint32_t>(elementSize * count);
  // Bytes of a last partial element are copied but not counted.
  return ReadArchiveEntry(&f->state, destination, bytes) / elementSize;
}

int EofFileAnywhere(FileHandle file) {
  OpenFileRecord* f = FileOf(file);
  if (f == nullptr) return -1;
  return f->inArchive ? EofArchiveEntry(&f->state) : AsyncFileEof(f->plainFile);
}

int FileIsIdleAnywhere(FileHandle file) {
  OpenFileRecord* f = FileOf(file);
  if (f == nullptr) return -1;
  return f->inArchive ? ArchiveEntryIsIdle(&f->state) : AsyncFileIsIdle(f->plainFile);
}

int SetCurrentDirectoryAnywhere(const char* path) {
  PlainSetCurrentDirectory(path);
  return 0;
}

int GetCurrentDirectoryAnywhere(char* buffer) {
  PlainGetCurrentDirectory(buffer);
  return 0;
}

FindHandle FindFirstFileAnywhere(const char* pattern, FindFileRecord* record) {
  // -1 is the failure handle, the same value this code tests for from PlainFindFirstFile.
  if (pattern == nullptr) return -1;
  auto* f = static_cast<FindRecord*>(QZ_ALLOC_ZEROED(sizeof(FindRecord)));
  if (f == nullptr) {
    WriteLog(kNoFileMemoryMessage);
    return -1;
  }
  int index = -1;
  char inner[kQzMaxPath];
  // A pattern below an archive directory is listed from the archive. For example, "IMG\*.PNG" with
  // IMG.QZA present hands "*.PNG" to ArchiveFindFirst.
  if (ResolveArchivePath(pattern, &index, inner, sizeof inner) == 0) {
    f->state = static_cast<ArchiveFindState*>(QZ_ALLOC_ZEROED(sizeof(ArchiveFindState)));
    if (f->state == nullptr || ArchiveFindFirst(GetListedArchive(index), inner, f->state, record) != 0) {
      if (f->state == nullptr) WriteLog(kNoFileMemoryMessage);
      // Every failure after resolution gives back the archive use that the resolution took.
      ReleaseArchiveUse(index);
      QZ_FREE(f->state);
      QZ_FREE(f);
      return -1;
    }
    f->inArchive = 1;
    f->archiveIndex = index;
  } else {
    f->plainSearch = PlainFindFirstFile(pattern, record);
    if (f->plainSearch == -1) {
      QZ_FREE(f);
      return -1;
    }
  }
  // A new search is pushed at the head of the live list, which FindOf walks.
  f->nextLive = g_finds;
  g_finds = f;
  return reinterpret_cast<FindHandle>(f);
}

int FindNextFileAnywhere(FindHandle search, FindFileRecord* record) {
  FindRecord* f = FindOf(search);
  if (f == nullptr) return -1;
  return f->inArchive ? ArchiveFindNext(f->state, record) : PlainFindNextFile(f->plainSearch, record);
}

int FindCloseAnywhere(FindHandle search) {
  FindRecord* f = FindOf(search);
  if (f == nullptr) return -1;
  int result = 0;
  if (f->inArchive) {
    QZ_FREE(f->state);
    // An archive search holds one use of its archive from FindFirstFileAnywhere until it is
    // closed.
    ReleaseArchiveUse(f->archiveIndex);
  } else {
    result = PlainFindClose(f->plainSearch);
  }
  // The record leaves the live list before it is freed, so FindOf never returns freed memory.
  Unlink(f);
  QZ_FREE(f);
  return result;
}

int GetOpenFileCount() { return g_fileCount; }
