// What the device draws share beyond the device seam: the depth every 2-D device vertex
// is drawn at, and the draw of one texture piece on four placed corners.
#pragma once

#include "media/graphics/graph_record.h"

// The z of every vertex of the 2-D draws.
inline constexpr float kDeviceDrawDepth = 0.2f;

// One piece on four corners already placed on the screen (x, y of left-top, right-top,
// left-bottom, right-bottom), in the textured vertex kind: as two triangles when the
// corners make a parallelogram to within a pixel, else as an 8 x 8 grid.
void DeviceDrawGraphQuad(const float corners[8], const GraphDrawPiece& piece);

// The settings of the last plain draw no longer count as held by the device (a shape or
// any other draw has applied its own).
void ForgetHeldDraw();
