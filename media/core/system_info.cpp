/*
 * Gathers system facts once at start-up. It logs each fact as a line and stores it in the global
 * g_systemInfo, which other modules read later. LogSystemInfo runs the whole sequence inside one
 * log indent: the library version, the OS line from WriteOsLine, a fixed DirectX value, CPUID
 * probes for vendor, brand and feature bits, and a time-stamp-counter calibration that also sets
 * g_timeStampCounterFlag and g_timeStampRate. The MMX, SSE and SSE2 flags all derive from the
 * single feature level, so they agree with it. IsMmxUsable only reads back the stored flag, so it
 * answers 0 before LogSystemInfo has run.
 */
#include "media/core/system_info.h"

#include <cstring>
#include <string>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/timing.h"
#include "media/platform/clock.h"
#include "media/platform/system_info.h"

QzSystemInfo g_systemInfo = {};

namespace {

const char kLibraryVersion[] = "1.00";

// Maps the reported platform id and version numbers to a name suffix and an OS code. Id 0 gives
// "3.1", id 1 picks 95, 98 or Me by minor version, and id 2 picks by major and minor version. The
// first letter of the service text separates the later editions: minor 10 with text beginning 'A'
// gives "Windows 98 SE". An unmatched version keeps the bare name "Windows" and leaves osCode as
// it was.
void WriteOsLine() {
  const plat::OsVersionInfo v = plat::GetOsVersionInfo();
  const char* suffix = nullptr;
  int code = -1;
  if (v.platformId == 0) {
    suffix = "3.1";
    code = 0;
  } else if (v.platformId == 1) {
    switch (v.minorVersion) {
      case 0:
        suffix = (!v.serviceText.empty() && v.serviceText[0] == 'C') ? "95 OSR2" : "95";
        code = 1;
        break;
      case 10:
        suffix = (!v.serviceText.empty() && v.serviceText[0] == 'A') ? "98 SE" : "98";
        code = 2;
        break;
      case 90:
        suffix = "Me";
        code = 3;
        break;
      default: break;
    }
  } else if (v.platformId == 2) {
    if (v.majorVersion == 3) {
      suffix = "NT 3.51";
      code = 0x104;
    } else if (v.majorVersion == 4) {
      suffix = "4.0";
      code = 0x105;
    } else if (v.majorVersion == 5 && v.minorVersion == 0) {
      suffix = "2000";
      code = 0x106;
    } else if (v.majorVersion == 5 && v.minorVersion == 1) {
      suffix = "XP";
      code = 0x107;
    } else if (v.majorVersion == 6 && v.minorVersion == 0) {
      suffix = "Vista";
      code = 0x108;
    } else if (v.majorVersion == 6 && v.minorVersion == 1) {
      suffix = "7";
      code = 0x109;
    }
  }
  std::string name = "Windows";
  if (suffix != nullptr) {
    name += " ";
    name += suffix;
  }
  if (code >= 0) g_systemInfo.osCode = code;
  WriteLog("ＯＳ  ");
  WriteLogFormat("%s ( Build %d %s )", name.c_str(), v.buildNumber, v.serviceText.c_str());
}

}  // namespace

int LogSystemInfo() {
  WriteLog("システムの情報を出力します\n");
  LogIndentIncrease();
  WriteLogFormat("ＱＺライブラリ Ver%s", kLibraryVersion);
  WriteOsLine();

  // Stored as a fixed value, not probed.
  g_systemInfo.directXVersion = 0x70000;
  // Asks for the finest timer period the platform reports before the calibration loop below
  // measures 100 ms with GetMilliTime.
  plat::TimeBeginPeriod(plat::TimerMinimumPeriod());

  const bool cpuid = plat::HasCpuid();
  uint32_t regs[4] = {};
  uint32_t features = 0;
  // Zeroed first so the 12 vendor bytes and 48 brand bytes stay NUL-terminated in their 13- and
  // 49-byte arrays, and both stay empty when CPUID is absent.
  std::memset(g_systemInfo.cpuVendor, 0, sizeof g_systemInfo.cpuVendor);
  std::memset(g_systemInfo.cpuBrand, 0, sizeof g_systemInfo.cpuBrand);
  bool brand = false;
  if (cpuid) {
    plat::Cpuid(0, regs);
    // Leaf 0 returns the vendor text split over EBX, EDX and ECX in that order, hence register
    // slots 1, 3 and 2.
    std::memcpy(g_systemInfo.cpuVendor + 0, &regs[1], 4);
    std::memcpy(g_systemInfo.cpuVendor + 4, &regs[3], 4);
    std::memcpy(g_systemInfo.cpuVendor + 8, &regs[2], 4);
    plat::Cpuid(1, regs);
    features = regs[3];
    plat::Cpuid(0x80000000u, regs);
    // Leaf 0x80000000 reports the highest extended leaf. The brand text needs leaves 0x80000002
    // through 0x80000004, at 16 bytes each.
    if (regs[0] >= 0x80000004u) {
      for (uint32_t leaf = 0; leaf < 3; ++leaf) {
        plat::Cpuid(0x80000002u + leaf, regs);
        std::memcpy(g_systemInfo.cpuBrand + leaf * 16, regs, 16);
      }
      brand = true;
    }
    // EDX bits 23, 25 and 26 of leaf 1 are MMX, SSE and SSE2. Each level requires the ones below
    // it, so an SSE2 bit without SSE still gives level 3, and level 2 is never produced.
    if (!(features & (1u << 23))) {
      g_systemInfo.cpuFeatureLevel = 1;
    } else if (!(features & (1u << 25))) {
      g_systemInfo.cpuFeatureLevel = 3;
    } else if (!(features & (1u << 26))) {
      g_systemInfo.cpuFeatureLevel = 4;
    } else {
      g_systemInfo.cpuFeatureLevel = 5;
    }
  } else {
    g_systemInfo.cpuFeatureLevel = 0;
  }

  // Bit 4 is the time-stamp counter. Without CPUID, features stays 0, so the flag is 0 too.
  g_timeStampCounterFlag = (features & (1u << 4)) ? 1 : 0;
  if (g_timeStampCounterFlag) {
    const uint64_t first = plat::ReadTimeStampCounter();
    const int start = GetMilliTime();
    // Busy-waits 100 ms. Masking the unsigned difference to 31 bits keeps it non-negative even if
    // the millisecond counter wraps.
    while (static_cast<int>(static_cast<uint32_t>(GetMilliTime() - start) & 0x7FFFFFFFu) < 100) {
    }
    const uint64_t ticks = plat::ReadTimeStampCounter() - first;
    // Ticks in 100 ms divided by 100000 give ticks per microsecond, which is MHz: 250,000,000
    // ticks give 2500, logged as 2.50GHz. The next line multiplies by 10 to give ticks per second.
    g_systemInfo.cpuSpeedMhz = static_cast<int>(ticks / 100000);
    g_timeStampRate = ticks * 10;
    WriteLogFormat("ＣＰＵ動作速度：大体%.2fGHz", g_systemInfo.cpuSpeedMhz / 1000.0);
  }

  const int level = g_systemInfo.cpuFeatureLevel;
  switch (level) {
    case 0: WriteLog("ＣＰＵＩＤ命令は使えません\n"); break;
    case 1: WriteLog("ＭＭＸは使えません\n"); break;
    default:
      WriteLog("ＭＭＸ命令を使用します\n");
      if (level >= 4) WriteLog("ＳＳＥ命令が使用可能です\n");
      if (level >= 5) WriteLog("ＳＳＥ２命令が使用可能です\n");
      break;
  }
  // Each flag follows the level alone: level 3 sets only MMX, and level 5 sets all three.
  g_systemInfo.mmxUsable = level >= 3 ? 1 : 0;
  g_systemInfo.sseUsable = level >= 4 ? 1 : 0;
  g_systemInfo.sse2Usable = level >= 5 ? 1 : 0;

  if (cpuid) {
    WriteLog("ＣＰＵベンダ：");
    WriteLog(g_systemInfo.cpuVendor);
    WriteLog("\n");
    if (brand) WriteLogFormat("ＣＰＵ名：%s", g_systemInfo.cpuBrand);
  }
  LogIndentDecrease();
  return 0;
}

int IsMmxUsable() { return g_systemInfo.mmxUsable; }
