// Library-wide state words shared by the media core's modules.
#pragma once

#include <cstdint>

// The library's path limit: every path buffer of the library holds this many bytes,
// terminator included; longer paths are refused.
constexpr int kQzMaxPath = 1024;

// Lifecycle flags (main thread).
extern int g_libInitialised;
extern int g_libInitInProgress;
extern int g_libEnding;
extern int g_libEndRequest;

// Start directory: the current directory at init, in Windows form; the log lives in it.
extern char g_startDirectory[kQzMaxPath];

// Time sources chosen at start-up.
extern int g_perfCounterFlag;        // the high-resolution counter serves the microsecond clock
extern uint64_t g_perfFrequency;     // its ticks per second
extern int g_timeStampCounterFlag;   // the processor's time-stamp counter exists
extern uint64_t g_timeStampRate;     // its ticks per second, measured at start-up

// Character-set kind of every double-byte-aware text routine:
// 1 Shift-JIS, 2 code page 949, 3 code page 950, 4 code page 936.
extern int g_charSetKind;
// The code page that goes with it; -1 until the main window's creation chooses both.
extern int g_charSetCodePage;
