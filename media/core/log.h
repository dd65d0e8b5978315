// The library log: Japanese progress and failure lines in "Log.txt" in the start
// directory, each stamped with the milliseconds since the log was opened and indented
// by the nesting level; every line also goes to the debugger output (stderr).
#pragma once

#include <cstdarg>
#include <cstddef>

int EnableLogOutput(int flag);
// 1 unless the log file was switched off.
int IsLogOutputEnabled();
int OpenLogFile();
// Writes one text; always returns -1 so that a failing function can return its result.
int WriteLog(const char* text);
// Formats (at most 1024 bytes), appends "\n" and writes; returns -1.
int WriteLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
int LogIndentIncrease();
int LogIndentDecrease();

// Bounded printf-style formatting; the result is cut on a character boundary to fit
// bufferSize bytes with its terminator. Returns the length written.
int FormatStringV(char* buffer, size_t bufferSize, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int FormatStringN(char* buffer, size_t bufferSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// For fixed arrays the bound comes from the array itself. Returns 0.
template <size_t N>
int FormatString(char (&buffer)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));

template <size_t N>
int FormatString(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatStringV(buffer, N, format, args);
  va_end(args);
  return 0;
}

// Test access to the log's state.
int GetLogIndentLevel();
int IsLogMidLine();
