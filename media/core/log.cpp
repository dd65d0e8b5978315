/*
 * Appends log text to Log.txt in the start directory, turning lone line feeds into CR LF. Each new
 * line starts with the milliseconds since OpenLogFile and one tab per indent level, and each piece
 * also goes to the debugger output. g_midLine records whether the last write ended mid-line, so a
 * line built from several writes gets one stamp. The bounded formatters cut overlong results on a
 * double-byte character boundary.
 */
#include "media/core/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/core/timing.h"
#include "media/core/utils.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/file.h"

namespace {

const char kLogFileName[] = "Log.txt";

int g_logOff = 0;
int g_indentLevel = 0;
int g_midLine = 0;
uint32_t g_startTime = 0;

// Serialises the file appends of the threads that log (main, sound, readers), so that
// lines stay whole. Never held while memory is allocated: the memory lock takes this
// lock inside itself when it logs.
std::recursive_mutex& LogMutex() {
  // Allocated once and never destroyed, so logging still finds it during static destruction.
  static auto* m = new std::recursive_mutex;
  return *m;
}

void WritePiece(int fd, const char* text, size_t size) {
  plat::WriteFileAll(fd, text, size);
  std::string piece(text, size);
  plat::DebugOutput(piece.c_str());
}

}  // namespace

int EnableLogOutput(int flag) {
  g_logOff = (flag == 0) ? 1 : 0;
  return 0;
}

int IsLogOutputEnabled() { return g_logOff ? 0 : 1; }

int OpenLogFile() {
  if (g_logOff) return 1;
  std::lock_guard<std::recursive_mutex> guard(LogMutex());
  // Deleting and recreating empties the log at each open; the name is relative, so the file lands
  // in the current directory.
  plat::DeleteFileWin(kLogFileName);
  int fd = plat::OpenFile(kLogFileName, plat::FileOpen::WriteCreateNew);
  plat::CloseFile(fd);
  g_indentLevel = 0;
  g_midLine = 0;
  g_startTime = plat::TimeGetTime();
  return 1;
}

int WriteLog(const char* text) {
  if (text == nullptr) return -1;
  const size_t length = std::strlen(text);

  // Line-end conversion into a work buffer of twice the text's length.
  char local[2 * 255 + 1];
  char* work = local;
  if (length > 255) {
    work = static_cast<char*>(QZ_ALLOC(length * 2 + 1));
    if (work == nullptr) work = const_cast<char*>(text);  // written unconverted
  }
  if (work != text) {
    size_t out = 0;
    size_t i = 0;
    while (i < length) {
      // A lead byte and its trail byte are copied as a pair, so the trail byte is never read as a
      // line feed.
      if (IsLeadByte(text + i) && i + 1 < length) {
        work[out++] = text[i++];
        work[out++] = text[i++];
        continue;
      }
      if (text[i] == '\n') {
        // Example: for a, CR, LF, b, LF the tail from the first LF is copied as it is, the final
        // LF included.
        if (i > 0 && text[i - 1] == '\r') {
          // Already CR LF: the rest is taken as it stands.
          std::memcpy(work + out, text + i, length - i);
          out += length - i;
          i = length;
          break;
        }
        work[out++] = '\r';
      }
      work[out++] = text[i++];
    }
    work[out] = 0;
  }

  {
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    // Nothing is written while the log is off or before init records the start directory.
    if (!g_logOff && g_startDirectory[0] != 0) {
      std::string path = g_startDirectory;
      if (path.back() != '\\') path.push_back('\\');
      path += kLogFileName;
      int fd = plat::OpenFile(path.c_str(), plat::FileOpen::WriteAppendOrCreate);
      if (fd >= 0) {
        plat::SeekFileEnd(fd);
        // Example: writing "a" and then "b" with a line feed gives one stamp, such as 12:, then a,
        // b and CR LF.
        if (!g_midLine) {
          char stamp[32];
          int n = std::snprintf(stamp, sizeof stamp, "%d:",
                                static_cast<int>(plat::TimeGetTime() - g_startTime));
          WritePiece(fd, stamp, static_cast<size_t>(n));
          for (int t = 0; t < g_indentLevel; ++t) WritePiece(fd, "\t", 1);
        }
        const size_t workLength = std::strlen(work);
        WritePiece(fd, work, workLength);
        // An empty text at a line start still writes the stamp and leaves the line open, so the
        // next text follows that stamp.
        g_midLine = (workLength == 0) ? 1 : (work[workLength - 1] != '\n');
        plat::CloseFile(fd);
      }
    }
  }

  if (work != local && work != text) FreeTracked(work);
  return -1;
}

int WriteLogFormat(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Formatting into 1023 of the 1024 bytes leaves n at most 1022, so the added line feed and
  // terminator still fit.
  int n = FormatStringV(buffer, sizeof buffer - 1, format, args);
  va_end(args);
  buffer[n] = '\n';
  buffer[n + 1] = 0;
  return WriteLog(buffer);
}

int LogIndentIncrease() {
  ++g_indentLevel;
  return 0;
}

int LogIndentDecrease() {
  if (g_indentLevel > 0) --g_indentLevel;
  return 0;
}

int FormatStringV(char* buffer, size_t bufferSize, const char* format, va_list args) {
  // With a null or zero-sized buffer nothing is written and 0 is returned; an encoding failure
  // below leaves an empty string.
  if (buffer == nullptr || bufferSize == 0) return 0;
  int n = std::vsnprintf(buffer, bufferSize, format, args);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  if (static_cast<size_t>(n) >= bufferSize) {
    // Cut: never leave half of a double-byte character at the end.
    size_t len = 0;
    const size_t limit = bufferSize - 1;
    while (len < limit) {
      size_t step = IsLeadByte(buffer + len) ? 2 : 1;
      if (len + step > limit) break;
      len += step;
    }
    buffer[len] = 0;
    return static_cast<int>(len);
  }
  return n;
}

int FormatStringN(char* buffer, size_t bufferSize, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(buffer, bufferSize, format, args);
  va_end(args);
  return n;
}

int GetLogIndentLevel() { return g_indentLevel; }
int IsLogMidLine() { return g_midLine; }
