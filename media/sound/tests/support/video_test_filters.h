// Filters that the movie tests put into graphs, since the product has no source of video:
// a source that reads a file of uncompressed frames and pushes them at the file's rate,
// and a converter from 32-bit to 24-bit bitmaps. Both join the graph's registries for
// the length of a test.
//
// A frame file: the 8 bytes "QZFRAMES", then width, height, bits a pixel (24 or 32),
// frame count and frames a second (32-bit little-endian each; a positive height stores
// each frame bottom row first, a negative one top row first), then the frames, rows
// padded to 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace movietest {

struct FrameFileRecipe {
  int width = 6;
  int height = -4;  // negative: top row first
  int bits = 24;
  int frames = 5;
  int fps = 100;
  int seed = 0;     // shifts the pattern, so two files differ
  size_t padding = 0;  // bytes of 0 after the frames (files larger than one copy chunk)
};

// The pixel (x, y) of a frame, counted from the picture's top row, as 0x00RRGGBB.
uint32_t FramePixel(const FrameFileRecipe& recipe, int frame, int x, int y);
// The file of the recipe.
std::string MakeFrameFile(const FrameFileRecipe& recipe);
// A frame as the movie renderer keeps it: top row first, bytes blue, green, red, rows
// padded to 4 bytes.
std::vector<uint8_t> Rgb24Frame(const FrameFileRecipe& recipe, int frame);

// The frame file source joins the graph's sources while one of these lives; so does the
// converter join the transforms, when asked for. With `firstFrameDelayMs` the source's
// thread waits that many milliseconds of real time before it reads its first frame, as a
// reading thread on a loaded machine does.
class ScopedVideoFilters {
 public:
  explicit ScopedVideoFilters(bool withConverter, int firstFrameDelayMs = 0);
  ~ScopedVideoFilters();
  ScopedVideoFilters(const ScopedVideoFilters&) = delete;
  ScopedVideoFilters& operator=(const ScopedVideoFilters&) = delete;

 private:
  int source_ = 0;
  int converter_ = 0;
};

}  // namespace movietest
