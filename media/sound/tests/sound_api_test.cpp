// The sound handle table and the sound API on the manual device: handle numbers and their
// checks, load modes, copies in rotation, volumes as heard, loop positions, loading from
// files and memory with their failures, and what deleting frees.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "media/core/memory.h"
#include "media/sound/tests/support/sound_handle_fixture.h"
#include "testing/temp_dir.h"

namespace {

using qztest::Ramp;
using qztest::Slice;
using qztest::Wav;
using sndfix::Bytes;

class SoundApiTest : public qztest::SoundHandleTest {
 protected:
  // A file in the current directory (the log's temporary one).
  static void WriteFile(const char* name, const Bytes& bytes) {
    qztest::WriteWholeFile(name, std::string(bytes.begin(), bytes.end()));
  }
  // A constant 16-bit mono sound.
  static Bytes Constant(int frames, int16_t value) { return Wav(std::vector<int16_t>(size_t(frames), value)); }
};

TEST_F(SoundApiTest, EveryOperationRefusesBadHandlesAndAStoppedSystem) {
  const int h = Load(Constant(441, 1000), kSoundLoadWhole);
  ASSERT_NE(h, -1);
  const int check = (h >> 16) & 0x7FF;
  const int bad[] = {-1, (h & 0x7FFFFFF) | 0x08000000, (h & ~0xFFFF) | 0x9000, MakeSoundHandle(check, 77),
                     MakeSoundHandle((check + 1) & 0x7FF, h & 0xFFFF)};
  auto all = [](int handle) {
    return std::vector<int>{PlaySoundHandle(handle, kSoundPlayBack, 1), StopSound(handle), IsSoundPlaying(handle),
                            SetSoundVolume(100, handle), SetSoundLoopPosition(0, handle),
                            GetSoundLengthSamples(handle), GetSoundLengthMs(handle),
                            GetSoundPlayPositionMs(handle), DeleteSound(handle)};
  };
  for (int handle : bad) EXPECT_EQ(all(handle), std::vector<int>(9, -1)) << std::hex << handle;
  EXPECT_EQ(GetSoundLengthSamples(h), 441);
  EXPECT_EQ(GetSoundLengthMs(h), 10);

  ASSERT_EQ(EndSoundSystem(), 0);
  EXPECT_EQ(all(h), std::vector<int>(9, -1));
  EXPECT_EQ(AddSoundHandle(-1), -1);
  EXPECT_EQ(LoadSoundFile("x.wav", 1, -1), -1);
  const Bytes file = Constant(441, 1);
  EXPECT_EQ(LoadSoundFromMemory(file.data(), file.size(), 1, -1), -1);
  EXPECT_EQ(DeleteAllSounds(), -1);
}

TEST_F(SoundApiTest, LoadModes) {
  struct Case {
    int mode, result, stored;
  } cases[] = {{3, 0, 3}, {-1, -1, 3}, {4, -1, 3}, {1, 0, 0}, {2, 0, 2}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetSoundLoadMode(c.mode), c.result) << c.mode;
    EXPECT_EQ(GetSoundLoadMode(), c.stored) << c.mode;
  }
}

// The check counter runs 0..2047 over every new handle; an old handle of a slot used
// again is refused until the counter has come round to its number.
TEST_F(SoundApiTest, HandleNumbersSlotsAndTheCheckCounter) {
  const int first = AddSoundHandle(-1);
  ASSERT_NE(first, -1);
  EXPECT_EQ(first & 0x78000000, kSoundHandleType);
  EXPECT_EQ(first & 0xFFFF, 0);
  ASSERT_EQ(DeleteSound(first), 0);
  for (int i = 1; i < 2048; ++i) {
    const int h = AddSoundHandle(-1);
    ASSERT_EQ(h & 0xFFFF, 0);
    ASSERT_NE(h, first);
    ASSERT_EQ(IsSoundPlaying(first), -1);
    ASSERT_EQ(DeleteSound(h), 0);
  }
  const int again = AddSoundHandle(-1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(IsSoundPlaying(first), 0);
  ASSERT_EQ(DeleteSound(again), 0);

  // Given back, a handle takes its own slot and number while the slot is free.
  EXPECT_EQ(AddSoundHandle(first), first);
  EXPECT_NE(AddSoundHandle(first), first);  // taken: a new one
  EXPECT_EQ(AddSoundHandle(MakeSoundHandle(5, 40000)), -1);
  EXPECT_EQ(AddSoundHandle(-7), -1);
}

TEST_F(SoundApiTest, TheHighWaterIndexFollowsTheHighestUsedSlot) {
  SoundHandleTable& t = g_soundHandles;
  int h[4];
  for (int& x : h) x = AddSoundHandle(-1);
  EXPECT_EQ(t.highWater, 4);
  ASSERT_EQ(DeleteSound(h[1]), 0);
  EXPECT_EQ(t.highWater, 4);
  ASSERT_EQ(DeleteSound(h[2]), 0);
  ASSERT_EQ(DeleteSound(h[3]), 0);
  EXPECT_EQ(t.highWater, 1);  // one past slot 0
  EXPECT_EQ(AddSoundHandle(-1) & 0xFFFF, 1);

  // At the top the free slots are searched from 0; a full table refuses.
  t.highWater = kMaxSoundHandles;
  ASSERT_EQ(DeleteSound(h[0]), 0);
  EXPECT_EQ(AddSoundHandle(-1) & 0xFFFF, 0);
  EXPECT_EQ(t.highWater, kMaxSoundHandles);
  const int used = t.usedCount;
  t.usedCount = kMaxSoundHandles;
  EXPECT_EQ(AddSoundHandle(-1), -1);
  EXPECT_TRUE(Logged("サウンドの数が許容量を越えました\n"));
  t.usedCount = used;
  t.highWater = 2;
  EXPECT_EQ(DeleteAllSounds(), 0);
  EXPECT_EQ(t.usedCount, 0);
  EXPECT_EQ(t.highWater, 0);
}

TEST_F(SoundApiTest, VolumesInHundredthsOfADecibelAsHeard) {
  const int h = Load(Constant(44100, 10000), kSoundLoadWhole);
  struct Case {
    int volume, millibels;
  } cases[] = {{-5, -10000}, {0, -10000}, {1, -2406}, {128, -299}, {254, -1}, {255, 0}, {256, 0}, {100000, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(SetSoundVolume(c.volume, h), 0);
    EXPECT_EQ(Record(h)->volume, c.millibels) << c.volume;
    int32_t onBuffer = 1;
    plat::SoundBufferGetVolume(Record(h)->buffers[0].buffer, onBuffer);
    EXPECT_EQ(onBuffer, c.millibels) << c.volume;
  }
  // Heard: 10000 at 128 is 10000 x 10^(-299/2000); silent at 0.
  ASSERT_EQ(SetSoundVolume(128, h), 0);
  ASSERT_EQ(PlaySoundHandle(h, kSoundPlayBack, 1), 0);
  EXPECT_NEAR(Render(10)[0], 10000 * std::pow(10.0, -299 / 2000.0), 1.0);
  ASSERT_EQ(SetSoundVolume(0, h), 0);
  EXPECT_EQ(Render(10), std::vector<int16_t>(20, 0));
}

// Plays take the copies in turn; with the top flag 0 a copy that still plays is left
// alone, and a stopped copy resumes where the copy played last stands.
TEST_F(SoundApiTest, CopiesPlayInTurn) {
  const std::vector<int16_t> ramp = Ramp(44100, 1);
  const Bytes file = Wav(ramp);
  WriteFile("many.wav", file);
  SetSoundLoadMode(kSoundLoadWhole);
  struct Case {
    int copies, made;
  } cases[] = {{25, 10}, {0, 1}, {-3, 1}, {3, 3}};
  for (const Case& c : cases) {
    const int h = LoadSoundFile("many.wav", c.copies, -1);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Record(h)->copyCount, c.made) << c.copies;
    EXPECT_EQ(DeleteSound(h), 0);
  }
  EXPECT_EQ(LoadSoundFromMemory(file.data(), file.size(), 11, -1), -1);

  const int h = Load(Constant(44100, 1000), kSoundLoadWhole, 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PlaySoundHandle(h, kSoundPlayBack, 0), 0);
  EXPECT_EQ(Render(2), std::vector<int16_t>(4, 3000));  // three copies, not four
  EXPECT_EQ(Record(h)->lastCopy, 1);
  EXPECT_EQ(PlaySoundHandle(h, kSoundPlayBack, 1), 0);  // copy 2 starts again
  EXPECT_EQ(Render(1), std::vector<int16_t>(2, 3000));

  // One copy: stopped and played with the flag 0 it goes on, with 1 from the top.
  const int one = Load(file, kSoundLoadWhole, 1);
  ASSERT_EQ(StopSound(h), 0);
  ASSERT_EQ(PlaySoundHandle(one, kSoundPlayBack, 1), 0);
  Render(100);
  EXPECT_EQ(GetSoundPlayPositionMs(one), 2);
  ASSERT_EQ(StopSound(one), 0);
  EXPECT_EQ(IsSoundPlaying(one), 0);
  ASSERT_EQ(PlaySoundHandle(one, kSoundPlayBack, 0), 0);
  EXPECT_EQ(Render(1)[0], ramp[100]);
  ASSERT_EQ(PlaySoundHandle(one, kSoundPlayBack, 1), 0);
  EXPECT_EQ(Render(1)[0], ramp[0]);
  // Looping play goes round.
  ASSERT_EQ(PlaySoundHandle(one, kSoundPlayLoop, 1), 0);
  Render(44100);
  EXPECT_EQ(IsSoundPlaying(one), 1);
  EXPECT_EQ(Render(1)[0], ramp[0]);
}

// 181 s of sound or more streams even in load mode 0; 180.9 s loads whole. 8000 Hz 8-bit
// mono keeps the fixtures small.
TEST_F(SoundApiTest, LongSoundsStreamInLoadModeZero) {
  struct Case {
    int bytes, kind, ms;
  } cases[] = {{1448000, kSoundKindStream, 181000}, {1447200, kSoundKindPlain, 180900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Bytes pcm(size_t(c.bytes));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 7);
    const Bytes file = sndfix::PcmWav(8000, 1, 8, pcm);
    const int h = Load(file, kSoundLoadWhole);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Record(h)->kind, c.kind);
    EXPECT_EQ(GetSoundLoadMode(), kSoundLoadWhole);
    EXPECT_EQ(GetSoundLengthSamples(h), c.bytes);
    EXPECT_EQ(GetSoundLengthMs(h), c.ms);
    EXPECT_EQ(DeleteSound(h), 0);
  }
}

// A loop position turns a plain sound into a stream under the same handle, which keeps
// its volume, pan and frequency. Positions outside the sound are refused; -1 clears.
TEST_F(SoundApiTest, LoopPositions) {
  const std::vector<int16_t> ramp = Ramp(4410, 2);
  const int h = Load(Wav(ramp), kSoundLoadWhole, 3);
  struct Case {
    int position, result;
  } refused[] = {{4410, -1}, {100000, -1}, {-2, -1}, {INT32_MIN, -1}};
  for (const Case& c : refused) EXPECT_EQ(SetSoundLoopPosition(c.position, h), c.result) << c.position;
  EXPECT_EQ(Record(h)->kind, kSoundKindPlain);
  EXPECT_EQ(SetSoundLoopPosition(-1, h), 0);
  EXPECT_EQ(Record(h)->kind, kSoundKindPlain);

  ASSERT_EQ(SetSoundVolume(128, h), 0);
  Record(h)->pan = 500;
  Record(h)->frequency = 22050;
  ASSERT_EQ(SetSoundLoopPosition(4409, h), 0);
  const SoundHandleRecord* r = Record(h);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, kSoundKindStream);
  EXPECT_EQ(r->volume, -299);
  EXPECT_EQ(r->pan, 500);
  EXPECT_EQ(r->frequency, 22050);
  EXPECT_EQ(r->stream.sources[0].loopStartSample, 4409);
  EXPECT_EQ(r->stream.sources[0].loopCount, kStreamLoopForEver);
  EXPECT_EQ(r->stream.sources[0].decoder.prefetchTarget, 4409 * 2);
  EXPECT_EQ(GetSoundLengthSamples(h), 4410);
  ASSERT_EQ(PlaySoundHandle(h, kSoundPlayLoop, 1), 0);
  uint32_t frequency = 0;
  plat::SoundBufferGetFrequency(r->buffers[0].buffer, frequency);
  EXPECT_EQ(frequency, 22050u);

  EXPECT_EQ(SetSoundLoopPosition(-1, h), 0);
  EXPECT_EQ(r->stream.sources[0].loopCount, 0);
  EXPECT_EQ(r->stream.sources[0].loopStartSample, 0);
}

TEST_F(SoundApiTest, LoadFailuresLogTheirLinesAndLeaveNoHandle) {
  WriteFile("bad.wav", Bytes(64, 0x41));
  // MPEG audio whose data hold no frame: the decoder takes the file and gives nothing.
  WriteFile("empty.wav", sndfix::MpegWav(Bytes(4000, 0), 22050, 2, 8000));
  const Bytes good = Wav(Ramp(441, 3));
  WriteFile("good.wav", good);
  struct Case {
    int mode;
    const char* name;
    std::vector<const char*> lines;
  } cases[] = {
      {0, "missing.wav", {"右記のファイルのオープンに失敗しました：missing.wav\n", "右記の音声ファイルのロードに失敗しました_1：missing.wav\n"}},
      {0, "bad.wav", {"音声ファイルのＰＣＭへの変換に失敗しました", "右記の音声ファイルのロードに失敗しました_2：bad.wav\n"}},
      {0, "empty.wav", {"音声ファイルのＰＣＭへの変換に失敗しました", "右記の音声ファイルのロードに失敗しました_2：empty.wav\n"}},
      {2, "missing.wav", {"右記のＷＡＶファイルのロードに失敗しました：missing.wav \n"}},
      {3, "bad.wav", {"音声データのオープンに失敗しました", "右記のＷＡＶファイルのセットアップに失敗しました：bad.wav \n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.name);
    const int used = g_soundHandles.usedCount;
    const int64_t blocks = GetTrackedLiveCount();
    SetSoundLoadMode(c.mode);
    const size_t mark = LogSize();
    EXPECT_EQ(LoadSoundFile(c.name, 1, -1), -1);
    for (const char* line : c.lines) EXPECT_TRUE(Logged(line, mark)) << plat::Cp932ToUtf8Lossy(line);
    EXPECT_EQ(g_soundHandles.usedCount, used);
    EXPECT_EQ(GetTrackedLiveCount(), blocks);
  }
  // Every mode loads the good file, by its Windows name, and frees all at the delete.
  for (int mode : {0, 2, 3}) {
    const int64_t blocks = GetTrackedLiveCount();
    SetSoundLoadMode(mode);
    const int h = LoadSoundFile(".\\GOOD.WAV", 2, -1);
    ASSERT_NE(h, -1) << mode;
    EXPECT_EQ(Record(h)->kind, mode == 0 ? kSoundKindPlain : kSoundKindStream);
    EXPECT_EQ(GetSoundLengthSamples(h), 441);
    ASSERT_EQ(PlaySoundHandle(h, kSoundPlayBack, 1), 0);
    EXPECT_EQ(Pump(441), Ramp(441, 3)) << mode;
    EXPECT_EQ(DeleteSound(h), 0);
    EXPECT_EQ(GetTrackedLiveCount(), blocks) << mode;
  }
}

// A plain sound loaded with a share handle makes more copies of that sound: the data
// given are not written over the share's bytes, which live as long as either handle.
TEST_F(SoundApiTest, APlainShareGivesMoreCopiesOfTheSameSound) {
  const std::vector<int16_t> a = Ramp(4410, 4);
  const int first = Load(Wav(a), kSoundLoadWhole, 2);
  const int64_t blocks = GetTrackedLiveCount();
  const int second = Load(Wav(Ramp(4410, 5)), kSoundLoadWhole, 3, first);
  ASSERT_NE(second, -1);
  EXPECT_EQ(Record(second)->copyCount, 3);
  EXPECT_EQ(Record(second)->pcm, Record(first)->pcm);
  EXPECT_EQ(*Record(first)->pcmReferences, 2);
  ASSERT_EQ(PlaySoundHandle(first, kSoundPlayBack, 1), 0);
  EXPECT_EQ(Pump(4410), a);
  ASSERT_EQ(DeleteSound(first), 0);
  ASSERT_EQ(PlaySoundHandle(second, kSoundPlayBack, 1), 0);
  EXPECT_EQ(Pump(4410), a);
  ASSERT_EQ(DeleteSound(second), 0);
  EXPECT_LT(GetTrackedLiveCount(), blocks);
  // A share that is no plain sound is refused.
  const int stream = Load(Wav(a), kSoundLoadStreamFromMemory);
  EXPECT_EQ(Load(Wav(a), kSoundLoadWhole, 1, stream), -1);
}

}  // namespace
