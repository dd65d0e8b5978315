// sampledata: writes the game's sample data into the folder the game runs from.
//
//   sampledata GAME_DIR RESOURCE_DIR
//
// The pictures go below GAME_DIR/Img; the window icon and the cursors, which the program
// carries inside itself, to RESOURCE_DIR. Everything is drawn by this program from fixed
// seeds, so two runs write the same bytes. The data files and the scenario scripts are
// converted from the text sources beside this program (SAMPLEDATA_TEXT_DIR) into
// GAME_DIR/data and GAME_DIR/scn.
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/sampledata/pictures.h"
#include "tools/sampledata/text_data.h"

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

  std::vector<std::string> textErrors;
  const int textFiles = sampledata::WriteTextData(argv[1], SAMPLEDATA_TEXT_DIR, textErrors);
  for (const std::string& e : textErrors) std::fprintf(stderr, "sampledata: %s\n", e.c_str());

  int failed = int(textErrors.size());
  for (const sampledata::PictureWriter* w : {&game, &resources}) {
    for (const std::string& path : w->failures()) {
      std::fprintf(stderr, "sampledata: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  std::printf("sampledata: %d pictures and %d text files in %.2f s\n", game.written() + resources.written(), textFiles,
              NowSeconds() - start);
  return failed == 0 ? 0 : 1;
}
