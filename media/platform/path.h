// Windows-form paths inside, POSIX paths at the OS boundary.
//
// Inside, paths are CP932 bytes in Windows form (drive letters, '\' or '/').
// MapPath turns one into the POSIX path (UTF-8) that the OS call takes.
#pragma once

#include <string>

namespace plat {

// Maps a Windows-form CP932 path to a POSIX UTF-8 path. A drive letter maps to "/",
// '\' and '/' both separate (a 0x5C trail byte of a double-byte character never does),
// repeated separators collapse. False when the name cannot be converted.
bool MapPath(const char* windowsPath, std::string& posixPath);

// The current directory in Windows form: "Z:" followed by the cwd with '\' separators.
bool GetCurrentDirectoryWin(std::string& out);
// Changes the current directory; false when it does not exist.
bool SetCurrentDirectoryWin(const char* windowsPath);

// Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
inline bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace plat
