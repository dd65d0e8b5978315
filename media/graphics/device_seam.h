// The graphics code's seam to the graphics device: every device-side step that the graph
// handles, their pictures, the shader handles, the draw state and the lights take on the
// device path, and the device capabilities they read.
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
struct MeshFrame;
struct MeshModel;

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

// --- records the device takes as they are ---

struct DeviceColorValue {
  float r, g, b, a;
};

// A light in the device's own layout.
struct DeviceLight {
  uint32_t Type;  // 1 point, 2 spot, 3 directional
  DeviceColorValue Diffuse, Specular, Ambient;
  QzVector Position, Direction;
  float Range, Falloff;
  float Attenuation0, Attenuation1, Attenuation2;
  float Theta, Phi;
};
static_assert(sizeof(DeviceLight) == 104, "a device light is 104 bytes");

struct DeviceMaterial {
  DeviceColorValue Diffuse, Ambient, Specular, Emissive;
  float Power;
};
static_assert(sizeof(DeviceMaterial) == 68, "a device material is 68 bytes");

struct DeviceViewport {
  uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

// --- the device and the vertical-blank clock ---

// 1 while a device object exists.
int HasGraphicsDevice();
// The object that times the vertical blank while graphics runs, or null.
void* GetVerticalBlankClock();

// --- colour formats, vertices ---

// The pixel format of a device format code, or null for a code the table lacks.
const PixelFormatDesc* FormatDescriptorForD3dFormat(int code);
// The ARGB diffuse colour of the vertices, from the draw state's blend mode, parameter and
// bright colour.
uint32_t PackDiffuseColor();
// Draws and empties the pending vertices; -1 without a device.
int FlushVertexBatch();

// --- cached device states ---

// Sends the caller's own shader-constant ranges (owner 1) or the library's kept copy
// (owner 0) to the device when the device holds the other; programmable path only.
int UploadShaderConstants(int owner);

int SetDeviceViewport(const DeviceViewport* viewport);
int SetDeviceScissorRect(const QzRect* rect);
int SetSamplerFilterStates(int mode);
int SetFogModeState(int mode);
int SetFogColorState(uint32_t argb);
int SetFogRangeState(float start, float end);
// The fog values the device was last given (0 while no device has been given any).
void GetCachedFogStates(int32_t* mode, uint32_t* argb, float* start, float* end);
int ApplyViewTransform(const QzMatrix* matrix);
int ApplyProjectionTransform(const QzMatrix* matrix);
// A transform of the device set directly (the world transform is state 256).
int SetDeviceTransform(int state, const QzMatrix* matrix);
// The blend image's texture with its border position and range (-1 keeps a value).
int SelectBlendImageTexture(void* texture, int position, int range);
int SetLightingEnable(int flag);

// --- lights ---

int SetLight(int index, const DeviceLight* light);
int EnableLight(int index, int on);

// --- present and scene ---

// 1 when the device is to present on the display's refresh (the vertical-blank wait asked
// for before the library started), 0 when it presents at once.
int GetPresentationIntervalRequest();
// A new scene began: the draw settings that hold only within one scene start afresh.
void ResetSceneDrawSettings();

// --- full-screen dialog boxes ---

// The device's own dialog-box mode switch.
int SetDeviceDialogBoxModeFlag(int flag);

// --- device draw state and resources across a rebuild ---

// Graphics start on the device path: the vertex batch buffers, the sampler and render
// states of a fresh device and the state cache cleared; -1 without a device.
int InitDeviceDrawState();
// After a rebuild: the stored draw settings given to the new device (forced through the
// state cache); -1 without a device.
int RestoreDeviceDrawState();
// Before a rebuild: the device objects of every graph original and shader released.
int ReleaseDeviceResources();
// After a rebuild: the textures of every graph original and the shader objects made again
// (empty; the restore callback refills them).
int RestoreDeviceResources();
// After a rebuild: every cached state sent to the device again.
int ReapplyDeviceStates();
// Graphics end: the built-in shader pack closed and its data released.
void CloseShaderPack();

// --- mesh buffers ---

// The frame's device vertex and index buffers made from its geometry; 0 or -1.
int CreateMeshFrameBuffers(MeshFrame* frame);
// The device buffers released and forgotten.
void ReleaseMeshFrameBuffers(MeshFrame* frame);
void ReleaseMeshModelBuffers(MeshModel* model);
