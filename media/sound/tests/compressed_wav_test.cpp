// Compressed WAV through the audio codec layer (decoder kind 1): each codec sample for
// sample against libsndfile, blocks larger than a chunk, seeks, and the look-ahead stream
// that runs to the prefetch target.
#include <sndfile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "media/platform/audio_codec.h"
#include "media/sound/tests/decoder_test_support.h"

namespace {

using sndfix::Bytes;
using sndtest::MemoryDecoder;
using sndtest::Samples;
using sndtest::Slice;

TEST(CompressedWavTest, EachCodecMatchesLibsndfile) {
  struct Case {
    const char* what;
    int subtype;
    int channels;
    int tolerance;
  };
  const Case cases[] = {
      {"IMA ADPCM mono", SF_FORMAT_IMA_ADPCM, 1, 0}, {"IMA ADPCM stereo", SF_FORMAT_IMA_ADPCM, 2, 0},
      {"MS ADPCM mono", SF_FORMAT_MS_ADPCM, 1, 0},   {"MS ADPCM stereo", SF_FORMAT_MS_ADPCM, 2, 0},
      {"A-law", SF_FORMAT_ALAW, 2, 0},               {"u-law", SF_FORMAT_ULAW, 1, 0},
      {"float", SF_FORMAT_FLOAT, 2, 1},
  };
  for (const Case& c : cases) {
    // Loud enough that the float samples clip and the ADPCM steps reach their limits.
    const Bytes file = sndfix::SndfileWav(c.subtype, 22050, c.channels, sndfix::Signal(30000, c.channels, 3, 1.2));
    ASSERT_FALSE(file.empty()) << c.what;
    const std::vector<int16_t> reference = sndfix::SndfileDecode(file);
    MemoryDecoder d(file);
    ASSERT_EQ(d.result, 0) << c.what;
    EXPECT_EQ(d.state.kind, kSoundDecoderAcm) << c.what;
    WaveFormatRecord f;
    GetSoundDecoderFormat(&d.state, &f);
    EXPECT_TRUE(SameWaveFormat(f, WaveFormatRecord{1, uint16_t(c.channels), 22050, 22050u * 2 * c.channels,
                                                   uint16_t(2 * c.channels), 16, 0}))
        << c.what;
    const std::vector<int16_t> ours = Samples(d.ReadAll(1000));
    // The whole blocks of the data chunk, as libsndfile also gives them.
    EXPECT_EQ(int64_t(ours.size()) * 2, GetSoundDecoderPcmBytes(&d.state)) << c.what;
    ASSERT_EQ(ours.size(), reference.size()) << c.what;
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - reference[i]));
    EXPECT_LE(worst, c.tolerance) << c.what;
  }
}

TEST(CompressedWavTest, FloatSamplesRoundAndClip) {
  const std::pair<float, int16_t> cases[] = {
      {0.5f, 16384},         {-0.25f, -8192},     {1.0f, 32767},  {1.5f, 32767},     {-1.0f, -32768},
      {-3.0f, -32768},       {2.5f / 32768, 2},   {3.5f / 32768, 4}, {-0.4f / 32768, 0}, {0.6f / 32768, 1},
      {__builtin_nanf(""), 0}, {__builtin_inff(), 32767}, {-__builtin_inff(), -32768},
  };
  Bytes data;
  for (auto [x, expected] : cases) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    for (int i = 0; i < 4; ++i) data.push_back(uint8_t(bits >> (8 * i)));
  }
  MemoryDecoder d(sndfix::Riff({{"fmt ", sndfix::FormatBody(3, 1, 8000, 32000, 4, 32, true)}, {"data", data}}));
  ASSERT_EQ(d.result, 0);
  const std::vector<int16_t> out = Samples(d.ReadAll());
  ASSERT_EQ(out.size(), std::size(cases));
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].second) << cases[i].first;
}

// An ADPCM WAV of blocks larger than a 2048-byte chunk: valid block headers and random
// nibbles, which decode to whatever the steps give.
Bytes BigBlockWav(uint16_t tag, int channels, uint16_t blockAlign, int blocks, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data;
  for (int b = 0; b < blocks; ++b) {
    // Mostly nibbles that shrink the MS ADPCM step, so that it stays in the range a real
    // encoder keeps it in.
    Bytes block(blockAlign);
    auto nibble = [&] { return random() % 10 == 0 ? random() % 16 : (random() % 8 + 12) % 16; };
    for (auto& byte : block) byte = uint8_t(nibble() << 4 | nibble());
    if (tag == plat::kAudioTagImaAdpcm) {
      for (int c = 0; c < channels; ++c) block[4 * c + 2] = uint8_t(random() % 89), block[4 * c + 3] = 0;
    } else {
      for (int c = 0; c < channels; ++c) {
        block[c] = uint8_t(random() % 7);
        block[channels + 2 * c] = uint8_t(16 + random() % 200), block[channels + 2 * c + 1] = 0;
      }
    }
    data.insert(data.end(), block.begin(), block.end());
  }
  Bytes extra;
  int samples;
  if (tag == plat::kAudioTagImaAdpcm) {
    samples = (blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
    extra = {uint8_t(samples), uint8_t(samples >> 8)};
  } else {
    samples = (blockAlign - 7 * channels) * 2 / channels + 2;
    extra = {uint8_t(samples), uint8_t(samples >> 8), 7, 0};
    const int coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& pair : coefficients) {
      for (int v : pair) extra.push_back(uint8_t(v)), extra.push_back(uint8_t(v >> 8));
    }
  }
  const uint32_t rate = 22050;
  return sndfix::Riff({{"fmt ", sndfix::FormatBody(tag, uint16_t(channels), rate, rate * blockAlign / samples,
                                                   blockAlign, 4, true, extra)},
                       {"data", data}});
}

TEST(CompressedWavTest, BlocksLargerThanAChunkDecode) {
  for (uint16_t tag : {plat::kAudioTagImaAdpcm, plat::kAudioTagMsAdpcm}) {
    for (int channels : {1, 2}) {
      const Bytes file = BigBlockWav(tag, channels, 4096, 5, tag * 10 + channels);
      const std::vector<int16_t> reference = sndfix::SndfileDecode(file);
      MemoryDecoder d(file);
      ASSERT_EQ(d.result, 0);
      EXPECT_EQ(d.state.chunkBytes, 4096);
      const std::vector<int16_t> ours = Samples(d.ReadAll());
      ASSERT_FALSE(ours.empty()) << tag << " " << channels;
      EXPECT_EQ(ours, reference) << tag << " " << channels;
    }
  }
}

TEST(CompressedWavTest, FormatsTheCodecsCannotTakeAreRefused) {
  const Bytes data(4096, 0x11);
  auto wav = [&](uint16_t tag, uint16_t channels, uint16_t blockAlign, uint16_t bits, const Bytes& extra = {}) {
    return sndfix::Riff(
        {{"fmt ", sndfix::FormatBody(tag, channels, 8000, 8000, blockAlign, bits, true, extra)}, {"data", data}});
  };
  const Bytes onePair = {100, 0, 1, 0, 0, 1, 0, 0};
  struct Case {
    const char* what;
    Bytes file;
    bool opens;
  };
  const Case cases[] = {
      {"MS ADPCM with one coefficient pair", wav(2, 1, 256, 4, onePair), true},
      {"unknown tag", wav(0x22, 1, 256, 4), false},
      {"24-bit PCM", wav(1, 1, 3, 24), false},
      {"IMA ADPCM of 3 bits", wav(0x11, 1, 256, 3), false},
      {"IMA ADPCM block smaller than its header", wav(0x11, 2, 4, 4), false},
      {"MS ADPCM without coefficients", wav(2, 1, 256, 4, {100, 0, 0, 0}), false},
      {"MS ADPCM claiming more coefficients than it holds", wav(2, 1, 256, 4, {100, 0, 2, 0, 0, 1, 0, 0}), false},
      {"MS ADPCM with more samples than a block holds", wav(2, 1, 256, 4, {0, 2, 1, 0, 0, 1, 0, 0}), false},
      {"A-law with a block align unlike its channels", wav(6, 1, 2, 8), false},
      {"float of 64 bits", wav(3, 1, 8, 64), false},
      {"three channels", wav(7, 3, 3, 8), false},
      {"rate above the sound device's", sndfix::Riff({{"fmt ", sndfix::FormatBody(7, 1, 300000, 300000, 1, 8)},
                                                      {"data", data}}),
       false},
  };
  for (const Case& c : cases) {
    MemoryDecoder d(c.file);
    EXPECT_EQ(d.result, c.opens ? 0 : -1) << c.what;
  }
}

// IMA ADPCM, stereo, 44.1 kHz, about 7 seconds: 8164 PCM bytes a block of 2048.
class AcmSeekTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    file_ = new Bytes(sndfix::SndfileWav(SF_FORMAT_IMA_ADPCM, 44100, 2, sndfix::Signal(44100 * 7, 2, 5)));
    MemoryDecoder d(*file_);
    reference_ = new Bytes(d.ReadAll());
  }
  static void TearDownTestSuite() {
    delete file_;
    delete reference_;
  }
  static Bytes* file_;
  static Bytes* reference_;
};
Bytes* AcmSeekTest::file_;
Bytes* AcmSeekTest::reference_;

TEST_F(AcmSeekTest, SeeksGiveThePcmAtTheTarget) {
  MemoryDecoder d(*file_);
  ASSERT_EQ(d.result, 0);
  ASSERT_EQ(d.state.chunkBytes, 2048);
  // (bytes read first, sample sought): within the work block, back to the start, forward
  // over several chunks, back behind the block, 16 bytes on, and past the end.
  const std::pair<int64_t, int64_t> cases[] = {{5000, 1000},   {5000, 0},   {100, 200000}, {900000, 150000},
                                               {1000, 300000}, {300, 5000}, {0, 4},         {0, 2000000}};
  for (auto [first, sample] : cases) {
    SeekSoundDecoder(&d.state, 100);
    SeekSoundDecoder(&d.state, 0);
    ASSERT_EQ(d.Read(first).size(), size_t(first));
    SeekSoundDecoder(&d.state, sample);
    EXPECT_EQ(d.Read(20000), Slice(*reference_, size_t(sample * 4), 20000)) << first << " then sample " << sample;
  }
}

TEST_F(AcmSeekTest, LookAheadStopsShortOfThePrefetchTargetAndSwaps) {
  MemoryDecoder d(*file_);
  ASSERT_EQ(d.result, 0);
  d.state.prefetchTarget = 1000000;
  // Every refill moves the look-ahead one chunk toward the target; reading to the end
  // takes it as far as it goes.
  const Bytes all = d.ReadAll(8000);
  EXPECT_EQ(all, *reference_);
  const int64_t lookAhead = d.state.lookAheadPosition;
  EXPECT_GE(lookAhead, 989760);
  EXPECT_LE(lookAhead, 1000000);

  // The jump back to the target continues from the look-ahead stream: it converts only
  // the bytes between there and the target.
  ASSERT_EQ(SeekSoundDecoder(&d.state, 1000000 / 4), 0);
  const int64_t blockStart = d.state.outputPosition - d.state.workFilled;
  EXPECT_GE(blockStart, lookAhead);
  EXPECT_LE(blockStart - lookAhead, 10240);
  EXPECT_EQ(d.state.lookAheadPosition, 0);  // a fresh look-ahead stream
  EXPECT_EQ(d.Read(50000), Slice(*reference_, 1000000, 50000));

  // A target moved back behind the look-ahead restarts it.
  d.ReadAll();
  ASSERT_GT(d.state.lookAheadPosition, 40000);
  SeekSoundDecoder(&d.state, 0);
  d.state.prefetchTarget = 40000;
  EXPECT_EQ(d.Read(100000), Slice(*reference_, 0, 100000));
  EXPECT_GE(d.state.lookAheadPosition, 40000 - 10240);
  EXPECT_LE(d.state.lookAheadPosition, 40000);
}

TEST_F(AcmSeekTest, DecodeToMemoryGivesEveryBlock) {
  MemoryDecoder d(*file_);
  ASSERT_EQ(d.result, 0);
  WaveFormatRecord f;
  void* block = nullptr;
  int64_t size = 0;
  ASSERT_EQ(DecodeSoundToMemory(&d.state, &f, &block, &size), 0);
  EXPECT_EQ(size, GetSoundDecoderPcmBytes(&d.state));
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size), *reference_);
  QZ_FREE(block);
}

}  // namespace
