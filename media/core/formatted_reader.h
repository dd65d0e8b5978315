// The formatted reader: scanf-style reading straight from a file of the file-access
// table, with the library's own rules, which the game's comma-separated data files rely
// on:
// - white space is exactly space, LF and CR (a tab is an ordinary byte);
// - a literal that does not match consumes the differing byte and the scan goes on;
// - conversions d D u U (decimal), o O (octal), x X (hexadecimal), i I (base from the
//   text: 0x hexadecimal, 0 octal), f F g G (decimal with fraction and exponent),
//   s S c C (S and C give UTF-16), [set] (ranges in either order, ^ inverts, double-byte
//   pairs as members); '*' suppresses, a width limits, prefixes l/H (long), h/L (short)
//   and I64 (64-bit) choose the stored size; "%%" matches a '%';
// - a '-' sign only ('+' is refused); a number with no digit stops the scan;
// - %s, %c and %[ fields hold at most 511 bytes: a longer field ends there and its rest
//   stays in the file.
// Bytes are read one at a time through the table; a byte is given back by seeking -1.
#pragma once

#include <cstdarg>

#include "media/core/file_access.h"

// Returns the number of values assigned; -1 when the file is at its end before anything
// was assigned.
int ReadFileFormatted(FileHandle file, const char* format, ...);
int FileScanf(FileHandle file, const char* format, va_list args);
// Reads bytes while they are white space and gives back the first other byte; sets
// *endFlag (when given) to 1 when the file ends first. Returns 0.
int SkipFileSpaces(FileHandle file, int* endFlag);
