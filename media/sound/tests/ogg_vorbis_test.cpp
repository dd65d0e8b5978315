// Ogg Vorbis through vorbisfile (decoder kind 2): the format it gives, PCM equal to
// ov_read's, seeks, chained files, holes in the data, the caller's stream left open, and
// setup headers refused at the open.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include "media/core/memory.h"
#include "media/sound/tests/decoder_test_support.h"

namespace {

using sndfix::Bytes;
using sndtest::MemoryDecoder;
using sndtest::Slice;

TEST(OggVorbisTest, MonoAt22050GivesItsFormatAndOvReadsPcm) {
  const Bytes file = sndfix::VorbisEncode(22050, 1, sndfix::Signal(30000, 1));
  const Bytes reference = sndfix::VorbisReference(file);
  ASSERT_FALSE(reference.empty());
  MemoryDecoder d(file);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.state.kind, kSoundDecoderOggVorbis);
  EXPECT_EQ(d.state.workSize, 4096);
  WaveFormatRecord f;
  GetSoundDecoderFormat(&d.state, &f);
  EXPECT_TRUE(SameWaveFormat(f, WaveFormatRecord{1, 1, 22050, 44100, 2, 16, 0}));
  EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), int64_t(reference.size()));
  EXPECT_EQ(d.ReadAll(777), reference);
}

TEST(OggVorbisTest, OneByteSamplesWhenTheWidthIsOne) {
  g_oggSampleWidth = 1;
  MemoryDecoder d(sndfix::VorbisEncode(8000, 2, sndfix::Signal(8000, 2)));
  g_oggSampleWidth = 2;
  ASSERT_EQ(d.result, 0);
  WaveFormatRecord f;
  GetSoundDecoderFormat(&d.state, &f);
  EXPECT_TRUE(SameWaveFormat(f, WaveFormatRecord{1, 2, 8000, 16000, 2, 8, 0}));
  const Bytes pcm = d.ReadAll();
  EXPECT_EQ(int64_t(pcm.size()), GetSoundDecoderPcmBytes(&d.state));
  // Unsigned samples around 128.
  int64_t sum = 0;
  for (uint8_t b : pcm) sum += b;
  EXPECT_NEAR(double(sum) / double(pcm.size()), 128.0, 4.0);
}

TEST(OggVorbisTest, SeeksLandOnTheSample) {
  const Bytes file = sndfix::VorbisEncode(44100, 2, sndfix::Signal(44100 * 2, 2, 7));
  const Bytes reference = sndfix::VorbisReference(file);
  MemoryDecoder d(file);
  ASSERT_EQ(d.result, 0);
  for (int64_t sample : {20000, 4, 0, 88000, 44100, 12345}) {
    SeekSoundDecoder(&d.state, sample == 0 ? 500 : 0);
    ASSERT_EQ(SeekSoundDecoder(&d.state, sample), 0);
    EXPECT_EQ(d.state.position, sample * 4);
    EXPECT_EQ(d.Read(10000), Slice(reference, size_t(sample * 4), 10000)) << sample;
  }
}

TEST(OggVorbisTest, ChainedFilesPlayOnePcmAfterTheOther) {
  Bytes file = sndfix::VorbisEncode(22050, 2, sndfix::Signal(20000, 2, 1), 1);
  const Bytes second = sndfix::VorbisEncode(22050, 2, sndfix::Signal(15000, 2, 2), 2);
  const size_t firstBytes = sndfix::VorbisReference(file).size();
  file.insert(file.end(), second.begin(), second.end());
  const Bytes reference = sndfix::VorbisReference(file);
  ASSERT_EQ(reference.size(), firstBytes + sndfix::VorbisReference(second).size());
  MemoryDecoder d(file);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), int64_t(reference.size()));
  EXPECT_EQ(d.ReadAll(), reference);
  // Into the second link and back into the first.
  SeekSoundDecoder(&d.state, 25000);
  EXPECT_EQ(d.Read(4000), Slice(reference, 100000, 4000));
  SeekSoundDecoder(&d.state, 100);
  EXPECT_EQ(d.Read(4000), Slice(reference, 400, 4000));
}

TEST(OggVorbisTest, AHoleInTheDataIsSteppedOver) {
  Bytes file = sndfix::VorbisEncode(22050, 1, sndfix::Signal(22050 * 3, 1, 4));
  const size_t whole = sndfix::VorbisReference(file).size();
  // Damage a page in the middle: its checksum fails and vorbisfile reports a hole.
  size_t page = 0;
  for (size_t at = file.size() / 2; at + 4 < file.size(); ++at) {
    if (std::equal(file.begin() + at, file.begin() + at + 4, "OggS")) {
      page = at;
      break;
    }
  }
  ASSERT_NE(page, 0u);
  file[page + 40] ^= 0x55;
  const Bytes reference = sndfix::VorbisReference(file);
  ASSERT_LT(reference.size(), whole);
  MemoryDecoder d(file);
  ASSERT_EQ(d.result, 0);
  const Bytes pcm = d.ReadAll(1000);
  EXPECT_EQ(pcm, reference);
  EXPECT_GT(pcm.size(), whole / 2);  // the data after the hole still play
}

// Memory-stream operations that count the decoder's calls of close.
int g_closes = 0;
int CountingClose(uintptr_t) {
  ++g_closes;
  return 0;
}

TEST(OggVorbisTest, ClosingTheDecoderLeavesTheStreamOpen) {
  const Bytes file = sndfix::VorbisEncode(22050, 1, sndfix::Signal(5000, 1));
  MemoryStreamRecord* record = CreateMemoryStream(file.data(), file.size());
  StreamInterface functions = *GetMemoryStreamFunctions();
  functions.close = &CountingClose;
  const StreamDescriptor stream{functions, reinterpret_cast<uintptr_t>(record)};
  SoundDecoderState state{};
  ASSERT_EQ(SelectSoundDecoder(&stream, &state), 0);
  ASSERT_EQ(state.kind, kSoundDecoderOggVorbis);
  uint8_t buffer[100];
  EXPECT_EQ(ReadSoundDecoderPcm(&state, buffer, 100), 100);
  g_closes = 0;
  EXPECT_EQ(CloseSoundDecoder(&state), 0);
  EXPECT_EQ(g_closes, 0);
  EXPECT_EQ(MemStreamSeek(record, 0, 0), 0);
  EXPECT_EQ(MemStreamRead(buffer, 1, 4, record), 4u);
  EXPECT_EQ(std::string(buffer, buffer + 4), "OggS");
  CloseMemoryStream(record);
}

TEST(OggVorbisTest, ChannelsTheSoundDeviceCannotPlayAreRefused) {
  const Bytes file = sndfix::VorbisEncode(22050, 3, sndfix::Signal(5000, 3));
  MemoryStreamRecord* record = CreateMemoryStream(file.data(), file.size());
  SoundDecoderState state{};
  state.stream = {*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
  const int live = GetTrackedLiveCount();
  EXPECT_EQ(OpenOggVorbisStream(&state), -1);
  EXPECT_EQ(state.vorbisOpen, 0);
  EXPECT_EQ(GetTrackedLiveCount(), live);
  CloseMemoryStream(record);
}

// The length vorbisfile reports comes from the last page's granule position, which a
// file may set to anything (with its checksum made to match): the decode to memory takes
// as much memory as the data give, not as the claim says.
TEST(OggVorbisTest, ALengthClaimedByTheLastPageIsNotAllocatedWhole) {
  Bytes file = sndfix::VorbisEncode(22050, 1, sndfix::Signal(22050, 1, 5));
  size_t last = 0;
  for (size_t at = 0; at + 27 < file.size(); ++at) {
    if (std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "OggS")) last = at;
  }
  ogg_page page;
  page.header = &file[last];
  page.header_len = 27 + file[last + 26];
  page.body = &file[last] + page.header_len;
  page.body_len = long(file.size() - last) - page.header_len;
  const int64_t claimed = 400000000;
  for (int i = 0; i < 8; ++i) file[last + 6 + size_t(i)] = uint8_t(claimed >> (8 * i));
  ogg_page_checksum_set(&page);
  const Bytes reference = sndfix::VorbisReference(file);

  MemoryDecoder d(file);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(GetSoundDecoderPcmBytes(&d.state), claimed * 2);
  const int64_t before = GetTrackedTotalSize();
  void* block = nullptr;
  int64_t size = 0;
  WaveFormatRecord format;
  ASSERT_EQ(DecodeSoundToMemory(&d.state, &format, &block, &size), 0);
  EXPECT_LE(GetTrackedTotalSize() - before, int64_t{1} << 20);  // not 800 MB
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size), reference);
  QZ_FREE(block);
}

// The file with the first codebook's first codeword made 1 bit long, so that its lengths
// claim more than the whole code space; the page's checksum is made good again.
Bytes WithOverfullCodebook(Bytes file) {
  const char setup[] = "\x05vorbis";
  const auto at = std::search(file.begin(), file.end(), setup, setup + 7);
  EXPECT_NE(at, file.end());
  if (at == file.end()) return {};
  const size_t packet = size_t(at - file.begin());
  // Type, "vorbis", the book count, then the first book: sync, dimensions, entries and
  // the ordered and sparse flags (both clear: every entry has 5 bits of length).
  EXPECT_EQ(file[packet + 8] | file[packet + 9] << 8 | file[packet + 10] << 16, 0x564342);
  EXPECT_EQ(file[packet + 16] & 3, 0);
  file[packet + 16] &= 0x83;  // the first length field, bits 2 to 6: 0 is 1 bit
  const char capture[] = "OggS";
  const auto page = std::find_end(file.begin(), at, capture, capture + 4);
  const size_t start = size_t(page - file.begin());
  const long header = 27 + file[start + 26];
  long body = 0;
  for (long i = 27; i < header; ++i) body += file[start + size_t(i)];
  ogg_page p{&file[start], header, &file[start + size_t(header)], body};
  ogg_page_checksum_set(&p);
  return file;
}

// The Vorbis library takes such a header, fails to set up the decoder at the first read,
// and divides by zero at the next: the open refuses the file, whichever link holds it.
TEST(OggVorbisTest, ACodebookOverfillingItsCodeSpaceIsRefusedAtTheOpen) {
  const Bytes good = sndfix::VorbisEncode(22050, 1, sndfix::Signal(5000, 1), 1);
  const Bytes bad = WithOverfullCodebook(sndfix::VorbisEncode(22050, 1, sndfix::Signal(5000, 1), 2));
  ASSERT_FALSE(bad.empty());
  Bytes chained = good;
  chained.insert(chained.end(), bad.begin(), bad.end());
  const struct {
    const char* name;
    Bytes file;
    int result;
  } cases[] = {{"good", good, 0}, {"bad", bad, -1}, {"bad second link", chained, -1}};
  for (const auto& c : cases) {
    const int live = GetTrackedLiveCount();
    {
      MemoryDecoder d(c.file);
      EXPECT_EQ(d.result, c.result) << c.name;
      // The check reads the headers again and leaves the stream where vorbisfile had it.
      if (d.result == 0) {
        EXPECT_EQ(d.ReadAll(), sndfix::VorbisReference(c.file)) << c.name;
      }
    }
    EXPECT_EQ(GetTrackedLiveCount(), live) << c.name;
  }
}

}  // namespace
