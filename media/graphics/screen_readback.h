// Reading the draw target back: a rectangle of it exposed as a decoded-image view until
// it is unlocked, and a rectangle of it copied into a graph of the same size. The draw
// target is the target graph, or for the special screens the screen (the screen image on
// the software path, the sub back buffer or the back buffer on the device path). Main
// thread only; the caller unlocks before the next draw.
#pragma once

#include "media/graphics/base_image.h"

// The rectangle x1, y1, x2, y2 (x2 and y2 exclusive) must lie inside the draw target
// and hold a pixel (else -1 and no lock). The image gets the target's pixel format, the
// rectangle's size, the target's pitch and a pointer to the rectangle's first pixel, and
// no mip levels; it stays valid until UnlockBackBuffer. At most one lock exists: a
// second one is refused with -1. 0, or -1.
int LockBackBuffer(const QzRect* rect, BaseImage* image);
// Releases the lock; 0, also when nothing is locked.
int UnlockBackBuffer();
// 0, or -1 when the graph is not live, the rectangle is bad as for the lock, or its size
// is not the graph's.
int CopyScreenRectToGraph(int x1, int y1, int x2, int y2, int graph);
