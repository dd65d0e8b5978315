// sampledata: writes the game's sample data into the folder the game runs from.
//
//   sampledata GAME_DIR RESOURCE_DIR
//
// The pictures go below GAME_DIR/Img; the window icon and the cursors, which the program
// carries inside itself, to RESOURCE_DIR. Everything is drawn by this program from fixed
// seeds, so two runs write the same bytes.
#include <time.h>

#include <cstdio>
#include <string>

#include "tools/sampledata/pictures.h"

namespace {

double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sampledata GAME_DIR RESOURCE_DIR\n");
    return 2;
  }
  const double start = NowSeconds();
  sampledata::PictureWriter game(argv[1]);
  sampledata::PictureWriter resources(argv[2]);
  sampledata::DrawInterfacePictures(game);
  sampledata::DrawScenePictures(game);
  sampledata::DrawUnitPictures(game);
  sampledata::DrawEnemyPictures(game);
  sampledata::DrawEffectPictures(game);
  sampledata::DrawMapPictures(game);
  sampledata::DrawResourcePictures(resources);

  int failed = 0;
  for (const sampledata::PictureWriter* w : {&game, &resources}) {
    for (const std::string& path : w->failures()) {
      std::fprintf(stderr, "sampledata: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  std::printf("sampledata: %d pictures in %.2f s\n", game.written() + resources.written(), NowSeconds() - start);
  return failed == 0 ? 0 : 1;
}
