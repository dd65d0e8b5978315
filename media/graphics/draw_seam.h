// The draw API's steps that graphics code reaches before the draw API itself exists.
// draw_placeholders.cpp answers them until the draw and present code replaces the
// definitions.
#pragma once

#include "media/graphics/base_image.h"

// The pixel format a graph made with these flags gets: an alpha channel, an alpha test,
// 32 bits (else 16), a draw target.
const PixelFormatDesc* PixelFormatForGraphFlags(int alphaChannel, int alphaTest, int is32Bit, int renderTarget);
// Fills a graph with one colour, each component 0..255. 0, or -1 for a bad handle or a
// missing device.
int FillGraphColor(int handle, int red, int green, int blue, int alpha);
