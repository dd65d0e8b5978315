// Music handles: the table's slot, check and high-water rules, the MIDI device's state
// on the fake device, halts that delete the temporary MIDI file, and the end of the
// current music. The library loads no music, so the records come from AddMusicHandle.
#include "media/sound/music_handle.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/core/memory.h"
#include "media/sound/tests/support/sound_handle_fixture.h"
#include "media/sound/tests/support/sound_system_fixture.h"
#include "testing/temp_dir.h"

namespace {

using plat::MidiCommand;

class MusicHandleTest : public qztest::SoundSystemTest {
 protected:
  void SetUp() override {
    qztest::SoundSystemTest::SetUp();
    plat::SelectMidiOutBackend(plat::MidiOutBackend::Fake);
    ASSERT_EQ(InitSoundSystem(), 0);
  }
  void TearDown() override {
    DeleteAllMusic();
    g_mciMusic = MciMusicState{};
    g_currentMusic = CurrentMusic{};
    g_musicHandles.checkCounter = 0;
    g_musicHandles.highWater = 0;
    plat::SelectMidiOutBackend(plat::MidiOutBackend::Null);
    qztest::SoundSystemTest::TearDown();
  }
  int Add() {
    const uint8_t midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    return AddMusicHandle(midi, sizeof midi);
  }
};

TEST_F(MusicHandleTest, TheTableFollowsTheSoundTablesRules) {
  const int a = Add(), b = Add(), c = Add();
  EXPECT_EQ(a, 0x40000000);
  EXPECT_EQ(b, 0x40010001);
  EXPECT_EQ(c, 0x40020002);
  EXPECT_EQ(g_musicHandles.usedCount, 3);
  EXPECT_EQ(g_musicHandles.highWater, 3);
  for (int bad : {-1, 0x10010001, 0x40000100, 0x40020001, b + 0x01000000}) {
    EXPECT_EQ(IsMusicPlaying(bad), -1) << std::hex << bad;
    EXPECT_EQ(DeleteMusic(bad), -1) << std::hex << bad;
    EXPECT_EQ(HaltMusicHandle(bad), -1) << std::hex << bad;
  }
  EXPECT_EQ(IsMusicPlaying(b), 0);
  // Deleting the highest slot lowers the high-water mark to one past the next used one;
  // a new handle takes the mark's slot with the next check number.
  ASSERT_EQ(DeleteMusic(c), 0);
  ASSERT_EQ(DeleteMusic(b), 0);
  EXPECT_EQ(g_musicHandles.highWater, 1);
  EXPECT_EQ(LookupMusicHandle(b), nullptr);
  EXPECT_EQ(Add(), 0x40030001);
  // A full table that the mark says is full is searched from slot 0.
  ASSERT_EQ(DeleteMusic(a), 0);
  g_musicHandles.highWater = kMaxMusicHandles;
  EXPECT_EQ(Add() & 0xFFFF, 0);
  // After 2048 handles the check counter starts again at 0.
  g_musicHandles.checkCounter = 2047;
  EXPECT_EQ(Add(), 0x47FF0002);
  EXPECT_EQ(g_musicHandles.checkCounter, 0);
}

TEST_F(MusicHandleTest, TheNotificationReplaysALoopAndStopsAnEnd) {
  g_mciMusic.deviceId = 7;
  struct Case {
    int loop, playing;
    std::vector<uint32_t> commands;
    int playingAfter;
  };
  const Case cases[] = {
      {1, 1, {plat::MCI_PLAY}, 1},
      {1, 0, {plat::MCI_PLAY}, 1},
      {0, 1, {plat::MCI_STOP}, 0},
      {0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    plat::ClearFakeMidiCommands();
    g_mciMusic.loop = c.loop;
    g_mciMusic.playing = c.playing;
    EXPECT_EQ(HandleMciMusicNotify(), 0);
    const std::vector<MidiCommand> sent = plat::FakeMidiCommands();
    ASSERT_EQ(sent.size(), c.commands.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].command, c.commands[i]);
      EXPECT_EQ(sent[i].device, 7u);
      if (sent[i].command == plat::MCI_PLAY) {
        EXPECT_EQ(sent[i].flags, plat::MCI_NOTIFY | plat::MCI_FROM);
        EXPECT_EQ(sent[i].from, 0u);
      }
    }
    EXPECT_EQ(g_mciMusic.playing, c.playingAfter);
  }
}

TEST_F(MusicHandleTest, AHaltStopsTheMusicAndDeletesItsTemporaryFile) {
  qztest::TempDir dir;
  qztest::WriteWholeFile(dir.File("tmp1.mid"), "MThd");
  const std::string path = dir.WindowsPath() + "\\tmp1.mid";
  std::strcpy(g_mciMusic.tempFilePath, path.c_str());
  g_mciMusic.tempFileWritten = 1;
  g_mciMusic.loop = 1;
  g_mciMusic.playing = 1;
  const int h = Add();
  MusicHandleRecord* r = LookupMusicHandle(h);
  r->playing = 1;
  r->seenPlaying = 1;
  EXPECT_EQ(IsMusicPlaying(h), 1);
  plat::ClearFakeMidiCommands();
  ASSERT_EQ(HaltMusicHandle(h), 0);
  EXPECT_EQ(g_mciMusic.loop, 0);
  EXPECT_EQ(g_mciMusic.playing, 0);
  EXPECT_EQ(plat::FakeMidiCommands().size(), 1u);
  EXPECT_FALSE(qztest::FileExists(dir.File("tmp1.mid")));
  EXPECT_EQ(g_mciMusic.tempFileWritten, 0);
  EXPECT_EQ(r->playing, 0);
  EXPECT_EQ(r->seenPlaying, 0);
  EXPECT_EQ(IsMusicPlaying(h), 0);

  // The current music, a music handle, is halted and deleted at the end.
  const int live = GetTrackedLiveCount();
  g_currentMusic = CurrentMusic{h, 0};
  EXPECT_EQ(EndCurrentMusic(), 0);
  EXPECT_EQ(LookupMusicHandle(h), nullptr);
  EXPECT_EQ(g_currentMusic.handle, 0);
  EXPECT_EQ(GetTrackedLiveCount(), live - 2);
  EXPECT_EQ(EndCurrentMusic(), 0);  // nothing left: nothing to do
}

// Without a started sound system the queries answer -1; the end deletes every handle.
TEST_F(MusicHandleTest, TheSoundSystemsStateGovernsTheTableWideCalls) {
  const int h = Add();
  Add();
  EXPECT_EQ(UpdateMusicPlayState(), 0);
  EXPECT_EQ(DeleteAllMusic(), 0);
  EXPECT_EQ(g_musicHandles.usedCount, 0);
  EXPECT_EQ(g_musicHandles.highWater, 0);
  const int kept = Add();
  EXPECT_NE(kept, h);
  ASSERT_EQ(EndSoundSystem(), 0);
  EXPECT_EQ(LookupMusicHandle(kept), nullptr);  // the sound end deleted it
  EXPECT_EQ(UpdateMusicPlayState(), -1);
  EXPECT_EQ(DeleteAllMusic(), -1);
  const int late = Add();
  EXPECT_EQ(IsMusicPlaying(late), -1);
  ASSERT_EQ(InitSoundSystem(), 0);
  EXPECT_EQ(IsMusicPlaying(late), 0);
}

class CurrentMusicTest : public qztest::SoundHandleTest {};

// The current music as a sound handle, a stream playing in a loop: the end stops it,
// so the output falls silent, and deletes the handle.
TEST_F(CurrentMusicTest, TheEndStopsAndDeletesASoundHandle) {
  const int h = Load(qztest::Wav(qztest::Ramp(44100, 3)), kSoundLoadStreamFromMemory);
  ASSERT_NE(h, -1);
  ASSERT_EQ(PlaySoundHandle(h, kSoundPlayLoop, 1), 0);
  EXPECT_NE(Pump(2000), std::vector<int16_t>(2000, 0));
  const int live = GetTrackedLiveCount();
  g_currentMusic = CurrentMusic{h, 1};
  EXPECT_EQ(EndCurrentMusic(), 0);
  EXPECT_EQ(g_currentMusic.handle, 0);
  EXPECT_EQ(IsSoundPlaying(h), -1);
  EXPECT_EQ(Pump(2000), std::vector<int16_t>(2000, 0));
  EXPECT_LT(GetTrackedLiveCount(), live);
  g_currentMusic = CurrentMusic{};
}

}  // namespace
