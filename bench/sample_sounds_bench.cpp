// The sample sounds' generation: the whole set as the build writes it (on every core),
// and its parts on one thread: synthesising the music, encoding it, and the effects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/sampledata/sounds/effects.h"
#include "tools/sampledata/sounds/music.h"
#include "tools/sampledata/sounds/sample_sounds.h"
#include "tools/sampledata/sounds/vorbis_writer.h"

namespace sounds = sampledata::sounds;

// The process id in the directory name keeps concurrent runs apart; the directory is removed only
// after every iteration.
static void BM_WriteSampleSounds(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / ("sample_sounds_bench_" + std::to_string(getpid()));
  for (auto _ : state) benchmark::DoNotOptimize(sounds::WriteSampleSounds(root.string()));
  std::filesystem::remove_all(root);
}
// Real time is used because the work spreads over every core, beyond this thread's CPU time.
BENCHMARK(BM_WriteSampleSounds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Composing each piece is timed together with its rendering.
static void BM_RenderMusic(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < sounds::kMusicFileCount; ++i)
      benchmark::DoNotOptimize(sounds::RenderPiece(sounds::ComposeMusic(i)).data());
  }
}
BENCHMARK(BM_RenderMusic)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_EncodeMusic(benchmark::State& state) {
  std::vector<sounds::Buffer> music;
  // Rendering happens before the timed loop, so only encoding is measured.
  for (int i = 0; i < sounds::kMusicFileCount; ++i) music.push_back(sounds::RenderPiece(sounds::ComposeMusic(i)));
  for (auto _ : state) {
    for (const auto& m : music) benchmark::DoNotOptimize(sounds::EncodeVorbis(m, 0.2f, 1).data());
  }
}
BENCHMARK(BM_EncodeMusic)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_Effects(benchmark::State& state) {
  for (auto _ : state) {
    // Effects are numbered from 1 through kEffectCount inclusive.
    for (int n = 1; n <= sounds::kEffectCount; ++n) benchmark::DoNotOptimize(sounds::MakeEffectFile(n).data());
  }
}
BENCHMARK(BM_Effects)->Unit(benchmark::kMillisecond)->Iterations(3);
