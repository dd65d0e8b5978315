/*
 * Answers system queries from Linux calls: uname supplies the version's build number and service
 * text, sysinfo supplies physical memory, and cpuid runs only in x86 builds. Timer period requests
 * and the component runtime are kept only as counts. Period requests are a process-wide atomic
 * count, and the runtime is a per-thread nesting depth that never drops below zero.
 */
#include "media/platform/system_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <atomic>
#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat {

OsVersionInfo GetOsVersionInfo() {
  OsVersionInfo info;
  info.platformId = 2;
  info.majorVersion = 6;
  info.minorVersion = 1;
  info.buildNumber = 0;
  utsname names{};
  if (uname(&names) == 0) {
    int major = 0, minor = 0, patch = 0;
    std::sscanf(names.release, "%d.%d.%d", &major, &minor, &patch);
    // A release such as 5.15.0 gives 5 × 10000 + 15 × 100 + 0 = 51500; any part that sscanf cannot
    // read stays 0.
    info.buildNumber = major * 10000 + minor * 100 + patch;
    info.serviceText = std::string(names.sysname) + " " + names.release;
  }
  return info;
}

bool HasCpuid() {
#if defined(__x86_64__) || defined(__i386__)
  return true;
#else
  return false;
#endif
}

void Cpuid(uint32_t leaf, uint32_t regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
  __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
#else
  (void)leaf;
#endif
}

bool GetPhysicalMemory(uint64_t& total, uint64_t& free) {
  struct sysinfo s {};
  if (sysinfo(&s) != 0) return false;
  total = static_cast<uint64_t>(s.totalram) * s.mem_unit;
  free = static_cast<uint64_t>(s.freeram) * s.mem_unit;
  return true;
}

namespace {
std::atomic<int> g_periodRequests{0};
thread_local int t_runtimeDepth = 0;
}  // namespace

uint32_t TimerMinimumPeriod() { return 1; }
void TimeBeginPeriod(uint32_t) { g_periodRequests.fetch_add(1); }
void TimeEndPeriod(uint32_t) { g_periodRequests.fetch_sub(1); }
int ActiveTimerPeriodRequests() { return g_periodRequests.load(); }

bool InitComponentRuntime() {
  ++t_runtimeDepth;
  return true;
}
void UninitComponentRuntime() {
  if (t_runtimeDepth > 0) --t_runtimeDepth;
}
int ComponentRuntimeDepth() { return t_runtimeDepth; }

int GetOemCodePage() { return 932; }

}  // namespace plat
