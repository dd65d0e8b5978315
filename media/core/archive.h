// Archive files standing in for directories.
//
// A path A\B\C.PNG is served from the archive file A\B.QZA (holding C.PNG) or A.QZA
// (holding B\C.PNG) when one exists, and from the plain file otherwise. The archive-aware
// set of the file-access table (the default set) does the search on every open and find:
// the path is made absolute and upper-cased, and the first directory level from the left
// that has an archive file of its name decides. Once a level resolves to an archive, the
// archive alone serves the path: a file missing from it is not looked for as a plain file.
//
// Archives open lazily (tables only; entry data is read on demand through a reader-thread
// file) and stay in a list of 512 until CloseIdleArchives finds them unused. The same
// reader also serves an archive image held in memory.
//
// Every table offset and count is checked against the archive's size when the archive
// opens and again when a directory is used; a damaged table or entry fails its lookup,
// open or read with a log line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/archive_format.h"
#include "media/core/file_access.h"

// One open archive.
struct ArchiveRecord {
  // The header as read.
  uint16_t magic;
  uint16_t version;
  uint32_t tableBlockSize;
  uint32_t dataAreaOffset;
  uint32_t tableBlockOffset;
  uint32_t fileTableOffset;
  uint32_t directoryTableOffset;
  uint32_t codePage;
  int32_t codeKind;
  uint8_t* image;      // the whole archive, deciphered (image-held archives), else null
  FileHandle file;     // tables-only: the archive's plain file (a reader-thread file)
  uint8_t* tableBlock;
  uint8_t* fileTable;
  uint8_t* directoryTable;
  uint8_t* nameTable;
  uint32_t currentDirectory;  // offset of the current directory's record
  uint8_t key[kArchiveKeySize];
  int32_t imageHeld;    // the whole archive is (or is being read) in memory
  int32_t callerImage;  // the image belongs to the caller
  uint32_t imageSize;
  int32_t loading;      // a whole-file read is running
  FileHandle loadFile;  // the file of that read
  uint32_t archiveSize; // bytes of the archive, which every offset is checked against
  int32_t ownsTables;   // the table block is a block of its own
};

// One entry of an archive directory, as the tables give it (names CP932).
struct ArchiveEntryInfo {
  char name[kArchiveMaxNameLength + 1];  // as written
  uint32_t attributes;
  uint64_t creationTime;  // file times: 100-ns units since 1601-01-01 UTC
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint32_t dataOffset;    // file: from the data area; directory: its record's offset
  uint32_t size;
  uint32_t storedSize;    // kArchiveStoredPlainly unless compressed
};

// An open file inside an archive.
struct ArchiveFileState {
  ArchiveRecord* archive;
  uint32_t entryOffset;    // of its entry in the file table
  uint32_t dataOffset;     // of its stored bytes from the start of the archive
  uint32_t size;
  uint32_t storedSize;     // kArchiveStoredPlainly unless compressed
  uint8_t* decoded;        // the whole decompressed file, or null when stored plainly
  uint8_t* compressed;     // only while a compressed read is pending
  int32_t endFlag;
  uint32_t position;
  int32_t asyncFlag;
  int32_t pendingKind;     // 0 none, 1 compressed bytes being read, 2 plain bytes being read
  uint32_t pendingOffset;  // file offset of the pending read
  uint8_t* pendingDestination;
  uint32_t pendingSize;
  int32_t failed;          // the entry's data proved corrupt: reads give nothing
  // Small synchronous reads of a plainly stored file are served from a deciphered window
  // of it, so that byte-by-byte readers do not wait on the archive's reader thread for
  // every byte.
  uint8_t* window;
  uint32_t windowStart;    // file position of the window's first byte
  uint32_t windowFill;
};

// A directory search inside an archive.
struct ArchiveFindState {
  ArchiveRecord* archive;
  char pattern[260];  // upper-cased
  uint32_t directory; // offset of the directory's record
  int32_t next;       // listing position to test next: 0 ".", 1 "..", 2 + i entry i
};

// --- settings ---
// The key string used for archive files (null or "" for none; only its first 12 bytes
// matter). 0.
int SetArchiveKeyString(const char* keyString);
// The extension of archive files ("QZA"): 1 to 15 bytes without separators or dots; the
// letters are upper-cased. 0, or -1 when refused.
int SetArchiveExtension(const char* extension);

// --- archive records ---
int InitArchiveRecord(ArchiveRecord* record);
// Opens an archive image held in memory, deciphering it in place (the key from the key
// string, else the second fixed key). -1 when the record already holds an archive, the
// magic does not match under either key, the version is 5 or above, or the tables do not
// fit the image; the image is then enciphered back as it was.
int OpenArchiveImage(ArchiveRecord* record, void* image, size_t imageSize, const char* keyString);
// The offset of a file's stored bytes from the start of the image and its size. Either out
// pointer may be null. -1 when the path is not a file of the archive.
int FindArchiveFileData(ArchiveRecord* record, const char* path, uint32_t* dataOffset, uint32_t* size);
// The image once any running load has finished; null when the record holds none.
void* GetArchiveImage(ArchiveRecord* record);
// Enciphers a caller's image back, releases what the record owns and clears it. 0.
int CloseArchive(ArchiveRecord* record);

// Opening an archive file: tables only (entries read on demand), or the whole file read
// into memory through a reader thread (with `async` 0 the open waits for the read).
enum ArchiveOpenMode { kArchiveTablesOnly = 0, kArchiveWholeFile = 1 };
int OpenArchiveFile(ArchiveRecord* record, const char* path, int mode, int async, const char* keyString);

// Directory walk from the archive's current directory: "." stays, "\" or "/" goes to the
// root, ".." to the parent; names enter subdirectories. -1 when a component is missing
// (the start directory is restored when `restore` is 1). The key of the last component
// tried goes to `lastKey` when given.
int ChangeArchiveDirectory(ArchiveRecord* record, const char* path, int restore, ArchiveSearchKey* lastKey);

// Entries of the directory record at `directoryOffset` (0 is the root): their number,
// or -1 when the record or one of its entries is damaged.
int GetArchiveDirectoryEntryCount(ArchiveRecord* record, uint32_t directoryOffset);
// Entry `index` of that directory; 0, or -1.
int GetArchiveDirectoryEntry(ArchiveRecord* record, uint32_t directoryOffset, int index, ArchiveEntryInfo* info);

// --- files inside an archive ---
// Opens the file at `path` (relative to the current directory); 0, or -1 when it is not a
// file of the archive or its data is corrupt. An asynchronous open of a compressed file
// returns at once and completes in ArchiveEntryIsIdle.
int OpenArchiveEntry(ArchiveFileState* state, ArchiveRecord* record, const char* path, int async);
// Copies up to `bytes` bytes from the position; the number copied (0 at the end). An
// asynchronous file starts the read and lets ArchiveEntryIsIdle finish it.
uint32_t ReadArchiveEntry(ArchiveFileState* state, void* destination, uint32_t bytes);
int32_t TellArchiveEntry(ArchiveFileState* state);
// Clamped to 0 .. size; clears the end flag. 0, or -1 for an unknown origin.
int SeekArchiveEntry(ArchiveFileState* state, int32_t offset, int origin);
int EofArchiveEntry(ArchiveFileState* state);  // -1 when the end flag is set, else 0
int ArchiveEntryIsIdle(ArchiveFileState* state);
int CloseArchiveEntry(ArchiveFileState* state);

// --- directory searches inside an archive ---
// `path` is a directory part and a pattern ("IMG\*.PNG"); the listing of a directory is
// "." , ".." (below the root only) and its entries in table order.
int ArchiveFindFirst(ArchiveRecord* record, const char* path, ArchiveFindState* state, FindFileRecord* found);
int ArchiveFindNext(ArchiveFindState* state, FindFileRecord* found);

// --- the list of open archives ---
constexpr int kMaxOpenArchives = 512;
// The list index of the archive file `name` (opened in `mode` when it is not in the list
// yet), with one more use; -1 when it does not open. `hint` is a list index to try first.
int OpenArchiveByPath(int hint, const char* name, int mode, int async);
// Gives back one use of a listed archive.
void ReleaseArchiveUse(int index);
// Closes every listed archive that nothing uses. 0.
int CloseIdleArchives();
// The number of archives in the list.
int GetOpenArchiveCount();
// The record of a listed archive, or null.
ArchiveRecord* GetListedArchive(int index);

// Resolves a path against the archives: 0 with the archive's list index (one use taken)
// and the path inside it, or -1 when no archive stands in for a directory of the path.
int ResolveArchivePath(const char* path, int* archiveIndex, char* innerPath, size_t innerSize);
// The absolute, upper-cased form of a path against the current directory; -1 when it
// does not fit `outSize` bytes.
int MakeUpperFullPath(const char* path, char* out, size_t outSize);

// --- the archive-aware set of the file-access table ---
constexpr int kMaxOpenFiles = 512;
constexpr FileHandle kArchiveFileHandleTag = 0xF0000000u;

FileHandle OpenFileAnywhere(const char* path, int cacheFlag, int unused, int asyncFlag);
int CloseFileAnywhere(FileHandle file);
int32_t TellFileAnywhere(FileHandle file);
int SeekFileAnywhere(FileHandle file, int32_t offset, int origin);
size_t ReadFileAnywhere(void* destination, size_t elementSize, size_t count, FileHandle file);
int EofFileAnywhere(FileHandle file);
int FileIsIdleAnywhere(FileHandle file);
// The system's current directory; both answer 0.
int SetCurrentDirectoryAnywhere(const char* path);
int GetCurrentDirectoryAnywhere(char* buffer);
FindHandle FindFirstFileAnywhere(const char* pattern, FindFileRecord* record);
int FindNextFileAnywhere(FindHandle search, FindFileRecord* record);
int FindCloseAnywhere(FindHandle search);

// Files open through the archive-aware set.
int GetOpenFileCount();

inline constexpr FileFunctionTable kArchiveAwareFileFunctions = {
    &OpenFileAnywhere,           &CloseFileAnywhere,           &TellFileAnywhere,      &SeekFileAnywhere,
    &ReadFileAnywhere,           &EofFileAnywhere,             &FileIsIdleAnywhere,    &SetCurrentDirectoryAnywhere,
    &GetCurrentDirectoryAnywhere, &FindFirstFileAnywhere,      &FindNextFileAnywhere,  &FindCloseAnywhere,
};
