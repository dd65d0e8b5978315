// The MP3 frame walk.
#include "media/sound/mp3_frame_walk.h"

#include <cstring>

int WalkMp3Frames(const uint8_t* image, int64_t size, Mp3Walk* walk) {
  if (image == nullptr || size <= 0) return -1;
  // An ID3v2 tag: its syncsafe size, its 10-byte header, and a 10-byte footer when
  // version 4 says it has one.
  int64_t start = 0;
  if (size >= 3 && std::memcmp(image, "ID3", 3) == 0) {
    if (size < 10) return -1;
    start = ((int64_t(image[6]) * 128 + image[7]) * 128 + image[8]) * 128 + image[9] + 10;
    if (image[3] == 4 && (image[5] & 0x10) != 0) start += 10;
  }
  // An ID3v1 tag: the last 128 bytes.
  int64_t end = size;
  if (size > 128 && std::memcmp(image + size - 128, "TAG", 3) == 0) end = size - 128;
  if (start >= end) return -1;

  *walk = Mp3Walk{start, end, -1, 0, 0, {}};
  int64_t at = start;
  while (at < end) {
    // A frame of MPEG-2.5 refuses the file: these rules do not read it, and a byte pair
    // inside its frames would otherwise pass for a frame of another rate.
    if (end - at >= 4 && plat::IsMpeg25Header(image + at)) return -1;
    if (image[at] != 0xFF || at + 1 >= end || (image[at + 1] & 0xF0) != 0xF0) {
      ++at;
      continue;
    }
    Mp3FrameHeader h;
    if (end - at < 4 || !ParseMp3FrameHeader(image + at, &h) || h.frameBytes <= 0) return -1;
    if (walk->firstFrame < 0) {
      walk->firstFrame = at;
      walk->first = h;
    }
    ++walk->frameCount;
    walk->sampleCount += h.samples;
    at += h.frameBytes;
  }
  return walk->firstFrame >= 0 ? 0 : -1;
}
