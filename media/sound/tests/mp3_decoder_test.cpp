// MP3 through the frame walk and the audio codec layer (decoder kind 1): frame sizes and
// sample counts of every version and layer, the ID3 rules, decoding, seeks, MPEG audio in
// WAV files, the codec's waiting PCM, and the order in which the decoders are tried.
#include <sndfile.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/platform/audio_codec.h"
#include "media/sound/mp3_frame_walk.h"
#include "media/sound/tests/decoder_test_support.h"

namespace {

using sndfix::Bytes;
using sndfix::MpegFrames;
using sndfix::MpegHeader;
using sndtest::MemoryDecoder;
using sndtest::Slice;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Frame sizes and samples from the MPEG audio tables: layer I (12 x bit rate / rate +
// padding) x 4 bytes for 384 samples; layer II, and layer III of MPEG-1, 144 x bit rate /
// rate + padding for 1152; layer III of MPEG-2 72 x bit rate / rate + padding for 576.
TEST(Mp3WalkTest, FrameSizesAndSamplesOfEachVersionAndLayer) {
  struct Case {
    int version, layer, bitRateIndex, rateIndex, padding;
    int bitRate, rate, frameBytes, samples;
  };
  const Case cases[] = {
      {1, 3, 9, 0, 0, 128, 44100, 417, 1152},  {1, 3, 9, 0, 1, 128, 44100, 418, 1152},
      {1, 3, 14, 1, 0, 320, 48000, 960, 1152}, {1, 3, 1, 2, 0, 32, 32000, 144, 1152},
      {1, 2, 14, 2, 0, 384, 32000, 1728, 1152}, {1, 2, 1, 0, 1, 32, 44100, 105, 1152},
      {1, 1, 14, 2, 0, 448, 32000, 672, 384},  {1, 1, 14, 2, 1, 448, 32000, 676, 384},
      {1, 1, 1, 0, 0, 32, 44100, 32, 384},     {2, 3, 1, 1, 0, 8, 24000, 24, 576},
      {2, 3, 8, 0, 0, 64, 22050, 208, 576},    {2, 3, 14, 2, 1, 160, 16000, 721, 576},
      {2, 2, 8, 0, 0, 64, 22050, 417, 1152},   {2, 2, 1, 1, 1, 8, 24000, 49, 1152},
      {2, 2, 14, 2, 0, 160, 16000, 1440, 1152}, {2, 1, 1, 2, 0, 32, 16000, 96, 384},
      {2, 1, 14, 1, 0, 256, 24000, 512, 384},
  };
  for (const Case& c : cases) {
    const Bytes header = MpegHeader(c.version, c.layer, c.bitRateIndex, c.rateIndex, c.padding, 3);
    Mp3FrameHeader h;
    ASSERT_TRUE(ParseMp3FrameHeader(header.data(), &h));
    EXPECT_EQ(h.bitRate, c.bitRate);
    EXPECT_EQ(h.sampleRate, c.rate);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.frameBytes, c.frameBytes) << c.version << " " << c.layer << " " << c.bitRate;
    EXPECT_EQ(h.samples, c.samples) << c.version << " " << c.layer;
    // A run of three frames walks frame by frame.
    const Bytes run = MpegFrames(header, c.frameBytes, 3);
    Mp3Walk walk;
    ASSERT_EQ(WalkMp3Frames(run.data(), int64_t(run.size()), &walk), 0);
    EXPECT_EQ(walk.frameCount, 3);
    EXPECT_EQ(walk.sampleCount, 3 * c.samples);
  }
  Mp3FrameHeader h;
  const Bytes stereo = MpegHeader(1, 3, 9, 0, 0, 1);
  ASSERT_TRUE(ParseMp3FrameHeader(stereo.data(), &h));
  EXPECT_EQ(h.channels, 2);
}

TEST(Mp3WalkTest, RefusedHeadersRefuseTheFile) {
  const Bytes good = MpegFrames(MpegHeader(1, 3, 9, 0, 0, 1), 417, 2);
  struct Case {
    const char* what;
    Bytes header;
  };
  const Case cases[] = {
      {"free format", MpegHeader(1, 3, 0, 0, 0, 1)},
      {"bit-rate index 15", MpegHeader(1, 3, 15, 0, 0, 1)},
      {"sample-rate index 3", MpegHeader(1, 3, 9, 3, 0, 1)},
      {"reserved layer", {0xFF, 0xF9, 0x90, 0x40}},
      {"MPEG-2.5, layer III, 11.025 kHz", {0xFF, 0xE3, 0x10, 0xC4}},
  };
  for (const Case& c : cases) {
    Mp3FrameHeader h;
    EXPECT_FALSE(ParseMp3FrameHeader(c.header.data(), &h)) << c.what;
    // Also after good frames.
    const Bytes file = Concat({good, c.header, Bytes(400)});
    Mp3Walk walk;
    EXPECT_EQ(WalkMp3Frames(file.data(), int64_t(file.size()), &walk), -1) << c.what;
  }
}

Bytes Id3v2(int version, int flags, uint32_t size) {
  Bytes tag = {'I', 'D', '3', uint8_t(version), 0, uint8_t(flags), uint8_t((size >> 21) & 0x7F),
               uint8_t((size >> 14) & 0x7F), uint8_t((size >> 7) & 0x7F), uint8_t(size & 0x7F)};
  tag.resize(10 + size, 0);
  if (version == 4 && (flags & 0x10)) tag.insert(tag.end(), {'3', 'D', 'I', 4, 0, uint8_t(flags), 0, 0, 0, 0});
  return tag;
}

Bytes Id3v1() {
  Bytes tag(128, 0x20);
  tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
  return tag;
}

TEST(Mp3WalkTest, Id3TagsAreSetAside) {
  const Bytes frames = MpegFrames(MpegHeader(1, 3, 9, 0, 0, 1), 417, 4);
  struct Case {
    const char* what;
    Bytes file;
    int64_t dataStart, dataEnd, firstFrame, frames;
  };
  const Case cases[] = {
      {"no tags", frames, 0, 1668, 0, 4},
      {"ID3v2.3", Concat({Id3v2(3, 0, 300), frames}), 310, 310 + 1668, 310, 4},
      {"ID3v2.3 with the footer bit, which only version 4 has", Concat({Id3v2(3, 0x10, 300), frames}), 310,
       310 + 1668, 310, 4},
      {"ID3v2.4 with a footer: 20 bytes after the size", Concat({Id3v2(4, 0x10, 300), frames}), 320, 320 + 1668, 320,
       4},
      {"ID3v2.4 without a footer", Concat({Id3v2(4, 0, 129), frames}), 139, 139 + 1668, 139, 4},
      {"ID3v1 at the end", Concat({frames, Id3v1()}), 0, 1668, 0, 4},
      {"ID3v1 over the last frame's end: the frame counts whole",
       Concat({Slice(frames, 0, 1600), Id3v1()}), 0, 1600, 0, 4},
      {"junk before the first frame", Concat({Bytes(57, 0x41), frames}), 0, 57 + 1668, 57, 4},
      {"both tags", Concat({Id3v2(4, 0x10, 1000), frames, Id3v1()}), 1020, 1020 + 1668, 1020, 4},
  };
  for (const Case& c : cases) {
    Mp3Walk walk;
    ASSERT_EQ(WalkMp3Frames(c.file.data(), int64_t(c.file.size()), &walk), 0) << c.what;
    EXPECT_EQ(walk.dataStart, c.dataStart) << c.what;
    EXPECT_EQ(walk.dataEnd, c.dataEnd) << c.what;
    EXPECT_EQ(walk.firstFrame, c.firstFrame) << c.what;
    EXPECT_EQ(walk.frameCount, c.frames) << c.what;
  }

  // "TAG" in a file of 128 bytes or fewer is data, not a tag.
  const Bytes small = Concat({Bytes{'T', 'A', 'G'}, MpegFrames(MpegHeader(2, 3, 1, 1, 0, 3), 24, 5)});
  Mp3Walk walk;
  ASSERT_EQ(WalkMp3Frames(small.data(), int64_t(small.size()), &walk), 0);
  EXPECT_EQ(walk.dataEnd, int64_t(small.size()));

  const Bytes refused[] = {
      Slice(Concat({Id3v2(3, 0, 3000), frames}), 0, 2000),  // the tag reaches past the end
      Slice(Id3v2(3, 0, 0), 0, 9),   // a tag header cut short
      Concat({Id3v2(3, 0, 1800), Id3v1()}),  // the tag reaches into the ID3v1 tag
      Bytes(500, 0x41),               // no frame
      Concat({frames, Bytes{0xFF, 0xFB, 0x90}}),  // a header cut by the end
  };
  for (const Bytes& file : refused) {
    EXPECT_EQ(WalkMp3Frames(file.data(), int64_t(file.size()), &walk), -1) << file.size();
  }
}

struct Encoded {
  int rate, channels, kbps;
  bool infoTag;
};

Bytes Encode(const Encoded& e, double seconds) {
  return sndfix::LameEncode(e.rate, e.channels, e.kbps, sndfix::Signal(int(e.rate * seconds), e.channels, 9), e.infoTag);
}

TEST(Mp3DecoderTest, DecodesToTheFrameWalksLength) {
  const Encoded cases[] = {{44100, 2, 128, true}, {22050, 1, 32, false}, {48000, 2, 320, true}, {16000, 1, 8, false}};
  for (const Encoded& e : cases) {
    const Bytes mp3 = Encode(e, 1.3);
    ASSERT_FALSE(mp3.empty());
    // Wrapped in both ID3 tags, which the walk sets aside.
    const Bytes file = Concat({Id3v2(4, 0x10, 500), mp3, Id3v1()});
    Mp3Walk walk;
    ASSERT_EQ(WalkMp3Frames(file.data(), int64_t(file.size()), &walk), 0);
    EXPECT_EQ(walk.firstFrame, 520);
    const Bytes reference = sndfix::Mpg123Reference(mp3.data(), mp3.size(), e.rate, e.channels);

    MemoryDecoder d(file);
    ASSERT_EQ(d.result, 0) << e.rate;
    EXPECT_EQ(d.state.kind, kSoundDecoderAcm);
    EXPECT_EQ(d.state.sampleCount, walk.sampleCount);
    WaveFormatRecord f;
    GetSoundDecoderFormat(&d.state, &f);
    EXPECT_TRUE(SameWaveFormat(f, WaveFormatRecord{1, uint16_t(e.channels), uint32_t(e.rate),
                                                   uint32_t(e.rate * 2 * e.channels), uint16_t(2 * e.channels), 16, 0}));
    EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), walk.sampleCount * 2 * e.channels);
    EXPECT_EQ(int64_t(reference.size()), walk.sampleCount * 2 * e.channels) << e.rate;
    EXPECT_EQ(d.ReadAll(5000), reference) << e.rate;
  }
}

TEST(Mp3DecoderTest, SeeksAndThePrefetchTarget) {
  const Bytes file = Encode({44100, 2, 96, true}, 8.0);
  const Bytes reference = sndfix::Mpg123Reference(file.data(), file.size(), 44100, 2);
  MemoryDecoder d(file);
  ASSERT_EQ(d.result, 0);
  for (int64_t sample : {50000, 1000, 300000, 0, 100}) {
    SeekSoundDecoder(&d.state, sample);
    EXPECT_EQ(d.Read(12000), Slice(reference, size_t(sample * 4), 12000)) << sample;
  }
  SeekSoundDecoder(&d.state, 0);
  d.state.prefetchTarget = 1000000;
  EXPECT_EQ(d.ReadAll(), reference);
  const int64_t lookAhead = d.state.lookAheadPosition;
  EXPECT_GE(lookAhead, 989760);
  EXPECT_LE(lookAhead, 1000000);
  SeekSoundDecoder(&d.state, 250000);
  EXPECT_LE(d.state.outputPosition - d.state.workFilled - lookAhead, 10240);
  EXPECT_EQ(d.ReadAll(), Slice(reference, 1000000, reference.size()));
}

// MPEG audio in a WAV file: the codec can only estimate its PCM from the header's average
// rate. Its frames are counted as an MP3 file's are, and a decode to memory gives all the
// PCM the codec gives, as streaming does, whatever the header says: 0 (a file of varying
// rate), twice the frames' rate, a rate of 1 byte a second over frames the walk does not
// count (MPEG-2.5), or half theirs.
TEST(Mp3InWavTest, DecodesWholeWhateverTheHeadersRate) {
  struct Case {
    const char* what;
    int rate, kbps;
    bool vbr;
    uint32_t average;
    bool counted;  // the frame walk measures the sound
  };
  const Case cases[] = {
      {"varying rate, average 0", 22050, 0, true, 0, true},
      {"64 kbit/s frames, header 128 kbit/s", 22050, 64, false, 16000, true},
      {"MPEG-2.5 frames of 16 kbit/s, header 32 kbit/s", 11025, 16, false, 4000, false},
      {"MPEG-2.5 frames, header 1 byte a second", 11025, 16, false, 1, false},
      {"MPEG-2.5 frames of 16 kbit/s, header 8 kbit/s", 11025, 16, false, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes frames = sndfix::LameEncode(c.rate, 2, c.kbps, sndfix::Signal(c.rate * 2, 2, 4), false, c.vbr);
    ASSERT_FALSE(frames.empty());
    const Bytes reference = sndfix::Mpg123Reference(frames.data(), frames.size(), c.rate, 2);
    ASSERT_GT(reference.size(), size_t(c.rate) * 4);
    const Bytes file = sndfix::MpegWav(frames, c.rate, 2, c.average);
    MemoryDecoder d(file);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.state.kind, kSoundDecoderAcm);
    Mp3Walk walk;
    if (c.counted) {
      ASSERT_EQ(WalkMp3Frames(frames.data(), int64_t(frames.size()), &walk), 0);
      EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), walk.sampleCount * 4);
    } else {
      EXPECT_EQ(d.state.sampleCount, -1);
    }
    EXPECT_EQ(d.ReadAll(), reference);

    const int64_t before = GetTrackedTotalSize();
    WaveFormatRecord f;
    void* block = nullptr;
    int64_t size = 0;
    ASSERT_EQ(DecodeSoundToMemory(&d.state, &f, &block, &size), 0);
    EXPECT_EQ(size, int64_t(reference.size()));
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size), reference);
    // The block holds the PCM and no more, whatever was estimated.
    EXPECT_EQ(GetTrackedTotalSize() - before, size);
    QZ_FREE(block);
  }

  // Data with no frame give no PCM: a failure, not an empty sound.
  MemoryDecoder d(sndfix::MpegWav(Bytes(4000, 0), 22050, 2, 8000));
  ASSERT_EQ(d.result, 0);
  WaveFormatRecord f;
  void* block = nullptr;
  int64_t size = -1;
  EXPECT_EQ(DecodeSoundToMemory(&d.state, &f, &block, &size), kSoundDecodeGaveNothing);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, -1);
}

// The codec layer itself: MPEG audio fed in chunks into blocks too small for a chunk's
// PCM keeps the rest for the next call, in order, and gives whole sample frames only.
TEST(AudioCodecTest, MpegPcmThatDoesNotFitWaits) {
  struct Case {
    int channels, kbps;
    size_t room;
  };
  for (const Case& c : {Case{1, 8, 3000}, Case{2, 16, 2999}, Case{2, 16, 3}}) {
    const Bytes mp3 = Encode({24000, c.channels, c.kbps, false}, 1.0);
    const Bytes reference = sndfix::Mpg123Reference(mp3.data(), mp3.size(), 24000, c.channels);
    uint8_t format[30] = {};
    WriteWaveFormat(format, WaveFormatRecord{plat::kAudioTagMpegLayer3, uint16_t(c.channels), 24000, 1000, 1, 0, 12});
    uint8_t pcm[18];
    ASSERT_TRUE(plat::SuggestAudioCodecPcm(format, sizeof format, pcm));
    plat::AudioCodecStream* stream = plat::OpenAudioCodecStream(format, sizeof format, pcm);
    ASSERT_NE(stream, nullptr);
    Bytes out;
    std::vector<uint8_t> block(c.room);
    size_t at = 0;
    for (;;) {
      const size_t n = std::min<size_t>(2048, mp3.size() - at);
      size_t used = 0, made = 0;
      ASSERT_TRUE(plat::ConvertAudioCodecStream(stream, mp3.data() + at, n, block.data(), block.size(),
                                                at == 0 ? plat::kAudioConvertStart : 0, &used, &made));
      EXPECT_EQ(made % (2 * c.channels), 0u) << c.room;
      at += used;
      out.insert(out.end(), block.begin(), block.begin() + long(made));
      if (n == 0 && made == 0) break;
    }
    // A block smaller than one frame takes nothing.
    EXPECT_EQ(out, c.room < size_t(2 * c.channels) ? Bytes{} : reference) << c.room;
    plat::CloseAudioCodecStream(stream);
  }
}

// A conversion with the start flag on a stream already used forgets what it was fed.
TEST(AudioCodecTest, TheStartFlagStartsAfresh) {
  const Bytes mp3 = Encode({22050, 2, 64, false}, 0.5);
  const Bytes reference = sndfix::Mpg123Reference(mp3.data(), mp3.size(), 22050, 2);
  uint8_t format[30] = {};
  WriteWaveFormat(format, WaveFormatRecord{plat::kAudioTagMpegLayer3, 2, 22050, 8000, 1, 0, 12});
  uint8_t pcm[18];
  ASSERT_TRUE(plat::SuggestAudioCodecPcm(format, sizeof format, pcm));
  plat::AudioCodecStream* stream = plat::OpenAudioCodecStream(format, sizeof format, pcm);
  std::vector<uint8_t> block(reference.size() + 100000);
  size_t used = 0, made = 0;
  // Half a file, with PCM left waiting.
  ASSERT_TRUE(plat::ConvertAudioCodecStream(stream, mp3.data(), mp3.size() / 2, block.data(), 1000,
                                            plat::kAudioConvertStart, &used, &made));
  ASSERT_TRUE(plat::ConvertAudioCodecStream(stream, mp3.data(), mp3.size(), block.data(), block.size(),
                                            plat::kAudioConvertStart | plat::kAudioConvertEnd, &used, &made));
  EXPECT_EQ(used, mp3.size());
  EXPECT_EQ(Bytes(block.begin(), block.begin() + long(made)), reference);
  plat::CloseAudioCodecStream(stream);
}

TEST(DecoderOrderTest, TheFirstDecoderThatTakesTheFileWins) {
  const auto signal = sndfix::Signal(11025, 2);
  struct Case {
    const char* what;
    Bytes file;
    int result, kind;
    bool counted;  // the whole sound's samples are known from the frames
  };
  const Case cases[] = {
      {"PCM WAV", sndfix::PcmWav(11025, 2, 16, sndfix::PcmBytes(signal)), 0, kSoundDecoderWav, false},
      {"IMA ADPCM WAV", sndfix::SndfileWav(SF_FORMAT_IMA_ADPCM, 11025, 2, signal), 0, kSoundDecoderAcm, false},
      {"Ogg Vorbis", sndfix::VorbisEncode(11025, 2, signal), 0, kSoundDecoderOggVorbis, false},
      {"MP3", sndfix::LameEncode(22050, 2, 32, signal, false), 0, kSoundDecoderAcm, true},
      {"MP3 after junk that looks like nothing else",
       Concat({Bytes(100, 0x52), sndfix::LameEncode(22050, 2, 32, signal, false)}), 0, kSoundDecoderAcm, true},
      {"text", Bytes(300, 'x'), -1, 0, false},
      {"empty", Bytes{}, -1, 0, false},
  };
  for (const Case& c : cases) {
    MemoryDecoder d(c.file);
    ASSERT_EQ(d.result, c.result) << c.what;
    if (c.result != 0) continue;
    EXPECT_EQ(d.state.kind, c.kind) << c.what;
    EXPECT_EQ(d.state.sampleCount >= 0, c.counted) << c.what;
    EXPECT_EQ(d.state.open, 1);
  }
}

// Files that no decoder takes, as users meet them: a WAV with another chunk than "bext"
// before its format (the LIST and JUNK chunks editors write), WAVE_FORMAT_EXTENSIBLE
// (what encoders write for 24-bit, 32-bit and float samples, and for more than two
// channels), 24-bit PCM, and MP3 files of MPEG-2.5 (8, 11.025 and 12 kHz). The samples
// are a real signal's, so that the MP3 decoders after the WAV ones meet the byte pairs
// real sound holds. (The MP3 frame walk passes over bytes before a first frame, so it
// still takes the odd short WAV whose every 0xFF 0xFx pair reads as a frame header; such
// a file gives no PCM.)
TEST(DecoderOrderTest, FilesNoDecoderTakes) {
  const auto signal = sndfix::Signal(22050, 2, 7, 0.9);
  const Bytes pcm16 = sndfix::PcmBytes(signal);
  Bytes pcm24;
  for (int16_t v : signal) pcm24.insert(pcm24.end(), {uint8_t(v << 4), uint8_t(v), uint8_t(v >> 8)});
  Bytes pcmFloat;
  for (int16_t v : signal) {
    const float x = v / 32768.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    pcmFloat.insert(pcmFloat.end(), {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
  }
  const Bytes format16 = sndfix::FormatBody(1, 2, 22050, 88200, 4, 16, false);
  // WAVE_FORMAT_EXTENSIBLE: valid bits, the channel mask and the sub-format's GUID (PCM 1,
  // float 3).
  auto extensible = [](uint16_t channels, uint16_t bits, uint16_t sub) {
    Bytes extra = {uint8_t(bits), uint8_t(bits >> 8), 3, 0, 0, 0, uint8_t(sub), 0, 0, 0, 0, 0, 0x10, 0,
                   0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    const uint16_t align = uint16_t(channels * bits / 8);
    return sndfix::FormatBody(0xFFFE, channels, 22050, 22050u * align, align, bits, true, extra);
  };
  const Bytes list = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 6, 0, 0, 0, 'e', 'd', 'i', 't', 'o', 'r'};
  struct Case {
    std::string what;
    Bytes file;
  };
  std::vector<Case> cases = {
      {"LIST before the format", sndfix::Riff({{"LIST", list}, {"fmt ", format16}, {"data", pcm16}})},
      {"JUNK before the format", sndfix::Riff({{"JUNK", Bytes(28)}, {"fmt ", format16}, {"data", pcm16}})},
      {"extensible, 16 bits", sndfix::Riff({{"fmt ", extensible(2, 16, 1)}, {"data", pcm16}})},
      {"extensible, 24 bits", sndfix::Riff({{"fmt ", extensible(2, 24, 1)}, {"data", pcm24}})},
      {"extensible, float", sndfix::Riff({{"fmt ", extensible(2, 32, 3)}, {"data", pcmFloat}})},
      {"24-bit PCM", sndfix::Riff({{"fmt ", sndfix::FormatBody(1, 2, 22050, 132300, 6, 24)}, {"data", pcm24}})},
  };
  // Byte pairs inside MPEG-2.5 frames may look like a frame header of another rate: a
  // few encodings of each rate.
  for (int rate : {8000, 11025, 12000}) {
    for (int kbps : {8, 32, 64}) {
      for (uint32_t seed : {1, 3, 5}) {
        cases.push_back({"MPEG-2.5 at " + std::to_string(rate) + " Hz, " + std::to_string(kbps) + " kbit/s, seed " +
                             std::to_string(seed),
                         sndfix::LameEncode(rate, 2, kbps, sndfix::Signal(rate, 2, seed), false)});
      }
    }
  }
  for (const Case& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.what;
    MemoryDecoder d(c.file);
    EXPECT_EQ(d.result, -1) << c.what;
  }
}

}  // namespace
