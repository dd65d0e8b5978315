// The choice of the instruction-set level the image kernels run at (raster_level.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "media/raster/raster_level.h"

namespace {

// The cap takes the lower of the best level and the named level. Only an exact lowercase name
// counts: "", "AVX2x" and "avx" leave the best level, as a null cap does.
TEST(ImageKernelLevelTest, TheCapLowersTheBestLevelAndNeverRaisesIt) {
  struct Row {
    RasterLevel best;
    const char* cap;
    RasterLevel taken;
  };
  constexpr RasterLevel kBase = RasterLevel::Baseline, kAvx2 = RasterLevel::Avx2, kAvx512 = RasterLevel::Avx512;
  const Row rows[] = {
      {kAvx512, nullptr, kAvx512},  {kAvx512, "avx2", kAvx2},   {kAvx512, "baseline", kBase},
      {kAvx512, "avx512", kAvx512}, {kAvx2, "avx512", kAvx2},   {kBase, "avx2", kBase},
      {kAvx2, "", kAvx2},           {kAvx2, "AVX2x", kAvx2},    {kAvx512, "avx", kAvx512},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CapRasterLevel(r.best, r.cap), r.taken) << RasterLevelName(r.best) << " capped by "
                                                      << (r.cap != nullptr ? r.cap : "(none)");
  }
}

TEST(ImageKernelLevelTest, TheActiveLevelIsTheProcessorsBestUnderTheEnvironmentsCap) {
  // An unset variable gives nullptr, which the table above shows means no cap.
  const char* cap = std::getenv("QZ_RASTER_LEVEL");
  // The active level must be exactly the processor's best level passed through the same capping
  // rule.
  EXPECT_EQ(ActiveRasterLevel(), CapRasterLevel(BestRasterLevel(), cap));
  // The runs at each level say which level they held to the pictures.
  std::printf("image kernels at %s (processor's best %s, cap %s)\n", RasterLevelName(ActiveRasterLevel()),
              RasterLevelName(BestRasterLevel()), cap != nullptr ? cap : "none");
}

}  // namespace
