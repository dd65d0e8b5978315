// The two ADPCM codecs. Both decode a block on its own: its header holds each channel's
// starting state, its nibbles the steps from there.
#include <new>
#include <utility>
#include <vector>

#include "media/platform/audio_codec.h"
#include "media/platform/audio_codec_internal.h"

namespace plat::codec {
namespace {

// --- IMA ADPCM ---
// Header per channel: the first sample (16 bits), the step index, a reserved byte. Then
// 4-byte words, one per channel in turn, each holding 8 samples, low nibble first.

constexpr int kImaIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

int ImaSamplesPerBlock(const SourceFormat& f) { return (f.blockAlign - 4 * f.channels) / (4 * f.channels) * 8 + 1; }

class ImaAdpcmCodec : public BlockCodec {
 public:
  ImaAdpcmCodec(int channels, int blockAlign, int samples)
      : BlockCodec(blockAlign, static_cast<size_t>(samples) * 2 * channels), channels_(channels), samples_(samples) {}

 protected:
  void DecodeBlock(const uint8_t* block, uint8_t* output) override {
    const int frameBytes = 2 * channels_;
    for (int c = 0; c < channels_; ++c) {
      const uint8_t* head = block + 4 * c;
      int sample = static_cast<int16_t>(Le16(head));
      int index = head[2] > 88 ? 88 : head[2];
      uint8_t* out = output + 2 * c;
      PutLe16(out, sample);
      out += frameBytes;
      const uint8_t* word = block + 4 * channels_ + 4 * c;
      for (int n = 1; n < samples_; n += 8, word += 4 * channels_) {
        for (int k = 0; k < 8; ++k) {
          const int nibble = (word[k >> 1] >> ((k & 1) * 4)) & 0x0F;
          const int step = kImaSteps[index];
          int difference = step >> 3;
          if (nibble & 1) difference += step >> 2;
          if (nibble & 2) difference += step >> 1;
          if (nibble & 4) difference += step;
          sample = ClampSample(static_cast<int64_t>(sample) + ((nibble & 8) ? -difference : difference));
          index += kImaIndexStep[nibble];
          index = index < 0 ? 0 : index > 88 ? 88 : index;
          PutLe16(out, sample);
          out += frameBytes;
        }
      }
    }
  }

 private:
  int channels_;
  int samples_;
};

// --- MS ADPCM ---
// Header: per channel the predictor index, then per channel the delta, sample 1 and
// sample 2 (16 bits each); sample 2 and then sample 1 are the block's first two frames.
// Then one nibble per sample, high nibble first, channels in turn.

constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// No valid stream's delta comes near this; it keeps damaged data within 64-bit sums.
constexpr int64_t kMsDeltaLimit = int64_t(1) << 24;

int MsSamplesInBlock(const SourceFormat& f) { return (f.blockAlign - 7 * f.channels) * 2 / f.channels + 2; }

class MsAdpcmCodec : public BlockCodec {
 public:
  MsAdpcmCodec(int channels, int blockAlign, int samples, std::vector<int> coefficients)
      : BlockCodec(blockAlign, static_cast<size_t>(samples) * 2 * channels),
        channels_(channels),
        samples_(samples),
        coefficients_(std::move(coefficients)) {}

 protected:
  void DecodeBlock(const uint8_t* block, uint8_t* output) override {
    const int ch = channels_;
    const int pairs = static_cast<int>(coefficients_.size() / 2);
    int c1[2], c2[2];
    int64_t delta[2], s1[2], s2[2];
    for (int c = 0; c < ch; ++c) {
      const int predictor = block[c] < pairs ? block[c] : pairs - 1;
      c1[c] = coefficients_[2 * predictor];
      c2[c] = coefficients_[2 * predictor + 1];
      delta[c] = static_cast<int16_t>(Le16(block + ch + 2 * c));
      s1[c] = static_cast<int16_t>(Le16(block + 3 * ch + 2 * c));
      s2[c] = static_cast<int16_t>(Le16(block + 5 * ch + 2 * c));
      PutLe16(output + 2 * c, static_cast<int>(s2[c]));
      PutLe16(output + 2 * ch + 2 * c, static_cast<int>(s1[c]));
    }
    uint8_t* out = output + 4 * ch;
    const uint8_t* nibbles = block + 7 * ch;
    const int count = (samples_ - 2) * ch;
    for (int k = 0; k < count; ++k) {
      const int c = k % ch;
      const int nibble = (nibbles[k >> 1] >> ((k & 1) ? 0 : 4)) & 0x0F;
      const int64_t prediction = (s1[c] * c1[c] + s2[c] * c2[c]) >> 8;
      const int sample = ClampSample(prediction + (nibble >= 8 ? nibble - 16 : nibble) * delta[c]);
      s2[c] = s1[c];
      s1[c] = sample;
      delta[c] = (kMsAdaptation[nibble] * delta[c]) >> 8;
      if (delta[c] < 16) delta[c] = 16;
      if (delta[c] > kMsDeltaLimit) delta[c] = kMsDeltaLimit;
      PutLe16(out, sample);
      out += 2;
    }
  }

 private:
  int channels_;
  int samples_;
  std::vector<int> coefficients_;  // pairs: first, second
};

}  // namespace

bool ImaAdpcmFormatFits(const SourceFormat& f) { return f.bits == 4 && f.blockAlign >= 4 * f.channels; }

std::unique_ptr<Codec> MakeImaAdpcmCodec(const SourceFormat& f) {
  if (!ImaAdpcmFormatFits(f)) return nullptr;
  return std::unique_ptr<Codec>(new (std::nothrow) ImaAdpcmCodec(f.channels, f.blockAlign, ImaSamplesPerBlock(f)));
}

// The extra bytes: samples per block, the coefficient count, the coefficient pairs.
bool MsAdpcmFormatFits(const SourceFormat& f) {
  if (f.bits != 4 || f.blockAlign < 7 * f.channels || f.extraSize < 4) return false;
  const int samples = Le16(f.extra);
  const int pairs = Le16(f.extra + 2);
  return pairs >= 1 && f.extraSize >= 4 + 4 * pairs && samples >= 2 && samples <= MsSamplesInBlock(f);
}

std::unique_ptr<Codec> MakeMsAdpcmCodec(const SourceFormat& f) {
  if (!MsAdpcmFormatFits(f)) return nullptr;
  const int pairs = Le16(f.extra + 2);
  std::vector<int> coefficients(2 * static_cast<size_t>(pairs));
  for (int i = 0; i < 2 * pairs; ++i) coefficients[i] = static_cast<int16_t>(Le16(f.extra + 4 + 2 * i));
  return std::unique_ptr<Codec>(
      new (std::nothrow) MsAdpcmCodec(f.channels, f.blockAlign, Le16(f.extra), std::move(coefficients)));
}

}  // namespace plat::codec
