// The software draw entry points: the seam between the graphics draw calls and the
// software kernels. On the software path graphics start makes the screen image and its
// two screen-size companions here, and each graphics draw call (a graph at a point,
// stretched, rotated or on four corners; a filled box, a box outline, a triangle) comes
// here to be turned into kernel calls on the draw state's software draw-target image,
// with the draw state's blend image for the graph, quad and filled-triangle draws.
//
// The draw calls have checked their handles and state before; the entry functions only
// pack arguments and always answer 0. Every kernel tests the views it is given, so a
// draw with no valid draw target (before the screen image exists, or after a companion
// image failed) draws nothing. Main thread only, like all drawing.
#pragma once

#include <cstdint>

#include "media/graphics/graph_record.h"
#include "media/raster/raster_image.h"

// The screen image, presented to the window by graphics; and two screen-size images of
// its kind that the font glyph cache uses as intermediate targets, the second with the
// alpha flag. Invalid until CreatePrimaryRasterImage makes them.
extern RASTERIMG g_screenRasterImg;
extern RASTERIMG g_workRasterImg;
extern RASTERIMG g_alphaWorkRasterImg;

// Makes the three images at the screen settings' size (640 x 480 where unset), 16-bit
// 565 on a 16-bit screen and 32-bit otherwise; clears the screen image to the
// background colour and makes it the software draw target. A screen image that cannot
// be made ends the program through the fatal path; a companion that cannot be made is
// logged and left invalid. Images of an earlier start are released first. Answers 0.
int CreatePrimaryRasterImage();
// Releases the three images (graphics end); the draw target no longer points at the
// screen image afterwards.
void ReleasePrimaryRasterImages();

// The graph's view with its top-left pixel at x, y.
int SoftDrawGraph(int x, int y, const GraphRecord* graph, int transFlag);
// The graph's view stretched between the corners (x1, y1) and (x2, y2); corners given
// the other way round mirror it.
int SoftDrawGraphStretched(int x1, int y1, int x2, int y2, const GraphRecord* graph, int transFlag);
// The graph's view turned by angle radians and scaled about its centre, placed at x, y
// (each truncated toward zero); a nonzero turn flag mirrors it left to right first.
int SoftDrawGraphRotated(float x, float y, double scale, double angle, const GraphRecord* graph, int transFlag,
                         int turnFlag);
// The graph's view on four corners: its top-left, top-right, bottom-left and
// bottom-right, drawn as two triangles that share the edge from corner 2 to corner 3.
int SoftDrawGraphQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const GraphRecord* graph,
                      int transFlag);
// The same with float corners, each truncated toward zero.
int SoftDrawGraphQuadFloat(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                           const GraphRecord* graph, int transFlag);
// A filled box, x2 and y2 exclusive, in a colour value of the screen format.
int SoftFillBox(int x1, int y1, int x2, int y2, uint32_t colour);
// The outline of the box x1, y1, x2, y2 (x2 and y2 exclusive) as four lines: its edges
// are columns x1 and x2 - 1 and rows y1 and y2 - 1.
int SoftDrawShape(int x1, int y1, int x2, int y2, uint32_t colour);
// The triangle filled when fillFlag is 1, else its outline as three lines.
int SoftDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fillFlag);
