// The choice of a textured span loop and the set-up that the triangle and rotated
// kernels share.

#include <cstdint>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/textured_spans.h"

TexturedSpanFn ChooseTexturedSpan(int kind, TexelForm form, int32_t mode, int param, bool blendImage, bool bright,
                                  bool transparency) {
  int modeIndex = TexturedModeIndex(mode);
  if (modeIndex < 0) return nullptr;
  // Mode heads. Palette sources run mode 3 at parameter 0, as the image kernels' palette
  // variants do: a contribution of 0 still rewrites the lowest bits of green and red.
  if ((mode == 1 || mode == 2) && param == 0) return nullptr;
  if (mode == 3 && param == 0 && form != TexelForm::Palette) return nullptr;
  if (mode == 1 && param == 255) modeIndex = 0;
  if (kind == 0) return TexturedSpan565(form, modeIndex, blendImage, bright, transparency);
  if (kind == 1) return TexturedSpan8888(form, modeIndex, blendImage, bright, transparency);
  return nullptr;
}

namespace {

bool FitsTexturedLimit(const RasterImgView* view) {
  return view->Width > 0 && view->Height > 0 && view->Width <= kMaxTexturedSize && view->Height <= kMaxTexturedSize;
}

}  // namespace

bool PrepareTexturedDraw(const RasterImgView* dest, const RasterImgView* src, int transFlag,
                         const RasterImgView* blendImage, TexturedDraw* draw) {
  if (!IsRasterImgValid(dest) || !IsRasterImgValid(src)) return false;
  const RasterImgBlock* source = src->Block;
  const int kind = source->Kind;
  if (kind != dest->Block->Kind || (kind != 0 && kind != 1) || !FitsTexturedLimit(src)) return false;

  TexelForm form;
  int texelBytes;
  if (source->PaletteFlag == 1) {
    form = TexelForm::Palette;
    texelBytes = 1;
    if (source->Palette == nullptr) return false;
  } else if (source->AlphaFlag == 1) {
    form = TexelForm::Alpha;
    texelBytes = 4;
  } else {
    form = TexelForm::Direct;
    texelBytes = kind == 0 ? 2 : 4;
  }
  if (RasterImgBytesPerPixel(source) != texelBytes) return false;

  // The blend image is read at the texel's column and row, one byte per texel: it must
  // cover the whole source view.
  if (blendImage != nullptr) {
    if (!IsRasterImgValid(blendImage) || !FitsTexturedLimit(blendImage)) return false;
    if (blendImage->Width < src->Width || blendImage->Height < src->Height) return false;
  }

  const int param = ClampBlendParam(g_drawState.BlendParam);
  const uint32_t bright = g_drawState.BrightColor & 0x00FFFFFFu;
  draw->span = ChooseTexturedSpan(kind, form, g_drawState.BlendMode, param, blendImage != nullptr,
                                  bright != 0x00FFFFFFu, transFlag != 0);
  if (draw->span == nullptr) return false;

  TexturedSpanInputs& in = draw->in;
  in.srcPixels = src->Pixels;
  in.srcPitch = source->Pitch;
  in.blendPixels = blendImage != nullptr ? blendImage->Pixels : nullptr;
  in.blendPitch = blendImage != nullptr ? blendImage->Block->Pitch : 0;
  in.palette = source->Palette;
  in.key = source->TransparentKey;
  in.uLimit = static_cast<uint32_t>(src->Width) << 18;
  in.vLimit = static_cast<uint32_t>(src->Height) << 18;
  in.brightRed = MulTable[(bright >> 16) & 0xFF];
  in.brightGreen = MulTable[(bright >> 8) & 0xFF];
  in.brightBlue = MulTable[bright & 0xFF];
  in.paramProduct = MulTable[param];
  in.paramScale = ParamScaleRow(param);
  in.param = static_cast<uint32_t>(param);
  draw->destBytes = RasterImgBytesPerPixel(dest->Block);
  return true;
}
