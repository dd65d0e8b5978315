// System facts standing in for the Win32 version, processor, memory and multimedia
// timer queries, and for the component runtime's per-thread start and end.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Version information in the shape the library reads it. This platform reports the
// newest system the library knows (major 6, minor 1), so every newest-system branch is
// taken; the build number and service text describe the running kernel.
struct OsVersionInfo {
  int platformId;        // 2: the NT family
  int majorVersion;
  int minorVersion;
  int buildNumber;
  std::string serviceText;  // CP932
};
OsVersionInfo GetOsVersionInfo();

// The cpuid instruction; false on a processor without it.
bool HasCpuid();
void Cpuid(uint32_t leaf, uint32_t regs[4]);  // eax, ebx, ecx, edx

// Physical memory in bytes; false when it cannot be read.
bool GetPhysicalMemory(uint64_t& total, uint64_t& free);

// The multimedia timer's resolution range and period requests. The clock here has a
// 1-ms resolution at all times, so a request only counts.
uint32_t TimerMinimumPeriod();
void TimeBeginPeriod(uint32_t period);
void TimeEndPeriod(uint32_t period);
int ActiveTimerPeriodRequests();

// Per-thread start and end of the component runtime (the filter graph of the movie and
// sound modules runs in-process and needs nothing more than this bookkeeping).
bool InitComponentRuntime();
void UninitComponentRuntime();
int ComponentRuntimeDepth();

// The code page that the system's text uses (code page 932, Shift-JIS).
int GetOemCodePage();

}  // namespace plat
