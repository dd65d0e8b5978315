// Movie files loaded as pictures on the device path (the recording device): each
// container's first frame reaches the graph's texture as the draw shows it, and deleting
// the graph closes the movie. Library start and end leave window state behind, so this
// runs in a program of its own.
#include <gtest/gtest.h>

#include <string>

#include "media/graphics/tests/device_draw_support.h"
#include "media/platform/tests/support/movie_fixtures.h"
#include "media/sound/movie_handle.h"
#include "testing/temp_dir.h"

namespace {

using moviefix::Container;

class MovieDevicePictureTest : public devicedraw::DeviceDrawTest {};

TEST_F(MovieDevicePictureTest, EachFormatsFirstFrameReachesTheGraphsTexture) {
  for (Container c : moviefix::kAllContainers) {
    SCOPED_TRACE(moviefix::ContainerName(c));
    moviefix::MovieRecipe recipe;
    recipe.container = c;
    const std::string name = std::string("movie.") + moviefix::ContainerExtension(c);
    qztest::WriteWholeFile(name, moviefix::EncodeMovie(recipe));
    const int graph = LoadImageAsGraph(name.c_str(), 0);
    ASSERT_NE(graph, -1) << plat::Cp932ToUtf8Lossy(Log());
    EXPECT_EQ(Record(graph).Width, 64);
    EXPECT_EQ(Record(graph).Height, 48);
    const int movie = Record(graph).Movie;
    UpdateMovieFrame(movie, 0);
    ASSERT_EQ(SetDrawTarget(graph), 0);
    EXPECT_EQ(moviefix::FrameShown([](int x, int y) { return TargetPixel(x, y) & 0xFFFFFFu; }, 64, 48, 25), 0);
    ASSERT_EQ(SetDrawTarget(-2), 0);
    ASSERT_EQ(DeleteGraphHandle(graph), 0);
    EXPECT_EQ(GetMovieRecord(movie), nullptr);
  }
  EXPECT_EQ(g_movieHandles.openCount, 0);
}

}  // namespace
