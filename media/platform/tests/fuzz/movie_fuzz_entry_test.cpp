// The movie fuzz driver's entry as the fuzzer calls it, input after input in one process
// and never through the driver's own main: no copy of an input stays in the temporary
// folder, whether the source opened it or refused it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/platform/tests/support/movie_fixtures.h"
#include "testing/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(MovieFuzzEntryTest, LeavesNoCopyOfItsInputsInTheTemporaryFolder) {
  qztest::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  const std::string oldTmp = old != nullptr ? old : "";
  // The driver takes its folder from TMPDIR at its first input.
  setenv("TMPDIR", tmp.path().c_str(), 1);
  moviefix::MovieRecipe recipe;
  recipe.width = 32;
  recipe.height = 32;
  recipe.frames = 3;
  const std::string movie = moviefix::EncodeMovie(recipe);
  ASSERT_FALSE(movie.empty());
  const std::string inputs[] = {movie, movie.substr(0, movie.size() / 2), std::string(300, 'x'), movie};
  for (const std::string& input : inputs) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{}) << input.size();
  }
  if (old != nullptr) {
    setenv("TMPDIR", oldTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
