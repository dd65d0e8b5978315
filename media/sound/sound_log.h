// A formatted log line of the sound handles: the text as its format gives it, with a line
// end added only when it has none of its own.
#pragma once

#include <cstdarg>

#include "media/core/log.h"

inline void WriteSoundLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void WriteSoundLog(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  const int n = FormatStringV(text, sizeof text - 1, format, args);
  va_end(args);
  if (n == 0 || text[n - 1] != '\n') {
    text[n] = '\n';
    text[n + 1] = 0;
  }
  WriteLog(text);
}
