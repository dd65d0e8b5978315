// Archive records: opening an archive image or file, checking its tables, walking its
// directories, reading its files and searching its directories.
#include "media/core/archive.h"

#include <algorithm>
#include <cstring>

#include "media/core/async_file.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/timing.h"
#include "media/core/utils.h"
#include "media/platform/clock.h"
#include "media/platform/path.h"

namespace {

// Logged by the checks below: the first when a table check fails, the second when an entry's data
// cannot be read or decoded, the third when an allocation fails, the fourth when a name or path
// component is too long for a search key.
constexpr char kDamagedTablesMessage[] = "ＱＺＡファイルのテーブルが壊れています\n";
constexpr char kDamagedDataMessage[] = "ＱＺＡファイルの中のファイルのデータが壊れています\n";
constexpr char kNoMemoryMessage[] = "ＱＺＡファイル用のメモリの確保に失敗しました\n";
constexpr char kLongNameMessage[] = "ＱＺＡファイルの中を探す名前が長すぎます\n";

// Bytes of the read window of a plainly stored file.
constexpr uint32_t kReadWindowSize = 8192;

// Version 4 and later headers also carry a code page at byte 24, so they are read with the longer
// header size.
size_t HeaderSizeOf(uint16_t version) { return version >= 4 ? kArchiveHeaderSizeV4 : kArchiveHeaderSize; }
// Version 1 entries end before the stored-size field at byte 40, so their files are all taken as
// plainly stored.
size_t EntrySizeOf(const ArchiveRecord* r) { return r->version < 2 ? kArchiveEntrySizeV1 : kArchiveEntrySizeV2; }

// ---------------------------------------------------------------- checked table access

struct DirectoryView {
  // Either kArchiveNoParent (the root) or the offset of the parent's directory record in the
  // directory table.
  uint32_t parent;
  uint32_t count;
  uint32_t first;  // offset of the first entry in the file table
};

// Decoded copy of one file-table entry; it is filled only by ReadEntryRecord, after every offset
// in it has been checked against the table block or the archive size.
struct EntryView {
  uint32_t offset;  // in the file table
  uint32_t attributes;
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint32_t dataOffset;
  uint32_t size;
  // kArchiveStoredPlainly for bytes stored as they are; otherwise the length of a compressed
  // block, including its head.
  uint32_t storedSize;
  uint16_t keyWords;
  uint16_t keySum;
  const uint8_t* key;  // keyWords words, the last byte NUL
  const char* name;    // NUL-terminated within the table block
  bool IsDirectory() const { return (attributes & kArchiveDirectoryAttribute) != 0; }
};

// Worked in 64 bits so a large offset cannot wrap. For example, with directoryTableOffset 0x100
// and offset 0x20, the record must end by 0x120 + kArchiveDirectorySize within the table block.
bool DirectoryRecordFits(const ArchiveRecord* r, uint32_t offset) {
  return static_cast<uint64_t>(r->directoryTableOffset) + offset + kArchiveDirectorySize <= r->tableBlockSize;
}

// Bytes 0 to 3 of a directory record are not read. Success means the parent record fits and all
// `count` entries starting at `first` lie inside the table block; the entries themselves are not
// checked here.
bool ReadDirectoryRecord(const ArchiveRecord* r, uint32_t offset, DirectoryView* d) {
  if (!DirectoryRecordFits(r, offset)) return false;
  const uint8_t* p = r->directoryTable + offset;
  d->parent = ReadLe32(p + 4);
  d->count = ReadLe32(p + 8);
  d->first = ReadLe32(p + 12);
  if (d->parent != kArchiveNoParent && !DirectoryRecordFits(r, d->parent)) return false;
  // With first 0 and count 3, the entries end at fileTableOffset + 3 × EntrySizeOf(r).
  const uint64_t end = static_cast<uint64_t>(r->fileTableOffset) + d->first +
                       static_cast<uint64_t>(d->count) * EntrySizeOf(r);
  return end <= r->tableBlockSize;
}

// Returns false for any field that would point outside the table block or the archive, so callers
// may use key, name and data offsets without further bounds checks.
bool ReadEntryRecord(const ArchiveRecord* r, uint32_t offset, EntryView* e) {
  const size_t entrySize = EntrySizeOf(r);
  if (static_cast<uint64_t>(r->fileTableOffset) + offset + entrySize > r->tableBlockSize) return false;
  const uint8_t* p = r->fileTable + offset;
  e->offset = offset;
  const uint32_t nameOffset = ReadLe32(p);
  e->attributes = ReadLe32(p + 4);
  e->creationTime = ReadLe64(p + 8);
  e->lastAccessTime = ReadLe64(p + 16);
  e->lastWriteTime = ReadLe64(p + 24);
  e->dataOffset = ReadLe32(p + 32);
  e->size = ReadLe32(p + 36);
  e->storedSize = entrySize == kArchiveEntrySizeV2 ? ReadLe32(p + 40) : kArchiveStoredPlainly;

  // The name record: key length and sum, the key, then the name as written.
  const uint64_t block = r->tableBlockSize;
  // Name offsets count from the start of the table block, because nameTable is the block itself.
  if (static_cast<uint64_t>(nameOffset) + 4 > block) return false;
  const uint8_t* record = r->nameTable + nameOffset;
  e->keyWords = ReadLe16(record);
  e->keySum = ReadLe16(record + 2);
  // For example, nameOffset 0x40 and keyWords 3 give key bytes 0x44 to 0x4F, and the name then
  // starts at 0x50.
  const uint64_t keyEnd = static_cast<uint64_t>(nameOffset) + 4 + static_cast<uint64_t>(e->keyWords) * 4;
  // A key of zero words is rejected, and so is a key longer than kArchiveSearchKeyBytes.
  if (e->keyWords == 0 || keyEnd > block || e->keyWords * 4u > kArchiveSearchKeyBytes) return false;
  e->key = record + 4;
  // The NUL in the key's last byte lets the key also be read as a string, as ArchiveFindNext does
  // when matching.
  if (e->key[e->keyWords * 4 - 1] != 0) return false;
  // The search for the terminator is bounded by the end of the block and by kArchiveMaxNameLength
  // + 1. A name is therefore at most kArchiveMaxNameLength bytes before its NUL, which FillInfo
  // relies on when it copies the name.
  const size_t room = static_cast<size_t>(std::min<uint64_t>(block - keyEnd, kArchiveMaxNameLength + 1));
  const auto* name = reinterpret_cast<const char*>(r->nameTable + keyEnd);
  if (std::memchr(name, 0, room) == nullptr) return false;  // unterminated, or too long
  e->name = name;

  // For a directory entry, dataOffset is the offset of its directory record, not an offset into
  // the data area.
  if (e->IsDirectory()) return DirectoryRecordFits(r, e->dataOffset);
  const uint64_t start = static_cast<uint64_t>(r->dataAreaOffset) + e->dataOffset;
  // A plain file's bytes are `size` long, starting at dataAreaOffset + dataOffset.
  if (e->storedSize == kArchiveStoredPlainly) return start + e->size <= r->archiveSize;
  // A compressed block needs at least its head. The declared size may not exceed
  // MaxArchiveDecodedSize of the bytes that follow the head.
  if (e->storedSize < kArchiveBlockHeadSize) return false;
  if (e->size > MaxArchiveDecodedSize(e->storedSize - kArchiveBlockHeadSize)) return false;
  return start + e->storedSize <= r->archiveSize;
}

// A directory in use: its record and every one of its entries must be sound.
bool UseDirectory(const ArchiveRecord* r, uint32_t offset, DirectoryView* d) {
  // Each entry is checked every time a directory is used, so later lookups over d->count entries
  // cannot fail on bounds. On the first bad record the loop stops and the damage is logged once.
  bool sound = ReadDirectoryRecord(r, offset, d);
  EntryView e;
  for (uint32_t i = 0; sound && i < d->count; ++i) {
    sound = ReadEntryRecord(r, d->first + static_cast<uint32_t>(i * EntrySizeOf(r)), &e);
  }
  if (!sound) WriteLog(kDamagedTablesMessage);
  return sound;
}

// The word count and sum are compared first, so memcmp runs only when both agree.
bool KeyEquals(const EntryView& e, const ArchiveSearchKey& key) {
  return e.keyWords == key.words && e.keySum == key.sum && std::memcmp(e.key, key.bytes, key.words * 4u) == 0;
}

// Looks a name up among the entries of a checked directory: directories or files only.
bool FindInDirectory(const ArchiveRecord* r, const DirectoryView& d, const ArchiveSearchKey& key, bool directory,
                     EntryView* found) {
  // An unreadable entry ends the search as "not found". A name shared by a file and a directory is
  // told apart by `directory`.
  for (uint32_t i = 0; i < d.count; ++i) {
    if (!ReadEntryRecord(r, d.first + static_cast<uint32_t>(i * EntrySizeOf(r)), found)) return false;
    if (found->IsDirectory() == directory && KeyEquals(*found, key)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- loading and file reads

void WaitForFile(FileHandle file) {
  while (AsyncFileIsIdle(file) == 0) plat::Sleep(0);
}

// Needed only in whole-file mode: the image is read asynchronously and stays enciphered until this
// point. After the wait the load file is closed and the whole image is deciphered from offset 0,
// so every later use of record->image sees plain bytes.
void WaitForLoad(ArchiveRecord* r) {
  if (!r->loading) return;
  WaitForFile(r->loadFile);
  CloseAsyncFile(r->loadFile);
  r->loadFile = 0;
  ApplyArchiveKey(r->image, r->imageSize, 0, r->key);
  r->loading = 0;
}

// Starts a read of the archive's file; the file is moved only when it is elsewhere, since
// every entry of the archive shares it.
bool StartFileRead(FileHandle file, uint32_t offset, void* destination, uint32_t bytes) {
  // Zero bytes count as success and leave the file position alone.
  if (bytes == 0) return true;
  // Seeks only when the current position differs; consecutive reads through the shared handle
  // therefore avoid a seek.
  if (static_cast<uint32_t>(AsyncFileTell(file)) != offset && AsyncFileSeek(file, static_cast<int32_t>(offset), 0) != 0) {
    return false;
  }
  // The read runs asynchronously; success here means the request was accepted for all `bytes`, not
  // that the data has arrived.
  return AsyncFileRead(destination, 1, bytes, file) == bytes;
}

// Waits until the file is idle, so `destination` is filled when this returns true.
bool ReadFileNow(FileHandle file, uint32_t offset, void* destination, uint32_t bytes) {
  if (!StartFileRead(file, offset, destination, bytes)) return false;
  WaitForFile(file);
  return true;
}

// ---------------------------------------------------------------- opening

// Chooses the key under which the first bytes read as an archive header: the key of the
// key string, else the second fixed key. The header's first 8 bytes must be at hand.
bool ChooseKey(const uint8_t first8[8], const char* keyString, uint8_t key[kArchiveKeySize]) {
  // Only the copy in `probe` is deciphered, so the caller's bytes stay as stored whichever key is
  // chosen.
  uint8_t probe[8];
  DeriveArchiveKey(keyString, key);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The second try overwrites `key` with the second fixed key in place of the derived one.
    if (attempt == 1) SecondArchiveKey(key);
    std::memcpy(probe, first8, sizeof probe);
    ApplyArchiveKey(probe, sizeof probe, 0, key);
    // The first key that yields the magic is final. If its version is above kArchiveMaxVersion,
    // the function returns false without trying the other key.
    if (ReadLe16(probe) == kArchiveMagic) return ReadLe16(probe + 2) <= kArchiveMaxVersion;
  }
  return false;
}

// Reads the deciphered header into the record and checks its offsets against the size.
bool TakeHeader(ArchiveRecord* r, const uint8_t* header, uint32_t archiveSize) {
  r->magic = ReadLe16(header);
  r->version = ReadLe16(header + 2);
  r->tableBlockSize = ReadLe32(header + 4);
  r->dataAreaOffset = ReadLe32(header + 8);
  r->tableBlockOffset = ReadLe32(header + 12);
  r->fileTableOffset = ReadLe32(header + 16);
  r->directoryTableOffset = ReadLe32(header + 20);
  // Headers older than version 4 get code page 0 and code kind 0, which affect the double-byte
  // tests in path and pattern handling.
  r->codePage = r->version >= 4 ? ReadLe32(header + 24) : 0;
  r->codeKind = r->version >= 4 ? ArchiveCodeKindOf(r->codePage) : 0;
  r->archiveSize = archiveSize;
  // All checks are done in 64 bits or against uint32 values, so a sum near 4 GiB cannot wrap.
  // Passing them also guarantees the root directory record fits in the block.
  return static_cast<uint64_t>(r->tableBlockOffset) + r->tableBlockSize <= archiveSize &&
         r->dataAreaOffset <= archiveSize && r->fileTableOffset <= r->tableBlockSize &&
         static_cast<uint64_t>(r->directoryTableOffset) + kArchiveDirectorySize <= r->tableBlockSize;
}

// `block` must hold at least tableBlockSize bytes. The current directory starts at offset 0, the
// root's record.
void PointAtTables(ArchiveRecord* r, uint8_t* block) {
  r->tableBlock = block;
  r->nameTable = block;
  r->fileTable = block + r->fileTableOffset;
  r->directoryTable = block + r->directoryTableOffset;
  r->currentDirectory = 0;
}

bool RootIsSound(ArchiveRecord* r) {
  DirectoryView root;
  return UseDirectory(r, 0, &root);
}

// The walk of ChangeArchiveDirectory over the first `length` bytes of a path.
int Walk(ArchiveRecord* r, const char* path, size_t length, int restore, ArchiveSearchKey* lastKey) {
  ArchiveSearchKey ownKey;
  // When the caller passes lastKey, it ends up holding the key of the last component walked,
  // including "." or "..".
  ArchiveSearchKey* key = lastKey != nullptr ? lastKey : &ownKey;
  const uint32_t start = r->currentDirectory;
  // With restore other than 1, a failed walk leaves the current directory wherever it had got to.
  auto fail = [&] {
    if (restore == 1) r->currentDirectory = start;
    return -1;
  };
  // Components are copied out so that the walk stops at `length`.
  char component[kArchiveSearchKeyBytes + 1];
  size_t i = 0;
  // A leading separator makes the walk start at the root instead of the current directory.
  if (length > 0 && plat::IsPathSeparator(path[0])) {
    r->currentDirectory = 0;
    i = 1;
  }
  while (i < length) {
    size_t n = 0;
    while (i + n < length && !plat::IsPathSeparator(path[i + n])) {
      // A lead byte takes its next byte with it, so a trail byte equal to a separator code does
      // not split the component. The pair is taken only while both bytes are within `length`.
      const size_t step = (IsLeadByte(path + i + n, r->codeKind) && i + n + 1 < length) ? 2 : 1;
      n += step;
    }
    // A component longer than kArchiveSearchKeyBytes would not fit `component` with its NUL, so it
    // is rejected before the copy.
    if (n >= sizeof component) {
      WriteLog(kLongNameMessage);
      return fail();
    }
    std::memcpy(component, path + i, n);
    component[n] = 0;
    // When the component ends at `length`, this steps one past it, which still ends the loop.
    i += n + 1;  // past the separator, if any
    if (MakeArchiveSearchKey(component, r->codeKind, key) < 0) {
      WriteLog(kLongNameMessage);
      return fail();
    }
    DirectoryView d;
    // The directory is checked before "." and ".." are handled, so even those fail inside a
    // damaged directory.
    if (!UseDirectory(r, r->currentDirectory, &d)) return fail();
    if (std::strcmp(component, ".") == 0) continue;
    if (std::strcmp(component, "..") == 0) {
      // ".." at the root fails instead of staying at the root.
      if (d.parent == kArchiveNoParent) return fail();
      r->currentDirectory = d.parent;
      continue;
    }
    EntryView e;
    if (!FindInDirectory(r, d, *key, true, &e)) return fail();
    r->currentDirectory = e.dataOffset;
  }
  return 0;
}

// The position just after the last separator of a path (0 when it has none), by the
// archive's double-byte test; `colon` also splits at ':'.
size_t NameStart(const ArchiveRecord* r, const char* path, bool colon) {
  // Example: for "a\b\c.txt", the separators at 1 and 3 give 4, so the walk covers "a\b\" and the
  // name is "c.txt".
  size_t start = 0;
  for (size_t i = 0; path[i] != 0;) {
    // A double-byte character is skipped whole, so its trail byte is never taken as a separator. A
    // lead byte directly before the terminator is tested on its own.
    if (IsLeadByte(path + i, r->codeKind) && path[i + 1] != 0) {
      i += 2;
      continue;
    }
    if (plat::IsPathSeparator(path[i]) || (colon && path[i] == ':')) start = i + 1;
    ++i;
  }
  return start;
}

// The file entry at a path; the current directory is kept.
bool FindArchiveEntry(ArchiveRecord* r, const char* path, EntryView* found) {
  // Walk is called with restore 0, so the saved directory is put back here on every path, whether
  // the lookup succeeds or fails.
  const uint32_t saved = r->currentDirectory;
  bool ok = true;
  const size_t nameStart = NameStart(r, path, false);
  if (nameStart > 0) ok = Walk(r, path, nameStart, 0, nullptr) == 0;
  const char* name = path + nameStart;
  // A path ending in a separator leaves an empty name, which is rejected.
  if (ok && *name == 0) ok = false;  // the path names a directory
  ArchiveSearchKey key;
  if (ok && MakeArchiveSearchKey(name, r->codeKind, &key) < 0) {
    WriteLog(kLongNameMessage);
    ok = false;
  }
  DirectoryView d;
  // Only file entries are matched; a directory of the same name is not found.
  ok = ok && UseDirectory(r, r->currentDirectory, &d) && FindInDirectory(r, d, key, false, found);
  r->currentDirectory = saved;
  return ok;
}

// The entry is zeroed first, so any bytes after the name's NUL are 0.
void FillInfo(const EntryView& e, ArchiveEntryInfo* info) {
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->name, e.name, std::strlen(e.name) + 1);
  info->attributes = e.attributes;
  info->creationTime = e.creationTime;
  info->lastAccessTime = e.lastAccessTime;
  info->lastWriteTime = e.lastWriteTime;
  info->dataOffset = e.dataOffset;
  info->size = e.size;
  info->storedSize = e.storedSize;
}

// ---------------------------------------------------------------- file states

bool DecodeInto(ArchiveFileState* s, const uint8_t* stored) {
  // Both the count the decoder returns and the decoded size recorded in the block head must equal
  // the entry's size; a block that decodes to more or fewer bytes is taken as damaged.
  if (DecodeArchiveBlock(stored, s->storedSize, s->decoded, s->size) == static_cast<int64_t>(s->size) &&
      ArchiveBlockDecodedSize(stored) == s->size) {
    return true;
  }
  WriteLog(kDamagedDataMessage);
  return false;
}

// The pointers are nulled, so a second call frees nothing again.
void FreeBuffers(ArchiveFileState* s) {
  QZ_FREE(s->decoded);
  QZ_FREE(s->compressed);
  QZ_FREE(s->window);
  s->decoded = nullptr;
  s->compressed = nullptr;
  s->window = nullptr;
}

// A synchronous read of a plainly stored file from the archive's file: small reads come
// from the window, which is refilled from the read position when it does not hold them.
bool ReadStored(ArchiveFileState* s, void* destination, uint32_t n) {
  ArchiveRecord* r = s->archive;
  const uint32_t position = s->position;
  // Reads of at least kReadWindowSize bytes, or reads for which no window could be allocated, go
  // straight to the file below.
  if (n < kReadWindowSize) {
    // Example: with a window holding 0 to 8192 and a read of 300 bytes at 8000, 8300 exceeds 8192,
    // so the window is refilled starting at 8000.
    const bool held = s->window != nullptr && position >= s->windowStart &&
                      static_cast<uint64_t>(position) + n <= static_cast<uint64_t>(s->windowStart) + s->windowFill;
    if (!held) {
      if (s->window == nullptr) s->window = static_cast<uint8_t*>(QZ_ALLOC(kReadWindowSize));
      if (s->window != nullptr) {
        // position + n never exceeds size, so `fill` always covers the n bytes requested.
        const uint32_t fill = std::min(kReadWindowSize, s->size - position);
        const uint32_t offset = s->dataOffset + position;
        // The fill is cleared before the read, so a failed read leaves the window holding nothing.
        s->windowFill = 0;
        if (!ReadFileNow(r->file, offset, s->window, fill)) return false;
        // The key is applied with the absolute archive offset, so a slice deciphers the same as if
        // the whole file were deciphered at once.
        ApplyArchiveKey(s->window, fill, offset, r->key);
        s->windowStart = position;
        s->windowFill = fill;
      }
    }
    if (s->window != nullptr) {
      std::memcpy(destination, s->window + (position - s->windowStart), n);
      return true;
    }
  }
  const uint32_t offset = s->dataOffset + position;
  if (!ReadFileNow(r->file, offset, destination, n)) return false;
  ApplyArchiveKey(destination, n, offset, r->key);
  return true;
}

// Completes any pending read of this entry and, when that read ends, deciphers or decodes its
// data.
void WaitForPending(ArchiveFileState* s) {
  while (ArchiveEntryIsIdle(s) == 0) plat::Sleep(1);
}

// A null entry stands for "." or "..", which are reported as directories with zero size and times.
void FillFound(const char* name, const EntryView* e, FindFileRecord* found) {
  if (found == nullptr) return;
  std::memset(found, 0, sizeof *found);
  std::memcpy(found->name, name, std::strlen(name) + 1);
  if (e == nullptr) {
    found->directory = 1;
    return;
  }
  found->directory = e->IsDirectory() ? 1 : 0;
  found->sizeLow = e->size;
  // Each file time becomes six integers that are copied to the record as they come.
  int parts[6];
  FileTimeToDateParts(e->creationTime, parts);
  std::copy(parts, parts + 6, found->creationTime);
  FileTimeToDateParts(e->lastWriteTime, parts);
  std::copy(parts, parts + 6, found->lastWriteTime);
}

}  // namespace

// ---------------------------------------------------------------- records

int InitArchiveRecord(ArchiveRecord* record) {
  // An all-zero record is the closed state the open functions require: no image, file 0, no
  // tables.
  std::memset(record, 0, sizeof *record);
  return 0;
}

// The caller's image is deciphered in place and used as the archive for as long as it stays open.
// On failure it is returned to its stored form; on success CloseArchive does the same.
int OpenArchiveImage(ArchiveRecord* record, void* image, size_t imageSize, const char* keyString) {
  if (record == nullptr || image == nullptr || record->image != nullptr || record->file != 0) return -1;
  // The size must fit the 32-bit offsets and sizes used throughout the tables.
  if (imageSize < kArchiveHeaderSize || imageSize > 0xFFFFFFFFu) return -1;
  auto* bytes = static_cast<uint8_t*>(image);
  uint8_t key[kArchiveKeySize];
  if (!ChooseKey(bytes, keyString, key)) return -1;
  // Applying the key a second time returns bytes to their stored form, which the restore in the
  // failure branch below and CloseArchive depend on.
  ApplyArchiveKey(bytes, imageSize, 0, key);
  const auto size = static_cast<uint32_t>(imageSize);
  ArchiveRecord r;
  InitArchiveRecord(&r);
  const uint16_t version = ReadLe16(bytes + 2);
  // The size is checked against this version's header length before TakeHeader reads the version 4
  // code-page field.
  bool ok = imageSize >= HeaderSizeOf(version) && TakeHeader(&r, bytes, size);
  if (ok) {
    PointAtTables(&r, bytes + r.tableBlockOffset);
    ok = RootIsSound(&r);
  } else {
    WriteLog(kDamagedTablesMessage);
  }
  if (!ok) {
    // Needed because the whole image was deciphered before its tables were checked.
    ApplyArchiveKey(bytes, imageSize, 0, key);  // back to its stored form
    return -1;
  }
  std::memcpy(r.key, key, sizeof key);
  r.image = bytes;
  // callerImage makes CloseArchive re-encipher the image rather than free it. Tables point into
  // the image, so ownsTables stays 0.
  r.imageHeld = 1;
  r.callerImage = 1;
  r.imageSize = size;
  *record = r;
  return 0;
}

// In whole-file mode the file is read into memory and closed once the load ends; otherwise the
// handle stays open for reading entries. The table block is always a separate copy that the record
// owns.
int OpenArchiveFile(ArchiveRecord* record, const char* path, int mode, int async, const char* keyString) {
  if (record == nullptr || record->image != nullptr || record->file != 0) return -1;
  // The archive's own file has a reader thread, without a read-ahead cache.
  const FileHandle file = OpenAsyncFile(path, 0, 1, 1);
  if (file == 0) return -1;
  ArchiveRecord r;
  InitArchiveRecord(&r);
  uint8_t* tables = nullptr;
  auto fail = [&] {
    QZ_FREE(tables);
    CloseAsyncFile(file);
    return -1;
  };
  // Seeking to the end and taking the position gives the archive size.
  AsyncFileSeek(file, 0, 2);
  const auto size = static_cast<uint32_t>(AsyncFileTell(file));
  uint8_t header[kArchiveHeaderSizeV4];
  // Only 8 bytes are read at first, since the key must be chosen before the version, and so the
  // header length, can be known.
  if (size < kArchiveHeaderSize || !ReadFileNow(file, 0, header, 8)) return fail();
  uint8_t key[kArchiveKeySize];
  if (!ChooseKey(header, keyString, key)) return fail();
  ApplyArchiveKey(header, 8, 0, key);
  const size_t headerSize = HeaderSizeOf(ReadLe16(header + 2));
  if (size < headerSize || !ReadFileNow(file, 8, header + 8, static_cast<uint32_t>(headerSize - 8))) return fail();
  // The rest of the header is deciphered with offset 8, to match its place in the file.
  ApplyArchiveKey(header + 8, headerSize - 8, 8, key);
  if (!TakeHeader(&r, header, size)) {
    WriteLog(kDamagedTablesMessage);
    return fail();
  }
  // The allocation size comes from the header and has already been bounded by the file size in
  // TakeHeader.
  tables = static_cast<uint8_t*>(QZ_ALLOC(r.tableBlockSize));
  if (tables == nullptr) {
    WriteLog(kNoMemoryMessage);
    return fail();
  }
  if (!ReadFileNow(file, r.tableBlockOffset, tables, r.tableBlockSize)) return fail();
  ApplyArchiveKey(tables, r.tableBlockSize, r.tableBlockOffset, key);
  PointAtTables(&r, tables);
  if (!RootIsSound(&r)) return fail();
  std::memcpy(r.key, key, sizeof key);
  // The fail paths below still free the tables through the lambda, since `tables` stays set.
  r.ownsTables = 1;

  if (mode == kArchiveWholeFile) {
    // At least one byte is allocated, so an empty size still gives a valid pointer.
    r.image = static_cast<uint8_t*>(QZ_ALLOC_ZEROED(std::max<uint32_t>(size, 1)));
    if (r.image == nullptr) {
      WriteLog(kNoMemoryMessage);
      return fail();
    }
    if (!StartFileRead(file, 0, r.image, size)) {
      QZ_FREE(r.image);
      return fail();
    }
    r.imageHeld = 1;
    r.imageSize = size;
    r.loading = 1;
    r.loadFile = file;
    *record = r;
    // In async mode the load ends at the first call that runs WaitForLoad; until then the image
    // holds enciphered or partial bytes.
    if (!async) WaitForLoad(record);
    return 0;
  }
  // record->file is set only in this mode. In whole-file mode it stays 0 and reads come from the
  // image.
  r.file = file;
  *record = r;
  return 0;
}

// The offset written is absolute within the archive (data area plus entry offset), and the size is
// the decoded size.
int FindArchiveFileData(ArchiveRecord* record, const char* path, uint32_t* dataOffset, uint32_t* size) {
  if (record == nullptr || path == nullptr || record->tableBlock == nullptr) return -1;
  WaitForLoad(record);
  EntryView e;
  if (!FindArchiveEntry(record, path, &e)) return -1;
  if (dataOffset != nullptr) *dataOffset = record->dataAreaOffset + e.dataOffset;
  if (size != nullptr) *size = e.size;
  return 0;
}

// Waits for a whole-file load, so the returned image is complete and deciphered, or null when the
// archive has no image.
void* GetArchiveImage(ArchiveRecord* record) {
  if (record == nullptr) return nullptr;
  WaitForLoad(record);
  return record->image;
}

// Waiting first ensures no asynchronous load is still writing into an image about to be freed.
int CloseArchive(ArchiveRecord* record) {
  if (record == nullptr) return 0;
  WaitForLoad(record);
  if (record->image != nullptr) {
    if (record->callerImage) {
      ApplyArchiveKey(record->image, record->imageSize, 0, record->key);
    } else {
      QZ_FREE(record->image);
    }
  }
  if (record->file != 0) CloseAsyncFile(record->file);
  // In image mode the tables point into the caller's image, so they are freed only when the record
  // owns them.
  if (record->ownsTables) QZ_FREE(record->tableBlock);
  InitArchiveRecord(record);
  return 0;
}

int ChangeArchiveDirectory(ArchiveRecord* record, const char* path, int restore, ArchiveSearchKey* lastKey) {
  if (record == nullptr || path == nullptr || record->tableBlock == nullptr) return -1;
  WaitForLoad(record);
  // "." and a lone separator are answered before Walk, so they need no directory check.
  if (std::strcmp(path, ".") == 0) return 0;
  if (std::strcmp(path, "\\") == 0 || std::strcmp(path, "/") == 0) {
    record->currentDirectory = 0;
    return 0;
  }
  return Walk(record, path, std::strlen(path), restore, lastKey);
}

// Counts exclude "." and "..". A count above 0x7FFFFFFF is rejected so that it fits the int
// result.
int GetArchiveDirectoryEntryCount(ArchiveRecord* record, uint32_t directoryOffset) {
  if (record == nullptr || record->tableBlock == nullptr) return -1;
  WaitForLoad(record);
  DirectoryView d;
  if (!UseDirectory(record, directoryOffset, &d) || d.count > 0x7FFFFFFFu) return -1;
  return static_cast<int>(d.count);
}

int GetArchiveDirectoryEntry(ArchiveRecord* record, uint32_t directoryOffset, int index, ArchiveEntryInfo* info) {
  if (record == nullptr || info == nullptr || record->tableBlock == nullptr || index < 0) return -1;
  WaitForLoad(record);
  DirectoryView d;
  // Only the directory record and the one requested entry are checked, not the whole directory as
  // UseDirectory does.
  if (!ReadDirectoryRecord(record, directoryOffset, &d) || static_cast<uint32_t>(index) >= d.count) return -1;
  EntryView e;
  if (!ReadEntryRecord(record, d.first + static_cast<uint32_t>(index * EntrySizeOf(record)), &e)) {
    WriteLog(kDamagedTablesMessage);
    return -1;
  }
  FillInfo(e, info);
  return 0;
}

// ---------------------------------------------------------------- files inside an archive

int OpenArchiveEntry(ArchiveFileState* state, ArchiveRecord* record, const char* path, int async) {
  // The entry is looked up without changing the archive's current directory.
  if (state == nullptr || record == nullptr || path == nullptr || record->tableBlock == nullptr) return -1;
  WaitForLoad(record);
  EntryView e;
  if (!FindArchiveEntry(record, path, &e)) return -1;
  ArchiveFileState s;
  std::memset(&s, 0, sizeof s);
  s.archive = record;
  s.entryOffset = e.offset;
  s.dataOffset = record->dataAreaOffset + e.dataOffset;
  s.size = e.size;
  s.storedSize = e.storedSize;
  s.asyncFlag = async != 0 ? 1 : 0;
  // A compressed file is decoded whole at open time into `decoded`. A plain file gets no buffers
  // and is read on demand.
  if (s.storedSize != kArchiveStoredPlainly) {
    s.decoded = static_cast<uint8_t*>(QZ_ALLOC(std::max<uint32_t>(s.size, 1)));
    if (s.decoded == nullptr) {
      WriteLog(kNoMemoryMessage);
      return -1;
    }
    // An image is already deciphered, so the block is decoded from it directly.
    if (record->image != nullptr) {
      if (!DecodeInto(&s, record->image + s.dataOffset)) {
        FreeBuffers(&s);
        return -1;
      }
    } else {
      s.compressed = static_cast<uint8_t*>(QZ_ALLOC(s.storedSize));
      if (s.compressed == nullptr || !StartFileRead(record->file, s.dataOffset, s.compressed, s.storedSize)) {
        if (s.compressed == nullptr) WriteLog(kNoMemoryMessage);
        FreeBuffers(&s);
        return -1;
      }
      // The read is left pending; ArchiveEntryIsIdle deciphers and decodes it once the file is
      // idle.
      if (s.asyncFlag) {
        s.pendingKind = 1;
        s.pendingOffset = s.dataOffset;
      } else {
        // Waits, then deciphers with the block's own archive offset before decoding.
        WaitForFile(record->file);
        ApplyArchiveKey(s.compressed, s.storedSize, s.dataOffset, record->key);
        const bool ok = DecodeInto(&s, s.compressed);
        QZ_FREE(s.compressed);
        s.compressed = nullptr;
        if (!ok) {
          FreeBuffers(&s);
          return -1;
        }
      }
    }
  }
  *state = s;
  return 0;
}

// Returns 0 while the shared file is still busy. The first call that finds it idle finishes the
// pending work, so that work runs exactly once.
int ArchiveEntryIsIdle(ArchiveFileState* state) {
  if (state == nullptr) return 1;
  if (!state->asyncFlag || state->pendingKind == 0) return 1;
  ArchiveRecord* r = state->archive;
  if (AsyncFileIsIdle(r->file) == 0) return 0;
  // Kind 1 is the compressed block read at open. When its decoding fails, `failed` makes later
  // reads report end of file.
  if (state->pendingKind == 1) {
    ApplyArchiveKey(state->compressed, state->storedSize, state->pendingOffset, r->key);
    if (!DecodeInto(state, state->compressed)) {
      state->failed = 1;
      QZ_FREE(state->decoded);
      state->decoded = nullptr;
    }
    QZ_FREE(state->compressed);
    state->compressed = nullptr;
  } else {
    ApplyArchiveKey(state->pendingDestination, state->pendingSize, state->pendingOffset, r->key);
  }
  state->pendingKind = 0;
  return 1;
}

// Returns the number of bytes handed out. A return of 0 with endFlag set marks end of file or an
// error.
uint32_t ReadArchiveEntry(ArchiveFileState* state, void* destination, uint32_t bytes) {
  if (state == nullptr) return 0;
  WaitForPending(state);
  ArchiveRecord* r = state->archive;
  WaitForLoad(r);
  // Once set, endFlag makes every read return 0 until SeekArchiveEntry clears it.
  if (state->endFlag) return 0;
  // End of file is flagged only when a read is tried at or past the end, not when a read stops
  // exactly at it.
  if (state->failed || state->position >= state->size) {
    state->endFlag = 1;
    return 0;
  }
  // For example, with size 100 and position 90, a request for 50 bytes gives 10.
  const uint32_t n = std::min(bytes, state->size - state->position);
  if (n > 0) {
    // The branches are tried in this order: decoded buffer, then deciphered image, then a
    // synchronous windowed read, then an asynchronous read.
    if (state->decoded != nullptr) {
      std::memcpy(destination, state->decoded + state->position, n);
    } else if (r->image != nullptr) {
      std::memcpy(destination, r->image + state->dataOffset + state->position, n);
    } else if (!state->asyncFlag) {
      if (!ReadStored(state, destination, n)) {
        WriteLog(kDamagedDataMessage);
        state->endFlag = 1;
        return 0;
      }
    } else {
      const uint32_t offset = state->dataOffset + state->position;
      if (!StartFileRead(r->file, offset, destination, n)) {
        WriteLog(kDamagedDataMessage);
        state->endFlag = 1;
        return 0;
      }
      // The position advances at once, while the bytes in `destination` are deciphered later by
      // ArchiveEntryIsIdle.
      state->pendingKind = 2;
      state->pendingOffset = offset;
      state->pendingDestination = static_cast<uint8_t*>(destination);
      state->pendingSize = n;
    }
  }
  state->position += n;
  state->endFlag = 0;
  return n;
}

// Waits first, so a pending read has finished before the position is reported.
int32_t TellArchiveEntry(ArchiveFileState* state) {
  if (state == nullptr) return -1;
  WaitForPending(state);
  return static_cast<int32_t>(state->position);
}

// Origin 0, 1 and 2 measure from the start, the current position and the end. The target is
// clamped to 0 through size; for example, size 100, position 40 and offset -50 from 1 gives 0.
int SeekArchiveEntry(ArchiveFileState* state, int32_t offset, int origin) {
  if (state == nullptr) return -1;
  WaitForPending(state);
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(state->position) + offset; break;
    case 2: target = static_cast<int64_t>(state->size) + offset; break;
    default: return -1;
  }
  state->position = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, state->size));
  state->endFlag = 0;
  return 0;
}

// Returns -1 only after a read has hit the end or failed.
int EofArchiveEntry(ArchiveFileState* state) {
  if (state == nullptr) return -1;
  WaitForPending(state);
  return state->endFlag ? -1 : 0;
}

int CloseArchiveEntry(ArchiveFileState* state) {
  if (state == nullptr) return -1;
  // The pending read must end before its buffers are freed.
  WaitForPending(state);
  FreeBuffers(state);
  std::memset(state, 0, sizeof *state);
  return 0;
}

// ---------------------------------------------------------------- directory searches

int ArchiveFindFirst(ArchiveRecord* record, const char* path, ArchiveFindState* state, FindFileRecord* found) {
  if (record == nullptr || path == nullptr || state == nullptr || record->tableBlock == nullptr) return -1;
  WaitForLoad(record);
  // ':' also ends the directory part here, so the pattern is what follows the last separator or
  // colon.
  const size_t nameStart = NameStart(record, path, true);
  const char* pattern = path + nameStart;
  const size_t patternLength = std::strlen(pattern);
  // The pattern and its NUL must fit state->pattern.
  if (patternLength >= sizeof state->pattern) {
    WriteLog(kLongNameMessage);
    return -1;
  }
  // The walk moves the current directory only long enough to learn the search directory; the
  // caller's current directory is put back before any return.
  const uint32_t saved = record->currentDirectory;
  const int walked = nameStart > 0 ? Walk(record, path, nameStart, 0, nullptr) : 0;
  const uint32_t directory = record->currentDirectory;
  record->currentDirectory = saved;
  if (walked != 0) return -1;

  std::memset(state, 0, sizeof *state);
  state->archive = record;
  std::memcpy(state->pattern, pattern, patternLength + 1);
  // Upper-cased by the archive's double-byte test, as its search keys are.
  for (size_t i = 0; i < patternLength;) {
    // A double-byte character is left unchanged; only ASCII a to z outside such characters are
    // upper-cased.
    if (IsLeadByte(state->pattern + i, record->codeKind) && i + 1 < patternLength) {
      i += 2;
      continue;
    }
    char& c = state->pattern[i++];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  state->directory = directory;
  state->next = 0;
  // The first match is returned at once, just as a later ArchiveFindNext call would return it.
  return ArchiveFindNext(state, found);
}

// Returns 0 with `found` filled for the next match, or -1 once the listing is exhausted or a
// record is damaged.
int ArchiveFindNext(ArchiveFindState* state, FindFileRecord* found) {
  if (state == nullptr || state->archive == nullptr) return -1;
  ArchiveRecord* r = state->archive;
  WaitForLoad(r);
  DirectoryView d;
  // The directory is checked again on every call, since the state keeps only its offset.
  if (!UseDirectory(r, state->directory, &d)) return -1;
  // Items 0 and 1 are "." and ".."; item i ≥ 2 is entry i − 2. For example, a directory of 3
  // entries gives items 0 to 4. The sum is kept in 64 bits so that a count near UINT32_MAX cannot
  // overflow.
  const int64_t items = 2 + static_cast<int64_t>(d.count);
  for (int64_t i = state->next; i < items; ++i) {
    if (i == 0 || i == 1) {
      // The root, which has no parent, never lists "..".
      if (i == 1 && d.parent == kArchiveNoParent) continue;
      const char* dots = i == 0 ? "." : "..";
      if (!MatchWildcard(dots, state->pattern, r->codeKind)) continue;
      FillFound(dots, nullptr, found);
      state->next = static_cast<int32_t>(i + 1);
      return 0;
    }
    EntryView e;
    if (!ReadEntryRecord(r, d.first + static_cast<uint32_t>((i - 2) * EntrySizeOf(r)), &e)) return -1;
    // The match is made against the entry's key, which is NUL-terminated and is compared with the
    // upper-cased pattern; the name as written is only reported.
    if (!MatchWildcard(reinterpret_cast<const char*>(e.key), state->pattern, r->codeKind)) continue;
    FillFound(e.name, &e, found);
    // `next` is capped at INT32_MAX to fit its int32_t field.
    state->next = static_cast<int32_t>(std::min<int64_t>(i + 1, INT32_MAX));
    return 0;
  }
  // `next` is left at the end, so further calls keep returning -1.
  state->next = static_cast<int32_t>(std::min<int64_t>(items, INT32_MAX));
  return -1;
}
