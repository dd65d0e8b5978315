// Stream sounds on the manual device: the ring's sizes and passes, loops, sources in
// sequence, the end, shared rings and their deletion, each checked on the rendered
// samples with the refills run in step with the rendering.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media/core/library_state.h"
#include "media/sound/tests/support/sound_handle_fixture.h"

namespace {

using qztest::Concat;
using qztest::Ramp;
using qztest::Slice;
using qztest::Wav;
using sndfix::Bytes;

using StreamSoundTest = qztest::SoundHandleTest;

// A 44100 Hz 16-bit stereo stream: avg 176400, block align 4. Each row renders, then runs
// one pass; the pass tops the ring up to 0.375 s ahead of the cursor in 1/512 s, writes
// 1/8 s when it is ahead that far already, and nothing when the cursor has left the
// window (an underrun), until the cursor is back inside it.
TEST_F(StreamSoundTest, TheRingPrimesThreeQuartersOfASecondAndTopsUpByTheCursor) {
  const std::vector<int16_t> samples = Ramp(2 * 44100 * 3, 1);
  const int h = Load(Wav(samples, 2), kSoundLoadStreamFromMemory);
  ASSERT_NE(h, -1);
  const StreamSoundState& s = Record(h)->stream;
  EXPECT_EQ(s.bufferBytes, 176400u);
  EXPECT_EQ(s.writeOffset, 132300);
  EXPECT_EQ(s.windowStart, 0);
  ASSERT_EQ(PlaySoundHandle(h, kSoundPlayBack, 1), 0);

  struct Row {
    int frames;            // rendered before the pass
    int result;            // of UpdateStreamSound
    int32_t writeOffset;   // after the pass
    int32_t windowStart;
  } rows[] = {
      {22050, 0, 154348, 22048},  // 0.25 s behind: ahead 128, (192 - 128) x 176400 / 512 = 22050 -> 22048
      {0, 0, 154692, 22392},      // ahead 191: 344
      {0, 0, 340, 44440},         // ahead 192: 1/8 s, across the ring's end
      {22050, 0, 66488, 110588},  // cursor 0 in the wrapped window, ahead 0: 66148
      {22050, -1, 66488, 110588}, // cursor 88200 lies between the write offset and the window: skipped
      {11025, 0, 88536, 132636},  // cursor 132300 is inside again: ahead 320, 1/8 s
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.writeOffset);
    if (row.frames > 0) Render(row.frames);
    EXPECT_EQ(UpdateStreamSound(h), row.result);
    EXPECT_EQ(s.writeOffset, row.writeOffset);
    EXPECT_EQ(s.windowStart, row.windowStart);
  }
}

// A sound of 1.5 s with its loop position at 1 s: the head plays once, then the last half
// second over and over; the position played goes back to the loop position each time.
// Outside looping play the loop position is not used: the sound plays once and stops.
TEST_F(StreamSoundTest, ALoopPositionRepeatsTheRestInLoopingPlayOnly) {
  const std::vector<int16_t> samples = Ramp(66150, 2);
  const std::vector<int16_t> body = Slice(samples, 44100, 66150);
  for (int mode : {kSoundLoadStreamFromMemory, kSoundLoadWhole}) {
    SCOPED_TRACE(mode);
    const int h = Load(Wav(samples), mode);
    ASSERT_EQ(SetSoundLoopPosition(44100, h), 0);
    EXPECT_EQ(Record(h)->kind, kSoundKindStream);
    ASSERT_EQ(PlaySoundHandle(h, kSoundPlayLoop, 1), 0);
    EXPECT_EQ(Pump(99225), Slice(Concat({samples, body, body}), 0, 99225));  // 2.25 s
    EXPECT_EQ(GetSoundPlayPositionMs(h), 1250);
    EXPECT_EQ(Pump(44100), Slice(Concat({body, body, body}), 11025, 11025 + 44100));
    EXPECT_EQ(IsSoundPlaying(h), 1);

    ASSERT_EQ(PlaySoundHandle(h, kSoundPlayBack, 1), 0);
    EXPECT_EQ(Pump(88200), Concat({samples, std::vector<int16_t>(22050, 0)}));
    EXPECT_EQ(IsSoundPlaying(h), 0);
    EXPECT_EQ(DeleteSound(h), 0);
  }
}

// Sources play in order, each as often as its loop count says; outside looping play 1/8 s
// of silence follows and the ring stops once the cursor has crossed the end, ready to
// play again from the first source. Looping play goes from the last source to the first.
TEST_F(StreamSoundTest, SourcesPlayInSequenceThenTheStreamEndsOrWraps) {
  const std::vector<int16_t> a = Ramp(15000, 3), b = Ramp(9000, 4), c = Ramp(20000, 5);
  const Bytes wa = Wav(a), wb = Wav(b), wc = Wav(c);
  struct Case {
    const char* name;
    std::vector<std::pair<const Bytes*, int>> sources;
    int playType;
    std::vector<int16_t> expected;
  } cases[] = {
      // The data end 200 bytes before the ring's end: the cursor crosses both in one pass.
      {"three in order", {{&wa, 0}, {&wb, 0}, {&wc, 0}}, kSoundPlayBack, Concat({a, b, c})},
      {"loop count 2", {{&wa, 2}, {&wb, 0}}, kSoundPlayBack, Concat({a, a, a, b})},
      {"looping", {{&wa, 0}, {&wb, 1}}, kSoundPlayLoop, Concat({a, b, b, a, b, b, a, b, b})},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    int h;
    {
      plat::CriticalSectionGuard hold(g_soundLock);
      h = AddSoundHandle(-1);
      for (const auto& [file, loops] : t.sources) {
        ASSERT_EQ(AddMemoryStreamSource(file->data(), file->size(), loops, h, kSoundLoadStreamFromMemory, -1), 0);
      }
      ASSERT_EQ(PrepareStreamSound(h), 0);
    }
    const int length = static_cast<int>(t.expected.size());
    ASSERT_EQ(PlaySoundHandle(h, t.playType, 1), 0);
    if (t.playType == kSoundPlayLoop) {
      // The wrap counts as a jump back to the start.
      EXPECT_EQ(Pump(length + 4410), Concat({t.expected, Slice(a, 0, 4410)}));
      EXPECT_EQ(IsSoundPlaying(h), 1);
      EXPECT_EQ(GetSoundPlayPositionMs(h), 100);
      EXPECT_EQ(DeleteSound(h), 0);
      continue;
    }
    // Silence after the end, and the ring stopped within a pass.
    EXPECT_EQ(Pump(length + 1323), Concat({t.expected, std::vector<int16_t>(1323, 0)}));
    EXPECT_EQ(IsSoundPlaying(h), 0);
    const StreamSoundState& s = Record(h)->stream;
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(s.currentSource, 0);
    EXPECT_EQ(s.sourcePosition, 0);
    EXPECT_EQ(GetSoundPlayPositionMs(h), 0);
    // And it plays again from the top.
    ASSERT_EQ(PlaySoundHandle(h, kSoundPlayBack, 0), 0);
    EXPECT_EQ(Pump(length), t.expected);
    EXPECT_EQ(DeleteSound(h), 0);
  }
}

TEST_F(StreamSoundTest, SourcesAreRefusedWithTheirMessages) {
  const Bytes mono = Wav(Ramp(4410, 6)), stereo = Wav(Ramp(8820, 7), 2);
  const int h = Load(mono, kSoundLoadStreamFromMemory);
  const int plain = Load(mono, kSoundLoadWhole);
  struct Case {
    int handle;
    const Bytes* file;
    const char* line;
  } cases[] = {
      {h, &stereo, "フォーマットの違う音声データは同時に使うことは出来ません"},
      {plain, &mono, "ストリーム風サウンドではないサウンドデータが渡されました in AddStreamSound\n"},
      {h, &mono, nullptr},
      {h, &mono, nullptr},
      {h, &mono, "ストリーム風サウンドの制御データ領域がいっぱいです\n"},  // a fourth
  };
  for (const Case& c : cases) {
    const size_t mark = LogSize();
    const int result = AddMemoryStreamSource(c.file->data(), c.file->size(), 0, c.handle, 2, -1);
    EXPECT_EQ(result, c.line == nullptr ? 0 : -1);
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line, mark)) << plat::Cp932ToUtf8Lossy(c.line);
      EXPECT_TRUE(Logged("ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n", mark));
    }
  }
  EXPECT_EQ(Record(h)->stream.sourceCount, 3);
  EXPECT_EQ(GetSoundLengthSamples(h), 3 * 4410);

  // Nothing is added to a stream that plays.
  const int playing = Load(mono, kSoundLoadStreamFromMemory);
  ASSERT_EQ(PlaySoundHandle(playing, kSoundPlayLoop, 1), 0);
  EXPECT_EQ(AddMemoryStreamSource(mono.data(), mono.size(), 0, playing, 2, -1), -1);
  EXPECT_TRUE(Logged("既に再生中のストリームサウンドデータにデータを追加しようとしました\n"));
  EXPECT_EQ(Record(playing)->stream.sourceCount, 1);
  // Nor is a loop position given to a stream of several sources.
  EXPECT_EQ(SetSoundLoopPosition(10, h), -1);
  EXPECT_TRUE(Logged("二つ以上の音声ファイルから作成されたサウンドハンドルにループポイントを指定する事は出来ません\n"));
}

// Two streams of one format through one ring: starting the second halts the first, which
// later goes on from the sample where it was halted; each sets the ring to its own
// volume as it claims it. Deleting the owner waits for its last sharer.
TEST_F(StreamSoundTest, StreamsSharingARingTakeItInTurn) {
  const std::vector<int16_t> a = Ramp(88200, 8), b = Ramp(88200, 9), c = Ramp(88200, 10);
  const int owner = Load(Wav(a), kSoundLoadStreamFromMemory);
  const int sharer = Load(Wav(b), kSoundLoadStreamFromMemory, 1, owner);
  ASSERT_NE(sharer, -1);
  EXPECT_EQ(Record(sharer)->stream.sharedOwner, owner);
  EXPECT_EQ(Record(sharer)->buffers[0].buffer, nullptr);
  EXPECT_EQ(Record(owner)->stream.shareCount, 1);
  // Another format gets a ring of its own.
  const int other = Load(Wav(Ramp(8820, 11), 2), kSoundLoadStreamFromMemory, 1, owner);
  EXPECT_EQ(Record(other)->stream.sharedOwner, -1);
  EXPECT_EQ(Record(owner)->stream.shareCount, 1);

  ASSERT_EQ(PlaySoundHandle(owner, kSoundPlayLoop, 1), 0);
  EXPECT_EQ(Pump(13230), Slice(a, 0, 13230));
  ASSERT_EQ(SetSoundVolume(128, sharer), 0);
  ASSERT_EQ(PlaySoundHandle(sharer, kSoundPlayLoop, 1), 0);
  EXPECT_EQ(IsSoundPlaying(owner), 0);
  EXPECT_EQ(IsSoundPlaying(sharer), 1);
  int32_t volume = 0;
  plat::SoundBufferGetVolume(Record(owner)->buffers[0].buffer, volume);
  EXPECT_EQ(volume, -299);
  ASSERT_EQ(SetSoundVolume(255, sharer), 0);
  EXPECT_EQ(Pump(22050), Slice(b, 0, 22050));

  ASSERT_EQ(PlaySoundHandle(owner, kSoundPlayLoop, 0), 0);
  EXPECT_EQ(IsSoundPlaying(sharer), 0);
  EXPECT_EQ(Pump(13230), Slice(a, 13230, 26460));
  ASSERT_EQ(PlaySoundHandle(sharer, kSoundPlayLoop, 0), 0);
  EXPECT_EQ(Pump(4410), Slice(b, 22050, 26460));

  // The owner's delete waits while any sharer is left; the sharer plays on meanwhile.
  const int second = Load(Wav(c), kSoundLoadStreamFromMemory, 1, owner);
  EXPECT_EQ(Record(owner)->stream.shareCount, 2);
  EXPECT_EQ(DeleteSound(owner), 0);
  ASSERT_NE(Record(owner), nullptr);
  EXPECT_EQ(Record(owner)->stream.deletePending, 1);
  EXPECT_EQ(Pump(4410), Slice(b, 26460, 30870));
  EXPECT_EQ(DeleteSound(sharer), 0);
  ASSERT_NE(Record(owner), nullptr);  // the second sharer still plays through it
  ASSERT_EQ(PlaySoundHandle(second, kSoundPlayBack, 1), 0);
  EXPECT_EQ(Pump(4410), Slice(c, 0, 4410));
  const int used = g_soundHandles.usedCount;
  EXPECT_EQ(DeleteSound(second), 0);
  EXPECT_EQ(Record(owner), nullptr);
  EXPECT_EQ(g_soundHandles.usedCount, used - 2);
  EXPECT_EQ(Render(441), std::vector<int16_t>(882, 0));
}

// Play type 0 returns once the sound has ended, or at once when the program is asked to
// end; a thread stands in for the output and the sound thread meanwhile.
TEST_F(StreamSoundTest, PlayTypeZeroWaitsForTheEnd) {
  const Bytes file = Wav(Ramp(8820, 12));
  for (int mode : {kSoundLoadWhole, kSoundLoadStreamFromMemory}) {
    SCOPED_TRACE(mode);
    const int h = Load(file, mode);
    std::atomic<bool> done{false};
    std::thread output([&done] {
      while (!done.load()) {
        int16_t mix[2 * 441];
        RenderManualSound(mix, 441);
        Refill();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    EXPECT_EQ(PlaySoundHandle(h, kSoundPlayWait, 1), 0);
    EXPECT_EQ(IsSoundPlaying(h), 0);
    done = true;
    output.join();

    g_libEndRequest = 1;
    EXPECT_EQ(PlaySoundHandle(h, kSoundPlayWait, 1), 0);
    EXPECT_EQ(IsSoundPlaying(h), 1);
    g_libEndRequest = 0;
    EXPECT_EQ(DeleteSound(h), 0);
  }
}

}  // namespace
