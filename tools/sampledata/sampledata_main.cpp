// sampledata: writes the game's sample data into the folder the game runs from.
//
//   sampledata GAME_DIR RESOURCE_DIR [pictures|sounds]...
//
// The pictures go below GAME_DIR/Img; the window icon and the cursors, which the program
// carries inside itself, to RESOURCE_DIR; the music and sound effects below GAME_DIR/sound.
// Named families are written alone (all of them when none is named). Everything is made by
// this program from fixed seeds, so two runs write the same bytes.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/sampledata/pictures.h"
#include "tools/sampledata/sounds/sample_sounds.h"

namespace {

double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sampledata GAME_DIR RESOURCE_DIR [pictures|sounds]...\n");
    return 2;
  }
  bool pictures = argc == 3, sounds = argc == 3;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "pictures") == 0) {
      pictures = true;
    } else if (std::strcmp(argv[i], "sounds") == 0) {
      sounds = true;
    } else {
      std::fprintf(stderr, "sampledata: unknown family %s\n", argv[i]);
      return 2;
    }
  }
  const double start = NowSeconds();
  sampledata::PictureWriter game(argv[1]);
  sampledata::PictureWriter resources(argv[2]);
  if (pictures) {
    sampledata::DrawInterfacePictures(game);
    sampledata::DrawScenePictures(game);
    sampledata::DrawUnitPictures(game);
    sampledata::DrawEnemyPictures(game);
    sampledata::DrawEffectPictures(game);
    sampledata::DrawMapPictures(game);
    sampledata::DrawResourcePictures(resources);
  }

  int failed = 0;
  if (sounds && !sampledata::sounds::WriteSampleSounds(argv[1])) {
    std::fprintf(stderr, "sampledata: cannot write the sounds\n");
    ++failed;
  }
  for (const sampledata::PictureWriter* w : {&game, &resources}) {
    for (const std::string& path : w->failures()) {
      std::fprintf(stderr, "sampledata: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  std::printf("sampledata: %d pictures in %.2f s\n", game.written() + resources.written(), NowSeconds() - start);
  return failed == 0 ? 0 : 1;
}
