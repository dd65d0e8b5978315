// System information that the library gathers at start-up and keeps for its modules.
#pragma once

#include <cstdint>

struct QzSystemInfo {
  int osCode;            // 0x109 on this platform (the newest system the library knows)
  int directXVersion;    // 0x70000
  int cpuFeatureLevel;   // 0 no CPUID, 1 no MMX, 3 MMX, 4 MMX and SSE, 5 MMX, SSE and SSE2
  int mmxUsable;
  int sseUsable;
  int sse2Usable;
  int cpuSpeedMhz;
  char cpuVendor[13];
  char cpuBrand[49];
  // Stored by the main window's creation.
  int desktopWidth;
  int desktopHeight;
  int desktopColorBits;
  uint64_t memoryTotal;
  uint64_t memoryFree;
};

extern QzSystemInfo g_systemInfo;

// Writes the system-information lines to the log and fills the fields above (and the
// time-stamp-counter flag and rate of library_state.h).
int LogSystemInfo();
int IsMmxUsable();
