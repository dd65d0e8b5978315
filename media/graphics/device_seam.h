// The graphics code's seam to the graphics device: every device-side step that the graph
// handles, their pictures, the shader handles, the draw state and the lights take on the
// device path, and the device capabilities they read.
//
// The state cache (device_state_cache.h), the vertex batch (vertex_batch.h), the blend
// state and draw settings (blend_state.h) and the device lights (device_lights.h) define
// their entries; the textures of graph originals (original_textures.cpp), the draws
// (device_draws.cpp, device_shapes.cpp), the draw target, present and read-back
// (device_target.cpp) and the mesh buffers (device_meshes.cpp) the others. The software
// path never reaches them: every caller tests the original's DeviceTextures byte (or the
// path in use) first.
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

// Releases a device shader object: a vertex shader (vertexShader 1) or a pixel shader.
int ReleaseDeviceShaderObject(void* shader, int vertexShader);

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

// --- scene ---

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

// --- the device bodies of the draw calls ---

// 1 when the device subtracts in one pass: blend mode 3 then needs no two-pass bracket.
int GetDeviceBlendOpCap();
// The graph at x, y (the integers and the same as floats); bitOneFlag is the front end's
// request of the plain draw's filter rule (it passes 1). 0, or -1 without a device.
int DeviceDrawGraph(GraphRecord* graph, int x, int y, float xf, float yf, int transFlag, int bitOneFlag);
// The graph stretched between the corners, given as integers and as floats. 0, or -1
// without a device or for an empty destination.
int DeviceDrawGraphStretched(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                             GraphRecord* graph, int transFlag, int bitOneFlag);
// The graph turned by angle radians (clockwise on the screen) and scaled about the
// centre; flags is the draw-settings word (bit 0 the transparency). 0, or -1 without a
// device or for scale 0.
int DeviceDrawGraphRotated(GraphRecord* graph, float x, float y, double scale, double angle, int flags,
                           int turnFlag);
// The graph on four corners: top-left, top-right, bottom-left, bottom-right. 0, or -1
// without a device.
int DeviceDrawGraphFourCorner(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                              GraphRecord* graph, int transFlag);
// The shapes, in a colour value of the screen format. 0, or -1 without a device.
int DeviceDrawFilledBox(int x1, int y1, int x2, int y2, uint32_t colour);
int DeviceDrawBoxOutline(int x1, int y1, int x2, int y2, uint32_t colour);
int DeviceDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fillFlag);
// The two passes around a blend-mode-3 draw on a device that cannot subtract, given the
// destination rectangle; each answers its closing blend-mode change.
int BlendModeThreeBracket(const QzRect* rect);
int BlendModeThreeAfterPass(const QzRect* rect);
// Full screen: the draws go to a sub back buffer made from the back buffer. 0, or -1
// when it cannot be made.
int StartSubBackBuffer();

// --- draw target, clear, present and read-back ---

// The batch drawn, the scene ended and the render target set: the graph's surface, or
// for the screens (null) the sub back buffer or the back buffer. 0 or -1.
int SelectDeviceDrawTarget(GraphRecord* graph);
// The draw target (the graph, else the screens) filled over the rectangle (null: all of
// it) with 0x00RRGGBB, and its depth cleared. 0 or -1.
int ClearDeviceDrawTarget(GraphRecord* graph, const QzRect* rect, uint32_t rgb);
// A render-target graph filled with 0xAARRGGBB; any other graph left as it is. 0 or -1.
int FillDeviceGraphColor(GraphRecord* graph, uint32_t argb);

// One present of the device path, as the front end works it out.
struct DevicePresentRequest {
  const QzRect* CallerRect;  // the caller's rectangle of the window, or null
  QzRect MappedRect;         // the caller's rectangle mapped into the presenting rectangle
  QzRect Source;             // the part of the screen shown
  int32_t DestWidth, DestHeight, DestTop;
  int32_t Doubled;           // a 320x240 source shown on 640x480
  int32_t WaitForBlank;      // the vertical-blank wait flag
};
// 0, or -1 when the device refuses.
int PresentDeviceScreen(const DevicePresentRequest& request);
// The rectangle of the draw target (the graph, else the screens) read as an image; 0 or
// -1 (a surface that cannot be made, logged).
int LockDeviceDrawTarget(GraphRecord* graph, const QzRect& rect, BaseImage* image);
int UnlockDeviceDrawTarget();
// The rectangle of the draw target copied into a graph of its size; 0 or -1.
int CopyDeviceScreenRectToGraph(GraphRecord* target, const QzRect& rect, GraphRecord* graph);
// The pixel format of the texture kind a graph request maps to; null for a compression
// kind above 5 (format_tables.h).
const PixelFormatDesc* PixelFormatForRequest(const GraphFormatRequest& request);
