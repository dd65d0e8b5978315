// Writes the seeds of the movie fuzz driver into the folder named on the command line,
// made anew: small movies of each container, with and without sound.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/platform/tests/support/movie_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: movie_corpus FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  bool ok = true;
  for (moviefix::Container c : moviefix::kAllContainers) {
    for (bool sound : {true, false}) {
      moviefix::MovieRecipe recipe;
      recipe.container = c;
      recipe.width = 32;
      recipe.height = 32;
      recipe.frames = 6;
      recipe.withSound = sound;
      const std::string bytes = moviefix::EncodeMovie(recipe);
      const std::string name = folder + "/" + (sound ? "" : "silent_") + "movie." + moviefix::ContainerExtension(c);
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      ok &= !bytes.empty() && bool(out);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "movie_corpus: cannot make the movies in %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
