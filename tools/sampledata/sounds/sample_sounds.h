// The sample data's sounds: the game's music and sound effects, composed and synthesised
// here and written as Ogg Vorbis files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampledata::sounds {

// Writes the 14 music files to gameRoot/sound/BGM and the 38 effects, 01.ogg to 38.ogg,
// to gameRoot/sound/SE, making the folders. The bytes are the same on every run. False,
// with the reason on stderr, when a folder or file cannot be written.
bool WriteSampleSounds(const std::string& gameRoot);

// One file's bytes: music file `index` (0 .. 13, in the order of the game's table) and
// effect `number` (1 .. 38).
std::vector<uint8_t> MakeMusicFile(int index);
std::vector<uint8_t> MakeEffectFile(int number);

}  // namespace sampledata::sounds
