// The rotated image kernel: a whole source image drawn rotated by an angle and scaled
// about a destination point, under the draw state's blend mode, blend parameter, bright
// colour and clip rectangle. A mirrored draw goes through the quad kernel; every other
// draw maps each destination pixel of a clipped box back into the source (18-bit fixed
// point, no filtering) and runs the textured span loops of the source's form, one span
// per box row.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/raster/raster_image.h"

// Draws src with its centre texel (width >> 1, height >> 1) at (centreX, centreY) of
// dest, turned by angle radians (with y growing downward a positive angle turns the
// picture clockwise) and scaled by scale. transFlag nonzero honours the transparent key
// or the source alpha; turnFlag nonzero mirrors the source left to right first;
// blendImage, when given, weights each texel by its byte at the texel's own column and
// row. 16-bit 565 and 32-bit images are drawn. Nothing is drawn for a source of another
// kind than the destination, a palette or alpha destination, a source or blend image
// wider or higher than 8191, a blend image smaller than the source, a scale of 0, a
// non-finite angle or scale, an empty clipped box, a blend mode without loops, or
// positions the fixed point cannot hold. Keeps nothing between calls.
void DrawRasterImgRotated(RasterImgView* dest, const RasterImgView* src, int32_t centreX, int32_t centreY,
                          float angle, float scale, int transFlag, int turnFlag, const RasterImgView* blendImage);

// The inverse mapping of one rotated draw.
struct RotatedSetup {
  QzRect box;              // the clipped destination box; right and bottom exclusive
  int32_t u, v;            // fixed source position of the box's top-left pixel
  int32_t stepUX, stepVX;  // per destination column
  int32_t stepUY, stepVY;  // per destination row, from the box's left column
};

enum class RotatedPlan { Nothing, Mirrored, Box };

// Works out a rotated draw of a srcWidth x srcHeight source clipped to clip: Box with
// setup filled, Mirrored with corners filled (whole pixels, in the quad kernel's order),
// or Nothing.
RotatedPlan PlanRotatedDraw(int32_t srcWidth, int32_t srcHeight, int32_t centreX, int32_t centreY, float angle,
                            float scale, bool mirrored, const QzRect& clip, RotatedSetup* setup,
                            int32_t corners[8]);
