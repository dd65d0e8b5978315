// The sample sounds as the game loads them, through the library's own sound handles on the
// manual sound device (the sound system started alone): every effect loads whole with its
// three copies, every music file streams and takes the loop position the game gives it,
// and a piece streamed in loop play comes round its loop sample for sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/qzlib.h"
#include "media/sound/sound_handle.h"
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_state.h"
#include "testing/temp_dir.h"

namespace {

// The game's music table: index, file and the loop position it sets (index 15 is
// silence and has no file).
struct MusicRow {
  int index;
  const char* file;
  int loopPosition;
};
constexpr MusicRow kMusicTable[] = {
    {0, "sound\\BGM\\interval.ogg", 88917},     {1, "sound\\BGM\\hoshinokiseki.ogg", 3686131},
    {2, "sound\\BGM\\eikyu.ogg", 1064774},      {3, "sound\\BGM\\dungeon.ogg", 338},
    {4, "sound\\BGM\\ousen.ogg", 116110},       {5, "sound\\BGM\\rinkai.ogg", 529973},
    {6, "sound\\BGM\\kikai_no_bousou.ogg", 412465}, {7, "sound\\BGM\\shoot_it.ogg", 41064},
    {8, "sound\\BGM\\zangai.ogg", 56035},       {9, "sound\\BGM\\hanran.ogg", 66148},
    {10, "sound\\BGM\\revolt.ogg", 202174},     {11, "sound\\BGM\\eikyu.ogg", 1064774},
    {12, "sound\\BGM\\hisyou.ogg", 599028},     {13, "sound\\BGM\\prayer.ogg", 0},
    {14, "sound\\BGM\\cooking.ogg", 1076},
};

// The files are those the sample-data program wrote into the build's game folder with the
// same generator (sample_sounds_vorbisfile_tests holds a fresh run of it to their bytes).
// The tests run from a folder of their own that links to the sound folder, so that
// anything the library writes stays there.
class SampleSoundsThroughTheLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::create_directory_symlink(std::filesystem::path(QZ_SAMPLE_GAME_DIR) / "sound",
                                              std::filesystem::path(dir_->path()) / "sound");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(dir_->path()) / "sound" / "BGM"));
    SelectSoundDevice(kSoundDeviceManual);
    ASSERT_EQ(InitSoundSystem(), 0);
  }
  void TearDown() override {
    EndSoundSystem();
    SelectSoundDevice(kSoundDeviceSystem);
  }

  static qztest::TempDir* dir_;
  qztest::ScopedCurrentDir cwd_{dir_->path()};
};

qztest::TempDir* SampleSoundsThroughTheLibrary::dir_ = new qztest::TempDir;

TEST_F(SampleSoundsThroughTheLibrary, EffectsLoadWholeWithThreeCopies) {
  ASSERT_EQ(SetSoundLoadMode(0), 0);
  for (int n = 1; n <= 38; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "sound\\\\SE\\\\%02d.ogg", n);
    SCOPED_TRACE(name);
    const int h = LoadSoundFile(name, 3, -1);
    ASSERT_NE(h, -1);
    EXPECT_GT(GetSoundLengthSamples(h), 44100 / 20);
    EXPECT_EQ(SetSoundVolume(200, h), 0);
    EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);
    EXPECT_EQ(IsSoundPlaying(h), 1);
    EXPECT_EQ(DeleteSound(h), 0);
  }
}

TEST_F(SampleSoundsThroughTheLibrary, MusicStreamsAndTakesItsLoopPosition) {
  for (const MusicRow& row : kMusicTable) {
    SCOPED_TRACE(row.file);
    ASSERT_EQ(SetSoundLoadMode(2), 0);
    const int h = LoadSoundFile(row.file, 3, -1);
    ASSERT_NE(h, -1);
    EXPECT_GT(GetSoundLengthSamples(h), row.loopPosition + 8 * 44100);
    EXPECT_EQ(SetSoundLoopPosition(row.loopPosition, h), 0);
    EXPECT_EQ(PlaySoundHandle(h, 3, 1), 0);
    EXPECT_EQ(IsSoundPlaying(h), 1);
    EXPECT_EQ(DeleteSound(h), 0);
  }
}

// The shortest piece (ousen, 23.7 s, looping from sample 116110) streamed as the game
// plays it, with the refills in step with the output, against its PCM decoded whole: it
// plays through, comes back to the loop position and goes on, sample for sample.
TEST_F(SampleSoundsThroughTheLibrary, APieceComesRoundItsLoopSampleForSample) {
  const char* file = "sound\\BGM\\ousen.ogg";
  const int loop = 116110;
  ASSERT_EQ(SetSoundLoadMode(0), 0);
  const int whole = LoadSoundFile(file, 1, -1);
  ASSERT_NE(whole, -1);
  const SoundHandleRecord* record = LookupSoundHandle(whole);
  ASSERT_EQ(record->format.channels, 1);
  const auto* pcm = static_cast<const int16_t*>(record->pcm);
  const int length = GetSoundLengthSamples(whole);
  std::vector<int16_t> expected(pcm, pcm + length);
  expected.insert(expected.end(), pcm + loop, pcm + loop + 2 * 44100);

  ASSERT_EQ(SetSoundLoadMode(2), 0);
  const int music = LoadSoundFile(file, 3, -1);
  ASSERT_EQ(SetSoundLoopPosition(loop, music), 0);
  ASSERT_EQ(PlaySoundHandle(music, 3, 1), 0);
  std::vector<int16_t> heard;
  heard.reserve(expected.size());
  static int16_t mix[2 * 1323];
  while (heard.size() < expected.size()) {
    const int n = static_cast<int>(std::min<size_t>(1323, expected.size() - heard.size()));
    ASSERT_EQ(RenderManualSound(mix, n), n);
    for (int k = 0; k < n; ++k) heard.push_back(mix[2 * k]);
    plat::CriticalSectionGuard hold(g_soundLock);
    UpdateStreamSound(music);
  }
  size_t first = 0;
  while (first < heard.size() && heard[first] == expected[first]) ++first;
  EXPECT_EQ(first, expected.size()) << "the first sample that differs";
  EXPECT_EQ(GetSoundPlayPositionMs(music), (loop + 2 * 44100) * int64_t{1000} / 44100);
}

}  // namespace
