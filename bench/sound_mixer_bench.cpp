// The sound mixer: one second of 44.1 kHz output from 32 playing 16-bit stereo buffers
// with assorted volumes and pans, rendered on the manual device; at the output rate,
// and with every buffer at another rate (22050 and 48000, read between frames). Beside
// it, a plain loop summing the same 32 streams with a gain each: the floor the mixer
// is measured against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/platform/sound_device.h"

namespace {

constexpr int kVoices = 32;
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kSourceFrames = 2 * 48000;  // two seconds at the highest rate used

// Deterministic noise, different per voice.
std::vector<int16_t> Noise(int voice) {
  std::vector<int16_t> s(2 * kSourceFrames);
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(voice + 1);
  for (int16_t& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<int16_t>(x >> 16);
  }
  return s;
}

class MixerScene {
 public:
  explicit MixerScene(bool otherRates) {
    plat::SelectSoundBackend(plat::SoundDeviceKind::Manual);
    plat::SoundCreate(&device_);
    plat::SoundInitialize(device_);
    plat::SoundBufferDescription primary;
    primary.flags = plat::DSBCAPS_PRIMARYBUFFER;
    plat::SoundCreateBuffer(device_, primary, &primary_);
    plat::SoundBufferSetFormat(primary_, {plat::kSoundFormatPcm, 2, kOutputRate, kOutputRate * 4, 4, 16});
    for (int v = 0; v < kVoices; ++v) {
      const uint32_t rate = !otherRates ? kOutputRate : (v % 2 == 0 ? 22050 : 48000);
      plat::SoundBufferDescription d;
      d.flags = 0x80E2;
      d.bufferBytes = kSourceFrames * 4;
      d.format = {plat::kSoundFormatPcm, 2, rate, rate * 4, 4, 16};
      plat::SoundBuffer* b = nullptr;
      plat::SoundCreateBuffer(device_, d, &b);
      const std::vector<int16_t> samples = Noise(v);
      void* p = nullptr;
      uint32_t n = 0;
      plat::SoundBufferLock(b, 0, d.bufferBytes, &p, &n, nullptr, nullptr, 0);
      std::memcpy(p, samples.data(), n);
      plat::SoundBufferUnlock(b, p, n, nullptr, 0);
      plat::SoundBufferSetVolume(b, -(v * 97) % 2400);
      plat::SoundBufferSetPan(b, (v * 613) % 8000 - 4000);
      plat::SoundBufferPlay(b, plat::DSBPLAY_LOOPING);
    }
  }
  ~MixerScene() {
    plat::SoundRelease(device_);
    plat::SelectSoundBackend(plat::SoundDeviceKind::Sdl);
  }

 private:
  plat::SoundDevice* device_ = nullptr;
  plat::SoundBuffer* primary_ = nullptr;
};

void RenderOneSecond(benchmark::State& state, bool otherRates) {
  MixerScene scene(otherRates);
  std::vector<int16_t> out(2 * kOutputRate);
  for (auto _ : state) {
    plat::RenderManualSoundDevice(out.data(), kOutputRate);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOutputRate * kVoices);
}

void BM_MixerAtTheOutputRate(benchmark::State& state) { RenderOneSecond(state, false); }
BENCHMARK(BM_MixerAtTheOutputRate)->Unit(benchmark::kMillisecond);

void BM_MixerAtOtherRates(benchmark::State& state) { RenderOneSecond(state, true); }
BENCHMARK(BM_MixerAtOtherRates)->Unit(benchmark::kMillisecond);

// The floor: the same 32 streams, each times one gain, summed in 32 bits and clamped,
// 1024 frames at a time as the mixer works.
void BM_PlainScalarSum(benchmark::State& state) {
  std::vector<std::vector<int16_t>> streams;
  std::vector<int32_t> gains;
  for (int v = 0; v < kVoices; ++v) {
    streams.push_back(Noise(v));
    gains.push_back(65536 - v * 1500);
  }
  std::vector<int16_t> out(2 * kOutputRate);
  std::vector<int32_t> sums(2 * 1024);
  for (auto _ : state) {
    for (uint32_t start = 0; start < kOutputRate; start += 1024) {
      const uint32_t n = std::min<uint32_t>(1024, kOutputRate - start);
      std::fill(sums.begin(), sums.begin() + 2 * n, 0);
      for (int v = 0; v < kVoices; ++v) {
        const int16_t* s = streams[v].data() + 2 * start;
        const int32_t g = gains[v];
        for (uint32_t i = 0; i < 2 * n; ++i) sums[i] += (s[i] * g) >> 16;
      }
      for (uint32_t i = 0; i < 2 * n; ++i) out[2 * start + i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOutputRate * kVoices);
}
BENCHMARK(BM_PlainScalarSum)->Unit(benchmark::kMillisecond);

}  // namespace
