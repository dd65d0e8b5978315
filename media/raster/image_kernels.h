// The software renderer's image kernels: one software image drawn onto another at its
// own size (DrawRasterImg) or stretched and mirrored into a rectangle
// (DrawRasterImgStretched), under the draw state's blend mode, blend parameter, bright
// colour and clip rectangle, with an optional transparency (colour key or source alpha)
// and an optional 8-bit blend image that weights each source pixel.
//
// The destination must be a 16-bit (kind 0) or 32-bit (kind 1) image of the source's
// kind, without palette or alpha. Every refusal is silent and leaves the destination
// untouched: invalid views, a kind mismatch, a palette or alpha destination, a source of
// the single-channel kinds, an empty clipped area, a blend mode other than 0, 1, 2, 3,
// 4, 10 or 11 (compared unsigned, so a negative mode draws nothing), and a blend image
// that does not cover the source area that the draw reads.
//
// A draw that is not refused leaves the destination's skip plane and premultiplied
// plane stale, as every write into an image does. Both kernels keep nothing between
// calls but the blend lookup tables and run on the main thread only.
#pragma once

#include "media/core/math3d.h"
#include "media/raster/raster_image.h"

// Draws the whole source with its top-left pixel at x, y of the destination, clipped to
// the draw state's clip rectangle (itself taken inside the destination). A non-zero
// transparency flag hides the source's key pixels (sources without alpha) or its alpha-0
// pixels (sources with alpha). The blend image, when given, is read at the same column
// and row as the source pixel.
void DrawRasterImg(RasterImgView* dst, const RasterImgView* src, int x, int y, int transparencyFlag,
                   const RasterImgView* blendImage);

// Draws the whole source into the rectangle with corners (corners->left, corners->top)
// and (corners->right, corners->bottom), as given: a left corner right of the right one
// mirrors the image left-right, a top corner below the bottom one turns it upside down.
// The rectangle covers columns min..max - 1 and rows min..max - 1; source pixels are
// picked by nearest-neighbour stepping in 16.16 fixed point. A draw at the source's own
// size without mirroring is handed to DrawRasterImg. A null rectangle, a step of zero
// (a rectangle far smaller than the source) or a mapping that would leave the source
// draws nothing.
void DrawRasterImgStretched(RasterImgView* dst, const RasterImgView* src, const QzRect* corners,
                            int transparencyFlag, const RasterImgView* blendImage);
