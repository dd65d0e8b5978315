// The MP3 frame walk: where an MPEG audio file's frames lie once its ID3 tags are set
// aside, and how many samples they hold, by the MPEG-1 and MPEG-2 audio frame rules.
#pragma once

#include <cstdint>

#include "media/platform/mpeg_audio_header.h"

using Mp3FrameHeader = plat::MpegAudioHeader;

struct Mp3Walk {
  int64_t dataStart;     // after an ID3v2 tag
  int64_t dataEnd;       // before an ID3v1 tag
  int64_t firstFrame;    // where the MPEG data begin
  int64_t frameCount;
  int64_t sampleCount;   // the frames' samples per channel, the last frame counted whole
  Mp3FrameHeader first;  // the first frame's header
};

// Parses the four header bytes of a frame; false for a header the walk refuses (no sync,
// reserved layer, free-format or bad bit rate, reserved sample rate).
inline bool ParseMp3FrameHeader(const uint8_t* p, Mp3FrameHeader* header) {
  return plat::ParseMpegAudioHeader(p, header);
}

// Walks an MPEG audio image; 0, or -1 when it is not one: an ID3 size past the data's
// end, a sync that does not start a valid header, a frame of MPEG-2.5, or no frame at
// all.
int WalkMp3Frames(const uint8_t* image, int64_t size, Mp3Walk* walk);
