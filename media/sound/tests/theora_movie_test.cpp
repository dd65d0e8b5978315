// Theora movies: opening and refusing files, the index, seeks, steps and wraps through the
// decode thread's stock, the colour of every frame, the YUV surface and closing.
//
// The fixtures are encoded at test time; the expected pictures come from an independent
// decoder run over the same file from its start, converted by the colour rules.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/core/file_access.h"
#include "media/core/memory.h"
#include "media/platform/clock.h"
#include "media/platform/thread.h"
#include "media/sound/sound_system.h"
#include "media/sound/tests/support/theora_fixtures.h"
#include "media/sound/theora_movie.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

namespace {

using theoratest::Chroma;
using theoratest::MovieRecipe;
using theoratest::Reference;

// One encoded fixture and what the reference decoder makes of it, made once per recipe.
struct Fixture {
  std::string bytes;
  Reference reference;
  std::vector<std::vector<uint32_t>> expected;  // each frame's picture by the colour rules
};

const Fixture& FixtureFor(const MovieRecipe& recipe) {
  static std::map<std::string, std::unique_ptr<Fixture>> made;
  const std::string key = std::to_string(recipe.width) + "x" + std::to_string(recipe.height) + "/" +
                          std::to_string(recipe.frames) + "/" + std::to_string(int(recipe.chroma)) + "/" +
                          std::to_string(recipe.pageSegments) + "/" + std::to_string(recipe.withVorbis) + "/" +
                          std::to_string(recipe.keyframeEvery) + "/" + std::to_string(recipe.pictureX) + "," +
                          std::to_string(recipe.pictureY);
  std::unique_ptr<Fixture>& slot = made[key];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    slot->bytes = theoratest::EncodeMovie(recipe);
    slot->reference = theoratest::DecodeReference(slot->bytes);
    for (const auto& picture : slot->reference.frames) {
      slot->expected.push_back(theoratest::ExpectedBgra(picture, slot->reference.picture));
    }
  }
  return *slot;
}

MovieRecipe Recipe(Chroma chroma = Chroma::k420, int pageSegments = 0, bool withVorbis = false) {
  MovieRecipe recipe;
  recipe.chroma = chroma;
  recipe.pageSegments = pageSegments;
  recipe.withVorbis = withVorbis;
  return recipe;
}

// A file table over the plain set that counts the seeks the movie makes.
struct Spy {
  static inline std::atomic<int> seeks{0};
  static int Seek(FileHandle f, int32_t offset, int origin) {
    ++seeks;
    return GetPlainFileFunctionTable()->seek(f, offset, origin);
  }
  static FileFunctionTable Table() {
    FileFunctionTable t = *GetPlainFileFunctionTable();
    t.seek = &Seek;
    return t;
  }
};

// One open movie over a file written into a temporary folder.
class Movie {
 public:
  // With failAllocation >= 0, the open's tracked allocation after that many successes
  // fails (the file's own read buffer is made before).
  explicit Movie(const std::string& bytes, int failAllocation = -1) {
    qztest::WriteWholeFile(dir_.File("movie.ogv"), bytes);
    table_ = Spy::Table();
    file_ = table_.open((dir_.WindowsPath() + "\\movie.ogv").c_str(), 0, 1, 0);
    if (file_ == 0) return;
    char first;
    table_.read(&first, 1, 1, file_);
    table_.seek(file_, 0, 0);
    FailTrackedAllocationForTest(failAllocation);
    state_ = OpenTheoraMovie(&table_, file_, 10);
    FailTrackedAllocationForTest(-1);
  }
  ~Movie() {
    Close();
    if (file_ != 0) table_.close(file_);
  }
  void Close() {
    if (state_ != nullptr) CloseTheoraMovie(state_);
    state_ = nullptr;
  }
  TheoraMovieState* operator->() const { return state_; }
  TheoraMovieState* get() const { return state_; }

  // The frame image's pixels, row by row.
  std::vector<uint32_t> Pixels() const {
    const BaseImage* image = GetTheoraFrameImage(state_);
    std::vector<uint32_t> out;
    for (int row = 0; row < image->Height; ++row) {
      const auto* p = reinterpret_cast<const uint32_t*>(image->Pixels + size_t(row) * image->Pitch);
      out.insert(out.end(), p, p + image->Width);
    }
    return out;
  }
  // The frame the image shows: the index of the reference frame it equals, or -1.
  int Shown(const Fixture& fixture) const {
    const std::vector<uint32_t> pixels = Pixels();
    for (size_t i = 0; i < fixture.expected.size(); ++i) {
      if (pixels == fixture.expected[i]) return int(i);
    }
    return -1;
  }
  // Waits until the thread has filled its stock (or ended).
  void WaitUntilIdle() const {
    for (;;) {
      const int32_t st = state_->threadState.load();
      if (st == kTheoraIdle || st == kTheoraExited) return;
      plat::Sleep(1);
    }
  }
  std::vector<int32_t> StockFrames() const {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < state_->stockSize; ++i) {
      if (state_->stock[i].valid.load() == 1) frames.push_back(state_->stock[i].frame.load());
    }
    std::sort(frames.begin(), frames.end());
    return frames;
  }

 private:
  qztest::TempDir dir_;
  FileFunctionTable table_{};
  FileHandle file_ = 0;
  TheoraMovieState* state_ = nullptr;
};

class TheoraMovieTest : public testing::Test {
 protected:
  void SetUp() override {
    InitYuvTables();
    theoratest::g_surfaceLab = {};
  }
  void TearDown() override { SetYuvSurfaceMaker(nullptr); }
};

// Samples of a surface that differ from a region of a 4:2:0 reference picture packed in
// the surface's format: each pair of pixels takes the chroma under its first pixel, in
// YV12 that of the block's first row, in the packed forms that of its own row.
int WrongSurfaceSamples(const theoratest::MemorySurface& s, const theoratest::Picture& p,
                        const theoratest::Region& r) {
  int wrong = 0;
  for (int row = 0; row < (r.height & ~1); ++row) {
    for (int column = 0; column < (r.width & ~1); ++column) {
      const int lumaRow = r.top + row, lumaColumn = r.left + column;
      const int chromaRow = (s.fourCc == kFourCcYv12 ? lumaRow - row % 2 : lumaRow) / 2;
      const int chroma = chromaRow * p.uvWidth + (lumaColumn - column % 2) / 2;
      const uint8_t y = p.y[size_t(lumaRow) * p.yWidth + lumaColumn], u = p.u[chroma], v = p.v[chroma];
      if (s.fourCc == kFourCcYv12) {
        wrong += s.bytes[size_t(row) * s.pitch + column] != y;
        if (row % 2 == 0 && column % 2 == 0) {
          const size_t at = size_t(s.pitch) * s.height + size_t(row / 2) * (s.pitch / 2) + column / 2;
          wrong += s.bytes[at] != v;
          wrong += s.bytes[at + size_t(s.pitch / 2) * (s.height / 2)] != u;
        }
      } else {
        const uint8_t* pair = &s.bytes[size_t(row) * s.pitch + column / 2 * 4];
        const bool yuy2 = s.fourCc == kFourCcYuy2;
        wrong += pair[yuy2 ? (column % 2) * 2 : 1 + (column % 2) * 2] != y;
        wrong += pair[yuy2 ? 1 : 0] != u;
        wrong += pair[yuy2 ? 3 : 2] != v;
      }
    }
  }
  return wrong;
}

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* e = readdir(tasks)) count += e->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

TEST_F(TheoraMovieTest, OpensIndexesAndShowsFrameZero) {
  struct Case {
    const char* name;
    MovieRecipe recipe;
  };
  const Case cases[] = {
      {"default pages", Recipe()},
      {"small pages", Recipe(Chroma::k420, 2)},
      {"with a Vorbis stream", Recipe(Chroma::k420, 0, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture& fixture = FixtureFor(c.recipe);
    ASSERT_EQ(fixture.reference.frames.size(), 30u);
    Movie movie(fixture.bytes);
    ASSERT_NE(movie.get(), nullptr);
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(movie.get(), &info);
    EXPECT_EQ(info.frameCount, 30);
    EXPECT_DOUBLE_EQ(info.framesPerSecond, 10.0);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(GetTheoraCurrentFrame(movie.get()), 0);
    // The keyframe table matches the stream's own keyframes; the pages cover every frame
    // once, in order, and the first starts at the file's start.
    for (int f = 0; f < 30; ++f) EXPECT_EQ(movie->keyframes[f] != 0, fixture.reference.keyframes[f]) << f;
    int64_t next = 0;
    for (int32_t p = 0; p < movie->pageCount; ++p) {
      EXPECT_EQ(movie->pages[p].firstFrame, next);
      next += movie->pages[p].frameCount;
    }
    EXPECT_EQ(next, 30);
    EXPECT_EQ(movie->pages[0].offset, 0);
    EXPECT_EQ(movie.Shown(fixture), 0);
    // Nothing new to bring: the image already holds the current frame.
    EXPECT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 0);
  }
  // The fixtures are what the tests take them for: keyframes every 8 frames, and pages
  // that begin inside packets in the small-page one.
  const Reference& reference = FixtureFor(Recipe()).reference;
  for (int f = 0; f < 30; ++f) EXPECT_EQ(reference.keyframes[f], f % 8 == 0) << f;
  const std::string& small = FixtureFor(Recipe(Chroma::k420, 2)).bytes;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::memcpy(ogg_sync_buffer(&sync, long(small.size())), small.data(), small.size());
  ogg_sync_wrote(&sync, long(small.size()));
  ogg_page page;
  int continued = 0, endless = 0;
  while (ogg_sync_pageout(&sync, &page) > 0) {
    continued += ogg_page_continued(&page) != 0;
    endless += ogg_page_granulepos(&page) == -1;
  }
  ogg_sync_clear(&sync);
  EXPECT_GE(continued, 10);
  EXPECT_GE(endless, 3);
  Movie movie(small);
  int shared = 0;
  for (int32_t p = 0; p < movie->pageCount; ++p) shared += movie->pages[p].frameCount > 1;
  EXPECT_GE(shared, 3);
}

// Seeks land on every frame whichever frame they come from, around the keyframes most of
// all, and through the index rather than from the file's start; out-of-range frames
// clamp to the first and the last.
TEST_F(TheoraMovieTest, SeeksShowEveryFrame) {
  for (const MovieRecipe& recipe : {Recipe(), Recipe(Chroma::k420, 2), Recipe(Chroma::k420, 0, true)}) {
    const Fixture& fixture = FixtureFor(recipe);
    Movie movie(fixture.bytes);
    ASSERT_NE(movie.get(), nullptr);
    const int targets[] = {7, 8, 9, 15, 16, 17, 29, 0, 23, 24, 25, 1, 28, 12, 2, 27, 3, 26, 4, 22,
                           5, 21, 6, 20, 10, 19, 11, 18, 13, 14, 8, 7};
    for (int target : targets) {
      SeekTheoraFrame(movie.get(), target);
      EXPECT_EQ(GetTheoraCurrentFrame(movie.get()), target);
      ASSERT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 1) << target;
      EXPECT_EQ(movie.Shown(fixture), target) << "seek to " << target << ", page segments " << recipe.pageSegments;
    }
    const struct {
      int asked, shown;
    } clamps[] = {{-5, 0}, {12, 12}, {30, 29}, {1000, 29}, {INT32_MIN, 0}, {INT32_MAX, 29}};
    for (const auto& c : clamps) {
      SeekTheoraFrame(movie.get(), c.asked);
      EXPECT_EQ(GetTheoraCurrentFrame(movie.get()), c.shown);
      UpdateTheoraFrameImage(movie.get(), 1, 0);
      EXPECT_EQ(movie.Shown(fixture), c.shown) << c.asked;
    }
  }
}

// Stepping one frame at a time through two wraps shows every frame in turn; the decoder
// has gone round before the movie does, so the first frame after the last is in the
// stock already and nothing is read again from the file's start by a seek.
TEST_F(TheoraMovieTest, SteppingThroughTwoWrapsShowsEveryFrame) {
  const Fixture& fixture = FixtureFor(Recipe());
  Movie movie(fixture.bytes);
  ASSERT_NE(movie.get(), nullptr);
  for (int step = 1; step <= 65; ++step) {
    AdvanceTheoraFrames(movie.get(), 1);
    ASSERT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 1);
    EXPECT_EQ(movie.Shown(fixture), step % 30) << "step " << step;
  }

  SeekTheoraFrame(movie.get(), 29);
  UpdateTheoraFrameImage(movie.get(), 1, 0);
  movie.WaitUntilIdle();
  EXPECT_EQ(movie.StockFrames(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 29}));
  const int seeksBefore = Spy::seeks;
  AdvanceTheoraFrames(movie.get(), 1);
  EXPECT_EQ(GetTheoraCurrentFrame(movie.get()), 0);
  ASSERT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 1);
  EXPECT_EQ(movie.Shown(fixture), 0);
  EXPECT_EQ(Spy::seeks, seeksBefore);
}

// Jumps of any length, across the end or not, from a stock that is full or not: the
// decoder skips ahead to far frames, goes round for frames behind it, and makes room
// when the current frame moves back into a window it has already filled.
TEST_F(TheoraMovieTest, JumpsAcrossTheEndShowTheFrameTheyLandOn) {
  for (const MovieRecipe& recipe : {Recipe(), Recipe(Chroma::k420, 2)}) {
    const Fixture& fixture = FixtureFor(recipe);
    Movie movie(fixture.bytes);
    ASSERT_NE(movie.get(), nullptr);
    const struct {
      int n;
      bool waitForFullStock;
    } jumps[] = {{5, true},  {25, true}, {29, true}, {13, false}, {29, false}, {1, false}, {17, true},
                 {30, true}, {2, true},  {28, true}, {59, false}, {11, true},  {19, false}, {70, true}};
    int expected = 0;
    for (const auto& jump : jumps) {
      if (jump.waitForFullStock) movie.WaitUntilIdle();
      AdvanceTheoraFrames(movie.get(), jump.n);
      expected = (expected + jump.n) % 30;
      EXPECT_EQ(GetTheoraCurrentFrame(movie.get()), expected);
      ASSERT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 1);
      EXPECT_EQ(movie.Shown(fixture), expected) << "jump " << jump.n;
    }
    // Steps below 1 change nothing.
    AdvanceTheoraFrames(movie.get(), 0);
    AdvanceTheoraFrames(movie.get(), -3);
    EXPECT_EQ(GetTheoraCurrentFrame(movie.get()), expected);
  }
}

// Pictures whose chroma is not half the luma each way convert pixel by pixel with the
// chroma that covers each pixel.
TEST_F(TheoraMovieTest, OtherChromaShapesConvertByTheFormula) {
  for (const Chroma chroma : {Chroma::k422, Chroma::k444}) {
    const Fixture& fixture = FixtureFor(Recipe(chroma));
    const auto& first = fixture.reference.frames[0];
    EXPECT_EQ(first.uvWidth, chroma == Chroma::k444 ? 64 : 32);
    EXPECT_EQ(first.uvHeight, 48);
    Movie movie(fixture.bytes);
    ASSERT_NE(movie.get(), nullptr);
    EXPECT_EQ(movie.Shown(fixture), 0);
    for (int target : {9, 3, 29}) {
      SeekTheoraFrame(movie.get(), target);
      UpdateTheoraFrameImage(movie.get(), 1, 0);
      EXPECT_EQ(movie.Shown(fixture), target);
    }
    AdvanceTheoraFrames(movie.get(), 2);
    UpdateTheoraFrameImage(movie.get(), 1, 0);
    EXPECT_EQ(movie.Shown(fixture), 1);
  }
}

// A picture smaller than its coded frame: the movie and its image have the picture's
// size, its surface the picture's whole 2 x 2 blocks, and every frame shows the picture
// region at the offsets the header gives, counted from the top-left (odd ones too), each
// pixel with the chroma that covers it; the padding of the coded frame shows nowhere.
TEST_F(TheoraMovieTest, MoviesShowThePictureRegionOfTheirCodedFrame) {
  SetYuvSurfaceMaker(&theoratest::MakeMemorySurface);
  const struct {
    const char* name;
    theoratest::Region picture;
    int codedWidth, codedHeight;
  } cases[] = {
      {"64 x 36 at the bottom of 64 x 48", {0, 12, 64, 36}, 64, 48},
      {"321 x 241 at (7, 5) of 336 x 256", {7, 5, 321, 241}, 336, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MovieRecipe recipe = Recipe();
    recipe.pictureX = c.picture.left;
    recipe.pictureY = c.picture.top;
    recipe.width = c.picture.width;
    recipe.height = c.picture.height;
    recipe.frames = 12;
    const Fixture& fixture = FixtureFor(recipe);
    // The fixture is what the test takes it for: the reference reads the region from the
    // header, and the pattern encoded at the region's place is what it decodes there.
    const theoratest::Picture& first = fixture.reference.frames.at(0);
    ASSERT_EQ(first.yWidth, c.codedWidth);
    ASSERT_EQ(first.yHeight, c.codedHeight);
    const theoratest::Region& region = fixture.reference.picture;
    ASSERT_EQ(std::vector<int>({region.left, region.top, region.width, region.height}),
              std::vector<int>({c.picture.left, c.picture.top, c.picture.width, c.picture.height}));
    int64_t error = 0;
    for (int row = region.top; row < region.top + region.height; ++row) {
      for (int column = region.left; column < region.left + region.width; ++column) {
        error += std::abs(first.y[size_t(row) * first.yWidth + column] - theoratest::PatternLuma(column, row, 0));
      }
    }
    EXPECT_LT(double(error) / (region.width * region.height), 4.0);

    for (const uint32_t format : {kFourCcYv12, kFourCcYuy2, kFourCcUyvy}) {
      theoratest::g_surfaceLab = {};
      theoratest::g_surfaceLab.formats = {format};
      Movie movie(fixture.bytes);
      ASSERT_NE(movie.get(), nullptr);
      TheoraMovieInfo info{};
      GetTheoraMovieInfo(movie.get(), &info);
      EXPECT_EQ(info.width, c.picture.width);
      EXPECT_EQ(info.height, c.picture.height);
      EXPECT_EQ(GetTheoraFrameImage(movie.get())->Width, c.picture.width);
      EXPECT_EQ(GetTheoraFrameImage(movie.get())->Height, c.picture.height);
      EXPECT_EQ(movie.Shown(fixture), 0);
      ASSERT_NE(theoratest::g_surfaceLab.last, nullptr);
      const theoratest::MemorySurface& surface = *theoratest::g_surfaceLab.last;
      EXPECT_EQ(surface.width, c.picture.width & ~1);
      EXPECT_EQ(surface.height, c.picture.height & ~1);
      EXPECT_EQ(WrongSurfaceSamples(surface, first, region), 0);
      SeekTheoraFrame(movie.get(), 9);
      ASSERT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 1), 1);
      EXPECT_EQ(movie.Shown(fixture), 9);
      EXPECT_EQ(WrongSurfaceSamples(surface, fixture.reference.frames[9], region), 0);
    }
  }
}

TEST_F(TheoraMovieTest, FilesThatAreNotTheoraAreRefused) {
  MovieRecipe noFrames = Recipe();
  noFrames.frames = 0;
  const std::string movie = FixtureFor(Recipe()).bytes;
  // Headers with a frame rate of n/0 and 0/n (the numerator sits at bytes 22 to 25 of the
  // first header, the denominator after it).
  const auto zeroRate = [&](int at) {
    return theoratest::RewritePackets(movie, [at](int index, std::string& bytes) {
      if (index == 0) bytes.replace(size_t(at), 4, 4, '\0');
    });
  };
  // Headers whose picture has no width or no height (24 bits at bytes 14 and 17), which
  // the decoder's own header check lets through.
  const auto zeroPicture = [&](int at) {
    return theoratest::RewritePackets(movie, [at](int index, std::string& bytes) {
      if (index == 0) bytes.replace(size_t(at), 3, 3, '\0');
    });
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* logLine;
  } cases[] = {
      {"empty", "", nullptr},
      {"not Ogg", "RIFF....WAVEfmt ", nullptr},
      {"Ogg with Vorbis only", theoratest::EncodeVorbisOnly(), "End of file while searching for codec headers."},
      {"Theora headers without a frame", theoratest::EncodeMovie(noFrames), "Theora ムービーにフレームがありません"},
      {"headers cut short", movie.substr(0, 200), "End of file while searching for codec headers."},
      {"a frame rate numerator of 0", zeroRate(22), nullptr},
      {"a frame rate denominator of 0", zeroRate(26), nullptr},
      {"a picture width of 0", zeroPicture(14), "Theora ムービーの表示領域 0 x 48 (0, 0) は画像サイズ 64 x 48 に収まりません"},
      {"a picture height of 0", zeroPicture(17), "Theora ムービーの表示領域 64 x 0 (0, 48) は画像サイズ 64 x 48 に収まりません"},
  };
  for (const auto& c : cases) {
    qztest::ScopedLogCapture log;
    const int live = GetTrackedLiveCount();
    const int threads = ThreadCount();
    {
      Movie refused(c.bytes);
      EXPECT_EQ(refused.get(), nullptr) << c.name;
      EXPECT_EQ(ThreadCount(), threads) << c.name;
    }
    EXPECT_EQ(GetTrackedLiveCount(), live) << c.name;
    if (c.logLine != nullptr) {
      EXPECT_NE(log.Contents().find(c.logLine), std::string::npos) << c.name << log.Contents();
    }
  }
}

// A first frame that the decoder refuses leaves it without a picture: nothing is shown
// (rather than planes the decoder never set up), and the movie shows frames again once
// one decodes.
TEST_F(TheoraMovieTest, ADecoderWithoutAPictureShowsNothing) {
  const std::string broken = theoratest::RewritePackets(FixtureFor(Recipe()).bytes, [](int index, std::string& bytes) {
    // Frame 0, a keyframe: one quantiser, then the three bits a keyframe keeps at 0 set.
    if (index == 3) bytes[1] = 0x22;
  });
  qztest::ScopedLogCapture log;
  Movie movie(broken);
  ASSERT_NE(movie.get(), nullptr);
  EXPECT_EQ(movie->keyframes[0], 1);
  EXPECT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 0);
  EXPECT_NE(log.Contents().find("Theora ムービーのフレームを復号できませんでした"), std::string::npos) << log.Contents();
  SeekTheoraFrame(movie.get(), 9);
  EXPECT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 1);
  EXPECT_EQ(movie.Shown(FixtureFor(Recipe())), 9);
}

// Every allocation of an open fails in turn: a failure of the open's own refuses the file,
// says so in the log and leaves nothing behind; a failure of the thread's stock leaves
// the movie open without its frame until the next seek. A thread that cannot start
// refuses the file too.
TEST_F(TheoraMovieTest, FailedAllocationsAndThreadsAreReportedAndCleanedUp) {
  const Fixture& fixture = FixtureFor(Recipe());
  const std::vector<std::string> openLines = {
      "Theora ムービーデコード処理用のメモリ確保に失敗しました",
      "Theora ページ情報格納用メモリの確保に失敗しました",
      "Theora キーフレーム情報格納用メモリの確保に失敗しました",
      "Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました",
      "Theora ムービーデコードフレームストック用のメモリ確保に失敗しました",
  };
  // The open makes five blocks, in the order of the lines above; the thread's first
  // picture makes the next three (its planes).
  for (int successes = 0; successes < 8; ++successes) {
    qztest::ScopedLogCapture log;
    const int live = GetTrackedLiveCount();
    {
      Movie movie(fixture.bytes, successes);
      const std::string text = log.Contents();
      EXPECT_NE(text.find(openLines[std::min(successes, 4)]), std::string::npos) << successes << ": " << text;
      if (successes < 5) {
        EXPECT_EQ(movie.get(), nullptr) << successes;
      } else {
        ASSERT_NE(movie.get(), nullptr) << successes;
        SeekTheoraFrame(movie.get(), 1);
        EXPECT_EQ(UpdateTheoraFrameImage(movie.get(), 1, 0), 1);
        EXPECT_EQ(movie.Shown(fixture), 1);
      }
    }
    EXPECT_EQ(GetTrackedLiveCount(), live) << successes;
  }

  qztest::ScopedLogCapture log;
  const int live = GetTrackedLiveCount();
  plat::FailThreadStartsForTest(1);
  {
    Movie movie(fixture.bytes);
    EXPECT_EQ(movie.get(), nullptr);
  }
  EXPECT_NE(log.Contents().find("Theora ムービーデコード用スレッドの作成に失敗しました"), std::string::npos);
  EXPECT_EQ(GetTrackedLiveCount(), live);
}

// Closing ends the thread, in whatever state it is, before anything is freed: afterwards
// the thread is gone and every block given back.
TEST_F(TheoraMovieTest, ClosingEndsTheThreadFirst) {
  const Fixture& fixture = FixtureFor(Recipe());
  const int live = GetTrackedLiveCount();
  const int threads = ThreadCount();
  const struct {
    const char* name;
    void (*prepare)(Movie&);
  } cases[] = {
      {"paused",
       [](Movie& m) {
         m->pauseRequest.store(1);
         while (m->threadState.load() != kTheoraPaused) plat::Sleep(1);
       }},
      {"stock full", [](Movie& m) { m.WaitUntilIdle(); }},
      {"seeking", [](Movie& m) { SeekTheoraFrame(m.get(), 28); }},
      {"decoding", [](Movie& m) { AdvanceTheoraFrames(m.get(), 20); }},
  };
  for (const auto& c : cases) {
    {
      Movie movie(fixture.bytes);
      ASSERT_NE(movie.get(), nullptr);
      EXPECT_EQ(ThreadCount(), threads + 1);
      c.prepare(movie);
      movie.Close();
      EXPECT_EQ(ThreadCount(), threads) << c.name;
    }
    EXPECT_EQ(GetTrackedLiveCount(), live) << c.name;
  }
}

// With a device that takes YUV surfaces, the movie uses the first of YV12, YUY2 and
// UYVY it takes, packs 4:2:0 frames into it, and makes a surface that will not lock anew,
// three tries in all.
TEST_F(TheoraMovieTest, YuvSurfacesTakeTheFramesInTheirFormat) {
  SetYuvSurfaceMaker(&theoratest::MakeMemorySurface);
  const Fixture& fixture = FixtureFor(Recipe());
  const auto& reference = fixture.reference.frames;
  struct Case {
    std::vector<uint32_t> accepted;
    uint32_t chosen;
  };
  const Case cases[] = {
      {{kFourCcUyvy, kFourCcYuy2, kFourCcYv12}, kFourCcYv12},
      {{kFourCcUyvy, kFourCcYuy2}, kFourCcYuy2},
      {{kFourCcUyvy}, kFourCcUyvy},
      {{}, 0},
  };
  for (const Case& c : cases) {
    theoratest::g_surfaceLab = {};
    theoratest::g_surfaceLab.formats = c.accepted;
    Movie movie(fixture.bytes);
    ASSERT_NE(movie.get(), nullptr);
    EXPECT_EQ(movie->yuvFourCc, c.chosen);
    if (c.chosen == 0) {
      EXPECT_EQ(GetTheoraYuvSurface(movie.get()), nullptr);
      continue;
    }
    SeekTheoraFrame(movie.get(), 9);
    ASSERT_EQ(UpdateTheoraFrameImage(movie.get(), 0, 1), 1);
    EXPECT_EQ(movie->yuvCurrent, 1);
    EXPECT_EQ(movie->rgbCurrent, 0);
    const theoratest::MemorySurface& s = *theoratest::g_surfaceLab.last;
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(WrongSurfaceSamples(s, reference[9], {0, 0, 64, 48}), 0);
  }

  // Locks that fail: re-made after each failure, given up after the third.
  for (const int failures : {0, 1, 2, 3, 5}) {
    theoratest::g_surfaceLab = {};
    theoratest::g_surfaceLab.formats = {kFourCcYuy2};
    Movie movie(fixture.bytes);
    ASSERT_NE(movie.get(), nullptr);
    SeekTheoraFrame(movie.get(), 4);
    theoratest::g_surfaceLab.made = 0;
    theoratest::g_surfaceLab.lockFailures = failures;
    EXPECT_EQ(UpdateTheoraFrameImage(movie.get(), 0, 1), 1);
    EXPECT_EQ(movie->yuvCurrent, failures < 3 ? 1 : 0) << failures;
    EXPECT_EQ(theoratest::g_surfaceLab.made, std::min(failures, 2)) << failures;
    EXPECT_EQ(theoratest::g_surfaceLab.live, 1) << failures;
    EXPECT_EQ(theoratest::g_surfaceLab.lockFailures, std::max(failures - 3, 0));
    if (failures < 3) {
      EXPECT_EQ(theoratest::g_surfaceLab.last->bytes[0], fixture.reference.frames[4].y[0]);
    }
  }
  EXPECT_EQ(theoratest::g_surfaceLab.live, 0);

  // A 4:4:4 picture is not copied, but the surface is unlocked and counts as current.
  theoratest::g_surfaceLab = {};
  theoratest::g_surfaceLab.formats = {kFourCcYv12};
  Movie wide(FixtureFor(Recipe(Chroma::k444)).bytes);
  ASSERT_NE(wide.get(), nullptr);
  EXPECT_EQ(wide->yuvCurrent, 1);
  EXPECT_FALSE(theoratest::g_surfaceLab.last->locked);
  EXPECT_EQ(theoratest::g_surfaceLab.last->bytes[0], 0xEE);
}

}  // namespace
