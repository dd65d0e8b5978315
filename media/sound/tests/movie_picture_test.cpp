// Movies named as pictures: the graph loader opens a file that is no image as a movie,
// makes a graph of its size that every draw brings up to date, and closes the movie with
// the graph.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "media/graphics/tests/graph_test_support.h"
#include "media/sound/movie_handle.h"
#include "media/sound/sound_system.h"
#include "media/sound/tests/support/theora_fixtures.h"
#include "media/sound/tests/support/video_test_filters.h"
#include "media/sound/theora_movie.h"
#include "testing/temp_dir.h"

namespace {

using graphtest::GraphPixels;

class MoviePictureTest : public graphtest::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    g_screenSettings.ColorDepth = 32;
    InitYuvTables();
  }
};

// The graph has the movie's picture size, which is less than its coded frame when the
// header says so, and shows the picture region.
TEST_F(MoviePictureTest, TheoraFilesBecomeGraphsThatShowTheirFrames) {
  for (const theoratest::MovieRecipe& recipe : {theoratest::MovieRecipe{}, theoratest::OddPictureRecipe(10)}) {
    SCOPED_TRACE(std::to_string(recipe.width) + "x" + std::to_string(recipe.height));
    const std::string bytes = theoratest::EncodeMovie(recipe);
    const theoratest::Reference reference = theoratest::DecodeReference(bytes);
    std::vector<std::vector<uint32_t>> expected;
    for (const auto& picture : reference.frames) {
      std::vector<uint32_t> colours = theoratest::ExpectedBgra(picture, reference.picture);
      for (uint32_t& c : colours) c &= 0xFFFFFF;
      expected.push_back(colours);
    }
    qztest::WriteWholeFile("movie.ogv", bytes);

    const int graph = LoadImageAsGraph("movie.ogv", 0);
    ASSERT_NE(graph, -1) << Log();
    const int movie = LookupGraphRecord(graph)->Movie;
    MovieRecord* r = GetMovieRecord(movie);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FrameCallback, &GraphLoadCallback);
    EXPECT_EQ(r->FrameCallbackValue, graph);
    EXPECT_EQ(LookupGraphRecord(graph)->Width, recipe.width);
    EXPECT_EQ(LookupGraphRecord(graph)->Height, recipe.height);
    // What each draw of the graph does first.
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(GraphPixels(graph), expected[0]);
    AdvanceTheoraFrames(r->TheoraState, 7);
    UpdateMovieFrame(movie, 0);
    EXPECT_EQ(GraphPixels(graph), expected[7]);

    ASSERT_EQ(DeleteGraphHandle(graph), 0);
    EXPECT_EQ(GetMovieRecord(movie), nullptr);
    EXPECT_EQ(g_movieHandles.openCount, 0);
  }
}

// A file the graph layer renders shows its 24-bit frames in a graph of the screen's depth.
TEST_F(MoviePictureTest, GraphMoviesShowTheirFramesInTheirGraph) {
  plat::UseManualClock(false);
  movietest::ScopedVideoFilters filters(false);
  movietest::FrameFileRecipe recipe;
  qztest::WriteWholeFile("clip.frames", movietest::MakeFrameFile(recipe));
  const int graph = LoadImageAsGraph("clip.frames", 0);
  ASSERT_NE(graph, -1) << Log();
  const int movie = LookupGraphRecord(graph)->Movie;
  MovieRecord* r = GetMovieRecord(movie);
  r->WantsToPlay = 1;
  ResumeAllMovies();

  auto frameShown = [&] {
    const std::vector<uint32_t> pixels = GraphPixels(graph);
    for (int f = 0; f < recipe.frames; ++f) {
      std::vector<uint32_t> want;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) want.push_back(movietest::FramePixel(recipe, f, x, y));
      if (pixels == want) return true;
    }
    return false;
  };
  bool shown = false;
  for (int i = 0; i < 2500 && !shown; ++i) {
    UpdateMovieFrame(movie, 0);
    shown = frameShown();
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(shown);
  ASSERT_EQ(DeleteGraphHandle(graph), 0);
  EXPECT_EQ(g_movieHandles.openCount, 0);
}

}  // namespace
