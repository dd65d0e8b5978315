#include "media/raster/raster_level.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

RasterLevel BestRasterLevel() {
#if defined(__x86_64__) && defined(QZ_RASTER_HAS_LEVELS)
  // Each level's build takes all of its processor's options: a level runs only when every
  // one of them is there (the tests include the system's support of the wider registers).
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")) {
    return RasterLevel::Avx512;
  }
  if (avx2) return RasterLevel::Avx2;
#endif
  return RasterLevel::Baseline;
}

RasterLevel CapRasterLevel(RasterLevel best, const char* cap) {
  if (cap == nullptr) return best;
  RasterLevel limit = best;
  for (RasterLevel level : {RasterLevel::Baseline, RasterLevel::Avx2, RasterLevel::Avx512}) {
    if (std::strcmp(cap, RasterLevelName(level)) == 0) limit = level;
  }
  return limit < best ? limit : best;
}

RasterLevel ActiveRasterLevel() {
  static const RasterLevel level = CapRasterLevel(BestRasterLevel(), std::getenv("QZ_RASTER_LEVEL"));
  return level;
}

const char* RasterLevelName(RasterLevel level) {
  switch (level) {
    case RasterLevel::Avx2: return "avx2";
    case RasterLevel::Avx512: return "avx512";
    default: return "baseline";
  }
}
