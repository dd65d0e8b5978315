// The sound system on SDL audio: SDL's dummy driver plays in real time, and a driver
// that SDL does not know leaves the sound on the silent real-time device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include "media/platform/clock.h"
#include "media/sound/sound_api.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"
#include "media/sound/tests/support/sound_system_fixture.h"

namespace {

using qztest::PcmFormat;

class SdlSoundSystemTest : public qztest::SoundSystemTest {
 protected:
  void SetUp() override { SelectSoundDevice(kSoundDeviceSystem); }

  void TearDown() override {
    qztest::SoundSystemTest::TearDown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Plays a looping four-second buffer for 300 ms of wall time: its cursor moves, and no
  // further than the time the wait took (it may take longer on a busy machine) allows.
  void ExpectAPlayInRealTime() {
    const WaveFormatRecord f = PcmFormat(44100, 2, 16);
    const int h = AddRecord(0, 1, f);
    EXPECT_EQ(CreateSoundHandleBuffers(-1, &f, 4 * 176400, kSoundKindPlain, 1, h), 0);
    SoundBufferEntry* entry = &LookupSoundHandle(h)->buffers[0];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlaySoundBuffer(entry, 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint32_t play = 0;
    EXPECT_EQ(GetSoundBufferCursor(entry, &play, nullptr), 0);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double seconds = play / 176400.0;
    EXPECT_GT(seconds, 0.15);
    EXPECT_LT(seconds, waited + 1.2);
  }
};

TEST_F(SdlSoundSystemTest, TheDummyDriverPlaysInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_EQ(plat::SoundRunningKind(g_sound.device), plat::SoundDeviceKind::Sdl);
  EXPECT_FALSE(Logged("サウンド出力デバイスを開けないため"));
  // The device list names SDL's driver and its device.
  EXPECT_TRUE(Logged("モジュール名:          dummy  ドライバ記述:System audio output device \n"));
  ExpectAPlayInRealTime();
  int16_t frame[2];
  EXPECT_EQ(RenderManualSound(frame, 1), -1);
}

TEST_F(SdlSoundSystemTest, AnUnknownDriverGivesTheSilentRealTimeDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_EQ(plat::SoundRunningKind(g_sound.device), plat::SoundDeviceKind::Null);
  ExpectInOrder({"引き続きインターフェースの初期化処理...  成功\n", "サウンド出力デバイスを開けないため、音を出さずに続けます：",
                 "DirectSound の初期化は正常に終了しました\n"});
  ExpectAPlayInRealTime();
}

// An Ogg Vorbis stream of 1.2 s looping from 0.4 s, refilled by the sound thread while
// SDL's dummy driver plays it: it plays on past its end and round its loop, and the
// position it reports moves with the clock.
TEST_F(SdlSoundSystemTest, ALoopingStreamPlaysOnInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(InitSoundSystem(), 0);
  constexpr int kRate = 22050;
  const sndfix::Bytes file = sndfix::VorbisEncode(kRate, 2, sndfix::Signal(kRate * 6 / 5, 2, 3));
  SetSoundLoadMode(2);
  const int h = LoadSoundFromMemory(file.data(), file.size(), 1, -1);
  ASSERT_NE(h, -1);
  ASSERT_EQ(GetSoundLengthMs(h), 1200);
  ASSERT_EQ(SetSoundLoopPosition(kRate * 2 / 5, h), 0);
  ASSERT_EQ(PlaySoundHandle(h, kSoundPlayLoop, 1), 0);

  // The position read every 50 ms, unwrapped: a position lower than the last one has come
  // round the 800 ms of the loop.
  const uint32_t start = plat::TimeGetTime();
  int last = 0;
  int64_t heard = 0;
  int rounds = 0;
  while (plat::TimeGetTime() - start < 2000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(IsSoundPlaying(h), 1);
    const int position = GetSoundPlayPositionMs(h);
    ASSERT_GE(position, 0);
    ASSERT_LE(position, 1200);
    if (position < last) {
      ++rounds;
      heard += position + 800 - last;
    } else {
      heard += position - last;
    }
    last = position;
  }
  const double elapsed = plat::TimeGetTime() - start;
  EXPECT_GE(rounds, 1);
  EXPECT_GT(heard, elapsed * 0.6);
  EXPECT_LT(heard, elapsed * 1.5);
  EXPECT_EQ(DeleteSound(h), 0);
}

}  // namespace
