// The mixer: every playing buffer added into 32-bit sums, which are saturated to signed
// 16-bit stereo.
//
// A buffer at the output rate is copied frame for frame (times its gains), so a buffer
// at full volume and centred comes out exactly as written. A buffer at another rate
// steps through its frames by the accumulator rule of sound_device.h and is read
// between its two neighbouring frames, linearly, by the accumulator's fraction. A
// buffer whose gains are both 0 is not read at all; its cursor moves by the same rule
// in one step.
#include <algorithm>
#include <cmath>

#include "media/platform/sound_mixer.h"

namespace plat {
namespace {

constexpr size_t kChunkFrames = 1024;

// One sample as a signed 16-bit value: 8-bit samples are unsigned around 128.
template <bool Sixteen>
inline int32_t SampleAt(const SoundBuffer& b, uint32_t position) {
  if constexpr (Sixteen) {
    return b.block->words[position];
  } else {
    return (static_cast<int32_t>(b.bytes[position]) - 128) * 256;
  }
}

// Frames [index, index + n) of a buffer at the output rate, into the sums. Plain loops
// over local pointers, which the compiler turns into vector code.
template <bool Sixteen, int Channels>
void AddFrames(const SoundBuffer& b, uint32_t index, uint32_t n, int32_t* __restrict sums) {
  const int32_t gl = b.gainLeft;
  const int32_t gr = b.gainRight;
  if constexpr (Sixteen) {
    const int16_t* __restrict s = b.block->words.get() + size_t{index} * Channels;
    for (size_t k = 0; k < n; ++k) {
      const int32_t l = s[k * Channels];
      const int32_t r = Channels == 2 ? s[k * Channels + 1] : l;
      sums[2 * k] += (l * gl) >> 16;
      sums[2 * k + 1] += (r * gr) >> 16;
    }
  } else {
    const uint8_t* __restrict s = b.bytes + size_t{index} * Channels;
    for (size_t k = 0; k < n; ++k) {
      const int32_t l = (s[k * Channels] - 128) * 256;
      const int32_t r = Channels == 2 ? (s[k * Channels + 1] - 128) * 256 : l;
      sums[2 * k] += (l * gl) >> 16;
      sums[2 * k + 1] += (r * gr) >> 16;
    }
  }
}

template <bool Sixteen, int Channels>
void MixAtOutputRate(SoundBuffer& b, int32_t* sums, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    const uint32_t run = std::min(n - done, b.frames - b.index);
    AddFrames<Sixteen, Channels>(b, b.index, run, sums + 2 * done);
    done += run;
    b.index += run;
    if (b.index == b.frames) {
      b.index = 0;
      if (!b.looping) {
        b.playing = false;
        b.phase = 0;
        return;
      }
    }
  }
}

// The interpolating path. The weight is the accumulator's fraction of the output rate in
// 15 bits, so that the difference of two 16-bit samples times it stays inside 32 bits.
// The reciprocal of the rate is rounded up, so that a fraction of exactly one half (or
// any other that 15 bits hold) comes out exact, and never reaches 1.
template <bool Sixteen, int Channels>
void MixResampled(SoundBuffer& b, int32_t* sums, uint32_t n, uint32_t rate) {
  const uint32_t step = b.frequency / rate;
  const uint32_t fraction = b.frequency % rate;
  const uint64_t inverse = ((uint64_t{1} << 47) + rate - 1) / rate;
  const uint32_t last = b.frames - 1;
  const int32_t gl = b.gainLeft;
  const int32_t gr = b.gainRight;
  uint32_t index = b.index;
  uint32_t phase = b.phase;
  for (uint32_t k = 0; k < n; ++k) {
    // The frame after the last is the first again for a looping buffer; a one-shot
    // buffer holds its last frame.
    const uint32_t next = index < last ? index + 1 : (b.looping ? 0 : index);
    const int32_t w = static_cast<int32_t>((phase * inverse) >> 32);
    const int32_t l0 = SampleAt<Sixteen>(b, index * Channels);
    const int32_t l1 = SampleAt<Sixteen>(b, next * Channels);
    const int32_t l = l0 + (((l1 - l0) * w) >> 15);
    int32_t r = l;
    if constexpr (Channels == 2) {
      const int32_t r0 = SampleAt<Sixteen>(b, index * 2 + 1);
      const int32_t r1 = SampleAt<Sixteen>(b, next * 2 + 1);
      r = r0 + (((r1 - r0) * w) >> 15);
    }
    sums[2 * k] += (l * gl) >> 16;
    sums[2 * k + 1] += (r * gr) >> 16;

    index += step;
    phase += fraction;
    if (phase >= rate) {
      phase -= rate;
      ++index;
    }
    if (index > last) {
      if (b.looping) {
        index %= b.frames;
      } else {
        b.playing = false;
        index = 0;
        phase = 0;
        break;
      }
    }
  }
  b.index = index;
  b.phase = phase;
}

// The cursor of a silent buffer: n frames of the accumulator rule at once.
void Advance(SoundBuffer& b, uint32_t n, uint32_t rate) {
  uint64_t index;
  if (b.frequency == rate) {
    index = uint64_t{b.index} + n;
  } else {
    const uint64_t total = uint64_t{b.phase} + uint64_t{b.frequency} * n;
    index = uint64_t{b.index} + total / rate;
    b.phase = static_cast<uint32_t>(total % rate);
  }
  if (index >= b.frames) {
    if (b.looping) {
      index %= b.frames;
    } else {
      b.playing = false;
      index = 0;
      b.phase = 0;
    }
  }
  b.index = static_cast<uint32_t>(index);
}

template <bool Sixteen, int Channels>
void MixOne(SoundBuffer& b, int32_t* sums, uint32_t n, uint32_t rate) {
  if (b.frequency == rate) {
    MixAtOutputRate<Sixteen, Channels>(b, sums, n);
  } else {
    MixResampled<Sixteen, Channels>(b, sums, n, rate);
  }
}

void MixBuffer(SoundBuffer& b, int32_t* sums, uint32_t n, uint32_t rate) {
  if (b.gainLeft == 0 && b.gainRight == 0) {
    Advance(b, n, rate);
    return;
  }
  const bool sixteen = b.format.bitsPerSample == 16;
  const bool stereo = b.format.channels == 2;
  if (sixteen) {
    stereo ? MixOne<true, 2>(b, sums, n, rate) : MixOne<true, 1>(b, sums, n, rate);
  } else {
    stereo ? MixOne<false, 2>(b, sums, n, rate) : MixOne<false, 1>(b, sums, n, rate);
  }
}

}  // namespace

int32_t SoundGainOf(int32_t millibels) {
  if (millibels <= DSBVOLUME_MIN) return 0;
  if (millibels >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, millibels / 2000.0)));
}

void UpdateSoundGains(SoundBuffer& b) {
  const int32_t left = b.volume - (b.pan > 0 ? b.pan : 0);
  const int32_t right = b.volume + (b.pan < 0 ? b.pan : 0);
  b.gainLeft = SoundGainOf(left);
  b.gainRight = SoundGainOf(right);
}

void SoundMixer::Render(int16_t* stereo, size_t frames) {
  sums_.resize(2 * kChunkFrames);
  while (frames > 0) {
    const uint32_t n = static_cast<uint32_t>(std::min(frames, kChunkFrames));
    int32_t* sums = sums_.data();
    std::fill(sums, sums + 2 * n, 0);
    for (SoundBuffer* b : buffers) {
      if (b->playing) MixBuffer(*b, sums, n, rate);
    }
    for (uint32_t i = 0; i < 2 * n; ++i) {
      stereo[i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
    }
    stereo += 2 * n;
    frames -= n;
  }
}

}  // namespace plat
