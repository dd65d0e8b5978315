// Plain WAV through the decoder state: the chunk layouts it takes and refuses, reads and
// seeks, and the whole-file, whole-stream and WAV-image helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "media/core/tests/support/start_directory.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/tests/decoder_test_support.h"

namespace {

using sndfix::Bytes;
using sndfix::Chunk;
using sndfix::FormatBody;
using sndfix::Riff;
using sndtest::MemoryDecoder;
using sndtest::Slice;

// PCM whose bytes hold no 0xFF, so that no decoder after the WAV ones finds MPEG frames
// in a refused image.
Bytes Ramp(size_t n) {
  Bytes b(n);
  // Each byte is below 0xF0, so a 0xFF can never appear; for example, i = 5 gives (35 + 1) % 0xF0
  // = 36.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 7 + i / 3) % 0xF0);
  return b;
}

// Writes v little-endian into a copy of b at offset at and returns the copy; the caller's image
// stays unchanged.
Bytes SetLe32(Bytes b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  return b;
}

Bytes Fmt(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, bool eighteen,
          uint32_t average = 0) {
  // A zero average is replaced by rate x block align before the body is built, for example 22050 x
  // 4 = 88200. Any nonzero average, such as 1, is stored as given.
  return FormatBody(1, channels, rate, average ? average : rate * blockAlign, blockAlign, bits, eighteen);
}

// Each case builds a RIFF image and expects a result of 0 if it opens or -1 if refused. Opened
// images are checked for format, work size, PCM length and the bytes read back, which must be the
// first dataBytes bytes of pcm. The 16-byte case passes 0 bits and expects 16, which follows from
// block align 4 over 2 channels. The "rate 0" and "block align 0" cases pass an average of 4 so
// that the average is not also zero.
TEST(WavDecoderTest, ChunkLayouts) {
  const Bytes pcm = Ramp(1000);
  const Bytes stereo16 = Fmt(2, 22050, 4, 16, false);
  struct Case {
    const char* what;
    Bytes image;
    bool opens;
    uint16_t channels, bits, blockAlign;
    uint32_t average;
    size_t dataBytes;
  };
  // In the "average" case the body stores 1, and the decoder reports 11025 x 2 = 22050. In "data
  // longer than the file", offset 40 (12 RIFF + 8 fmt header + 16 body + 4 id) is the data size
  // field.
  const Case cases[] = {
      {"16-byte format: bits from the block align", Riff({{"fmt ", Fmt(2, 22050, 4, 0, false)}, {"data", pcm}}), true,
       2, 16, 4, 88200, 1000},
      {"18-byte format, 8-bit mono", Riff({{"fmt ", Fmt(1, 8000, 1, 8, true)}, {"data", pcm}}), true, 1, 8, 1, 8000,
       1000},
      {"bext before the format", Riff({{"bext", Bytes(602, 0x20)}, {"fmt ", stereo16}, {"data", pcm}}), true, 2, 16,
       4, 88200, 1000},
      {"odd chunks before data keep their pad", Riff({{"fmt ", stereo16}, {"LIST", Bytes(5, 1)}, {"junk", Bytes(3)},
                                                      {"data", pcm}}),
       true, 2, 16, 4, 88200, 1000},
      {"odd data chunk", Riff({{"fmt ", stereo16}, {"data", Ramp(999)}}), true, 2, 16, 4, 88200, 999},
      {"an average of 0 becomes rate x block align", Riff({{"fmt ", Fmt(1, 11025, 2, 16, true, 1)}, {"data", pcm}}),
       true, 1, 16, 2, 22050, 1000},
      {"data longer than the file is cut to the bytes present",
       SetLe32(Riff({{"fmt ", stereo16}, {"data", pcm}}), 40, 100000), true, 2, 16, 4, 88200, 1000},
      {"no data chunk", Riff({{"fmt ", stereo16}, {"LIST", pcm}}), false},
      {"format under 16 bytes", Riff({{"fmt ", Bytes(stereo16.begin(), stereo16.begin() + 14)}, {"data", pcm}}),
       false},
      {"no format chunk", Riff({{"data", pcm}}), false},
      {"format after another chunk", Riff({{"LIST", Bytes(4)}, {"fmt ", stereo16}, {"data", pcm}}), false},
      {"not WAVE", SetLe32(Riff({{"fmt ", stereo16}, {"data", pcm}}), 8, 0x45564157 + 1), false},
      {"a chunk size that wraps 32 bits", Riff({{"fmt ", stereo16}, {"JUNK", Bytes(8)}, {"data", pcm}}), false},
      {"0 channels", Riff({{"fmt ", Fmt(0, 22050, 4, 16, true)}, {"data", pcm}}), false},
      {"3 channels", Riff({{"fmt ", Fmt(3, 22050, 6, 16, true)}, {"data", pcm}}), false},
      {"rate 0", Riff({{"fmt ", Fmt(2, 0, 4, 16, true, 4)}, {"data", pcm}}), false},
      {"block align 0", Riff({{"fmt ", Fmt(2, 22050, 0, 16, true, 4)}, {"data", pcm}}), false},
      {"block align 0 in a 16-byte format", Riff({{"fmt ", Fmt(2, 22050, 0, 16, false, 4)}, {"data", pcm}}), false},
      {"24-bit samples", Riff({{"fmt ", Fmt(2, 22050, 6, 24, true)}, {"data", pcm}}), false},
      {"block align unlike the samples", Riff({{"fmt ", Fmt(2, 22050, 2, 16, true)}, {"data", pcm}}), false},
      {"a rate above the sound device's", Riff({{"fmt ", Fmt(1, 400000, 2, 16, true)}, {"data", pcm}}), false},
  };
  for (const Case& c : cases) {
    Bytes image = c.image;
    // Offset 40 here is JUNK's size field: 12 bytes of RIFF header, 8 of fmt header, 16 of format
    // body, then JUNK's 4-byte id.
    if (std::string(c.what) == "a chunk size that wraps 32 bits") {
      // JUNK's size plus its header brings a 32-bit offset back to JUNK itself.
      image = SetLe32(image, 12 + 8 + 16 + 4, 0xFFFFFFF8u);
    }
    MemoryDecoder d(image);
    ASSERT_EQ(d.result, c.opens ? 0 : -1) << c.what;
    if (!c.opens) continue;
    EXPECT_EQ(d.state.kind, kSoundDecoderWav) << c.what;
    WaveFormatRecord f;
    ASSERT_EQ(GetSoundDecoderFormat(&d.state, &f), 0);
    EXPECT_EQ(f.formatTag, 1) << c.what;
    EXPECT_EQ(f.channels, c.channels) << c.what;
    EXPECT_EQ(f.bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(f.blockAlign, c.blockAlign) << c.what;
    EXPECT_EQ(f.avgBytesPerSec, c.average) << c.what;
    // The work size equals the average byte rate, so a decode unit holds one second of PCM.
    EXPECT_EQ(d.state.workSize, int32_t(c.average)) << c.what;  // the decode unit: one second
    EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), int64_t(c.dataBytes)) << c.what;
    EXPECT_EQ(d.ReadAll(), Slice(pcm, 0, c.dataBytes)) << c.what;
  }
}

TEST(WavDecoderTest, ReadsInPiecesAndEndsOnce) {
  const Bytes pcm = Ramp(100000);
  // Mono 16-bit at 8000 Hz gives 8000 x 2 = 16000 bytes per unit, so 100000 bytes span several
  // units.
  MemoryDecoder d(sndfix::PcmWav(8000, 1, 16, pcm));  // unit 16000 bytes
  ASSERT_EQ(d.result, 0);
  // The piece sizes cover a single byte, an odd size, exactly one unit and more than two units, so
  // reads cross unit boundaries in different ways.
  for (int64_t piece : {1, 333, 16000, 40001}) {
    // The seek to 1000 and back to 0 is a move of 2000 bytes, so each pass restarts at the first
    // byte after the previous pass read to the end.
    ASSERT_EQ(SeekSoundDecoder(&d.state, 0), 0);
    SeekSoundDecoder(&d.state, 1000);  // a move of 16 bytes or more always happens
    SeekSoundDecoder(&d.state, 0);
    EXPECT_EQ(d.ReadAll(piece), pcm) << piece;
    EXPECT_EQ(d.state.endOfData, 1);
    uint8_t byte;
    // Once the end has been reached, a further read returns 0 bytes rather than an error.
    EXPECT_EQ(ReadSoundDecoderPcm(&d.state, &byte, 1), 0);
  }
}

// Mono 16-bit puts sample n at byte 2n. A seek that lands fewer than 16 bytes from the current
// read position leaves the position unchanged. For example, after reading 100 bytes, sample 57 is
// byte 114, only 14 bytes away, so reading continues at 100, while sample 58 is byte 116 and does
// move.
TEST(WavDecoderTest, SeeksMoveUnlessUnder16Bytes) {
  const Bytes pcm = Ramp(4000);
  MemoryDecoder d(sndfix::PcmWav(8000, 1, 16, pcm));
  ASSERT_EQ(d.result, 0);
  struct Case {
    int64_t readFirst;
    int64_t sample;
    int64_t expectFrom;
  };
  const Case cases[] = {
      {100, 57, 100},    // 14 bytes ahead: no move
      {100, 43, 100},    // 14 bytes back: no move
      {100, 58, 116},    // 16 bytes ahead
      {100, 42, 84},     // 16 bytes back
      {3000, 10, 20},    // back
      {0, 1900, 3800},   // forward before reading anything
      {10, 0, 10},       // 10 bytes in, sample 0 is no move
      {0, 5000, 4000},   // past the end: nothing more to read
  };
  for (const Case& c : cases) {
    // The far seek and the seek back reset the position to byte 0 before each case's first read.
    SeekSoundDecoder(&d.state, 1000);
    SeekSoundDecoder(&d.state, 0);
    ASSERT_EQ(d.Read(c.readFirst).size(), size_t(c.readFirst));
    ASSERT_EQ(SeekSoundDecoder(&d.state, c.sample), 0);
    EXPECT_EQ(d.Read(64), Slice(pcm, size_t(c.expectFrom), 64)) << c.readFirst << " then sample " << c.sample;
  }
}

// A zero-initialised state counts as closed, so reading, seeking, format queries and closing all
// return -1 on it.
TEST(WavDecoderTest, ClosedStatesAreRefused) {
  SoundDecoderState state{};
  uint8_t byte;
  WaveFormatRecord f;
  EXPECT_EQ(ReadSoundDecoderPcm(&state, &byte, 1), -1);
  EXPECT_EQ(SeekSoundDecoder(&state, 0), -1);
  EXPECT_EQ(GetSoundDecoderFormat(&state, &f), -1);
  EXPECT_EQ(CloseSoundDecoder(&state), -1);

  MemoryDecoder d(sndfix::PcmWav(8000, 1, 8, Ramp(10)));
  ASSERT_EQ(d.result, 0);
  // The tracked live count is sampled before closing, so the drop shows that closing releases
  // memory.
  const int live = GetTrackedLiveCount();
  ASSERT_EQ(CloseSoundDecoder(&d.state), 0);
  EXPECT_LT(GetTrackedLiveCount(), live);  // the work block is freed
  // After a close, the same state refuses reads just as a zero-initialised one does.
  EXPECT_EQ(ReadSoundDecoderPcm(&d.state, &byte, 1), -1);
  d.result = -1;
}

TEST(WavDecoderTest, DecodeToMemoryStartsAtSampleZero) {
  const Bytes pcm = Ramp(30000);
  MemoryDecoder d(sndfix::PcmWav(11025, 2, 16, pcm));
  ASSERT_EQ(d.result, 0);
  // A read of 8 bytes first: a seek to sample 0 alone would take that as no move.
  ASSERT_EQ(d.Read(8).size(), 8u);
  WaveFormatRecord f;
  void* block = nullptr;
  int64_t size = 0;
  // Decoding to memory rewinds to sample 0, so all 30000 bytes come back even though 8 were
  // already read.
  ASSERT_EQ(DecodeSoundToMemory(&d.state, &f, &block, &size), 0);
  EXPECT_EQ(size, 30000);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size), pcm);
  EXPECT_EQ(f.samplesPerSec, 11025u);
  // The caller owns the returned block and frees it with QZ_FREE.
  QZ_FREE(block);
}

TEST(WavDecoderTest, WavImageHeaderAndRoundTrip) {
  const Bytes pcm = Ramp(777);
  WaveFormatRecord f{1, 1, 44100, 88200, 2, 16, 0};
  for (int formatSize : {18, 16}) {
    void* block = nullptr;
    int64_t size = 0;
    ASSERT_EQ(BuildWavImageInMemory(&block, &size, &f, formatSize, pcm.data(), int64_t(pcm.size())), 0);
    const Bytes image(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    QZ_FREE(block);
    // The header is 12 bytes of RIFF header, 8 of fmt header, the format body and 8 of data
    // header: 28 + 16 = 44 or 28 + 18 = 46.
    const size_t header = formatSize == 18 ? 46 : 44;
    ASSERT_EQ(image.size(), header + pcm.size());
    EXPECT_EQ(Slice(image, header, pcm.size()), pcm);
    // The RIFF size counts the form id, both chunk headers, the format body and the PCM. For the
    // 18-byte format that is 4 + 8 + 18 + 8 + 777 = 815. Only the low three bytes are compared.
    EXPECT_EQ(image[4] | image[5] << 8 | image[6] << 16, int(formatSize + pcm.size() + 20));
    EXPECT_EQ(image[16], formatSize);
    // The data chunk id follows the 12-byte RIFF header, the 8-byte fmt header and the format
    // body.
    EXPECT_EQ(std::string(image.begin() + 20 + formatSize, image.begin() + 24 + formatSize), "data");

    // Opening the built image checks that the decoder accepts it and returns the same format and
    // PCM.
    MemoryDecoder d(image);
    ASSERT_EQ(d.result, 0);
    WaveFormatRecord back;
    GetSoundDecoderFormat(&d.state, &back);
    EXPECT_TRUE(SameWaveFormat(back, f)) << formatSize;
    EXPECT_EQ(d.ReadAll(), pcm);
  }
}

TEST(WavDecoderTest, SamplesToMilliseconds) {
  struct Case {
    int64_t samples, rate, ms;
  };
  // The result truncates: 22049 x 1000 / 22050 is 999.95, which gives 999. A rate of 0 gives 0
  // instead of dividing. The INT64_MAX / 10 case must come out exact even though samples x 1000
  // does not fit in 64 bits.
  const Case cases[] = {
      {44100, 44100, 1000},
      {22049, 22050, 999},
      {1, 0, 0},
      {0, 8000, 0},
      {INT64_MAX / 10, 1000, INT64_MAX / 10},  // samples x 1000 overflows 64 bits
      {int64_t(1) << 40, 48000, (int64_t(1) << 40) * 1000 / 48000},
  };
  for (const Case& c : cases) EXPECT_EQ(SamplesToMilliseconds(c.samples, c.rate), c.ms) << c.samples << "/" << c.rate;
}

class WholeFileTest : public qztest::StartDirectoryTest {};

TEST_F(WholeFileTest, ReadsFilesAndStreamsWhole) {
  Write("snd/a.wav", "RIFF and more");
  void* block = nullptr;
  int64_t size = 0;
  // The file was written as snd/a.wav but is found by an uppercase name with a backslash, so the
  // lookup ignores case and accepts that separator.
  ASSERT_EQ(ReadWholeFileToMemory("SND\\A.WAV", &block, &size), 0);
  EXPECT_EQ(std::string(static_cast<char*>(block), size_t(size)), "RIFF and more");
  QZ_FREE(block);

  EXPECT_EQ(ReadWholeFileToMemory("snd\\missing.wav", &block, &size), -1);
  // A failed open returns -1 and logs a message that contains the path as given.
  EXPECT_NE(Log().find("右記のファイルのオープンに失敗しました：snd\\missing.wav"), std::string::npos);

  const Bytes bytes = Ramp(5000);
  MemoryStreamRecord* record = CreateMemoryStream(bytes.data(), bytes.size());
  StreamDescriptor stream{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
  // The stream is left at offset 1234, yet all 5000 bytes come back, so the whole-stream read does
  // not depend on the current position.
  MemStreamSeek(record, 1234, 0);
  ASSERT_EQ(ReadWholeStreamToMemory(&stream, &block, &size), 0);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size), bytes);
  QZ_FREE(block);

  // With allocation failure forced, the whole-stream read returns -1 and logs a memory message.
  // The call with -1 comes before the stream is closed.
  FailTrackedAllocationForTest(0);
  EXPECT_EQ(ReadWholeStreamToMemory(&stream, &block, &size), -1);
  EXPECT_NE(Log().find("ストリームの読み込みに必要なメモリの確保に失敗しました"), std::string::npos);
  FailTrackedAllocationForTest(-1);
  CloseMemoryStream(record);
}

}  // namespace
