// make_sample_sounds <game root>: writes the game's music and sound effects under the
// given folder (sound/BGM and sound/SE).
#include <cstdio>

#include "tools/sampledata/sounds/sample_sounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_sounds <game root>\n");
    return 2;
  }
  return sampledata::sounds::WriteSampleSounds(argv[1]) ? 0 : 1;
}
