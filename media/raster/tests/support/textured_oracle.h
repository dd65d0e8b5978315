// A slow reference of the textured triangle and rotated image kernels for tests, written
// channel by channel from the per-pixel rules of each source form and blend mode. It
// shares none of the kernels' pixel code: divisions by 255 are real divisions, floors
// of negative fractions are taken explicitly, the saturating add and subtract are
// worked per channel from their channel rules (those of the image kernels' reference,
// image_oracle.h, whose arithmetic it uses), and the source position of every pixel is
// computed in closed form rather than stepped. Its per-mode weights are the textured
// spans' own, which differ from the image kernels' in places on purpose (no halving or
// 64-level forms, alpha 0 drawn in multiply). It takes the triangle's set-up and
// row walk (tested by their own coverage masks) and the rotated draw's plan (tested by
// its own goldens) as given.
//
// The reference draws into a copy of the destination block's whole pixel plane
// (oracle::Snapshot), so a comparison with the kernel's plane also shows a write outside
// the clip or the view.
#pragma once

#include <cstdint>
#include <vector>

#include "media/core/math3d.h"
#include "media/raster/primitives.h"
#include "media/raster/raster_image.h"
#include "media/raster/rotated_image.h"
#include "media/raster/tests/support/image_oracle.h"

namespace textured_oracle {

// The draw state that a textured draw reads: that of the image kernels.
using Settings = oracle::DrawSettings;

enum class Form { Direct, Alpha, Palette };

// One texel over one destination pixel.
struct PixelCase {
  Form form = Form::Direct;
  bool transparency = false;
  uint32_t key = 0;
  uint32_t raw = 0;     // the texel as stored: a 565 word or 32-bit word, or a palette index
  uint32_t colour = 0;  // its colour: the word itself (a 32-bit alpha texel's byte 3 is its
                        // alpha), or the palette entry
  uint32_t alpha = 255;
  bool blendImage = false;
  uint32_t t = 0;  // the blend image's weight at the texel
  uint32_t dest = 0;
  int32_t mode = 0;
  int32_t param = 255;
  uint32_t bright = 0x00FFFFFFu;
};

// Whether the mode and parameter draw at all for a source form.
bool ModeDraws(Form form, int32_t mode, int32_t param);

// The new destination pixel of 16 bits (a 565 word) or 32 bits, or false when the pixel
// is left as it was. The mode must draw (ModeDraws).
bool Pixel(const PixelCase& c, int bits, uint32_t* result);

// A textured triangle (vertices in range, not collinear) drawn into plane, which holds
// the destination block's pixels. The source is of the destination's kind, 16-bit or
// 32-bit; blend may be null.
void DrawTriangle(std::vector<uint8_t>& plane, const RasterImgView& dest, const RasterImgView& src,
                  const TriangleVertex vertices[3], int transFlag, const RasterImgView* blend,
                  const Settings& settings);

// The box of a planned rotated draw, drawn into plane.
void DrawRotatedBox(std::vector<uint8_t>& plane, const RasterImgView& dest, const RasterImgView& src,
                    const RotatedSetup& setup, int transFlag, const RasterImgView* blend, const Settings& settings);

}  // namespace textured_oracle
