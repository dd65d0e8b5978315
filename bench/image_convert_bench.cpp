// ConvertPixelRect on the pairs that every picture load goes through, in megapixels per
// second, with a plain memory copy of the same bytes as the yardstick for same-format copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "media/graphics/base_image.h"

namespace {

constexpr int kSide = 1024;  // a 1024 x 1024 picture

PixelFormatDesc MakeFormat(int kind) {
  PixelFormatDesc f{};
  switch (kind) {
    case 0: SetPixelFormatXrgb32(&f); break;
    case 1: SetPixelFormatArgb32(&f); break;
    case 2: SetPixelFormatRgb24(&f); break;
    default: BuildPixelFormat(&f, 16, 0xF800, 0x7E0, 0x1F, 0); break;
  }
  return f;
}

void SetRate(benchmark::State& state, int64_t pixelsPerIteration, int64_t bytesPerIteration) {
  state.counters["Mpix/s"] = benchmark::Counter(double(pixelsPerIteration) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
  state.SetBytesProcessed(bytesPerIteration * state.iterations());
}

// Arguments: source kind, destination kind (0 XRGB, 1 ARGB, 2 RGB24, 3 RGB565).
void BM_ConvertPixelRect(benchmark::State& state) {
  const PixelFormatDesc sf = MakeFormat(int(state.range(0)));
  const PixelFormatDesc df = MakeFormat(int(state.range(1)));
  const int srcPitch = (sf.BytesPerPixel * kSide + 3) & ~3, dstPitch = (df.BytesPerPixel * kSide + 3) & ~3;
  std::vector<uint8_t> src(size_t(srcPitch) * kSide), dst(size_t(dstPitch) * kSide);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 131 + (i >> 7));
  const QzRect rect{0, 0, kSide, kSide};
  for (auto _ : state) {
    ConvertPixelRect(dst.data(), dstPitch, &df, src.data(), srcPitch, &sf, nullptr, 0, nullptr, 0, 0, &rect, 0, 0,
                     0, 0, 0, 0, 0, 0);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(kSide) * kSide, int64_t(sf.BytesPerPixel + df.BytesPerPixel) * kSide * kSide);
}
BENCHMARK(BM_ConvertPixelRect)
    ->ArgNames({"src", "dst"})
    ->Args({0, 0})   // 32-bit to 32-bit, same format: row copies
    ->Args({0, 3})   // 32-bit to 16-bit 565
    ->Args({2, 0})   // 24-bit to 32-bit
    ->Args({0, 1})   // 32-bit without alpha to 32-bit with alpha: the general rule
    ->Unit(benchmark::kMicrosecond);

// The same bytes as the same-format conversion, copied by memcpy.
void BM_MemcpyYardstick(benchmark::State& state) {
  const size_t bytes = size_t(4) * kSide * kSide;
  std::vector<uint8_t> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(kSide) * kSide, int64_t(8) * kSide * kSide);
}
BENCHMARK(BM_MemcpyYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace
