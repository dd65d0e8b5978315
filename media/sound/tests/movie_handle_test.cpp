// Movie handles: the handle rules, Theora movies on the clock and on their sound, graph
// movies through the test source (plain, in an archive, refused), the temporary copy,
// and pausing and resuming as the window procedure does.
//
// No call starts a movie: the tests start one as a start operation would, by marking it
// as wanting to play and resuming the movies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/core/archive.h"
#include "media/core/file_access.h"
#include "media/platform/clock.h"
#include "media/platform/filter_graph.h"
#include "media/platform/path.h"
#include "media/sound/movie_handle.h"
#include "media/sound/tests/support/sound_handle_fixture.h"
#include "media/sound/tests/support/theora_fixtures.h"
#include "media/sound/tests/support/video_test_filters.h"
#include "media/sound/theora_movie.h"
#include "testing/temp_dir.h"
#include "tools/archive_writer.h"

namespace {

namespace fs = std::filesystem;
using movietest::FrameFileRecipe;
using theoratest::MovieRecipe;

const char kOpenFailed[] = "ムービーファイルオープン処理時にエラーが発生しました";

// A Theora movie of 30 frames at 10 a second, with its frames' pixels as the colour rules
// make them, encoded once per kind.
struct TheoraFixture {
  std::string bytes;
  std::vector<std::vector<uint32_t>> expected;
};

const TheoraFixture& Theora(bool withSound) {
  static std::map<bool, std::unique_ptr<TheoraFixture>> made;
  std::unique_ptr<TheoraFixture>& slot = made[withSound];
  if (!slot) {
    slot = std::make_unique<TheoraFixture>();
    MovieRecipe recipe;
    recipe.withVorbis = withSound;
    slot->bytes = theoratest::EncodeMovie(recipe);
    for (const auto& picture : theoratest::DecodeReference(slot->bytes).frames) {
      slot->expected.push_back(theoratest::ExpectedBgra(picture));
    }
  }
  return *slot;
}

// The frame the Theora movie's image shows, or -1.
int ShownFrame(MovieRecord* r, bool withSound) {
  if (UpdateTheoraFrameImage(r->TheoraState, 1, 0) == 0 && !r->TheoraState->rgbCurrent) return -1;
  const BaseImage* image = r->FrameImage;
  std::vector<uint32_t> pixels;
  for (int row = 0; row < image->Height; ++row) {
    const auto* p = reinterpret_cast<const uint32_t*>(image->Pixels + size_t(row) * image->Pitch);
    pixels.insert(pixels.end(), p, p + image->Width);
  }
  const auto& expected = Theora(withSound).expected;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == pixels) return int(i);
  }
  return -1;
}

// The frames a graph movie's callback was given, by their number in the recipe.
struct FrameLog {
  FrameFileRecipe recipe;
  std::vector<int> frames;
  bool borrowedRightly = true;

  static void Take(MovieRecord* r, int) {
    FrameLog* log = current;
    const BaseImage* image = r->FrameImage;
    log->borrowedRightly &= image == &r->Frame && image->Format.BitsPerPixel == 24 && image->Pixels != nullptr;
    const std::vector<uint8_t> got(image->Pixels, image->Pixels + size_t(image->Pitch) * size_t(image->Height));
    for (int f = 0; f < log->recipe.frames; ++f) {
      if (movietest::Rgb24Frame(log->recipe, f) == got) {
        log->frames.push_back(f);
        return;
      }
    }
    log->frames.push_back(-1);
  }
  // The log the callback writes to (its value is an int, too small for a pointer).
  static inline FrameLog* current = nullptr;
  int Value() {
    current = this;
    return 0;
  }
};

class MovieHandleTest : public qztest::SoundHandleTest {
 protected:
  void SetUp() override {
    SoundHandleTest::SetUp();
    InitYuvTables();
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
    plat::UseManualClock(false);
    SetFileFunctionTable(nullptr);
    CloseIdleArchives();
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    SoundHandleTest::TearDown();
  }

  // Starts a movie as a start operation would.
  static void Start(int movie, int playType) {
    MovieRecord* r = GetMovieRecord(movie);
    r->WantsToPlay = 1;
    r->PlaybackMode = playType;
    ResumeAllMovies();
  }
  static void Write(const std::string& name, const std::string& bytes) { qztest::WriteWholeFile(name, bytes); }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp_.path())) names.push_back(e.path().filename().string());
    return names;
  }
  // Updates the movie until `done` says so, in real time, at most 5 s.
  template <class Done>
  static bool UpdateUntil(int movie, Done done) {
    for (int i = 0; i < 2500; ++i) {
      UpdateMovieFrame(movie, 0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static void AdvanceMs(int64_t ms) { plat::AdvanceManualClock(uint64_t(ms) * 1'000'000); }

  qztest::TempDir tmp_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// --- handles ---

TEST_F(MovieHandleTest, HandlesCarryTypeCheckAndSlot) {
  Write("clip.frames", movietest::MakeFrameFile({}));
  movietest::ScopedVideoFilters filters(false);
  g_movieHandles.checkCounter = 2047;
  const int a = OpenMovie("clip.frames", nullptr, nullptr, 0);
  const int b = OpenMovie("clip.frames", nullptr, nullptr, 0);
  EXPECT_EQ(a, 0x1FFF0000);
  EXPECT_EQ(b, 0x18000001);
  EXPECT_EQ(g_movieHandles.checkCounter, 1);
  EXPECT_EQ(g_movieHandles.openCount, 2);
  EXPECT_EQ(GetMovieRecord(a), g_movieHandles.slots[0]);
  ASSERT_EQ(CloseMovie(a), 0);
  // Every call refuses a bad handle and changes nothing.
  for (int bad : {-1, 0, a, b ^ 0x00010000, (b & ~0x78000000) | 0x40000000, (b & ~0xFFFF) | 100, 0x08000001}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(GetMovieRecord(bad), nullptr);
    EXPECT_EQ(SetMovieFrameCallback(bad, nullptr, 0), -1);
    EXPECT_EQ(PauseMovie(bad, 0), -1);
    EXPECT_EQ(UpdateMovieFrame(bad, 0), 0);
    EXPECT_EQ(CloseMovie(bad), -1);
  }
  EXPECT_EQ(g_movieHandles.openCount, 1);
}

// With every slot taken the open fails without a line in the log.
TEST_F(MovieHandleTest, AFullTableRefusesQuietly) {
  Write("clip.frames", movietest::MakeFrameFile({}));
  movietest::ScopedVideoFilters filters(false);
  for (int i = 0; i < kMaxMovieHandles; ++i) ASSERT_NE(OpenMovie("clip.frames", nullptr, nullptr, 0), -1) << i;
  const size_t logged = LogSize();
  EXPECT_EQ(OpenMovie("clip.frames", nullptr, nullptr, 0), -1);
  EXPECT_EQ(LogSize(), logged);
}

// --- Theora movies ---

TEST_F(MovieHandleTest, TheoraMoviesOpenStoppedOnTheirFirstFrame) {
  for (bool withSound : {false, true}) {
    SCOPED_TRACE(withSound);
    Write("movie.ogv", Theora(withSound).bytes);
    int width = 0, height = 0;
    const int movie = OpenMovie("movie.ogv", &width, &height, 7);
    ASSERT_NE(movie, -1);
    MovieRecord* r = GetMovieRecord(movie);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(r->FrameWidth, 64);
    EXPECT_EQ(r->FrameHeight, 48);
    EXPECT_EQ(r->TheoraFlag, 1);
    EXPECT_EQ(r->FrameImage, GetTheoraFrameImage(r->TheoraState));
    EXPECT_EQ(r->TheoraSound != -1, withSound);
    EXPECT_EQ(r->Stopped, 1);
    EXPECT_EQ(r->WantsToPlay, 0);
    EXPECT_EQ(r->PlaybackMode, 1);
    EXPECT_EQ(r->AlphaHalf, 0);
    EXPECT_EQ(ShownFrame(r, withSound), 0);
    // A stopped movie stays where it is; the callback still runs.
    int called = 0;
    static int* calls;
    calls = &called;
    SetMovieFrameCallback(movie, [](MovieRecord*, int) { ++*calls; }, 0);
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(r->FrameShown, 1);
    EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), 0);
    EXPECT_EQ(CloseMovie(movie), 0);
    EXPECT_EQ(GetMovieRecord(movie), nullptr);
  }
}

// The decode thread reads the movie's file until it has stopped: the file is closed after.
TEST_F(MovieHandleTest, ClosingEndsTheDecoderBeforeItsFile) {
  static FileFunctionTable original;
  static std::atomic<FileHandle> closed{0};
  static std::atomic<bool> readAfterClose{false};
  original = *GetFileFunctionTable();
  FileFunctionTable table = original;
  table.read = [](void* to, size_t size, size_t count, FileHandle file) {
    if (closed.load() == file) readAfterClose = true;
    return original.read(to, size, count, file);
  };
  // A close takes its time, so that a thread still running would read meanwhile.
  table.close = [](FileHandle file) {
    closed = file;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return original.close(file);
  };
  ASSERT_EQ(SetFileFunctionTable(&table), 0);
  Write("movie.ogv", Theora(false).bytes);
  for (int i = 0; i < 5; ++i) {
    closed = 0;
    const int movie = OpenMovie("movie.ogv", nullptr, nullptr, 0);
    ASSERT_NE(movie, -1);
    // The last frame is due: the thread goes round through the file's start to fill its
    // stock when the close comes.
    AdvanceTheoraFrames(GetMovieRecord(movie)->TheoraState, 29);
    ASSERT_EQ(CloseMovie(movie), 0);
  }
  EXPECT_FALSE(readAfterClose.load());
}

// Without sound the frame due is the time since frame 0 was due, times the frame rate,
// cut off. A movie that does not loop stops on its last frame, the update after it got
// there; one that loops shows the elapsed frames modulo the frame count.
TEST_F(MovieHandleTest, TheoraFramesFollowTheClock) {
  Write("movie.ogv", Theora(false).bytes);
  struct Step {
    int64_t ms;  // since the start
    int frame;
    int stopped;
  };
  struct Case {
    int playType;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {1, {{0, 0, 0}, {99, 0, 0}, {100, 1, 0}, {1050, 10, 0}, {2999, 29, 0}, {5000, 29, 1}, {9000, 29, 1}}},
      {3, {{2500, 25, 0}, {4500, 15, 0}, {9000, 0, 0}, {9150, 1, 0}}},
  };
  plat::UseManualClock(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playType);
    const int movie = OpenMovie("movie.ogv", nullptr, nullptr, 0);
    MovieRecord* r = GetMovieRecord(movie);
    Start(movie, c.playType);
    EXPECT_EQ(r->Stopped, 0);
    int64_t at = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.ms);
      AdvanceMs(s.ms - at);
      at = s.ms;
      UpdateMovieFrame(movie, 0);
      EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), s.frame);
      EXPECT_EQ(r->Stopped, s.stopped);
      EXPECT_EQ(r->WantsToPlay, 1 - s.stopped);
    }
    EXPECT_EQ(ShownFrame(r, false), c.steps.back().frame);
    CloseMovie(movie);
  }
}

// With sound the frame due is the sound's position; once the sound has ended the movie
// holds its last frame, although the stopped sound may say it is back at its start.
TEST_F(MovieHandleTest, TheoraFramesFollowTheSoundAndHoldTheLastFrame) {
  Write("movie.ogv", Theora(true).bytes);
  const int movie = OpenMovie("movie.ogv", nullptr, nullptr, 0);
  ASSERT_NE(movie, -1);
  MovieRecord* r = GetMovieRecord(movie);
  ASSERT_NE(r->TheoraSound, -1);
  Start(movie, 1);
  EXPECT_EQ(IsSoundPlaying(r->TheoraSound), 1);
  for (int part = 0; part < 3; ++part) {
    Pump(44100 * 7 / 10);
    const int position = GetSoundPlayPositionMs(r->TheoraSound);
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), std::min(position / 100, 29)) << position;
    EXPECT_EQ(r->Stopped, 0);
  }
  // Played through to its end and beyond.
  Pump(44100 * 2);
  ASSERT_EQ(IsSoundPlaying(r->TheoraSound), 0);
  for (int i = 0; i < 2; ++i) {
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), 29);
    EXPECT_EQ(r->Stopped, 1);
    EXPECT_EQ(r->WantsToPlay, 0);
  }
  EXPECT_EQ(ShownFrame(r, true), 29);
}

// A movie with sound paused on the way keeps wanting to play, and goes on from where its
// sound stopped.
TEST_F(MovieHandleTest, TheoraMoviesWithSoundPauseAndResume) {
  Write("movie.ogv", Theora(true).bytes);
  const int movie = OpenMovie("movie.ogv", nullptr, nullptr, 0);
  MovieRecord* r = GetMovieRecord(movie);
  Start(movie, 1);
  Pump(44100);
  ASSERT_EQ(PauseAllMovies(), 0);
  EXPECT_EQ(r->Stopped, 1);
  EXPECT_EQ(r->WantsToPlay, 1);
  EXPECT_EQ(IsSoundPlaying(r->TheoraSound), 0);
  const int frame = GetTheoraCurrentFrame(r->TheoraState);
  EXPECT_EQ(frame, GetSoundPlayPositionMs(r->TheoraSound) / 100);
  EXPECT_GE(frame, 9);
  Pump(44100);
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), frame);
  ASSERT_EQ(ResumeAllMovies(), 0);
  EXPECT_EQ(r->Stopped, 0);
  EXPECT_EQ(IsSoundPlaying(r->TheoraSound), 1);
  Pump(44100 / 2);
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), GetSoundPlayPositionMs(r->TheoraSound) / 100);
  EXPECT_GE(GetTheoraCurrentFrame(r->TheoraState), frame + 4);
}

// --- graph movies ---

// The open waits for the first frame in real time, whatever the library's clock does: on
// the manual clock, which Sleep moves at once, a reading thread that takes 600 ms to its
// first frame still has it shown by the first update after the open.
TEST_F(MovieHandleTest, TheOpenWaitsInRealTimeForTheFirstFrame) {
  FrameLog log;
  Write("clip.frames", movietest::MakeFrameFile(log.recipe));
  movietest::ScopedVideoFilters filters(false, 600);
  plat::UseManualClock(true);
  plat::SetManualClockStep(100'000);
  const int movie = OpenMovie("clip.frames", nullptr, nullptr, 0);
  ASSERT_NE(movie, -1);
  SetMovieFrameCallback(movie, &FrameLog::Take, log.Value());
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(log.frames, std::vector<int>{0});
}

TEST_F(MovieHandleTest, GraphMoviesShowTheirFramesAndStopAtTheEnd) {
  FrameLog log;
  log.recipe.height = 4;  // bottom row first
  Write("clip.frames", movietest::MakeFrameFile(log.recipe));
  movietest::ScopedVideoFilters filters(false);
  int width = 0, height = 0;
  const int movie = OpenMovie("clip.frames", &width, &height, 0);
  ASSERT_NE(movie, -1);
  MovieRecord* r = GetMovieRecord(movie);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 4);
  EXPECT_EQ(r->TheoraFlag, 0);
  EXPECT_EQ(r->TempFileFlag, 0);
  EXPECT_STREQ(r->TempPath, "clip.frames");
  EXPECT_EQ(r->StopPosition, 5 * plat::kUnitsPerSecond / 100);
  EXPECT_EQ(r->FrameImage, &r->Frame);
  EXPECT_EQ(r->Stopped, 1);
  SetMovieFrameCallback(movie, &FrameLog::Take, log.Value());
  // The first frame shows from the open on; nothing more comes until the movie is started.
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(log.frames, std::vector<int>{0});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(log.frames, std::vector<int>{0});

  Start(movie, 1);
  ASSERT_TRUE(UpdateUntil(movie, [&] { return r->Stopped == 1; }));
  EXPECT_EQ(r->WantsToPlay, 0);
  int32_t code = 0;
  ASSERT_EQ(r->Graph->WaitForCompletion(5000, &code), plat::S_OK);
  UpdateMovieFrame(movie, 0);
  ASSERT_FALSE(log.frames.empty());
  EXPECT_EQ(log.frames.back(), 4);
  for (size_t i = 1; i < log.frames.size(); ++i) EXPECT_LT(log.frames[i - 1], log.frames[i]);
  EXPECT_TRUE(log.borrowedRightly);
  EXPECT_EQ(r->Frame.Pixels, nullptr);
}

TEST_F(MovieHandleTest, LoopingGraphMoviesStartAgainAtTheEnd) {
  FrameLog log;
  Write("clip.frames", movietest::MakeFrameFile(log.recipe));
  movietest::ScopedVideoFilters filters(false);
  const int movie = OpenMovie("clip.frames", nullptr, nullptr, 0);
  MovieRecord* r = GetMovieRecord(movie);
  SetMovieFrameCallback(movie, &FrameLog::Take, log.Value());
  Start(movie, 3);
  auto wrapped = [&] {
    for (size_t i = 1; i < log.frames.size(); ++i) {
      if (log.frames[i] < log.frames[i - 1]) return true;
    }
    return false;
  };
  ASSERT_TRUE(UpdateUntil(movie, wrapped));
  EXPECT_EQ(r->Stopped, 0);
  EXPECT_EQ(r->WantsToPlay, 1);
  EXPECT_EQ(r->Graph->State(), plat::FilterState::Running);
}

// A movie inside an archive plays from a temporary copy exactly as long as the file, which
// goes at the close.
TEST_F(MovieHandleTest, ArchivedMoviesPlayFromATemporaryCopy) {
  FrameLog log;
  log.recipe.padding = 0x180000;  // beyond one copy chunk
  log.recipe.fps = 10;  // frames 100 ms apart: a loaded machine still shows the first one
  const std::string bytes = movietest::MakeFrameFile(log.recipe);
  qzarc::ArchiveBuilder archive;
  archive.AddFile("clips\\clip.frames", bytes);
  std::vector<uint8_t> packed;
  std::string error;
  ASSERT_TRUE(archive.Build({}, packed, error)) << error;
  Write("MOVIES.QZA", std::string(packed.begin(), packed.end()));
  movietest::ScopedVideoFilters filters(false);

  const int movie = OpenMovie("movies\\clips\\clip.frames", nullptr, nullptr, 0);
  ASSERT_NE(movie, -1) << Log();
  MovieRecord* r = GetMovieRecord(movie);
  EXPECT_EQ(r->TempFileFlag, 1);
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_EQ(TempFiles()[0].rfind("tmp", 0), 0u);
  std::string copy;
  ASSERT_TRUE(plat::MapPath(r->TempPath, copy));
  EXPECT_EQ(copy, tmp_.File(TempFiles()[0]));
  EXPECT_EQ(qztest::ReadWholeFile(copy), bytes);

  SetMovieFrameCallback(movie, &FrameLog::Take, log.Value());
  Start(movie, 1);
  ASSERT_TRUE(UpdateUntil(movie, [&] { return !log.frames.empty(); }));
  EXPECT_EQ(log.frames[0], 0);
  ASSERT_EQ(CloseMovie(movie), 0);
  EXPECT_TRUE(TempFiles().empty());
}

// A file the graph cannot open itself is copied through the file-access table; a read that
// comes short takes the failure path and leaves no copy behind.
TEST_F(MovieHandleTest, ACopyCutShortIsNotPlayed) {
  static bool shortReads;
  FileFunctionTable table = *GetPlainFileFunctionTable();
  table.open = [](const char* path, int cache, int unused, int async) -> FileHandle {
    const bool virtualName = std::strcmp(path, "virtual\\clip.frames") == 0;
    return GetPlainFileFunctionTable()->open(virtualName ? "clip.frames" : path, cache, unused, async);
  };
  table.read = [](void* to, size_t size, size_t count, FileHandle file) {
    return GetPlainFileFunctionTable()->read(to, size, shortReads && count > 4096 ? count - 1 : count, file);
  };
  ASSERT_EQ(SetFileFunctionTable(&table), 0);
  FrameFileRecipe recipe;
  recipe.padding = 0x180000;
  Write("clip.frames", movietest::MakeFrameFile(recipe));
  movietest::ScopedVideoFilters filters(false);
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    shortReads = cut;
    const int movie = OpenMovie("virtual\\clip.frames", nullptr, nullptr, 0);
    EXPECT_EQ(movie != -1, !cut);
    EXPECT_EQ(TempFiles().size(), cut ? 0u : 1u);
    EXPECT_EQ(Logged("ファイル:virtual\\clip.frames が開けませんでした"), cut);
    CloseMovie(movie);
    EXPECT_TRUE(TempFiles().empty());
  }
}

// Files that are no Theora movie go to the graph: a file of sound alone, one that no
// source takes, one whose pictures nothing converts and one that is not there each fail
// with their lines, leave no copy and take no slot.
TEST_F(MovieHandleTest, FilesTheGraphCannotRenderFailWithTheirLines) {
  FrameFileRecipe wide;
  wide.bits = 32;
  Write("voice.ogg", theoratest::EncodeVorbisOnly());
  Write("wide.frames", movietest::MakeFrameFile(wide));
  Write("clip.frames", movietest::MakeFrameFile({}));
  struct Case {
    const char* name;
    bool sources;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"voice.ogg", true,
       {"End of file while searching for codec headers.", "ファイル:voice.ogg が開けませんでした", kOpenFailed}},
      {"clip.frames", false, {"ファイル:clip.frames が開けませんでした", kOpenFailed}},
      {"wide.frames", true, {"ファイル:wide.frames が開けませんでした", kOpenFailed}},
      {"missing.frames", true, {"ファイル:missing.frames が開けませんでした", kOpenFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<movietest::ScopedVideoFilters> filters;
    if (c.sources) filters = std::make_unique<movietest::ScopedVideoFilters>(false);
    const size_t from = LogSize();
    int width = -5;
    EXPECT_EQ(OpenMovie(c.name, &width, nullptr, 0), -1);
    EXPECT_EQ(width, -5);
    size_t at = from;
    const std::string log = Log();
    for (const char* line : c.lines) {
      at = log.find(line, at);
      ASSERT_NE(at, std::string::npos) << plat::Cp932ToUtf8Lossy(line);
    }
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(g_movieHandles.openCount, 0);
    EXPECT_EQ(g_movieHandles.slots[0], nullptr);
  }
}

// Deactivating the window pauses every movie; activating it restarts those that played.
TEST_F(MovieHandleTest, PauseAndResumeRestartOnlyThePlayingMovies) {
  Write("movie.ogv", Theora(false).bytes);
  Write("clip.frames", movietest::MakeFrameFile({}));
  movietest::ScopedVideoFilters filters(false);
  const int theoraPlaying = OpenMovie("movie.ogv", nullptr, nullptr, 0);
  const int theoraIdle = OpenMovie("movie.ogv", nullptr, nullptr, 0);
  const int graphPlaying = OpenMovie("clip.frames", nullptr, nullptr, 0);
  const int graphPausedForGood = OpenMovie("clip.frames", nullptr, nullptr, 0);
  Start(theoraPlaying, 3);
  Start(graphPlaying, 3);
  Start(graphPausedForGood, 3);
  ASSERT_EQ(PauseMovie(graphPausedForGood, 0), 0);

  ASSERT_EQ(PauseAllMovies(), 0);
  struct Expect {
    int movie;
    int wants, stoppedAfterResume;
  };
  const Expect expects[] = {{theoraPlaying, 1, 0}, {theoraIdle, 0, 1}, {graphPlaying, 1, 0}, {graphPausedForGood, 0, 1}};
  for (const Expect& e : expects) {
    EXPECT_EQ(GetMovieRecord(e.movie)->Stopped, 1);
    EXPECT_EQ(GetMovieRecord(e.movie)->WantsToPlay, e.wants);
  }
  EXPECT_EQ(GetMovieRecord(graphPlaying)->Graph->State(), plat::FilterState::Paused);
  ASSERT_EQ(ResumeAllMovies(), 0);
  for (const Expect& e : expects) {
    EXPECT_EQ(GetMovieRecord(e.movie)->Stopped, e.stoppedAfterResume);
    EXPECT_EQ(GetMovieRecord(e.movie)->PlaybackMode, e.movie == theoraIdle ? 1 : 3);
  }
  EXPECT_EQ(GetMovieRecord(graphPlaying)->Graph->State(), plat::FilterState::Running);
  EXPECT_EQ(GetMovieRecord(graphPausedForGood)->Graph->State(), plat::FilterState::Paused);
  EXPECT_EQ(RefreshOverlayMovies(), 0);
}

// The Theora clock goes on from the frame on show, whatever time passed while paused.
TEST_F(MovieHandleTest, TheoraClocksGoOnFromTheFrameOnShow) {
  Write("movie.ogv", Theora(false).bytes);
  plat::UseManualClock(true);
  const int movie = OpenMovie("movie.ogv", nullptr, nullptr, 0);
  MovieRecord* r = GetMovieRecord(movie);
  Start(movie, 1);
  AdvanceMs(530);
  ASSERT_EQ(PauseAllMovies(), 0);
  EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), 5);
  AdvanceMs(60'000);
  ASSERT_EQ(ResumeAllMovies(), 0);
  AdvanceMs(99);
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), 5);
  AdvanceMs(1);
  UpdateMovieFrame(movie, 0);
  EXPECT_EQ(GetTheoraCurrentFrame(r->TheoraState), 6);
}

}  // namespace
