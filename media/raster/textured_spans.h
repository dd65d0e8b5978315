// The textured span loops shared by the triangle kernel and the rotated image kernel.
// A span is one run of destination pixels along which the source position (u, v) moves
// by a fixed step per pixel: a row of a triangle, or a row of the rotated kernel's box.
// Each span function is specialised for one combination of source form, blend mode and
// options (blend image given, bright colour, transparency), chosen once per call through
// ChooseTexturedSpan, so no pixel loop tests any of them.
//
// Per pixel: when u and v, compared as unsigned 32-bit values, lie below uLimit and
// vLimit, the texel at column u >> 18 and row v >> 18 is fetched, tested for
// transparency, weighted and combined with the destination under the blend mode;
// otherwise the destination pixel keeps its value. Either way u and v then advance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/raster/raster_image.h"

// How a texel is stored: a colour word, a colour word with alpha, or a palette index.
enum class TexelForm { Direct = 0, Alpha = 1, Palette = 2 };

// Sources and blend images wider or higher than this are refused: their fixed-point
// limits (size << 18) must stay below 2^31.
constexpr int32_t kMaxTexturedSize = 8191;

// What every span of one call reads; fixed for the call.
struct TexturedSpanInputs {
  const uint8_t* srcPixels;  // the source view's top-left texel
  ptrdiff_t srcPitch;
  const uint8_t* blendPixels;  // the blend image's top-left byte, or null
  ptrdiff_t blendPitch;
  const uint8_t* palette;  // the source block's first palette table (palette sources)
  uint32_t key;            // the source block's transparent key
  uint32_t uLimit, vLimit;  // source view width and height << 18
  // MulTable rows of the bright colour's red, green and blue bytes, and of the parameter.
  const uint32_t* brightRed;
  const uint32_t* brightGreen;
  const uint32_t* brightBlue;
  const uint32_t* paramProduct;
  const int32_t* paramScale;  // ParamScaleRow of the parameter
  uint32_t param;             // the blend parameter, 0..255
};

// One span: count >= 1 destination pixels from dest, the first at source position
// (u, v), each next one du and dv further on (wrapping 32-bit arithmetic).
using TexturedSpanFn = void (*)(const TexturedSpanInputs& in, uint8_t* dest, int32_t count, uint32_t u, uint32_t v,
                                uint32_t du, uint32_t dv);

// Index of a blend mode among the modes with loops (0, 1, 2, 3, 4, 10, 11), or -1.
inline int TexturedModeIndex(int32_t mode) {
  switch (mode) {
    case 0: case 1: case 2: case 3: case 4: return mode;
    case 10: return 5;
    case 11: return 6;
    default: return -1;
  }
}

// The span loop for the destination kind, source form, blend mode and parameter (after
// the mode heads: modes 1 and 2 with parameter 0, and mode 3 with parameter 0 on
// sources without palette, draw nothing; mode 1 with 255 draws as mode 0) and the
// options; null where nothing is drawn or the kind has no loops.
TexturedSpanFn ChooseTexturedSpan(int kind, TexelForm form, int32_t mode, int param, bool blendImage, bool bright,
                                  bool transparency);

// The spans of 16-bit 565 destinations and of 32-bit destinations, indexed by form, mode
// index, blend image given, bright colour not white and transparency on.
TexturedSpanFn TexturedSpan565(TexelForm form, int modeIndex, bool blendImage, bool bright, bool transparency);
TexturedSpanFn TexturedSpan8888(TexelForm form, int modeIndex, bool blendImage, bool bright, bool transparency);

// A textured draw made ready: its inputs, its span loop and the destination's bytes per
// pixel.
struct TexturedDraw {
  TexturedSpanInputs in;
  TexturedSpanFn span;
  int destBytes;
};

// The checks and set-up that both textured kernels share, after their own entry checks
// on the destination: the source must be a valid view of the destination's kind no wider
// or higher than kMaxTexturedSize, with the pixel size of its form; a blend image, when
// given, must be a valid view at least as wide and as high as the source and no larger
// than kMaxTexturedSize. Reads the draw state's blend mode, parameter and bright colour.
// False when nothing is to be drawn.
bool PrepareTexturedDraw(const RasterImgView* dest, const RasterImgView* src, int transFlag,
                         const RasterImgView* blendImage, TexturedDraw* draw);
