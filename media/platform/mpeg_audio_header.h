// MPEG audio frame headers by the MPEG-1 and MPEG-2 audio frame rules: the four bytes
// that open every frame, and the frame's size and samples that follow from them. The
// sound decoders' frame walk and the filter graph's MPEG audio decoder both read them.
#pragma once

#include <cstdint>

namespace plat {

struct MpegAudioHeader {
  int version;     // 1 MPEG-1, 2 MPEG-2
  int layer;       // 1, 2 or 3
  int bitRate;     // kbit/s
  int sampleRate;  // samples a second
  int padding;     // 0 or 1
  int channels;    // 1 for single-channel mode, else 2
  int frameBytes;  // header included
  int samples;     // per channel
};

// Parses the four header bytes of a frame; false for a header that is refused (no sync,
// reserved layer, free-format or bad bit rate, reserved sample rate).
bool ParseMpegAudioHeader(const uint8_t* p, MpegAudioHeader* header);

// Whether the four bytes open a frame of MPEG-2.5 (8, 11.025 and 12 kHz), which these
// rules do not read: a sync of 11 bits, the version bits 00, and a layer, a bit rate and
// a sample rate that are not reserved.
bool IsMpeg25Header(const uint8_t* p);

}  // namespace plat
