// The sample sounds as the game will meet them, decoded with vorbisfile: every file the
// game names is there and decodes; each music file is longer than its loop position by a
// body of at least 8 seconds and runs from its last sample into the loop position without
// a step; nothing is silent; the files differ from each other; the sample-data program's
// own run wrote the same bytes.
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/sampledata/sounds/sample_sounds.h"

namespace {

namespace fs = std::filesystem;

constexpr long kRate = 44100;

// The game's music table: index, file and the loop position it sets (index 15 is
// silence and has no file).
struct MusicRow {
  int index;
  const char* file;
  int64_t loopPosition;
};
constexpr MusicRow kMusicTable[] = {
    {0, "interval.ogg", 88917},     {1, "hoshinokiseki.ogg", 3686131}, {2, "eikyu.ogg", 1064774},
    {3, "dungeon.ogg", 338},        {4, "ousen.ogg", 116110},          {5, "rinkai.ogg", 529973},
    {6, "kikai_no_bousou.ogg", 412465}, {7, "shoot_it.ogg", 41064},     {8, "zangai.ogg", 56035},
    {9, "hanran.ogg", 66148},       {10, "revolt.ogg", 202174},        {11, "eikyu.ogg", 1064774},
    {12, "hisyou.ogg", 599028},     {13, "prayer.ogg", 0},             {14, "cooking.ogg", 1076},
};

struct Decoded {
  bool opened = false;
  int channels = 0;
  long rate = 0;
  int64_t total = 0;  // the length the stream declares
  std::vector<int16_t> pcm;
};

Decoded Decode(const fs::path& path) {
  Decoded d;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return d;
  d.opened = true;
  const vorbis_info* info = ov_info(&file, -1);
  d.channels = info->channels;
  d.rate = info->rate;
  d.total = ov_pcm_total(&file, -1);
  char buffer[8192];
  int section = 0;
  for (;;) {
    const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got <= 0) break;
    const auto* s = reinterpret_cast<const int16_t*>(buffer);
    d.pcm.insert(d.pcm.end(), s, s + got / 2);
  }
  ov_clear(&file);
  return d;
}

double Rms(const std::vector<int16_t>& pcm, int64_t from, int64_t to) {
  double sum = 0;
  for (int64_t i = from; i < to; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The step from pcm[before] to pcm[after] is no larger than the signal's own steps next
// to them (32 samples on each side) allow, with a little room for the coder's noise.
bool JoinsWithoutStep(const std::vector<int16_t>& pcm, int64_t before, int64_t after, int& step, int& allowed) {
  int local = 0;
  for (int64_t i = before - 32; i < before; ++i) local = std::max(local, std::abs(pcm[i + 1] - pcm[i]));
  for (int64_t i = after; i < after + 32; ++i) local = std::max(local, std::abs(pcm[i + 1] - pcm[i]));
  step = std::abs(pcm[after] - pcm[before]);
  allowed = local * 3 / 2 + 48;
  return step <= allowed;
}

// The quietest second of [from, to), as RMS.
double QuietestSecond(const std::vector<int16_t>& pcm, int64_t from, int64_t to) {
  double quietest = 1e9;
  for (int64_t at = from; at + kRate <= to; at += kRate) quietest = std::min(quietest, Rms(pcm, at, at + kRate));
  return quietest;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string EffectName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.ogg", n);
  return name;
}

// A run of the generator into a fresh folder, shared by the tests below. The sample-data
// program's run at build time, into the build's game folder, is the second run that the
// first must match byte for byte.
class SampleSounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("sample_sounds_test_" + std::to_string(getpid()));
    fs::remove_all(root_);
    firstOk_ = sampledata::sounds::WriteSampleSounds((root_ / "first").string());
    secondOk_ = fs::is_directory(fs::path(QZ_SAMPLE_GAME_DIR) / "sound");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path Music(const std::string& name) { return root_ / "first" / "sound" / "BGM" / name; }
  static fs::path Effect(int n) { return root_ / "first" / "sound" / "SE" / EffectName(n); }

  static fs::path root_;
  static bool firstOk_, secondOk_;
};

fs::path SampleSounds::root_;
bool SampleSounds::firstOk_ = false;
bool SampleSounds::secondOk_ = false;

TEST_F(SampleSounds, WritesEveryFileTheGameNamesAndNothingElse) {
  ASSERT_TRUE(firstOk_);
  std::set<std::string> expected;
  for (const auto& row : kMusicTable) expected.insert(std::string("sound/BGM/") + row.file);
  for (int n = 1; n <= 38; ++n) expected.insert("sound/SE/" + EffectName(n));
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "first")) {
    if (entry.is_regular_file()) written.insert(fs::relative(entry.path(), root_ / "first").generic_string());
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(expected.size(), 14u + 38u);
}

TEST_F(SampleSounds, MusicLoopsAtTheTablePositionWithoutAStep) {
  ASSERT_TRUE(firstOk_);
  for (const auto& row : kMusicTable) {
    SCOPED_TRACE(std::string(row.file) + " for index " + std::to_string(row.index));
    const Decoded d = Decode(Music(row.file));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, kRate);
    const int64_t length = static_cast<int64_t>(d.pcm.size());
    EXPECT_EQ(length, d.total);
    // The game refuses a loop position at or past the end; the body must last.
    ASSERT_GE(length - row.loopPosition, 8 * kRate);

    // The jump back: the last sample runs on into the loop position.
    int step = 0, allowed = 0;
    EXPECT_TRUE(JoinsWithoutStep(d.pcm, length - 1, row.loopPosition, step, allowed))
        << "seam step " << step << " above " << allowed;
    // The way in: the intro runs on into the body.
    if (row.loopPosition > 32) {
      EXPECT_TRUE(JoinsWithoutStep(d.pcm, row.loopPosition - 1, row.loopPosition, step, allowed))
          << "entry step " << step << " above " << allowed;
    }

    // Sounding all through the body, and in a long intro too; not clipped.
    EXPECT_GT(QuietestSecond(d.pcm, row.loopPosition, length), 150.0);
    if (row.loopPosition >= 2 * kRate) {
      EXPECT_GT(QuietestSecond(d.pcm, 0, row.loopPosition), 100.0);
    }
    const auto clipped = std::count_if(d.pcm.begin(), d.pcm.end(), [](int16_t s) { return s == 32767 || s == -32768; });
    EXPECT_LE(clipped, 8);
  }
}

TEST_F(SampleSounds, EffectsAreShortAudibleMonoSounds) {
  ASSERT_TRUE(firstOk_);
  for (int n = 1; n <= 38; ++n) {
    SCOPED_TRACE("effect " + EffectName(n));
    const Decoded d = Decode(Effect(n));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, kRate);
    const int64_t length = static_cast<int64_t>(d.pcm.size());
    EXPECT_GE(length, kRate / 20);
    EXPECT_LE(length, 2 * kRate);
    EXPECT_GT(Rms(d.pcm, 0, length), 1000.0);
    EXPECT_EQ(std::count_if(d.pcm.begin(), d.pcm.end(), [](int16_t s) { return s == 32767 || s == -32768; }), 0);
  }
}

TEST_F(SampleSounds, EveryFileDiffersFromTheOthers) {
  ASSERT_TRUE(firstOk_);
  std::set<std::string> music, effects;
  for (const auto& row : kMusicTable) music.insert(ReadBytes(Music(row.file)));
  for (int n = 1; n <= 38; ++n) effects.insert(ReadBytes(Effect(n)));
  EXPECT_EQ(music.size(), 14u);
  EXPECT_EQ(effects.size(), 38u);
}

TEST_F(SampleSounds, TwoRunsWriteTheSameBytes) {
  ASSERT_TRUE(firstOk_);
  ASSERT_TRUE(secondOk_);
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "first")) {
    if (!entry.is_regular_file()) continue;
    const fs::path second = fs::path(QZ_SAMPLE_GAME_DIR) / fs::relative(entry.path(), root_ / "first");
    EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(second)) << second;
  }
}

}  // namespace
