// The record behind a graph handle. A graph is an image that can be drawn and drawn
// into; its pixels live in a picture shared with the graphs cut from it.
//
// So far the record holds what the software draw entry points read: the graph's size and
// its drawing tail on the software path. The graph handle table completes it with its
// remaining fields.
#pragma once

#include <cstdint>

#include "media/raster/raster_image.h"

struct GraphRecord {
  int32_t Width;   // of the graph, pixels
  int32_t Height;
  // The drawing tail on the software path: the graph's own software image view, a view
  // of its rectangle in the software image of its picture.
  RASTERIMG RasterView;
};
