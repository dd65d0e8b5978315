// Theora movies at 640 x 480:
// - the colour conversion of a 4:2:0 picture by the tables, in megapixels per second
//   (target: 200 or more on one core);
// - what stepping a movie one frame on costs the main thread when the decode thread has
//   the frame in its stock (target: 2 ms or less a frame), measured from the step to the
//   converted image; the wait for the thread to refill its stock is left out;
// - for comparison, stepping as fast as the main thread can, waiting for every frame the
//   thread has not decoded yet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "media/core/file_access.h"
#include "media/platform/clock.h"
#include "media/sound/sound_system.h"
#include "media/sound/tests/support/theora_fixtures.h"
#include "media/sound/theora_movie.h"
#include "media/sound/yuv_convert.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

void BM_Yuv420ToBgra(benchmark::State& state) {
  InitYuvTables();
  std::mt19937 random(3);
  std::vector<uint8_t> y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4);
  for (auto& b : y) b = uint8_t(random());
  for (auto& b : u) b = uint8_t(random());
  for (auto& b : v) b = uint8_t(random());
  const YuvPlanes planes{y.data(), u.data(), v.data(), kWidth, kHeight, kWidth, kWidth / 2, kHeight / 2, kWidth / 2};
  std::vector<uint32_t> out(kWidth * kHeight);
  for (auto _ : state) {
    ConvertYuv420ToBgra(planes, 0, 0, reinterpret_cast<uint8_t*>(out.data()), kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Yuv420ToBgra);

// One 640 x 480 movie of 40 frames, written once for both stepping benchmarks.
class MovieFile {
 public:
  MovieFile() {
    theoratest::MovieRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.frames = 40;
    recipe.keyframeEvery = 16;
    recipe.quality = 32;
    qztest::WriteWholeFile(dir_.File("movie.ogv"), theoratest::EncodeMovie(recipe));
  }
  std::string Path() const { return dir_.WindowsPath() + "\\movie.ogv"; }

 private:
  qztest::TempDir dir_;
};

const MovieFile& Movie() {
  static const MovieFile file;
  return file;
}

void WaitUntilStocked(TheoraMovieState* s) {
  while (s->threadState.load() != kTheoraIdle) plat::Sleep(0);
}

void Step(benchmark::State& state, bool fromStock) {
  InitYuvTables();
  const FileFunctionTable* table = GetPlainFileFunctionTable();
  const FileHandle file = table->open(Movie().Path().c_str(), 0, 1, 0);
  TheoraMovieState* s = file != 0 ? OpenTheoraMovie(table, file, 10) : nullptr;
  if (s == nullptr) {
    state.SkipWithError("the movie did not open");
    if (file != 0) table->close(file);
    return;
  }
  int missed = 0;
  for (auto _ : state) {
    if (fromStock) {
      state.PauseTiming();
      WaitUntilStocked(s);
      state.ResumeTiming();
    }
    AdvanceTheoraFrames(s, 1);
    missed += UpdateTheoraFrameImage(s, 1, 0) != 1;
  }
  if (missed != 0) state.SkipWithError("a frame did not come");
  CloseTheoraMovie(s);
  table->close(file);
}

void BM_StepFromStock(benchmark::State& state) { Step(state, true); }
BENCHMARK(BM_StepFromStock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StepWithoutWaiting(benchmark::State& state) { Step(state, false); }
BENCHMARK(BM_StepWithoutWaiting)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
