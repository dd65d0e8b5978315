// The game's music: the 14 files of "sound\BGM", each composed for where it plays, with
// the loop position the game sets on it.
#pragma once

#include <cstdint>

#include "tools/sampledata/sounds/score.h"

namespace sampledata::sounds {

constexpr int kMusicFileCount = 14;

// The file name and loop position of music file `index` (0 .. kMusicFileCount - 1).
struct MusicFile {
  const char* name;
  int64_t loopPosition;
};
MusicFile MusicFileAt(int index);

// The composed piece of file `index`.
Piece ComposeMusic(int index);

}  // namespace sampledata::sounds
