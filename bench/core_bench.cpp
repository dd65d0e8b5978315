// Costs of the core services that sit on hot paths: tracked allocation (every block of
// the library) and the random generator (every enemy decision).
#include <benchmark/benchmark.h>

#include "media/core/memory.h"
#include "media/core/random.h"

static void BM_TrackedAllocFree(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = QZ_ALLOC(size);
    benchmark::DoNotOptimize(p);
    FreeTracked(p);
  }
}
BENCHMARK(BM_TrackedAllocFree)->Arg(16)->Arg(4096);

static void BM_GetRandom(benchmark::State& state) {
  SeedRandom(1);
  for (auto _ : state) benchmark::DoNotOptimize(GetRandom(1000));
}
BENCHMARK(BM_GetRandom);
