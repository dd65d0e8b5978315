// The draw state: the one set of current drawing settings that every draw call reads,
// on the device path and on the software path alike. The software kernels read the
// blend mode, the blend parameter, the bright colour, the clip rectangle and the blend
// image from here once per call and never write them; the software draw entry points
// (media/raster/soft_draw.h) read the draw target and the screen settings.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"

struct RasterImgView;

struct DrawState {
  // Blend and colour.
  int32_t BlendMode;     // 0..12; the software kernels draw modes 0 to 4, 10 and 11
  int32_t BlendParam;    // 0..255, clamped by its setter
  uint32_t BrightColor;  // 0x00RRGGBB: byte 0 blue, byte 1 green, byte 2 red; white = 0xFFFFFF

  // Draw area: normalised (left <= right, top <= bottom) and inside the draw target;
  // right and bottom exclusive.
  QzRect ClipRect;

  // Blend image on the software path: the view of the blend graph's whole image
  // (an 8-bit single-channel image), or null when none is set. Its weights go through
  // BlendImageThresholdTable (media/raster/blend_tables.h), rebuilt whenever it is set.
  RasterImgView* BlendImageView;

  // Software draw-target image: the software image that the software draw entry points
  // draw into (the screen image once the software path has started), or null.
  RasterImgView* SoftDrawTargetImage;

  // Background colour: the channels (0..255) the screen is cleared to; black.
  int32_t BackgroundRed, BackgroundGreen, BackgroundBlue;

  // Screen settings: width, height and bits per pixel, 0 until graphics start stores
  // them (taking 640 x 480 x 16 for what is not set).
  int32_t ScreenWidth, ScreenHeight;
  int32_t ScreenColorDepth;
};

extern DrawState g_drawState;

// The screen colour depth in bits per pixel; 16 while none is set.
int QueryColorDepth();
