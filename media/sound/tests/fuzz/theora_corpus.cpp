// Writes the seeds of the Theora fuzz driver into the folder named on the command line, made
// anew: movies of each chroma shape, page layout and frame rate, one with a sound stream, one
// whose picture lies at odd offsets inside its coded frame, a sound-only file and headers
// without a frame.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/sound/tests/support/theora_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: theora_corpus FOLDER\n");
    return 2;
  }
  using theoratest::Chroma;
  using theoratest::MovieRecipe;
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
  };
  const auto movie = [](auto change) {
    MovieRecipe recipe;
    recipe.frames = 12;
    recipe.keyframeEvery = 4;
    change(recipe);
    return theoratest::EncodeMovie(recipe);
  };
  bool ok = true;
  ok &= write("plain.ogv", movie([](MovieRecipe&) {}));
  ok &= write("small_pages.ogv", movie([](MovieRecipe& s) { s.pageSegments = 2; }));
  ok &= write("chroma422.ogv", movie([](MovieRecipe& s) { s.chroma = Chroma::k422; }));
  ok &= write("chroma444.ogv", movie([](MovieRecipe& s) { s.chroma = Chroma::k444; s.pageSegments = 3; }));
  ok &= write("with_sound.ogv", movie([](MovieRecipe& s) { s.withVorbis = true; }));
  ok &= write("odd_size.ogv", movie([](MovieRecipe& s) {
    s.width = 40;
    s.height = 20;
    s.fpsNumerator = 30000;
    s.fpsDenominator = 1001;
  }));
  ok &= write("odd_offsets.ogv", movie([](MovieRecipe& s) {
    s.width = 21;
    s.height = 13;
    s.pictureX = 3;
    s.pictureY = 1;
  }));
  ok &= write("one_frame.ogv", movie([](MovieRecipe& s) { s.frames = 1; }));
  ok &= write("no_frames.ogv", movie([](MovieRecipe& s) { s.frames = 0; }));
  ok &= write("sound_only.ogg", theoratest::EncodeVorbisOnly());
  if (!ok) {
    std::fprintf(stderr, "theora_corpus: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
