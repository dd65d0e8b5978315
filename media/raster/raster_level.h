// The instruction-set level that the image kernels run at. Their mode bodies are built
// once per level from the same sources: the baseline, which runs on every processor of
// the architecture (SSE2 on x86-64, plain C++ elsewhere), and on x86-64 two more, for
// processors with AVX2 (and BMI1, BMI2) and with AVX-512 (F, BW, DQ, VL). Every level
// draws the same pixels.
//
// The level is chosen once, at the first draw: the best that the processor runs, capped
// by the environment variable QZ_RASTER_LEVEL ("baseline", "avx2" or "avx512"; any other
// text caps nothing), so that one machine can hold every level to the same pictures.
#pragma once

enum class RasterLevel { Baseline = 0, Avx2 = 1, Avx512 = 2 };

// The level the kernels run at.
RasterLevel ActiveRasterLevel();
// The best level that this processor (and this build) can run.
RasterLevel BestRasterLevel();
// The level taken on a processor whose best is `best` under a cap written as the
// environment variable gives it (null for none).
RasterLevel CapRasterLevel(RasterLevel best, const char* cap);
// "baseline", "avx2" or "avx512".
const char* RasterLevelName(RasterLevel level);
