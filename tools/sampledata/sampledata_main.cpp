// sampledata: writes the game's sample data into the folder the game runs from.
//
//   sampledata GAME_DIR RESOURCE_DIR [pictures|sounds|text]...
//
// The pictures go below GAME_DIR/Img; the window icon and the cursors, which the program
// carries inside itself, to RESOURCE_DIR; the music and sound effects below GAME_DIR/sound.
// The data files and the scenario scripts are converted from the text sources beside this
// program (SAMPLEDATA_TEXT_DIR) into GAME_DIR/data and GAME_DIR/scn. Named families are
// written alone (all of them when none is named). Everything is made by this program from
// fixed seeds, so two runs write the same bytes.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/sampledata/pictures.h"
#include "tools/sampledata/sounds/sample_sounds.h"
#include "tools/sampledata/text_data.h"

namespace {

double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sampledata GAME_DIR RESOURCE_DIR [pictures|sounds|text]...\n");
    return 2;
  }
  bool pictures = argc == 3, sounds = argc == 3, text = argc == 3;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "pictures") == 0) {
      pictures = true;
    } else if (std::strcmp(argv[i], "sounds") == 0) {
      sounds = true;
    } else if (std::strcmp(argv[i], "text") == 0) {
      text = true;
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

  std::vector<std::string> textErrors;
  const int textFiles = text ? sampledata::WriteTextData(argv[1], SAMPLEDATA_TEXT_DIR, textErrors) : 0;
  for (const std::string& e : textErrors) std::fprintf(stderr, "sampledata: %s\n", e.c_str());

  int failed = int(textErrors.size());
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
  std::printf("sampledata: %d pictures and %d text files in %.2f s\n", game.written() + resources.written(), textFiles,
              NowSeconds() - start);
  return failed == 0 ? 0 : 1;
}
