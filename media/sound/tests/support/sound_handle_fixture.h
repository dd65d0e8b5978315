// A fixture for tests of the sound handles on the manual sound device: the sound system
// started, its thread stopped so that the test runs the refills itself in step with the
// rendering, and WAV images of recognisable samples.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "media/sound/sound_api.h"
#include "media/sound/stream_sound.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"
#include "media/sound/tests/support/sound_system_fixture.h"

namespace qztest {

using sndfix::Bytes;

// Samples that differ from their neighbours and from another seed's: so a rendered
// sequence shows which sample of which sound played where.
inline std::vector<int16_t> Ramp(int frames, int seed) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = int16_t((int64_t{i} * 13 + int64_t{seed} * 7919) % 30011 - 15005);
  return s;
}

inline Bytes Wav(const std::vector<int16_t>& samples, int channels = 1, int rate = 44100) {
  return sndfix::PcmWav(rate, channels, 16, sndfix::PcmBytes(samples));
}

inline std::vector<int16_t> Concat(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::vector<int16_t> Slice(const std::vector<int16_t>& s, size_t from, size_t to) {
  return std::vector<int16_t>(s.begin() + long(from), s.begin() + long(std::min(to, s.size())));
}

class SoundHandleTest : public SoundSystemTest {
 protected:
  void SetUp() override {
    SoundSystemTest::SetUp();
    ASSERT_EQ(InitSoundSystem(), 0);
    // The end finds the thread gone, which is as good as its answer.
    g_soundThreadStop.store(kSoundThreadStopRequested);
    for (int i = 0; i < 200 && g_soundThreadStop.load() != kSoundThreadStopped; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(g_soundThreadStop.load(), kSoundThreadStopped);
  }

  static int Load(const Bytes& file, int mode, int copies = 1, int share = -1) {
    SetSoundLoadMode(mode);
    return LoadSoundFromMemory(file.data(), file.size(), copies, share);
  }

  // One pass of the sound thread.
  static void Refill() {
    plat::CriticalSectionGuard hold(g_soundLock);
    UpdateActiveStreamSounds();
  }

  // Renders `frames` frames in steps of `step` (30 ms by default), a refill after each,
  // as the sound thread keeps up with the output; the left channel.
  static std::vector<int16_t> Pump(int frames, int step = 1323) {
    std::vector<int16_t> left;
    while (frames > 0) {
      const int n = std::min(step, frames);
      const std::vector<int16_t> mix = Render(n);
      for (int k = 0; k < n; ++k) left.push_back(mix[size_t(2 * k)]);
      Refill();
      frames -= n;
    }
    return left;
  }

  static SoundHandleRecord* Record(int handle) { return LookupSoundHandle(handle); }
};

}  // namespace qztest
