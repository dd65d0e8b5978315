// The sound device on its manual backend: cursors, loops, one-shot ends, locks,
// duplicates and the mix, read back sample for sample.
#include "media/platform/sound_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace plat;

// These are Make's default creation flags. Later tests count on buffers made with them accepting
// volume, pan and frequency changes, and on RefuseSoundBufferFlagsForTest(DSBCAPS_CTRLFREQUENCY)
// refusing them.
constexpr uint32_t kCopyFlags = 0x80E2;

// Derives blockAlign as channels x bits / 8 and the byte rate as rate x blockAlign; 44100 Hz
// stereo 16-bit gives 4 bytes a frame and 176400 bytes a second.
SoundPcmFormat Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return SoundPcmFormat{kSoundFormatPcm, channels, rate, rate * align, align, bits};
}

class SoundDeviceTest : public ::testing::Test {
 protected:
  // The manual backend mixes only when RenderManualSoundDevice is called, so cursors and output
  // depend on nothing but the frames rendered. The primary buffer's format sets the mix rate, here
  // 44100 Hz.
  void SetUp() override {
    SelectSoundBackend(SoundDeviceKind::Manual);
    ASSERT_EQ(SoundCreate(&device_), DS_OK);
    ASSERT_EQ(SoundInitialize(device_), DS_OK);
    SoundBufferDescription primary;
    primary.flags = DSBCAPS_PRIMARYBUFFER;
    ASSERT_EQ(SoundCreateBuffer(device_, primary, &primary_), DS_OK);
    ASSERT_EQ(SoundBufferSetFormat(primary_, Pcm(44100, 2, 16)), DS_OK);
  }

  // Restores the default backend selection and switches both test hooks off, so no refusal carries
  // over into the next test.
  void TearDown() override {
    SoundRelease(device_);
    SelectSoundBackend(SoundDeviceKind::Sdl);
    FailSoundDuplicatesAfterForTest(-1);
    RefuseSoundBufferFlagsForTest(0);
  }

  // A buffer of `frames` frames holding the samples given (repeated to fill it).
  SoundBuffer* Make(const SoundPcmFormat& format, uint32_t frames, const std::vector<int>& samples,
                    uint32_t flags = kCopyFlags) {
    SoundBufferDescription d;
    d.flags = flags;
    // The size is in whole frames; for example, 1000 frames of 8-bit mono is 1000 bytes.
    d.bufferBytes = frames * format.blockAlign;
    d.format = format;
    SoundBuffer* b = nullptr;
    EXPECT_EQ(SoundCreateBuffer(device_, d, &b), DS_OK);
    // An empty sample list leaves the buffer as created, which the cursor tests use for large
    // buffers they never read.
    if (b == nullptr || samples.empty()) return b;
    void* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(SoundBufferLock(b, 0, d.bufferBytes, &p, &n, nullptr, nullptr, 0), DS_OK);
    // Samples are counted per channel and cycle through the list, so {128} fills an 8-bit buffer
    // with the value that renders as zero.
    const uint32_t count = frames * format.channels;
    for (uint32_t i = 0; i < count; ++i) {
      const int v = samples[i % samples.size()];
      // 16-bit samples take two bytes each; every other size is written as one byte, which matches
      // the 8-bit buffers used here.
      if (format.bitsPerSample == 16) {
        const int16_t s = static_cast<int16_t>(v);
        std::memcpy(static_cast<uint8_t*>(p) + 2 * i, &s, 2);
      } else {
        static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(v);
      }
    }
    EXPECT_EQ(SoundBufferUnlock(b, p, n, nullptr, 0), DS_OK);
    return b;
  }

  // A 16-bit stereo buffer whose frame i holds (i, -i).
  SoundBuffer* Ramp(uint32_t frames, uint32_t rate = 44100) {
    // Each frame is four bytes, so a cursor of n frames reads back as 4 n bytes.
    std::vector<int> s;
    for (uint32_t i = 0; i < frames; ++i) {
      s.push_back(static_cast<int>(i));
      s.push_back(-static_cast<int>(i));
    }
    return Make(Pcm(rate, 2, 16), frames, s);
  }

  // Output is stereo 16-bit, two samples a frame, and every requested frame must be produced.
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    EXPECT_EQ(RenderManualSoundDevice(out.data(), frames), frames);
    return out;
  }

  // On this backend the play and write cursors are expected to agree.
  static uint32_t Cursor(SoundBuffer* b) {
    uint32_t play = 0, write = 0;
    EXPECT_EQ(SoundBufferGetCurrentPosition(b, &play, &write), DS_OK);
    EXPECT_EQ(play, write);
    return play;
  }

  static uint32_t Status(SoundBuffer* b) {
    uint32_t s = 0;
    EXPECT_EQ(SoundBufferGetStatus(b, s), DS_OK);
    return s;
  }

  SoundDevice* device_ = nullptr;
  SoundBuffer* primary_ = nullptr;
};

// The cursor after n output frames at 44100 Hz is floor(n × rate / 44100) frames, taken
// in any split of the rendering, as long as the buffer plays.
TEST_F(SoundDeviceTest, CursorsMoveByTheAccumulatorRuleOnlyWhileRendering) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
  } cases[] = {{44100, 2, 16}, {22050, 2, 16}, {48000, 2, 16}, {11025, 1, 8}, {100, 1, 16}, {200000, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const SoundPcmFormat f = Pcm(c.rate, c.channels, c.bits);
    // A million frames keeps the cursor below the buffer end for all the rendering here; at 200000
    // Hz, 5025 output frames reach only 22789 source frames.
    SoundBuffer* b = Make(f, 1'000'000, {});
    Render(100);
    EXPECT_EQ(Cursor(b), 0u);  // not playing: rendering leaves it alone
    ASSERT_EQ(SoundBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Cursor(b), 0u);  // playing: only rendering moves it
    uint64_t rendered = 0;
    for (size_t n : {1, 7, 992, 1025, 3000}) {
      Render(n);
      rendered += n;
      // The expectation uses the running total, so rounding must carry across calls. At 22050 Hz,
      // 1 then 7 frames give 8 x 22050 / 44100 = 4 frames, not 0 + 3.
      const uint64_t frames = rendered * c.rate / 44100 % 1'000'000;
      EXPECT_EQ(Cursor(b), frames * f.blockAlign) << rendered;
    }
    SoundBufferRelease(b);
  }
}

TEST_F(SoundDeviceTest, LoopingBufferWrapsAndOneShotStopsAtItsEndWithCursorZero) {
  SoundBuffer* loop = Ramp(100);
  ASSERT_EQ(SoundBufferPlay(loop, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // 250 frames over a 100-frame loop read frames 0 to 99 twice and then 0 to 49, leaving the
  // cursor at frame 50.
  std::vector<int16_t> out = Render(250);
  for (int i = 0; i < 250; ++i) {
    ASSERT_EQ(out[2 * i], i % 100) << i;
    ASSERT_EQ(out[2 * i + 1], -(i % 100)) << i;
  }
  EXPECT_EQ(Cursor(loop), 50u * 4);
  SoundBufferRelease(loop);

  SoundBuffer* once = Ramp(100);
  // Starting at frame 60 leaves 40 frames, so the rest of the 50 rendered frames are silence.
  ASSERT_EQ(SoundBufferSetCurrentPosition(once, 60 * 4), DS_OK);
  ASSERT_EQ(SoundBufferPlay(once, 0), DS_OK);
  EXPECT_EQ(Status(once), DSBSTATUS_PLAYING);
  out = Render(50);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(out[2 * i], i < 40 ? 60 + i : 0) << i;
  // Reaching its end clears the playing status and returns the cursor to 0.
  EXPECT_EQ(Status(once), 0u);
  EXPECT_EQ(Cursor(once), 0u);
  // Played again, it starts from the top.
  ASSERT_EQ(SoundBufferPlay(once, 0), DS_OK);
  EXPECT_EQ(Render(1)[0], 0);
  EXPECT_EQ(Cursor(once), 4u);
}

TEST_F(SoundDeviceTest, ResampledOneShotEndsOnTheFrameTheRuleReaches) {
  // 48000 frames a second read at 44100: after the output frame that moves the index
  // past frame 99, the buffer has ended.
  SoundBuffer* b = Ramp(100, 48000);
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  // 4410000 + 47999 over 48000 is 92. After 91 output frames the index is 91 x 48000 / 44100 = 99,
  // still inside the buffer, and the 92nd frame takes it to 100.
  const uint32_t frames = (100 * 44100 + 47999) / 48000;  // first n with n × 48000 / 44100 >= 100
  Render(frames - 1);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  Render(1);
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(Cursor(b), 0u);
}

TEST_F(SoundDeviceTest, StopKeepsTheCursorAndPlayResumesThere) {
  SoundBuffer* b = Ramp(1000);
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  Render(30);
  ASSERT_EQ(SoundBufferStop(b), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  // A stopped buffer adds nothing: 50 frames give 100 zero samples, and the cursor stays at 30
  // frames.
  const std::vector<int16_t> quiet = Render(50);
  EXPECT_EQ(quiet, std::vector<int16_t>(100, 0));
  EXPECT_EQ(Cursor(b), 30u * 4);
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  const std::vector<int16_t> out = Render(10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], 30 + i);
}

TEST_F(SoundDeviceTest, WriteWrapsCopiesOrFillsAndRefusesWhatLiesOutside) {
  // 8-bit samples render as (x - 128) << 8, so 128 is silence, 129 gives 256 and 130 gives 512.
  SoundBuffer* b = Make(Pcm(44100, 1, 8), 1000, {128});
  std::vector<uint8_t> data(200, 128 + 1);
  // 200 bytes written from 900 wrap around, so bytes 900 to 999 and 0 to 99 become 129.
  ASSERT_EQ(SoundBufferWrite(b, 900, data.data(), 200, 0), DS_OK);
  // With a null source, the 50 bytes from 100 are filled with the given value instead of copied.
  ASSERT_EQ(SoundBufferWrite(b, 100, nullptr, 50, 128 + 2), DS_OK);
  ASSERT_EQ(SoundBufferSetCurrentPosition(b, 850), DS_OK);
  ASSERT_EQ(SoundBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
  // Output frame k reads buffer frame (850 + k) mod 1000, and index 2 k of the output is that
  // frame's left sample.
  const std::vector<int16_t> out = Render(400);
  EXPECT_EQ(out[2 * 49], 0);       // frame 899
  EXPECT_EQ(out[2 * 50], 256);     // frame 900
  EXPECT_EQ(out[2 * 249], 256);    // frame 99, wrapped
  EXPECT_EQ(out[2 * 250], 512);    // frame 100, filled
  EXPECT_EQ(out[2 * 299], 512);    // frame 149
  EXPECT_EQ(out[2 * 300], 0);      // frame 150
  // Offset 1000 is past the last byte and 1001 bytes exceed the buffer; a null buffer is reported
  // as a call error rather than a parameter error.
  EXPECT_EQ(SoundBufferWrite(b, 1000, data.data(), 1, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(SoundBufferWrite(b, 0, nullptr, 1001, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(SoundBufferWrite(nullptr, 0, nullptr, 1, 0), DSERR_INVALIDCALL);
}

TEST_F(SoundDeviceTest, LockWrapsIntoTwoRegionsAndRefusesWhatLiesOutside) {
  SoundBuffer* b = Make(Pcm(44100, 1, 8), 1000, {128});
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // A lock crossing the end splits into the last 100 bytes and the first 100, so the first region
  // starts 900 bytes after the second.
  ASSERT_EQ(SoundBufferLock(b, 900, 200, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 100u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 900);
  std::memset(p1, 128 + 1, n1);
  std::memset(p2, 128 + 2, n2);
  ASSERT_EQ(SoundBufferUnlock(b, p1, n1, p2, n2), DS_OK);
  ASSERT_EQ(SoundBufferSetCurrentPosition(b, 850), DS_OK);
  ASSERT_EQ(SoundBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
  const std::vector<int16_t> out = Render(400);
  EXPECT_EQ(out[2 * 49], 0);
  EXPECT_EQ(out[2 * 50], 256);     // frame 900
  EXPECT_EQ(out[2 * 150], 512);    // frame 0
  EXPECT_EQ(out[2 * 249], 512);    // frame 99
  // Frame 100 was never written; the right channel is checked here, since mono reaches both sides.
  EXPECT_EQ(out[2 * 250 + 1], 0);  // frame 100

  // Within the buffer only; the whole buffer at once on request.
  EXPECT_EQ(SoundBufferLock(b, 1000, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(SoundBufferLock(b, 0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // A zero-length lock is refused, and so is one that would wrap when no second region is asked
  // for.
  EXPECT_EQ(SoundBufferLock(b, 0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(SoundBufferLock(b, 999, 2, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  // The whole-buffer flag ignores the offset and length and gives all 1000 bytes in one region.
  ASSERT_EQ(SoundBufferLock(b, 500, 7, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 1000u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  uint8_t elsewhere[4];
  // Unlock accepts only the region it handed out: a foreign pointer is refused, and so is one
  // starting at the last byte with a length of 2.
  EXPECT_EQ(SoundBufferUnlock(b, elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(SoundBufferUnlock(b, static_cast<uint8_t*>(p1) + 999, 2, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(SoundBufferUnlock(b, p1, n1, nullptr, 0), DS_OK);
}

TEST_F(SoundDeviceTest, DuplicatesShareTheBytesButNothingElse) {
  SoundBuffer* a = Ramp(1000);
  ASSERT_EQ(SoundBufferSetVolume(a, -600), DS_OK);
  ASSERT_EQ(SoundBufferSetFrequency(a, 22050), DS_OK);
  ASSERT_EQ(SoundBufferPlay(a, DSBPLAY_LOOPING), DS_OK);
  // At 22050 Hz a source frame lasts two output frames, so 80 output frames move a to frame 40.
  Render(80);
  SoundBuffer* b = nullptr;
  // The duplicate starts stopped at cursor 0 and takes a's volume and frequency as they stand at
  // this call.
  ASSERT_EQ(SoundDuplicateBuffer(device_, a, &b), DS_OK);
  // Stopped at 0, with the source's settings as they were.
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(Cursor(b), 0u);
  int32_t volume = 0;
  uint32_t frequency = 0;
  EXPECT_EQ(SoundBufferGetVolume(b, volume), DS_OK);
  EXPECT_EQ(volume, -600);
  EXPECT_EQ(SoundBufferGetFrequency(b, frequency), DS_OK);
  EXPECT_EQ(frequency, 22050u);
  // From now on each has its own.
  ASSERT_EQ(SoundBufferSetVolume(b, 0), DS_OK);
  // 0 is accepted as a frequency; the setters test shows that it means the format's own rate.
  ASSERT_EQ(SoundBufferSetFrequency(b, 0), DS_OK);
  EXPECT_EQ(SoundBufferGetVolume(a, volume), DS_OK);
  EXPECT_EQ(volume, -600);
  ASSERT_EQ(SoundBufferStop(a), DS_OK);
  EXPECT_EQ(Cursor(a), 40u * 4);
  // Bytes written through one are the other's; they outlive the buffer they came with.
  void* p = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(SoundBufferLock(a, 0, 4, &p, &n, nullptr, nullptr, 0), DS_OK);
  const int16_t frame[2] = {1234, -1234};
  std::memcpy(p, frame, 4);
  ASSERT_EQ(SoundBufferUnlock(a, p, n, nullptr, 0), DS_OK);
  // The bytes written through a stay readable through b after a is released.
  SoundBufferRelease(a);
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  const std::vector<int16_t> out = Render(2);
  // Frame 0 holds the values written through a, and frame 1 is still the ramp's (1, -1).
  EXPECT_EQ(out, (std::vector<int16_t>{1234, -1234, 1, -1}));
}

// Gains from 1/100 dB: 10^(mB / 2000) on both sides, and a pan lowering the other side
// by its magnitude; -10000 in all is silence, 0 an exact copy.
TEST_F(SoundDeviceTest, VolumeAndPanScaleTheRenderedSamples) {
  struct Case {
    int32_t volume, pan;
  } cases[] = {{0, 0},      {-600, 0},    {-10000, 0}, {-1, 0},       {0, 2000},
               {0, -2000},  {-300, 5000}, {0, 10000},  {0, -10000},   {-5000, -5000}};
  const int16_t sample = 30000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    SoundBuffer* b = Make(Pcm(44100, 2, 16), 16, {sample, -sample});
    ASSERT_EQ(SoundBufferSetVolume(b, c.volume), DS_OK);
    ASSERT_EQ(SoundBufferSetPan(b, c.pan), DS_OK);
    ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
    const std::vector<int16_t> out = Render(4);
    // Pan lowers only one side: a positive pan lowers the left and a negative one the right. For
    // volume -300 and pan 5000, the left is at -5300 mB, about 67, and the right at -300 mB, about
    // 21238.
    const int left = c.volume - std::max(c.pan, 0);
    const int right = c.volume + std::min(c.pan, 0);
    for (int side = 0; side < 2; ++side) {
      const int mB = side == 0 ? left : right;
      // At -10000 mB or below the expected sample is 0, as in the cases 0/10000 and -5000/-5000;
      // the tolerance of 1.5 allows for rounding.
      const double expected = mB <= -10000 ? 0.0 : sample * std::pow(10.0, mB / 2000.0);
      // The right channel holds -30000, so its expectation is negated.
      EXPECT_NEAR(out[side], side == 0 ? expected : -expected, 1.5) << side;
    }
    if (c.volume == 0 && c.pan == 0) {
      EXPECT_EQ(out[0], sample);
    }
    // A silent buffer still plays on.
    EXPECT_EQ(Cursor(b), 4u * 4);
    SoundBufferRelease(b);
  }
}

TEST_F(SoundDeviceTest, EightBitAndMonoSamplesAndSaturatedSums) {
  // 8-bit samples are (x - 128) << 8; mono goes to both sides.
  SoundBuffer* eight = Make(Pcm(44100, 1, 8), 4, {200, 0, 128, 255});
  ASSERT_EQ(SoundBufferPlay(eight, 0), DS_OK);
  // 200 gives 72 << 8 = 18432, 0 gives -32768, 128 gives 0 and 255 gives 32512, each on both
  // sides.
  EXPECT_EQ(Render(4), (std::vector<int16_t>{18432, 18432, -32768, -32768, 0, 0, 32512, 32512}));

  // Sums beyond 16 bits are clamped, each side on its own.
  SoundBuffer* a = Make(Pcm(44100, 2, 16), 2, {30000, -30000, 20000, -10000});
  SoundBuffer* b = Make(Pcm(44100, 1, 16), 2, {30000, -30000});
  ASSERT_EQ(SoundBufferPlay(a, 0), DS_OK);
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  // Frame 0 sums to 60000 on the left, clamped to 32767, and to 0 on the right. Frame 1 sums to
  // -10000 on the left and to -40000 on the right, clamped to -32768.
  EXPECT_EQ(Render(2), (std::vector<int16_t>{32767, 0, -10000, -32768}));
}

TEST_F(SoundDeviceTest, OtherRatesAreReadBetweenTheirFrames) {
  // At half the output rate every second output frame lies halfway between two frames;
  // the last frame of a loop leans toward the first.
  SoundBuffer* b = Make(Pcm(22050, 1, 16), 4, {0, 1000, 3000, -1000});
  ASSERT_EQ(SoundBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
  std::vector<int16_t> out = Render(10);
  const int16_t expected[] = {0, 500, 1000, 2000, 3000, 1000, -1000, -500, 0, 500};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
  SoundBufferRelease(b);
  // A one-shot holds its last frame.
  b = Make(Pcm(22050, 1, 16), 2, {0, 1000});
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  out = Render(5);
  // Output frame 3 lies halfway past the last frame and still gives 1000; frame 4 reaches position
  // 2, past the end, so the buffer has stopped.
  EXPECT_EQ(out[2 * 2], 1000);
  EXPECT_EQ(out[2 * 3], 1000);
  EXPECT_EQ(out[2 * 4], 0);
}

TEST_F(SoundDeviceTest, SettersNeedTheirControlFlagAndStayInRange) {
  // Buffers made with these flags refuse frequency changes but allow volume changes.
  SoundBuffer* plain = Make(Pcm(44100, 2, 16), 64, {}, 0xC2);
  EXPECT_EQ(SoundBufferSetFrequency(plain, 22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(SoundBufferSetVolume(plain, -100), DS_OK);
  // With only the static flag, volume and pan changes are both refused.
  SoundBuffer* bare = Make(Pcm(44100, 2, 16), 64, {}, DSBCAPS_STATIC);
  EXPECT_EQ(SoundBufferSetVolume(bare, -100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(SoundBufferSetPan(bare, 100), DSERR_CONTROLUNAVAIL);

  SoundBuffer* b = Make(Pcm(22050, 2, 16), 64, {});
  // Each range is checked at both ends: volume -10000 to 0, pan -10000 to 10000 and frequency 100
  // to 200000, with 0 also accepted for frequency.
  struct Case {
    int which;  // 0 volume, 1 pan, 2 frequency
    int64_t value;
    SoundResult result;
  } cases[] = {{0, 0, DS_OK},           {0, -10000, DS_OK},       {0, 1, DSERR_INVALIDPARAM},
               {0, -10001, DSERR_INVALIDPARAM}, {1, 10000, DS_OK}, {1, -10000, DS_OK},
               {1, 10001, DSERR_INVALIDPARAM},  {1, -10001, DSERR_INVALIDPARAM},
               {2, 100, DS_OK},         {2, 200000, DS_OK},       {2, 99, DSERR_INVALIDPARAM},
               {2, 200001, DSERR_INVALIDPARAM}, {2, 0, DS_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.which << " " << c.value);
    const SoundResult r = c.which == 0   ? SoundBufferSetVolume(b, static_cast<int32_t>(c.value))
                          : c.which == 1 ? SoundBufferSetPan(b, static_cast<int32_t>(c.value))
                                         : SoundBufferSetFrequency(b, static_cast<uint32_t>(c.value));
    EXPECT_EQ(r, c.result);
  }
  // The last case set 0, which reads back as b's 22050 Hz format rate rather than as 0.
  uint32_t frequency = 0;
  EXPECT_EQ(SoundBufferGetFrequency(b, frequency), DS_OK);
  EXPECT_EQ(frequency, 22050u);  // 0 is the format's own rate
}

TEST_F(SoundDeviceTest, BuffersTakeOnlyPlainPcmOfTheirOwnSize) {
  // Brace-initialised formats list tag, channels, rate, byte rate, block align and bits in Pcm's
  // order. Tag 2, a block align of 2 for 16-bit stereo and a byte rate of 176000 are each refused,
  // and so are 3 channels, 12 bits and rates outside 100 to 200000. Sizes of 2 and 3 bytes are
  // refused while 4 is accepted.
  struct Case {
    SoundPcmFormat format;
    uint32_t bytes;
    SoundResult result;
  } cases[] = {
      {Pcm(44100, 2, 16), 4, DS_OK},
      {Pcm(44100, 2, 16), 2, DSERR_INVALIDPARAM},
      {Pcm(44100, 1, 8), 3, DSERR_INVALIDPARAM},
      {Pcm(44100, 1, 8), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
      {{2, 2, 44100, 176400, 4, 16}, 400, DSERR_BADFORMAT},
      {Pcm(44100, 3, 16), 600, DSERR_BADFORMAT},
      {Pcm(44100, 2, 12), 600, DSERR_BADFORMAT},
      {Pcm(99, 2, 16), 400, DSERR_BADFORMAT},
      {Pcm(200001, 2, 16), 400, DSERR_BADFORMAT},
      {{1, 2, 44100, 176400, 2, 16}, 400, DSERR_BADFORMAT},
      {{1, 2, 44100, 176000, 4, 16}, 400, DSERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    SoundBufferDescription d;
    d.flags = kCopyFlags;
    d.bufferBytes = c.bytes;
    d.format = c.format;
    SoundBuffer* b = nullptr;
    EXPECT_EQ(SoundCreateBuffer(device_, d, &b), c.result) << c.bytes << " " << c.format.channels;
    // A buffer pointer comes back only on success.
    EXPECT_EQ(b != nullptr, c.result == DS_OK);
    SoundBufferRelease(b);
  }
}

TEST_F(SoundDeviceTest, TheDeviceReportsEveryFormatAndRatesUpTo200000) {
  SoundDeviceCaps caps;
  ASSERT_EQ(SoundGetCaps(device_, caps), DS_OK);
  // Both primary and secondary buffers report mono, stereo, 8-bit and 16-bit support.
  for (uint32_t flag : {DSCAPS_PRIMARYMONO, DSCAPS_PRIMARYSTEREO, DSCAPS_PRIMARY8BIT, DSCAPS_PRIMARY16BIT,
                        DSCAPS_SECONDARYMONO, DSCAPS_SECONDARYSTEREO, DSCAPS_SECONDARY8BIT,
                        DSCAPS_SECONDARY16BIT}) {
    EXPECT_NE(caps.flags & flag, 0u) << flag;
  }
  EXPECT_EQ(caps.minSecondarySampleRate, 100u);
  EXPECT_EQ(caps.maxSecondarySampleRate, 200000u);
  EXPECT_EQ(caps.totalHwMemBytes, 0u);
  EXPECT_EQ(SoundRunningKind(device_), SoundDeviceKind::Manual);
  EXPECT_STREQ(SoundFallbackReason(device_), "");
}

TEST_F(SoundDeviceTest, ThePrimaryFormatSetsTheRateOfTheMix) {
  SoundBuffer* b = Ramp(1000, 22050);
  ASSERT_EQ(SoundBufferPlay(b, 0), DS_OK);
  // Changing the primary format while b plays switches the mix to 22050 Hz mono 8-bit.
  ASSERT_EQ(SoundBufferSetFormat(primary_, Pcm(22050, 1, 8)), DS_OK);
  SoundPcmFormat f;
  ASSERT_EQ(SoundBufferGetFormat(primary_, f), DS_OK);
  EXPECT_EQ(f.samplesPerSec, 22050u);
  EXPECT_EQ(f.channels, 1u);
  // Frame for frame now, and still stereo out.
  const std::vector<int16_t> out = Render(3);
  // Output stays stereo 16-bit, and a 22050 Hz source now advances one frame for each output
  // frame.
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 1, -1, 2, -2}));
  EXPECT_EQ(SoundBufferSetFormat(primary_, Pcm(44100, 3, 16)), DSERR_BADFORMAT);
  // Only the primary buffer takes a format; the same call on a secondary buffer is refused as a
  // call error.
  EXPECT_EQ(SoundBufferSetFormat(b, Pcm(44100, 2, 16)), DSERR_INVALIDCALL);
}

TEST_F(SoundDeviceTest, TestControlsRefuseFlagsAndDuplicates) {
  // While this flag is refused, creation with kCopyFlags fails, and the 0xC2 set, which lacks
  // frequency control, is accepted.
  RefuseSoundBufferFlagsForTest(DSBCAPS_CTRLFREQUENCY);
  SoundBufferDescription d;
  d.flags = kCopyFlags;
  d.bufferBytes = 40;
  d.format = Pcm(44100, 2, 16);
  SoundBuffer* b = nullptr;
  EXPECT_EQ(SoundCreateBuffer(device_, d, &b), DSERR_INVALIDPARAM);
  d.flags = 0xC2;
  ASSERT_EQ(SoundCreateBuffer(device_, d, &b), DS_OK);
  // One more duplicate succeeds; the next one fails and clears the out pointer.
  FailSoundDuplicatesAfterForTest(1);
  SoundBuffer* c = nullptr;
  EXPECT_EQ(SoundDuplicateBuffer(device_, b, &c), DS_OK);
  EXPECT_NE(SoundDuplicateBuffer(device_, b, &c), DS_OK);
  EXPECT_EQ(c, nullptr);
}

// The null backend renders in real time: a playing buffer's cursor moves with the clock.
TEST(NullSoundDeviceTest, CursorsMoveWithTheMonotonicClock) {
  // The device keeps the Null backend it was made with after the selection moves back to Sdl.
  SelectSoundBackend(SoundDeviceKind::Null);
  SoundDevice* device = nullptr;
  ASSERT_EQ(SoundCreate(&device), DS_OK);
  ASSERT_EQ(SoundInitialize(device), DS_OK);
  SelectSoundBackend(SoundDeviceKind::Sdl);
  EXPECT_EQ(SoundRunningKind(device), SoundDeviceKind::Null);
  SoundBufferDescription d;
  d.flags = kCopyFlags;
  d.bufferBytes = 44100 * 4 * 4;  // 4 s: no wrap within the test
  d.format = Pcm(44100, 2, 16);
  SoundBuffer* b = nullptr;
  ASSERT_EQ(SoundCreateBuffer(device, d, &b), DS_OK);
  // start is taken before Play, so the measured wait bounds how long the buffer can have played.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(SoundBufferPlay(b, DSBPLAY_LOOPING), DS_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  uint32_t play = 0;
  ASSERT_EQ(SoundBufferGetCurrentPosition(b, &play, nullptr), DS_OK);
  // No further than the time the wait took, which may be longer on a busy machine.
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 176400 bytes a second at 44100 Hz stereo 16-bit; the lower bound of 0.15 s allows for a slow
  // start within the 300 ms wait.
  const double seconds = play / 176400.0;
  EXPECT_GT(seconds, 0.15);
  EXPECT_LT(seconds, waited + 1.2);
  SoundRelease(device);
}

}  // namespace
