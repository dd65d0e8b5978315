// Movie files of the usual containers (MPEG program stream, MP4, WebM) through the movie
// graph: loaded as pictures they show their first frame at once and, once started, step
// through their frames with the clock; their sound is heard through the sound output;
// they loop, pause and resume; one packed in an archive plays from its temporary copy.
//
// No call starts a movie: the tests start one as a start operation would, by marking it
// as wanting to play and resuming the movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "media/core/archive.h"
#include "media/graphics/tests/graph_test_support.h"
#include "media/platform/clock.h"
#include "media/platform/filter_graph.h"
#include "media/platform/tests/support/movie_fixtures.h"
#include "media/sound/movie_handle.h"
#include "media/sound/movie_renderer.h"
#include "media/sound/tests/support/sound_handle_fixture.h"
#include "testing/temp_dir.h"
#include "tools/archive_writer.h"

namespace {

using moviefix::Container;
namespace fs = std::filesystem;

const std::string& Fixture(Container c) {
  static std::map<Container, std::string> made;
  std::string& bytes = made[c];
  if (bytes.empty()) {
    moviefix::MovieRecipe recipe;
    recipe.container = c;
    bytes = moviefix::EncodeMovie(recipe);
  }
  return bytes;
}

std::string FileName(Container c) { return std::string("movie.") + moviefix::ContainerExtension(c); }

void Start(int movie, int playType) {
  MovieRecord* r = GetMovieRecord(movie);
  r->WantsToPlay = 1;
  r->PlaybackMode = playType;
  ResumeAllMovies();
}

// Milliseconds of the real clock.
double NowMs() { return double(plat::PerfCounter()) / 1e6; }

// --- loaded as pictures, on the software path ---

class MoviePictureFileTest : public graphtest::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    g_screenSettings.ColorDepth = 32;
    // The graphs' clock is the real one.
    plat::UseManualClock(false);
  }
  static int Shown(int graph) {
    const GraphRecord* g = LookupGraphRecord(graph);
    return moviefix::FrameShown([graph](int x, int y) { return graphtest::GraphPixel(graph, x, y); }, g->Width,
                                g->Height, 25);
  }
};

// The first frame shows from the first draw on; once started, the frames follow the clock
// one by one, and the movie stops on its last one.
TEST_F(MoviePictureFileTest, EachFormatShowsItsFirstFrameThenStepsWithTheClock) {
  for (Container c : moviefix::kAllContainers) {
    SCOPED_TRACE(moviefix::ContainerName(c));
    qztest::WriteWholeFile(FileName(c), Fixture(c));
    const int graph = LoadImageAsGraph(FileName(c).c_str(), 0);
    ASSERT_NE(graph, -1) << plat::Cp932ToUtf8Lossy(Log());
    EXPECT_EQ(LookupGraphRecord(graph)->Width, 64);
    EXPECT_EQ(LookupGraphRecord(graph)->Height, 48);
    const int movie = LookupGraphRecord(graph)->Movie;
    MovieRecord* r = GetMovieRecord(movie);
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(Shown(graph), 0);
    // Stopped, it stays there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(Shown(graph), 0);

    Start(movie, 1);
    const double started = NowMs();
    std::vector<int> frames{0};
    std::vector<double> lateness;
    for (int i = 0; i < 1000 && r->Stopped == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      UpdateMovieFrame(movie, 0);
      const int frame = Shown(graph);
      if (frame == frames.back()) continue;
      frames.push_back(frame);
      // Frame k is due 40 ms × k after the start: never before, and not long after.
      const double at = NowMs() - started;
      EXPECT_GE(at, frame * 40.0 - 15) << frame;
      EXPECT_LE(at, frame * 40.0 + 5000) << frame;
      lateness.push_back(at - frame * 40.0);
    }
    // How late the frames come is taken over them all: a machine that other work keeps
    // busy may hold the decoder, or this thread, back for a while, which makes a frame or
    // two late by far; a clock that runs slow, or late from its start, makes most of them
    // late.
    if (!lateness.empty()) {
      std::nth_element(lateness.begin(), lateness.begin() + lateness.size() / 2, lateness.end());
      EXPECT_LE(lateness[lateness.size() / 2], 100.0) << "the median frame's lateness in ms";
    }
    EXPECT_EQ(r->Stopped, 1);
    EXPECT_EQ(r->WantsToPlay, 0);
    // The movie stops at the length its container gives, which may end before the last
    // frame's time: that frame still comes.
    for (int i = 0; i < 100 && frames.back() != 24; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      UpdateMovieFrame(movie, 0);
      if (Shown(graph) != frames.back()) frames.push_back(Shown(graph));
    }
    EXPECT_EQ(frames.back(), 24);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]);
    EXPECT_GE(frames.size(), 15u) << "most frames were seen";
    ASSERT_EQ(DeleteGraphHandle(graph), 0);
    EXPECT_EQ(g_movieHandles.openCount, 0);
  }
}

// --- through the movie handles, with the sound system on the manual device ---

class MovieFileTest : public qztest::SoundHandleTest {
 protected:
  void SetUp() override {
    SoundHandleTest::SetUp();
    SetFileFunctionTable(nullptr);
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old != nullptr ? old : "";
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    for (int slot = 0; slot < kMaxMovieHandles; ++slot) {
      if (const MovieRecord* r = g_movieHandles.slots[slot]) CloseMovie(MakeMovieHandle(r->CheckNumber, slot));
    }
    EXPECT_EQ(g_movieHandles.openCount, 0);
    CloseIdleArchives();
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    SoundHandleTest::TearDown();
  }

  // The frames the callback was given, by number (-1 for a picture of no frame).
  static void Take(MovieRecord* r, int) {
    const BaseImage* image = r->FrameImage;
    frames_.push_back(moviefix::FrameShownRgb24(image->Pixels, image->Pitch, image->Width, image->Height, 25));
  }
  // Renders `ms` of sound in steps of 10 ms of real time, updating the movie after each.
  std::vector<int16_t> Play(int movie, int ms) {
    std::vector<int16_t> stereo;
    for (int t = 0; t < ms; t += 10) {
      const std::vector<int16_t> part = Render(441);
      stereo.insert(stereo.end(), part.begin(), part.end());
      UpdateMovieFrame(movie, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stereo;
  }
  static double Rms(const std::vector<int16_t>& stereo, size_t from) {
    double sum = 0;
    for (size_t i = from; i < stereo.size(); ++i) sum += double(stereo[i]) * stereo[i];
    return stereo.size() > from ? std::sqrt(sum / double(stereo.size() - from)) : 0;
  }
  // Rising zero crossings of the left channel a second.
  static double Hz(const std::vector<int16_t>& stereo, size_t from) {
    int crossings = 0;
    for (size_t i = from + 2; i < stereo.size(); i += 2) crossings += stereo[i - 2] < 0 && stereo[i] >= 0;
    return stereo.size() > from ? crossings * 44100.0 / double((stereo.size() - from) / 2) : 0;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp_.path())) names.push_back(e.path().filename().string());
    return names;
  }

  static inline std::vector<int> frames_;
  qztest::TempDir tmp_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// The tone is heard while the movie plays, stops with a pause (the window deactivated)
// and comes back with the resume.
TEST_F(MovieFileTest, TheSoundIsHeardAndPausesWithTheMovie) {
  for (Container c : moviefix::kAllContainers) {
    SCOPED_TRACE(moviefix::ContainerName(c));
    qztest::WriteWholeFile(FileName(c), Fixture(c));
    const int movie = OpenMovie(FileName(c).c_str(), nullptr, nullptr, 0);
    ASSERT_NE(movie, -1) << plat::Cp932ToUtf8Lossy(Log());
    // Stopped after the open: nothing is heard.
    std::vector<int16_t> heard = Play(movie, 100);
    EXPECT_EQ(Rms(heard, 0), 0);
    Start(movie, 1);
    heard = Play(movie, 400);
    // The codecs' first block fades in: the second half is measured.
    EXPECT_NEAR(Hz(heard, heard.size() / 2), 1000, 30);
    EXPECT_NEAR(Rms(heard, heard.size() / 2), 0.5 * 32767 / std::sqrt(2.0), 2500);

    ASSERT_EQ(PauseAllMovies(), 0);
    EXPECT_EQ(GetMovieRecord(movie)->Graph->State(), plat::FilterState::Paused);
    heard = Play(movie, 100);
    EXPECT_EQ(Rms(heard, 0), 0);
    ASSERT_EQ(ResumeAllMovies(), 0);
    heard = Play(movie, 200);
    EXPECT_NEAR(Rms(heard, 0), 0.5 * 32767 / std::sqrt(2.0), 2500);
    ASSERT_EQ(CloseMovie(movie), 0);
  }
}

// With play type 3 the movie starts again from its first frame at its end, with its sound.
TEST_F(MovieFileTest, LoopingMoviesStartAgain) {
  qztest::WriteWholeFile("movie.mp4", Fixture(Container::Mp4));
  const int movie = OpenMovie("movie.mp4", nullptr, nullptr, 0);
  ASSERT_NE(movie, -1);
  frames_.clear();
  SetMovieFrameCallback(movie, &Take, 0);
  Start(movie, 3);
  bool wrapped = false;
  for (int i = 0; i < 300 && !wrapped; ++i) {
    Play(movie, 10);
    for (size_t k = 1; k < frames_.size(); ++k) wrapped |= frames_[k] < frames_[k - 1] && frames_[k] <= 2;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(GetMovieRecord(movie)->Stopped, 0);
  const std::vector<int16_t> heard = Play(movie, 300);
  EXPECT_GT(Rms(heard, heard.size() / 2), 8000) << "the sound plays on after the loop";
}

// A movie packed in an archive plays from a temporary copy of the file, deleted at close.
TEST_F(MovieFileTest, ArchivedMoviesPlayFromTheirTemporaryCopy) {
  qzarc::ArchiveBuilder archive;
  archive.AddFile("clips\\movie.mpg", Fixture(Container::MpegProgram));
  std::vector<uint8_t> packed;
  std::string error;
  ASSERT_TRUE(archive.Build({}, packed, error)) << error;
  qztest::WriteWholeFile("MOVIES.QZA", std::string(packed.begin(), packed.end()));

  int width = 0, height = 0;
  const int movie = OpenMovie("movies\\clips\\movie.mpg", &width, &height, 0);
  ASSERT_NE(movie, -1) << plat::Cp932ToUtf8Lossy(Log());
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  EXPECT_EQ(GetMovieRecord(movie)->TempFileFlag, 1);
  ASSERT_EQ(TempFiles().size(), 1u);
  frames_.clear();
  SetMovieFrameCallback(movie, &Take, 0);
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(frames_, std::vector<int>{0}) << "the first frame shows before the start";
  Start(movie, 1);
  const std::vector<int16_t> heard = Play(movie, 1300);
  EXPECT_EQ(GetMovieRecord(movie)->Stopped, 1);
  EXPECT_EQ(frames_.back(), 24);
  EXPECT_GT(Rms(heard, 0), 4000);
  ASSERT_EQ(CloseMovie(movie), 0);
  EXPECT_TRUE(TempFiles().empty());
}

// Files cut short or damaged open or fail with their lines; those that open play and
// close without a fault. A movie without sound opens.
TEST_F(MovieFileTest, DamagedFilesOpenOrFailWithTheirLines) {
  for (Container c : moviefix::kAllContainers) {
    const std::string& good = Fixture(c);
    std::string flipped = good;
    for (size_t i = 400; i < flipped.size(); i += 61) flipped[i] = char(~flipped[i]);
    for (const std::string& bytes : {good.substr(0, 200), good.substr(0, good.size() / 3), flipped}) {
      SCOPED_TRACE(std::string(moviefix::ContainerName(c)) + " " + std::to_string(bytes.size()));
      qztest::WriteWholeFile("damaged.bin", bytes);
      const size_t logged = LogSize();
      const int movie = OpenMovie("damaged.bin", nullptr, nullptr, 0);
      if (movie == -1) {
        EXPECT_NE(Log().find("ファイル:damaged.bin が開けませんでした", logged), std::string::npos);
        continue;
      }
      Start(movie, 3);
      Play(movie, 100);
      EXPECT_EQ(CloseMovie(movie), 0);
    }
    EXPECT_TRUE(TempFiles().empty());
  }
  moviefix::MovieRecipe silent;
  silent.container = Container::Mp4;
  silent.withSound = false;
  qztest::WriteWholeFile("pictures.mp4", moviefix::EncodeMovie(silent));
  const int movie = OpenMovie("pictures.mp4", nullptr, nullptr, 0);
  EXPECT_NE(movie, -1) << "a movie without sound opens";
  CloseMovie(movie);
}

}  // namespace
