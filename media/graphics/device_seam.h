// The graph code's seam to the graphics device: every device-side step that the graph
// handles, their pictures and the shader handles take on the device path, and the
// device capabilities they read.
//
// Until a device exists, device_placeholders.cpp answers each step as "no device" (-1,
// or nothing done). The software path never reaches them: every caller tests the
// original's DeviceTextures byte (or the path in use) first. The device code replaces the
// definitions and adds its own entries here.
#pragma once

#include "media/core/math3d.h"
#include "media/graphics/base_image.h"
#include "media/graphics/graph_record.h"

struct MovieRecord;

// --- capabilities recorded by device start-up (tests set them too) ---

// The largest texture side the device takes; 0 while no device has been started.
int GetDeviceMaxTextureSize();
int SetDeviceMaxTextureSize(int size);
// 1 when the device takes square textures only.
int GetDeviceSquareTexturesOnly();
int SetDeviceSquareTexturesOnly(int flag);

// --- textures of graph originals ---

// Makes the texture (and its level-0 surface) of every piece of the original that has
// none; 0 or -1.
int CreateOriginalTextures(GraphOriginal* original);
// Releases the surface and then the texture of every piece and clears both.
int ReleaseOriginalTextures(GraphOriginal* original);
// Releases the render-target extra of every piece (an original made as a render target).
int ReleaseDeviceRenderTargetExtras(GraphOriginal* original);
// Fills the record's drawing entries from the pieces of its original that its rectangle
// touches; 0 or -1.
int BuildDeviceGraphDrawInfo(GraphRecord* record);
// Puts the source rectangle of a decoded image (with an optional separate alpha image)
// into the record's textures at destX, destY: a position in the whole original with
// addressing 1, in the graph otherwise. 0 or -1.
int UploadImageToDeviceTextures(GraphRecord* record, const QzRect* sourceRect, int destX, int destY,
                                const BaseImage* image, const BaseImage* alphaImage, int blendImageFlag,
                                int transFlag, int addressing);
// Puts the newest frame of the movie into the record's textures.
void DeviceGraphLoadCallback(MovieRecord* movie, GraphRecord* record);

// --- shader handles ---

// Releases a device shader object.
int ReleaseDeviceShaderObject(void* shader);
