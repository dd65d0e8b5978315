// Movie fixtures made at test time: Ogg files encoded with the Theora and Vorbis
// encoders, the pictures an independent Theora decoder makes of them, the colours those
// pictures must convert to, and a YUV surface in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/sound/yuv_surface.h"

namespace theoratest {

enum class Chroma { k420, k422, k444 };

// The picture is width x height at (pictureX, pictureY) from the top-left of the coded
// frame, which is the picture's right and bottom edges rounded up to whole 16 x 16 blocks.
struct MovieRecipe {
  int width = 64;
  int height = 48;
  int pictureX = 0;
  int pictureY = 0;
  int frames = 30;
  int keyframeEvery = 8;
  uint32_t fpsNumerator = 10;
  uint32_t fpsDenominator = 1;
  Chroma chroma = Chroma::k420;
  // Most lacing values (of up to 255 bytes each) on one page of the Theora stream, or 0
  // for the Ogg layer's own pages (several frames to a page). Small pages split frame
  // packets over several pages, so that pages begin inside packets and some pages end
  // no packet at all.
  int pageSegments = 0;
  bool withVorbis = false;  // a Vorbis stream beside the pictures, pages interleaved
  int quality = 40;         // 0 to 63
};

// A picture of odd size at odd offsets, 321 x 241 at (7, 5) in a 336 x 256 coded frame:
// every edge of the picture region falls inside a chroma sample and a block.
inline MovieRecipe OddPictureRecipe(int frames) {
  MovieRecipe recipe;
  recipe.width = 321;
  recipe.height = 241;
  recipe.pictureX = 7;
  recipe.pictureY = 5;
  recipe.frames = frames;
  return recipe;
}

// An Ogg file holding one Theora stream (and a Vorbis one when asked). Frame f shows a
// pattern moved by f, so that no two frames of a movie look alike.
std::string EncodeMovie(const MovieRecipe& recipe);
// The luma that frame f's pattern gives pixel (column, row) of the coded frame.
uint8_t PatternLuma(int column, int row, int frame);
// An Ogg file holding only a Vorbis stream.
std::string EncodeVorbisOnly();
// The file's first stream packed anew, packet by packet (headers included, counted from
// 0), after `edit` has had its way with each packet's bytes.
std::string RewritePackets(const std::string& file, const std::function<void(int, std::string&)>& edit);

// One decoded picture, rows packed tightly.
struct Picture {
  int yWidth = 0, yHeight = 0, uvWidth = 0, uvHeight = 0;
  std::vector<uint8_t> y, u, v;
  YuvPlanes Planes() const {
    return {y.data(), u.data(), v.data(), yWidth, yHeight, yWidth, uvWidth, uvHeight, uvWidth};
  }
};

// A rectangle of a picture.
struct Region {
  int left = 0, top = 0, width = 0, height = 0;
};

// Every frame of the file's Theora stream (the whole coded frame), decoded in order by
// the reference decoder, whether each is a keyframe, and the picture region as that
// decoder reads it from the header.
struct Reference {
  std::vector<Picture> frames;
  std::vector<bool> keyframes;
  Region picture;
};
Reference DecodeReference(const std::string& file);

// The colour rules, written from their definitions, as 0xFFRRGGBB.
// The fixed-point rule of 4:2:0 pictures.
uint32_t TableRule(int y, int u, int v);
// The single-precision rule of every other shape.
uint32_t FormulaRule(int y, int u, int v);
// A whole picture by the rule its shape takes, row by row.
std::vector<uint32_t> ExpectedBgra(const Picture& picture);
// A region of it, each pixel with the chroma sample that covers it.
std::vector<uint32_t> ExpectedBgra(const Picture& picture, const Region& region);

// A YUV surface in plain memory, with rows padded past their pixels so that the pitch
// shows. The maker below makes them for the formats listed in g_surfaceFormats.
class MemorySurface final : public YuvSurface {
 public:
  MemorySurface(int width, int height, uint32_t fourCc);
  bool Lock(uint8_t** bits, int32_t* pitch) override;
  void Unlock() override;
  void Release() override;

  int width, height;
  uint32_t fourCc;
  int32_t pitch;
  bool locked = false;
  std::vector<uint8_t> bytes;
};

// What the memory maker accepts and how its surfaces behave; reset between tests.
struct SurfaceLab {
  std::vector<uint32_t> formats;  // accepted four-character codes
  int lockFailures = 0;           // the next this many locks fail, on any surface
  int made = 0;                   // surfaces made
  int live = 0;                   // surfaces not yet released
  MemorySurface* last = nullptr;  // the newest surface
};
extern SurfaceLab g_surfaceLab;
YuvSurface* MakeMemorySurface(int32_t width, int32_t height, uint32_t fourCc);

}  // namespace theoratest
