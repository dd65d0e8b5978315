// The device state cache: the copy of every state the library has given the device, and
// the cached setters that keep it. A setter compares the new value with its copy and
// skips the device call when they are equal, so a draw can re-assert its whole state
// cheaply; before it changes anything it draws the pending vertices (FlushVertexBatch),
// so that they come out under the state they were queued with. While the force flag is
// set (after a device reset) every setter sends its value again.
//
// The copy takes the new value whether or not the device call succeeds; only the viewport
// is kept as it was when the device refuses it, so that the same request is tried again.
// Without a device the setters do nothing and answer -1 (or 0 where said). Main thread
// only.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/graphics/device_seam.h"

// One texture stage: the texture, the texture-coordinate set, and the six operations and
// arguments in the device's codes (-1: leave the device's value). The same record is the
// stage entry of a blend-state block (blend_state.h), whose texture is a device texture
// or, in a caller's block, a graph handle.
struct StageEntry {
  void* Texture;
  int32_t GraphHandle;
  int32_t TexCoordIndex;
  int16_t AlphaArg1, AlphaArg2, AlphaOp;
  int16_t ColorArg1, ColorArg2, ColorOp;
};

struct SamplerCopy {
  int32_t MagFilter, MinFilter, MipFilter, MaxAnisotropy, AddressU, AddressV;
};

struct TexTransformCopy {
  int32_t On;
  QzMatrix Matrix;
};

// A caller's own range of shader constants: `Count` registers from `Start`, its data
// held by the caller.
struct ShaderConstantRange {
  int32_t Start, Count;
  const void* Data;
};

struct DeviceStateCache {
  // While 1 every setter sends its value even when it equals the copy (after a reset).
  int32_t Force;

  // --- render-state copies ---
  int32_t ZEnable, ZWriteEnable, ZFunc, DepthBias;
  int32_t CullMode;  // the caller's code: 0 none, 2 clockwise, others counter-clockwise
  int32_t ShadeMode, SpecularEnable;
  int32_t Lighting;
  // 255 after a device is made: unknown, so that the next setting reaches the device.
  int32_t DiffuseMaterialSource;
  int32_t SpecularMaterialSource;
  int32_t FogEnable, FogVertexMode;
  uint32_t FogColor;
  float FogStart, FogEnd, FogDensity;
  // Written only by the blend state.
  int32_t AlphaTestEnable, AlphaRef, AlphaFunc, AlphaBlendEnable;
  uint32_t TextureFactor;
  int32_t SrcBlend, DestBlend, BlendOp;

  // --- samplers and stages ---
  SamplerCopy Samplers[8];
  int32_t LastFilterMode, LastMaxAnisotropy;  // as last applied to the active samplers
  // How many samplers the filter and anisotropy setters touch: the stage count of the
  // current blend state.
  int32_t ActiveSamplers;
  StageEntry Stages[8];
  TexTransformCopy TexTransforms[8];

  // --- the blend state's inputs ---
  void* DrawTexture;        // the texture of the next draw
  void* BlendImageTexture;
  int32_t BorderPosition, BorderRange;
  int32_t BlendMode, HasAlpha, HasColorKey;
  int32_t ColorModulation, AlphaModulation;
  int32_t BlendDirty, TextureChanged;

  // --- viewport, scissor, target ---
  DeviceViewport Viewport;
  QzRect Scissor;
  void* RenderTarget;

  // --- bindings: what the device has bound for the next draw ---
  // The two records of the bound vertex shader: the shader and its declaration.
  void* BoundVertexShader;
  void* BoundVertexDeclaration;
  void* BoundPixelShader;
  uint32_t Fvf;  // 0: none
  // The shader selectors that the lights and fog choose from (-1: none).
  int32_t VertexShaderSelector;
  int32_t PixelShaderSelector;

  // --- shader constants ---
  // The kept copy of vertex-shader float registers 0 to 255 and pixel-shader float
  // registers 0 to 31, written whether or not the device takes shaders.
  float VertexConstants[256][4];
  float PixelConstants[32][4];
  // The caller's own ranges: vertex float, integer, boolean, pixel float, integer, boolean.
  ShaderConstantRange CallerRanges[6];
  // 1 while the device holds the caller's own constant ranges, 0 while it holds the
  // kept copy.
  int32_t ConstantsOwner;
  // 1 while programmable shaders are in use: only then do constants reach the device.
  int32_t ProgrammablePath;
};

extern DeviceStateCache g_deviceStateCache;

// The six binding records back to none.
void ResetDeviceBindings();
// The copies of states, stages, samplers, blend inputs and targets cleared (device draw
// state set-up). The binding records, the shader constants and the programmable-path flag
// stay, and so do the material-source markers, which say "unknown" until set.
void ClearDeviceStateCopies();
// The device's objects named by the copies (stage textures, the draw and blend-image
// textures, the render target) forgotten, and the blend state marked to be applied anew:
// they died with the device that made them.
void ForgetDeviceStateObjects();

// --- render states ---
int SetZEnableState(int flag);
int SetZWriteState(int value);
int SetZFuncState(int value);
int SetDepthBiasState(int value);
int SetCullModeState(int code);
int SetShadeModeState(int value);
int SetSpecularEnableState(int value);
int SetDiffuseMaterialSourceState(int flag);
int SetSpecularMaterialSourceState(int flag);
int SetFogEnableState(int flag);
int SetFogDensityState(float density);
// SetFogModeState, SetFogColorState, SetFogRangeState: device_seam.h.

// --- samplers and stages ---
int SetMaxAnisotropyStates(int value);
// Sampler 0 to 7, or -1 for all eight; -1 for a sampler above 7.
int SetSamplerAddressUState(int sampler, int mode);
int SetSamplerAddressVState(int sampler, int mode);
// Stage -1: stages 0 to 3 at once, always sent.
int SetTexCoordTransformState(int stage, int on, const QzMatrix* matrix);
int ResetTexCoordIndices();
// One stage's texture, coordinate set and operations through their copies (-1 leaves a
// value); used by the blend state.
int SetStageTexture(int stage, void* texture);
int SetStageState(int stage, uint32_t type, int value);

// --- the blend state's inputs (no device call: the next blend step applies them) ---
int SelectDrawTexture(void* texture);
int SetBlendStateInputs(int mode, int hasColorKey, int hasAlpha);
// The blend state's render states through their copies; used by the blend state.
int SetBlendRenderState(uint32_t state, int32_t* copy, int value);

// --- viewport, scissor, target ---
int SetDeviceViewportRect(int x1, int y1, int x2, int y2);
int SetDeviceRenderTarget(void* surface);

// --- shader constants ---
// Registers of four floats from `start`: -1, with nothing written, for a range that passes
// the end of the kept copy (256 vertex, 32 pixel registers).
int StoreVertexShaderConstants(int start, int count, const float* data);
int StorePixelShaderConstants(int start, int count, const float* data);
// Vertex-shader boolean registers, programmable path only.
int StoreVertexShaderBools(int start, int count, const int32_t* data);

// --- device resources (meshes) ---
void* CreateDeviceVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool);
void* CreateDeviceIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
