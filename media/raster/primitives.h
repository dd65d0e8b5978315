// The software renderer's primitive kernels: triangles (flat or textured), filled
// rectangles and lines, drawn onto a 16-bit 565 (kind 0) or 32-bit (kind 1) software
// image under the draw state's blend mode, blend parameter, bright colour and clip
// rectangle (g_drawState, media/graphics/draw_state.h).
//
// Common rules:
//  - Every kernel clips to the draw state's clip rectangle intersected with the
//    destination view, so it never writes outside the view.
//  - A palette destination, a destination with alpha, a kind other than 0 and 1, an
//    empty clipped area and a blend mode without an operation (anything but 0 to 4, 10
//    and 11) draw nothing. Modes 1, 2 and 3 with blend parameter 0 draw nothing; mode 1
//    with parameter 255 stores the colour.
//  - Colours are in the destination's pixel format: a 565 word (only the low 16 bits
//    are read) or 0xXXRRGGBB, whose top byte only a plain store writes.
//  - No kernel reports a result, allocates or keeps state between calls; they run on
//    the main thread.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/raster/raster_image.h"

// One triangle corner: x, y in destination pixels, u, v in source texels (read only
// when the triangle is textured).
struct TriangleVertex {
  int32_t x, y, u, v;
};

// One line of a line list. blendParam is filled by the callers with the draw state's
// blend parameter and is not read: the kernels always take the draw state's.
struct LineRecord {
  int32_t x1, y1;  // first end point, drawn
  int32_t x2, y2;  // second end point, not drawn
  uint32_t colour;
  int32_t blendParam;
};

// Rasterises the triangle of three vertices. With src null the triangle is filled with
// colour, lit by the bright colour (each channel * bright / 255, truncated); otherwise it
// is mapped affinely from src (which must be of the destination's kind, at most 8191
// texels wide and high), honouring the transparent key or alpha when transFlag is
// nonzero and weighting by blendImage when given (a valid view at least as large as the
// source and at most 8191 wide and high, else nothing is drawn). Texels outside the
// source leave their pixels alone; the source is not repeated. Coverage: from the top
// vertex's row down to the row above the bottom vertex's, both end columns of each row's
// span included; the fixed-point edges (18 fractional bits, half-pixel bias) convert to
// columns and rows by floor. Nothing is drawn when a vertex's x, y or (textured only) u
// or v lies outside -8192..8191, or the three vertices span more than 8191 in any of
// these: the 32-bit fixed point cannot hold them.
void DrawRasterImgTriangle(RasterImgView* dest, const RasterImgView* src, const TriangleVertex* vertices,
                           int transFlag, const RasterImgView* blendImage, uint32_t colour);

// Draws the whole of src onto four free corners as two textured triangles: corners
// holds x0, y0, x1, y1, x2, y2, x3, y3, receiving the source's top-left, top-right,
// bottom-left and bottom-right corners. The quad is split along the diagonal from
// corner 1 to corner 2, so pixels on it are drawn by both triangles. A quad whose
// corners' bounding box, grown by 2 pixels left and up and 4 right and down, lies wholly
// outside the draw state's clip rectangle, or with a corner outside -8192..8191, draws
// nothing.
void DrawRasterImgQuad(RasterImgView* dest, const RasterImgView* src, const int32_t* corners, int transFlag,
                       const RasterImgView* blendImage);

// Fills the rectangle (null: the whole view; each pair ordered first; right and bottom
// exclusive) with colour under the blend mode, clipped to the draw state's clip
// rectangle. The bright colour, unless white, scales each channel by bright / 256.
void FillRasterImgRect(RasterImgView* dest, const QzRect* rect, uint32_t colour);
// The same fill clipped to the destination view alone instead of the draw state's clip
// rectangle: the form for filling a whole image that is not the draw target.
void FillRasterImgRectInView(RasterImgView* dest, const QzRect* rect, uint32_t colour);

// Draws the line from (x1, y1), included, to (x2, y2), excluded, under the blend mode,
// clipped to the draw state's clip rectangle. The bright colour, unless white, scales
// each channel by bright / 256. A line that lies wholly outside the clip draws nothing.
void DrawRasterImgLine(RasterImgView* dest, int x1, int y1, int x2, int y2, uint32_t colour);
// Draws count records in array order through DrawRasterImgLine; count <= 0 draws nothing.
void DrawRasterImgLineList(RasterImgView* dest, const LineRecord* records, int count);
