// A reference of the image kernels for tests, written channel by channel from the rules
// of the frames and of each blend mode: it shares no code with the kernels (no packed
// masks, no lookup tables but the blend image's threshold table, which is an input of
// the draw), so that a kernel can be compared with it byte for byte.
//
// The reference works on a copy of the destination's whole pixel plane (Snapshot) and
// draws into it what the kernel must draw into the real one.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "media/core/math3d.h"
#include "media/raster/raster_image.h"

namespace oracle {

// The draw state that a draw reads.
struct DrawSettings {
  int32_t mode = 0;
  int32_t param = 255;
  uint32_t bright = 0x00FFFFFFu;
  QzRect clip{0, 0, 0, 0};
};

// What a draw did: refused, or drawn by one of the row walkers.
enum class Outcome { Refused, General, Skip, Stretched };

// The destination's whole pixel plane, pitch x height bytes from the block's first pixel.
std::vector<uint8_t> Snapshot(const RasterImgView& view);

Outcome DrawPlain(std::vector<uint8_t>& plane, const RasterImgView& dst, const RasterImgView& src, int x, int y,
                  int transparencyFlag, const RasterImgView* blend, const DrawSettings& settings);
Outcome DrawStretched(std::vector<uint8_t>& plane, const RasterImgView& dst, const RasterImgView& src,
                      const QzRect& corners, int transparencyFlag, const RasterImgView* blend,
                      const DrawSettings& settings);

// ---- one pixel, for anchoring the reference with worked values ----

// How a drawn source pixel is weighed: opaque (no alpha, or alpha 255 with the
// transparency on, or an opaque run) or translucent by its alpha a.
struct PixelCase {
  int bits = 16;  // destination depth: 16 (R5G6B5) or 32
  Outcome path = Outcome::General;
  bool sourceAlpha = false;  // the source carries alpha
  bool translucent = false;  // weighed by a
  uint32_t a = 255;
  bool blend = false;  // a blend image is given; t is its threshold
  uint32_t t = 0;
  uint32_t colour = 0;  // the source colour as fetched (R5G6B5 word, 32-bit word or palette entry)
  uint32_t dst = 0;     // the destination pixel
  int mode = 0;
  int param = 255;
  uint32_t bright = 0x00FFFFFFu;
};

// The new destination pixel, one pixel alone (on the general path, modes 2 and 3 at
// parameter 255 take 16-bit pixels in pairs: see AddPairNoMerge and SubtractPair).
uint32_t Pixel(const PixelCase& c);

// Mode 2's additions, channel by channel: with merged lowest bits, without, and two
// 16-bit pixels in one word without (left pixel in the low half).
uint32_t AddMerging(uint32_t d, uint32_t e, int bits);
uint32_t AddNoMerge(uint32_t d, uint32_t e, int bits);
uint32_t AddPairNoMerge(uint32_t d2, uint32_t e2);

// Mode 3's subtraction of s from d, channel by channel: one pixel (a 32-bit pixel's byte
// 3 becomes 0), and two 16-bit pixels in one word (left pixel in the low half).
uint32_t SubtractOne(uint32_t d, uint32_t s, int bits);
uint32_t SubtractPair(uint32_t d2, uint32_t s2);

// ---- arithmetic and rules that the textured reference shares ----

// Quotient rounded toward minus infinity.
int64_t FloorDiv(int64_t a, int64_t b);
// floor(a * b / 255) for factors of 0 or more: one 8-bit factor scaled by another.
int64_t Scale255(int64_t a, int64_t b);
// The blend mode as drawn at a parameter of 0..255 (mode 1 at 255 is mode 0), or -1 when
// the draw makes no change: modes without pixel operations, modes 1 and 2 at parameter
// 0, and mode 3 at parameter 0 from a source without palette (a palette source still
// rewrites the low bits).
int DrawnMode(int32_t mode, int param, bool paletteSource);

// ---- random test images ----

enum class SourceForm { Palette, Direct, Alpha };

// Owns the views it makes and releases them when it goes.
class ImageStore {
 public:
  ImageStore() = default;
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;
  ~ImageStore();

  // A source of kind 0 or 1 filled through a whole-image conversion, so that with
  // planes it has its skip plane. Pixels are drawn from small sets of telling values
  // (the key, black, white, alpha 0, 1, 128, 254, 255) and random ones. With long runs
  // a pixel mostly repeats the one before (an alpha source: its alpha, under a new
  // colour), so that whole registers of pixels share their key or alpha class.
  RasterImgView* Source(int kind, SourceForm form, int width, int height, uint32_t key, bool planes,
                        std::mt19937& rng, bool longRuns = false);
  // A plain destination of kind 0 or 1 with random pixels (byte 3 included) and the
  // given pitch (-1 for the default).
  RasterImgView* Destination(int kind, int width, int height, int pitch, std::mt19937& rng);
  // A single-channel 8-bit image of random bytes.
  RasterImgView* BlendImage(int width, int height, std::mt19937& rng);
  // A view of a part of another.
  RasterImgView* Derived(const RasterImgView* from, int x, int y, int width, int height);
  // An image of any kind and flags, with every byte of its pixels random.
  RasterImgView* Raw(int kind, int palette, int alpha, int width, int height, std::mt19937& rng);

 private:
  RasterImgView* NewView();
  std::deque<RasterImgView> views_;
};

}  // namespace oracle
