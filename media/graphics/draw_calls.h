// The draw calls: graphs and flat shapes put onto the current draw target. Each call
// runs one common frame (checks, the wait while the window is inactive, the movie frame,
// the mask bracket, the path, the two-pass bracket of blend mode 3 on a device that
// cannot subtract) around one routine: the device's (device_seam.h) for a graph held as
// device textures and for shapes on the device path, else the software entry point
// (media/raster/soft_draw.h) on the software draw-target image.
//
// Every call answers -1 before the library is initialised and for a bad graph handle,
// 0 at once while the clip rectangle is empty, else the routine's result. "trans" uses
// the graph's transparency; "turn" mirrors the graph left to right. Colours of the
// shapes are colour values of the screen format (ComposeColorValue). Main thread only.
#pragma once

#include <cstdint>

#include "media/graphics/base_image.h"

int DrawGraphAt(int x, int y, int handle, int trans);
// Corners given the other way round mirror the graph in that direction.
int DrawGraphStretched(int x1, int y1, int x2, int y2, int handle, int trans);
// The device takes the corners as they are; the software path truncates them.
int DrawGraphStretchedFloat(float x1, float y1, float x2, float y2, int handle, int trans);
// Turned by angle radians about the centre (clockwise on the screen) and scaled.
int DrawGraphRotated(float x, float y, double scale, double angle, int handle, int trans, int turn);
int DrawGraphRotatedInt(int x, int y, double scale, double angle, int handle, int trans, int turn);
int DrawGraphMirrored(int x, int y, int handle, int trans);
// The rectangle srcX, srcY, w, h of the graph at x, y.
int DrawGraphPart(int x, int y, int srcX, int srcY, int w, int h, int handle, int trans, int turn);
// The source rectangle stretched between the corners; -1 for srcW or srcH below 1.
int DrawGraphPartStretched(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcW, int srcH, int handle,
                           int trans);
// The source rectangle turned and scaled about x, y; -1 when the rectangle makes no graph.
int DrawGraphPartRotated(int x, int y, int srcX, int srcY, int w, int h, double scale, double angle, int handle,
                         int trans, int turn);
int DrawGraphPartStretchedFloat(float x1, float y1, float x2, float y2, int srcX, int srcY, int w, int h, int handle,
                                int trans);
// The graph on four corners: (x1, y1) top-left, (x2, y2) top-right, (x3, y3)
// bottom-left, (x4, y4) bottom-right.
int DrawGraphFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int handle,
                        int trans);

// x2 and y2 exclusive.
int DrawFilledBox(int x1, int y1, int x2, int y2, uint32_t colour);
// Columns x1 and x2 - 1, rows y1 and y2 - 1.
int DrawBoxOutline(int x1, int y1, int x2, int y2, uint32_t colour);
int DrawBoxShape(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
int DrawTriangleShape(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill);

// The pixel format of a graph made with these flags (an alpha channel, an alpha test,
// 32 bits rather than 16, a render target).
const PixelFormatDesc* PixelFormatForGraphFlags(int alphaChannel, int alphaTest, int is32Bit, int renderTarget);
