// Windows-form paths inside, POSIX paths at the OS boundary.
//
// Inside, paths are CP932 bytes in Windows form (drive letters, '\' or '/'). MapPath turns
// one into the POSIX path (UTF-8) that the OS call takes, resolving each component
// case-insensitively and without its trailing spaces and dots, as the original file
// system did. Directory searches (find first and next) list a directory under a
// Windows-style pattern and give CP932 names.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Maps a Windows-form CP932 path to a POSIX UTF-8 path. A drive letter maps to "/",
// '\' and '/' both separate (a 0x5C trail byte of a double-byte character never does),
// repeated separators collapse. Each component resolves to the entry of that exact name
// when there is one, else to an entry whose name differs only in ASCII letter case (the
// first such in byte order), else to one that the name without its trailing spaces and
// dots matches so (the original file system drops them); a component with no match, and
// everything after it, stays as written, so that the OS call reports it missing (or
// creates it). False when the name cannot be converted.
bool MapPath(const char* windowsPath, std::string& posixPath);

// The Windows form of an absolute POSIX path (UTF-8): "Z:" followed by the path in CP932
// with '\' separators. False (and out empty) when the name cannot be converted.
bool PosixToWindowsPath(const std::string& posixPath, std::string& out);

// The current directory in Windows form: "Z:" followed by the cwd with '\' separators.
bool GetCurrentDirectoryWin(std::string& out);
// Changes the current directory; false when it does not exist.
bool SetCurrentDirectoryWin(const char* windowsPath);

// The separators of a Windows-form path.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
inline bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Directory listings used by the case-insensitive resolution are cached, misses included,
// and read again when the directory's modification time changes (or when it changed too
// recently for its time stamp to be trusted).
struct PathCacheStats {
  uint64_t lookups = 0;        // component lookups that needed a listing
  uint64_t listingsRead = 0;   // directories read from the file system
};
PathCacheStats GetPathCacheStats();
void ClearPathCache();

// --- directory search ---
constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;

struct FindData {
  char name[260];          // CP932, NUL-terminated
  uint32_t attributes;     // kFileAttribute* bits
  uint64_t size;
  uint64_t creationTime;   // 100-ns units since 1601-01-01 UTC
  uint64_t lastWriteTime;  // likewise
};

// Starts a search of the directory named by the pattern's path part for names matching
// its last component (see MatchWindowsPattern). The listing holds "." and ".." first,
// then the entries in byte order of their CP932 names; names that have no CP932 form are
// left out. Returns a search handle and fills `data` (when given) with the first match,
// or -1 when nothing matches.
intptr_t FindFirstFileWin(const char* pattern, FindData* data);
// The next match; false when none is left or the handle is unknown.
bool FindNextFileWin(intptr_t search, FindData* data);
// Ends a search; false when the handle is unknown.
bool FindCloseWin(intptr_t search);

// Windows-style name matching over CP932 text: ASCII letters match either case, '*'
// matches any run of characters, '?' one character (a double-byte pair counts as one),
// and "*.*" matches every name, names without a dot included.
bool MatchWindowsPattern(const char* name, const char* pattern);

}  // namespace plat
