// Ogg Vorbis encoding of the sample data's sounds through libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sampledata/sounds/synth.h"

namespace sampledata::sounds {

// Mono 44,100 Hz samples (-1..1) as an Ogg Vorbis file at the given quality (-0.1 .. 1).
// The stream's serial number is fixed, so the same samples give the same bytes. Empty
// when the encoder refuses the settings.
std::vector<uint8_t> EncodeVorbis(const Buffer& samples, float quality, int serial);

}  // namespace sampledata::sounds
