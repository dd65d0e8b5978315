// Movie files made at test time with the encoders and muxers of the same libraries that
// the movie source decodes with: pictures of known colour blocks and a grey bar whose
// level counts the frames, and a sine tone on the sound track.
//
// A picture of width w and height h: the top half holds four blocks side by side, each a
// quarter of the width, in the colours of BlockColour(0..3); the bottom half is grey of
// level FrameLevel(frame).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace moviefix {

enum class Container {
  MpegProgram,  // MPEG-1 video and MPEG audio layer II in an MPEG-1 program stream
  Mp4,          // H.264 and AAC in MP4
  WebM,         // VP8 and Vorbis in WebM
};

struct MovieRecipe {
  Container container = Container::MpegProgram;
  int width = 64;
  int height = 48;
  int frames = 25;
  int fps = 25;
  bool withSound = true;
  int toneHz = 1000;
  int sampleRate = 44100;
  int channels = 2;
};

// The encoded file; empty when the libraries lack an encoder or muxer it needs.
std::string EncodeMovie(const MovieRecipe& recipe);
// A short name for test output ("mpeg", "mp4", "webm") and the file's usual extension.
const char* ContainerName(Container container);
const char* ContainerExtension(Container container);

// 0x00RRGGBB of block 0..3.
uint32_t BlockColour(int block);
// The grey level of frame f's bar.
int FrameLevel(int frame);
// Every container made here.
inline constexpr Container kAllContainers[] = {Container::MpegProgram, Container::Mp4, Container::WebM};

// The frame a picture shows, read from its pixels (0x00RRGGBB at (x, y), top row first):
// -1 unless every block's centre is within `tolerance` of its colour in each channel and
// the bar's level is that of a frame below `frames`.
int FrameShown(const std::function<uint32_t(int x, int y)>& pixel, int width, int height, int frames,
               int tolerance = 24);
// The same of a 24-bit picture (blue, green, red; `pitch` bytes a row; top row first).
int FrameShownRgb24(const uint8_t* pixels, int pitch, int width, int height, int frames, int tolerance = 24);

}  // namespace moviefix
