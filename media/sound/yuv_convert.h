// Colour conversion of decoded movie pictures (three planes of 8-bit Y, U and V samples)
// into 32-bit pixels whose bytes are blue, green, red and 255.
//
// Pictures whose luma is twice their chroma each way (4:2:0) go through the fixed-point
// tables of yuv_tables.h; every other shape goes pixel by pixel through the
// single-precision formula, taking each pixel's chroma from the sample that covers it.
#pragma once

#include <cstddef>
#include <cstdint>

// Three planes as a decoder hands them out: rows `stride` bytes apart (a negative stride
// walks upward from the first row).
struct YuvPlanes {
  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  int32_t yWidth, yHeight, yStride;
  int32_t uvWidth, uvHeight, uvStride;
};

// 1 when the luma is exactly twice the chroma in width and height.
bool IsYuv420Shape(const YuvPlanes& planes);

// Both convert the width x height pixels whose top-left pixel is (left, top) of the luma
// plane, all of them inside it, into rows `pitch` bytes apart. Each pixel takes the chroma
// sample that covers it, so a region at odd coordinates (a movie's picture inside its
// coded frame) keeps its colours where they were.
// By the tables, in blocks of 2 x 2 pixels that share one U and one V; 4:2:0 only.
void ConvertYuv420ToBgra(const YuvPlanes& planes, int left, int top, uint8_t* destination, ptrdiff_t pitch,
                         int width, int height);
// By the formula, for any shape: luma pixel (row, column) takes the chroma sample at
// (row x UV height / Y height, column x UV width / Y width).
void ConvertYuvToBgraPerPixel(const YuvPlanes& planes, int left, int top, uint8_t* destination, ptrdiff_t pitch,
                              int width, int height);
