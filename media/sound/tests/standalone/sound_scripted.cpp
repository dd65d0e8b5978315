// Music and the MP3 conversion in the running library, on the scripted window backend:
// the end notification of the MIDI device reaches the music through the window
// procedure, the library's hooks and end leave an empty music table as it was, and a
// close of the window during an MP3 conversion ends the conversion.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/core/window.h"
#include "media/sound/music_handle.h"
#include "media/sound/sound_api.h"
#include "media/sound/sound_handle.h"
#include "media/sound/sound_device_choice.h"
#include "media/sound/sound_system.h"
#include "media/sound/tests/decoder_test_support.h"

namespace {

using namespace plat;

class SoundScriptedTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    qztest::ScriptedLibraryTest::SetUp();
    SelectSoundDevice(kSoundDeviceManual);
    SelectMidiOutBackend(MidiOutBackend::Fake);
  }
  void TearDown() override {
    qztest::ScriptedLibraryTest::TearDown();
    SelectMidiOutBackend(MidiOutBackend::Null);
    SelectSoundDevice(kSoundDeviceSystem);
    g_mciMusic = MciMusicState{};
  }
};

// A piece that plays to its end posts the notification to the main window; with the
// loop flag set, the window procedure plays it again from position 0, again notified.
TEST_F(SoundScriptedTest, AFinishedLoopingPiecePlaysAgainFromTheStart) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  HWND window = GetMainWindowHandle();
  g_mciMusic.deviceId = 3;
  g_mciMusic.loop = 1;
  g_mciMusic.playing = 1;
  MidiPlayFromStart(3, window);
  ClearFakeMidiCommands();
  ASSERT_TRUE(FinishFakeMidiPiece());
  EXPECT_EQ(PumpWindowMessages(), 0);
  std::vector<MidiCommand> sent = FakeMidiCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, MCI_PLAY);
  EXPECT_EQ(sent[0].flags, MCI_NOTIFY | MCI_FROM);
  EXPECT_EQ(sent[0].from, 0u);
  EXPECT_EQ(sent[0].device, 3u);
  EXPECT_EQ(sent[0].window, window);
  EXPECT_EQ(g_mciMusic.playing, 1);

  // Without the loop flag the end stops the device.
  g_mciMusic.loop = 0;
  ClearFakeMidiCommands();
  ASSERT_TRUE(FinishFakeMidiPiece());
  EXPECT_EQ(PumpWindowMessages(), 0);
  sent = FakeMidiCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, MCI_STOP);
  EXPECT_EQ(g_mciMusic.playing, 0);
  EXPECT_FALSE(FinishFakeMidiPiece());
}

TEST_F(SoundScriptedTest, WithoutMusicTheHooksAndTheEndChangeNothing) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  MusicHandleTable table;
  MciMusicState mci;
  std::memcpy(&table, &g_musicHandles, sizeof table);
  std::memcpy(&mci, &g_mciMusic, sizeof mci);
  PostMessage(GetMainWindowHandle(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(UpdateMusicPlayState(), 0);
  EXPECT_EQ(HandleMciMusicNotify(), 0);
  ASSERT_EQ(EndMediaLibrary(), 0);
  EXPECT_EQ(std::memcmp(&table, &g_musicHandles, sizeof table), 0);
  EXPECT_EQ(std::memcmp(&mci, &g_mciMusic, sizeof mci), 0);
  EXPECT_TRUE(FakeMidiCommands().empty());
}

// The window is closed while an MP3 goes through the graph: the pump of the conversion
// takes the close, and the conversion ends with its message and no sound handle.
TEST_F(SoundScriptedTest, ACloseDuringTheConversionEndsIt) {
  ASSERT_EQ(InitMediaLibrary(), 0);
  const sndfix::Bytes mp3 = sndfix::LameEncode(22050, 2, 64, sndfix::Signal(22050 * 3, 2), false);
  sndfix::Bytes file = mp3;
  for (uint8_t b : sndfix::MpegHeader(1, 3, 15, 0, 0, 1)) file.push_back(b);
  file.resize(file.size() + 300, 0x55);
  backend_->PushSimple(InputEvent::Kind::CloseRequest);
  SetSoundLoadMode(kSoundLoadWhole);
  EXPECT_EQ(LoadSoundFromMemory(file.data(), file.size(), 1, -1), -1);
  EXPECT_EQ(g_soundHandles.usedCount, 0);
  EXPECT_EQ(g_libEndRequest, 1);
  EXPECT_EQ(g_mainWindow.destroyed, 1);
  ExpectInOrder({"ウインドウを閉じようとしています\r\n", "MP3変換の途中でソフトが終了しました\r\n",
                 "音声ファイルのＰＣＭへの変換に失敗しました"});
  // Without the close the same file converts.
  EndMediaLibrary();
  g_libEndRequest = 0;
  ASSERT_EQ(InitMediaLibrary(), 0);
  sndtest::MemoryDecoder d(file);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.state.kind, kSoundDecoderGraphPcm);
}

// A close while the graph streams, at several amounts of PCM in the block: the
// conversion stops the graph, and with it every thread that appends to the block,
// before it frees anything; under the sanitizers a late append would show as a write to
// freed memory. The close is posted from another thread once the block has grown by the
// amount, and the pump of the conversion takes it on the window's thread, as a player's
// close would come. The conversion takes a close only between its waits for the graph,
// so the sound is long enough that the graph still streams at the next pump: three
// minutes of PCM take about three of those waits to convert, on any machine, while the
// closes are posted within the first tenth of the block.
TEST_F(SoundScriptedTest, ACloseWhileTheGraphStreamsStopsItBeforeAnythingIsFreed) {
  const sndfix::Bytes minute = sndfix::LameEncode(48000, 2, 128, sndfix::Signal(48000 * 60, 2), false);
  sndfix::Bytes file;
  for (int i = 0; i < 3; ++i) file.insert(file.end(), minute.begin(), minute.end());
  for (uint8_t b : sndfix::MpegHeader(1, 3, 15, 0, 0, 1)) file.push_back(b);
  file.resize(file.size() + 300, 0x55);
  int ended = 0;
  for (int64_t grownBy : {int64_t(1), int64_t(64) << 10, int64_t(1) << 20, int64_t(3) << 20}) {
    ASSERT_EQ(InitMediaLibrary(), 0);
    const int live = GetTrackedLiveCount();
    const int64_t before = GetTrackedTotalSize();
    const HWND window = GetMainWindowHandle();
    std::atomic<bool> converted{false};
    std::thread closer([window, before, grownBy, &converted] {
      while (!converted.load() && GetTrackedTotalSize() < before + grownBy) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (!converted.load()) PostMessage(window, WM_CLOSE, 0, 0);
    });
    {
      sndtest::MemoryDecoder d(file);
      converted.store(true);
      closer.join();
      if (d.result == -1) {
        ++ended;
        EXPECT_EQ(d.state.pcmBlock, nullptr) << grownBy;
        ExpectInOrder({"ウインドウを閉じようとしています\r\n", "MP3変換の途中でソフトが終了しました\r\n"});
      }
    }
    EXPECT_EQ(GetTrackedLiveCount(), live) << grownBy;
    EndMediaLibrary();
  }
  EXPECT_GT(ended, 0);
}

}  // namespace
