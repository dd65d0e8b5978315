// Movie files loaded as pictures on the device path (the recording device): each
// container's first frame, and a Theora movie's picture, reach the graph's texture as the
// draw shows it, and deleting the graph closes the movie. Library start and end leave window state behind, so this
// runs in a program of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/graphics/tests/device_draw_support.h"
#include "media/platform/tests/support/movie_fixtures.h"
#include "media/sound/movie_handle.h"
#include "media/sound/sound_system.h"
#include "media/sound/tests/support/theora_fixtures.h"
#include "testing/temp_dir.h"

namespace {

using moviefix::Container;

class MovieDevicePictureTest : public devicedraw::DeviceDrawTest {};

// The same pixels (0x00RRGGBB, `width` a row), or how many differ and the first that does:
// a picture printed whole would be tens of thousands of numbers.
::testing::AssertionResult SamePicture(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& expected,
                                       int width) {
  if (shown.size() != expected.size()) {
    return ::testing::AssertionFailure() << shown.size() << " pixels shown, " << expected.size() << " expected";
  }
  size_t first = 0, differing = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != expected[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  char pixels[64];
  std::snprintf(pixels, sizeof pixels, "shown %06X, expected %06X", shown[first], expected[first]);
  return ::testing::AssertionFailure() << differing << " of " << shown.size() << " pixels differ; the first at ("
                                       << first % width << ", " << first / width << "): " << pixels;
}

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

// A Theora picture smaller than its coded frame, at odd offsets: the graph has the
// picture's size and its texture holds the picture region, padding nowhere.
TEST_F(MovieDevicePictureTest, TheoraPicturesReachTheGraphsTextureAtTheirSize) {
  InitYuvTables();
  const std::string bytes = theoratest::EncodeMovie(theoratest::OddPictureRecipe(3));
  const theoratest::Reference reference = theoratest::DecodeReference(bytes);
  std::vector<uint32_t> expected = theoratest::ExpectedBgra(reference.frames.at(0), reference.picture);
  for (uint32_t& c : expected) c &= 0xFFFFFFu;
  qztest::WriteWholeFile("movie.ogv", bytes);

  const int graph = LoadImageAsGraph("movie.ogv", 0);
  ASSERT_NE(graph, -1) << plat::Cp932ToUtf8Lossy(Log());
  ASSERT_EQ(Record(graph).Width, 321);
  ASSERT_EQ(Record(graph).Height, 241);
  const int movie = Record(graph).Movie;
  UpdateMovieFrame(movie, 0);
  ASSERT_EQ(SetDrawTarget(graph), 0);
  BaseImage image{};
  const QzRect all{0, 0, 321, 241};
  ASSERT_EQ(LockBackBuffer(&all, &image), 0);
  ASSERT_EQ(image.Format.BytesPerPixel, 4);
  std::vector<uint32_t> shown;
  for (int y = 0; y < 241; ++y) {
    for (int x = 0; x < 321; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, image.Pixels + ptrdiff_t{image.Pitch} * y + 4 * x, 4);
      shown.push_back(v & 0xFFFFFFu);
    }
  }
  UnlockBackBuffer();
  EXPECT_TRUE(SamePicture(shown, expected, 321));
  ASSERT_EQ(SetDrawTarget(-2), 0);
  ASSERT_EQ(DeleteGraphHandle(graph), 0);
  EXPECT_EQ(g_movieHandles.openCount, 0);
}

}  // namespace
