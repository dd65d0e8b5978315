// The sound system on SDL audio: SDL's dummy driver plays in real time, and a driver
// that SDL does not know leaves the sound on the silent real-time device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>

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

  // Plays a looping four-second buffer for 300 ms of wall time; the seconds its cursor
  // moved.
  double SecondsPlayedIn300Ms() {
    const WaveFormatRecord f = PcmFormat(44100, 2, 16);
    const int h = AddRecord(0, 1, f);
    EXPECT_EQ(CreateSoundHandleBuffers(-1, &f, 4 * 176400, kSoundKindPlain, 1, h), 0);
    SoundBufferEntry* entry = &LookupSoundHandle(h)->buffers[0];
    EXPECT_EQ(PlaySoundBuffer(entry, 1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint32_t play = 0;
    EXPECT_EQ(GetSoundBufferCursor(entry, &play, nullptr), 0);
    return play / 176400.0;
  }
};

TEST_F(SdlSoundSystemTest, TheDummyDriverPlaysInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_EQ(plat::SoundRunningKind(g_sound.device), plat::SoundDeviceKind::Sdl);
  EXPECT_FALSE(Logged("サウンド出力デバイスを開けないため"));
  // The device list names SDL's driver and its device.
  EXPECT_TRUE(Logged("モジュール名:          dummy  ドライバ記述:System audio output device \n"));
  const double seconds = SecondsPlayedIn300Ms();
  EXPECT_GT(seconds, 0.15);
  EXPECT_LT(seconds, 1.5);
  int16_t frame[2];
  EXPECT_EQ(RenderManualSound(frame, 1), -1);
}

TEST_F(SdlSoundSystemTest, AnUnknownDriverGivesTheSilentRealTimeDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_EQ(plat::SoundRunningKind(g_sound.device), plat::SoundDeviceKind::Null);
  ExpectInOrder({"引き続きインターフェースの初期化処理...  成功\n", "サウンド出力デバイスを開けないため、音を出さずに続けます：",
                 "DirectSound の初期化は正常に終了しました\n"});
  const double seconds = SecondsPlayedIn300Ms();
  EXPECT_GT(seconds, 0.15);
  EXPECT_LT(seconds, 1.5);
}

}  // namespace
