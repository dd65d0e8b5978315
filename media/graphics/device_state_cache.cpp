// The device state cache and its setters: render states, samplers, stages, the blend
// state's inputs, viewport, scissor and render target, and the re-application after a
// device reset.
#include "media/graphics/device_state_cache.h"

#include <bit>
#include <cstring>

#include "media/core/log.h"
#include "media/graphics/blend_state.h"
#include "media/graphics/device_lights.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/shaders.h"

namespace gfx = plat::gfx;

// The one copy of device state that every setter here compares against before it talks to the
// device; its Force flag makes every comparison count as a change.
DeviceStateCache g_deviceStateCache;

namespace {

// Read afresh on each call, so once the device object is released every setter takes its no-device
// answer.
gfx::Device* TheDevice() { return g_deviceObjects.Device; }

// True only when the values match and Force is 0. While ReapplyDeviceStates holds Force at 1,
// every setter sends its value even when the copy already equals it.
bool Unchanged(bool equal) { return equal && !g_deviceStateCache.Force; }

// Reinterprets the int for the device's unsigned arguments; -1 becomes 0xFFFFFFFF.
uint32_t U(int value) { return static_cast<uint32_t>(value); }

// The common shape of a render-state setter: compare, flush, store, send. `noDevice` is
// the answer without a device; a refused call answers -1 where `checked`, else 0.
int CachedRenderState(uint32_t state, int32_t* copy, int value, int noDevice, bool checked) {
  // The batch is flushed before the copy changes, so pending vertices are drawn under the old
  // state. The copy is stored even when the device refuses: with `checked` false (the depth
  // setters), a refusal still answers 0 and the cache holds the new value.
  if (TheDevice() == nullptr) return noDevice;
  if (Unchanged(*copy == value)) return 0;
  FlushVertexBatch();
  *copy = value;
  const int32_t result = TheDevice()->SetRenderState(state, U(value));
  return checked && result != gfx::kOk ? -1 : 0;
}

// Tests no device itself; every caller here (AddressState and the filter and anisotropy setters)
// tests for one first.
int CachedSamplerState(int sampler, uint32_t type, int32_t* copy, int value) {
  if (Unchanged(*copy == value)) return 0;
  FlushVertexBatch();
  *copy = value;
  return TheDevice()->SetSamplerState(U(sampler), type, U(value)) == gfx::kOk ? 0 : -1;
}

// The fog constant: end / (end - start), -1 / (end - start), density, e. Equal start and
// end leave an infinite term, as the shaders that read it expect nothing else.
void RewriteFogConstant() {
  // Reads the cache, so callers store the new start, end or density before calling. Start 0 and
  // end 100 give {1, -0.01, density, e} in vertex register 10.
  const DeviceStateCache& c = g_deviceStateCache;
  const float span = c.FogEnd - c.FogStart;
  const float fog[4] = {c.FogEnd / span, -1.0f / span, c.FogDensity, 2.7182817f};
  StoreVertexShaderConstants(10, 1, fog);
}

// The mag, min and mip filters of each filter mode: nearest, bilinear, anisotropic.
constexpr int kFilterTriples[3][3] = {{1, 1, 0}, {2, 2, 0}, {2, 3, 2}};

// Sampler -1 covers all eight samplers, 0 to 7 covers one through the cache, and anything else
// answers -1. For all eight, the change is skipped only when every copy already holds the mode.
// Otherwise each copy is overwritten and sent from 7 down to 0, and one refusal makes the answer
// -1.
int AddressState(int sampler, int mode, uint32_t type, int32_t SamplerCopy::*field) {
  if (TheDevice() == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (sampler < -1 || sampler > 7) return -1;
  if (sampler != -1) return CachedSamplerState(sampler, type, &(c.Samplers[sampler].*field), mode);
  bool allEqual = true;
  for (const SamplerCopy& s : c.Samplers) allEqual = allEqual && s.*field == mode;
  if (Unchanged(allEqual)) return 0;
  FlushVertexBatch();
  int result = 0;
  for (int s = 7; s >= 0; --s) {
    c.Samplers[s].*field = mode;
    if (TheDevice()->SetSamplerState(U(s), type, U(mode)) != gfx::kOk) result = -1;
  }
  return result;
}

// The range test is written as start > registers - count so start + count cannot overflow: 254
// with count 4 on the 256 vertex registers fails because 254 > 252. When the caller's ranges are
// on the device, the library's whole kept set goes back first, then this range. The kept copy is
// updated in every case, even without a device, at 16 bytes (four floats) per register.
int ConstantsInto(float (*kept)[4], int registers, int start, int count, const float* data,
                  int32_t (gfx::Device::*send)(uint32_t, const float*, uint32_t)) {
  if (start < 0 || count < 0 || start > registers - count || (count != 0 && data == nullptr)) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (c.ProgrammablePath && TheDevice() != nullptr) {
    if (c.ConstantsOwner) UploadShaderConstants(0);
    (TheDevice()->*send)(U(start), data, U(count));
  }
  if (count != 0) std::memcpy(kept[start], data, static_cast<size_t>(count) * 16);
  return 0;
}

}  // namespace

// Forgets the bound shaders, declaration and FVF and marks both shader selectors as -1. The device
// itself is not told.
void ResetDeviceBindings() {
  DeviceStateCache& c = g_deviceStateCache;
  c.BoundVertexShader = nullptr;
  c.BoundVertexDeclaration = nullptr;
  c.BoundPixelShader = nullptr;
  c.Fvf = 0;
  c.VertexShaderSelector = -1;
  c.PixelShaderSelector = -1;
}

// Resets every copy to its default value except the fields taken back from the saved whole: the
// material sources, the shader and declaration bindings, the FVF, the selectors, both constant
// stores, the caller's ranges, the owner and the programmable-path flag.
void ClearDeviceStateCopies() {
  DeviceStateCache& c = g_deviceStateCache;
  DeviceStateCache kept = c;
  c = DeviceStateCache{};
  c.DiffuseMaterialSource = kept.DiffuseMaterialSource;
  c.SpecularMaterialSource = kept.SpecularMaterialSource;
  c.BoundVertexShader = kept.BoundVertexShader;
  c.BoundVertexDeclaration = kept.BoundVertexDeclaration;
  c.BoundPixelShader = kept.BoundPixelShader;
  c.Fvf = kept.Fvf;
  c.VertexShaderSelector = kept.VertexShaderSelector;
  c.PixelShaderSelector = kept.PixelShaderSelector;
  std::memcpy(c.VertexConstants, kept.VertexConstants, sizeof c.VertexConstants);
  std::memcpy(c.PixelConstants, kept.PixelConstants, sizeof c.PixelConstants);
  std::memcpy(c.CallerRanges, kept.CallerRanges, sizeof c.CallerRanges);
  c.ConstantsOwner = kept.ConstantsOwner;
  c.ProgrammablePath = kept.ProgrammablePath;
}

// Drops every texture and target pointer the cache holds, without releasing them. It marks the
// blend state dirty and the texture as changed.
void ForgetDeviceStateObjects() {
  DeviceStateCache& c = g_deviceStateCache;
  for (StageEntry& stage : c.Stages) stage.Texture = nullptr;
  c.DrawTexture = nullptr;
  c.BlendImageTexture = nullptr;
  c.RenderTarget = nullptr;
  c.BlendDirty = 1;
  c.TextureChanged = 1;
}

// --- render states ---

int SetZEnableState(int flag) {
  // Any flag but 1 is sent as 0 (2 gives 0). The depth setters answer -1 without a device but 0 on
  // a refused call.
  return CachedRenderState(gfx::kRsZEnable, &g_deviceStateCache.ZEnable, flag == 1 ? 1 : 0, -1, false);
}
int SetZWriteState(int value) {
  return CachedRenderState(gfx::kRsZWriteEnable, &g_deviceStateCache.ZWriteEnable, value, -1, false);
}
int SetZFuncState(int value) { return CachedRenderState(gfx::kRsZFunc, &g_deviceStateCache.ZFunc, value, -1, false); }
int SetDepthBiasState(int value) {
  return CachedRenderState(gfx::kRsDepthBias, &g_deviceStateCache.DepthBias, value, -1, false);
}

// The caller's code is cached and the device gets a translated value: 0 sends 1, 2 sends 2, and
// any other code sends 3. It answers 0 in every case, even without a device.
int SetCullModeState(int code) {
  if (TheDevice() == nullptr) return 0;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.CullMode == code)) return 0;
  FlushVertexBatch();
  c.CullMode = code;
  TheDevice()->SetRenderState(gfx::kRsCullMode, code == 0 ? 1u : (code == 2 ? 2u : 3u));
  return 0;
}

// Shade mode and specular enable answer 0 without a device and ignore a refusal.
int SetShadeModeState(int value) {
  return CachedRenderState(gfx::kRsShadeMode, &g_deviceStateCache.ShadeMode, value, 0, false);
}
int SetSpecularEnableState(int value) {
  return CachedRenderState(gfx::kRsSpecularEnable, &g_deviceStateCache.SpecularEnable, value, 0, false);
}
// Any nonzero flag is sent as 1 here and as 2 for the specular source. Both answer -1 on a refused
// call.
int SetDiffuseMaterialSourceState(int flag) {
  return CachedRenderState(gfx::kRsDiffuseMaterialSource, &g_deviceStateCache.DiffuseMaterialSource, flag ? 1 : 0, 0,
                           true);
}
int SetSpecularMaterialSourceState(int flag) {
  return CachedRenderState(gfx::kRsSpecularMaterialSource, &g_deviceStateCache.SpecularMaterialSource, flag ? 2 : 0,
                           0, true);
}
int SetFogEnableState(int flag) {
  return CachedRenderState(gfx::kRsFogEnable, &g_deviceStateCache.FogEnable, flag, 0, true);
}

// Also writes vertex-shader bools 0 to 3: mode 3, mode 1, mode 2, and any fog. Mode 2 gives {0, 0,
// 1, 1}. The bools reach the device only on the programmable path.
int SetFogModeState(int mode) {
  if (TheDevice() == nullptr) return 0;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.FogVertexMode == mode)) return 0;
  FlushVertexBatch();
  const int32_t flags[4] = {mode == 3, mode == 1, mode == 2, mode != 0};
  StoreVertexShaderBools(0, 4, flags);
  c.FogVertexMode = mode;
  return TheDevice()->SetRenderState(gfx::kRsFogVertexMode, U(mode)) == gfx::kOk ? 0 : -1;
}

// The colour is cached through an int32 view; a value above 0x7FFFFFFF passes as a negative int
// and U turns it back unchanged.
int SetFogColorState(uint32_t argb) {
  return CachedRenderState(gfx::kRsFogColor, reinterpret_cast<int32_t*>(&g_deviceStateCache.FogColor),
                           static_cast<int>(argb), 0, true);
}

// Flushes even when neither value changes. Start and end are compared separately, and each change
// rewrites the fog constant. When both change, the first rewrite pairs the new start with the old
// end and the second uses both new values. Refusals are ignored.
int SetFogRangeState(float start, float end) {
  if (TheDevice() == nullptr) return 0;
  FlushVertexBatch();
  DeviceStateCache& c = g_deviceStateCache;
  if (!Unchanged(c.FogStart == start)) {
    c.FogStart = start;
    TheDevice()->SetRenderState(gfx::kRsFogStart, std::bit_cast<uint32_t>(start));
    RewriteFogConstant();
  }
  if (!Unchanged(c.FogEnd == end)) {
    c.FogEnd = end;
    TheDevice()->SetRenderState(gfx::kRsFogEnd, std::bit_cast<uint32_t>(end));
    RewriteFogConstant();
  }
  return 0;
}

// The copy and the fog constant are updated before the device is asked, so a refusal still leaves
// the cache holding the new density.
int SetFogDensityState(float density) {
  if (TheDevice() == nullptr) return 0;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.FogDensity == density)) return 0;
  FlushVertexBatch();
  c.FogDensity = density;
  RewriteFogConstant();
  return TheDevice()->SetRenderState(gfx::kRsFogDensity, std::bit_cast<uint32_t>(density)) == gfx::kOk ? 0 : -1;
}

// Any null pointer skips its value.
void GetCachedFogStates(int32_t* mode, uint32_t* argb, float* start, float* end) {
  const DeviceStateCache& c = g_deviceStateCache;
  if (mode != nullptr) *mode = c.FogVertexMode;
  if (argb != nullptr) *argb = c.FogColor;
  if (start != nullptr) *start = c.FogStart;
  if (end != nullptr) *end = c.FogEnd;
}

// Answers -1 without a device or on a refused call.
int SetBlendRenderState(uint32_t state, int32_t* copy, int value) {
  return CachedRenderState(state, copy, value, -1, true);
}

// --- samplers and stages ---

int SetSamplerFilterStates(int mode) {
  // Mode 0 to 2 picks a row of kFilterTriples (mode 2: mag 2, min 3, mip 2), and any other mode
  // answers -1. Only the first ActiveSamplers samplers, at most 8, are set. Each is still compared
  // on its own, and refusals are ignored.
  if (TheDevice() == nullptr) return -1;
  if (mode < 0 || mode > 2) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.LastFilterMode == mode)) return 0;
  const int* filters = kFilterTriples[mode];
  for (int s = 0; s < c.ActiveSamplers && s < 8; ++s) {
    CachedSamplerState(s, gfx::kSampMagFilter, &c.Samplers[s].MagFilter, filters[0]);
    CachedSamplerState(s, gfx::kSampMinFilter, &c.Samplers[s].MinFilter, filters[1]);
    CachedSamplerState(s, gfx::kSampMipFilter, &c.Samplers[s].MipFilter, filters[2]);
  }
  c.LastFilterMode = mode;
  return 0;
}

// A value below 1 is raised to 1, so 0 is sent as 1.
int SetMaxAnisotropyStates(int value) {
  if (TheDevice() == nullptr) return -1;
  if (value < 1) value = 1;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.LastMaxAnisotropy == value)) return 0;
  for (int s = 0; s < c.ActiveSamplers && s < 8; ++s) {
    CachedSamplerState(s, gfx::kSampMaxAnisotropy, &c.Samplers[s].MaxAnisotropy, value);
  }
  c.LastMaxAnisotropy = value;
  return 0;
}

int SetSamplerAddressUState(int sampler, int mode) {
  return AddressState(sampler, mode, gfx::kSampAddressU, &SamplerCopy::AddressU);
}
int SetSamplerAddressVState(int sampler, int mode) {
  return AddressState(sampler, mode, gfx::kSampAddressV, &SamplerCopy::AddressV);
}

// Stage -1 covers stages 0 to 3 only and sends to each without comparing. Turning a transform on
// needs a matrix. For one stage, an index outside 0 to 7 answers 0 and does nothing. The flags
// value 3 is sent only when turning on or when forced, the matrix every time. Turning off keeps
// the stored matrix.
int SetTexCoordTransformState(int stage, int on, const QzMatrix* matrix) {
  if (TheDevice() == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (on && matrix == nullptr) return -1;
  if (stage == -1) {
    FlushVertexBatch();
    for (int s = 0; s < 4; ++s) {
      TheDevice()->SetTextureStageState(U(s), gfx::kTssTextureTransformFlags, on ? 3u : 0u);
      if (on) {
        TheDevice()->SetTransform(gfx::kTransformTexture0 + U(s), matrix->m);
        c.TexTransforms[s].Matrix = *matrix;
      }
      c.TexTransforms[s].On = on ? 1 : 0;
    }
    return 0;
  }
  if (stage < 0 || stage > 7) return 0;
  TexTransformCopy& copy = c.TexTransforms[stage];
  if (!copy.On && !on) return 0;
  FlushVertexBatch();
  if (on) {
    if (!copy.On || c.Force) TheDevice()->SetTextureStageState(U(stage), gfx::kTssTextureTransformFlags, 3);
    TheDevice()->SetTransform(gfx::kTransformTexture0 + U(stage), matrix->m);
    copy.Matrix = *matrix;
  } else {
    TheDevice()->SetTextureStageState(U(stage), gfx::kTssTextureTransformFlags, 0);
  }
  copy.On = on ? 1 : 0;
  return 0;
}

// Goes through SetStageState, so stages already reading their own coordinate set (stage s reads
// set s) are skipped.
int ResetTexCoordIndices() {
  if (TheDevice() == nullptr) return -1;
  for (int s = 0; s < 8; ++s) SetStageState(s, gfx::kTssTexCoordIndex, s);
  return 0;
}

// Unlike SelectDrawTexture, this sends the texture to the device at once. The copy is stored even
// when the device refuses.
int SetStageTexture(int stage, void* texture) {
  if (TheDevice() == nullptr) return -1;
  if (stage < 0 || stage > 7) return -1;
  StageEntry& copy = g_deviceStateCache.Stages[stage];
  if (Unchanged(copy.Texture == texture)) return 0;
  FlushVertexBatch();
  copy.Texture = texture;
  return TheDevice()->SetTexture(U(stage), static_cast<gfx::Texture*>(texture)) == gfx::kOk ? 0 : -1;
}

// Value -1 and a stage outside 0 to 7 answer 0 and do nothing, while an unlisted type answers -1.
// The operation and argument copies are 16 bits wide, so a value beyond that range is stored
// truncated.
int SetStageState(int stage, uint32_t type, int value) {
  if (TheDevice() == nullptr) return -1;
  if (stage < 0 || stage > 7 || value == -1) return 0;
  StageEntry& copy = g_deviceStateCache.Stages[stage];
  int32_t wide = 0;
  int16_t* narrow = nullptr;
  switch (type) {
    case gfx::kTssTexCoordIndex:
      wide = copy.TexCoordIndex;
      break;
    case gfx::kTssAlphaOp:
      narrow = &copy.AlphaOp;
      break;
    case gfx::kTssAlphaArg1:
      narrow = &copy.AlphaArg1;
      break;
    case gfx::kTssAlphaArg2:
      narrow = &copy.AlphaArg2;
      break;
    case gfx::kTssColorOp:
      narrow = &copy.ColorOp;
      break;
    case gfx::kTssColorArg1:
      narrow = &copy.ColorArg1;
      break;
    case gfx::kTssColorArg2:
      narrow = &copy.ColorArg2;
      break;
    default:
      return -1;
  }
  if (narrow != nullptr) wide = *narrow;
  if (Unchanged(wide == value)) return 0;
  FlushVertexBatch();
  if (narrow != nullptr) {
    *narrow = static_cast<int16_t>(value);
  } else {
    copy.TexCoordIndex = value;
  }
  return TheDevice()->SetTextureStageState(U(stage), type, U(value)) == gfx::kOk ? 0 : -1;
}

// --- the blend state's inputs ---

int SelectDrawTexture(void* texture) {
  // Only records the texture; nothing is sent to the device here. The texture is marked changed on
  // every switch, and the blend state is marked dirty only on a switch between textured and
  // untextured.
  if (TheDevice() == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.DrawTexture == texture)) return 0;
  FlushVertexBatch();
  c.TextureChanged = 1;
  // Textured and untextured draws take different stage sets.
  if ((c.DrawTexture == nullptr) != (texture == nullptr)) c.BlendDirty = 1;
  c.DrawTexture = texture;
  return 0;
}

int SelectBlendImageTexture(void* texture, int position, int range) {
  // When both the old and the new texture are null, the call is a no-op whatever the border
  // values, unless forced. A position or range of -1 keeps the stored value.
  if (TheDevice() == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  const bool noneEither = texture == nullptr && c.BlendImageTexture == nullptr;
  const bool same = texture == c.BlendImageTexture && position == c.BorderPosition && range == c.BorderRange;
  if (Unchanged(noneEither || same)) return 0;
  FlushVertexBatch();
  c.BlendImageTexture = texture;
  if (position != -1) c.BorderPosition = position;
  if (range != -1) c.BorderRange = range;
  c.BlendDirty = 1;
  return 0;
}

int SetBlendStateInputs(int mode, int hasColorKey, int hasAlpha) {
  // Records the blend mode and the colour-key and alpha flags for the blend state to read, marking
  // it dirty. No device call is made.
  if (TheDevice() == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.BlendMode == mode && c.HasColorKey == hasColorKey && c.HasAlpha == hasAlpha)) return 0;
  FlushVertexBatch();
  c.BlendMode = mode;
  c.HasColorKey = hasColorKey;
  c.HasAlpha = hasAlpha;
  c.BlendDirty = 1;
  return 0;
}

// --- viewport, scissor, target ---

int SetDeviceViewport(const DeviceViewport* viewport) {
  // The scene is ended before the viewport changes. The copy is updated only on success, so a
  // refused viewport is tried again on the next call.
  if (TheDevice() == nullptr || viewport == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  const DeviceViewport& v = *viewport;
  // The depth range alone is no reason to end the scene.
  if (Unchanged(v.X == c.Viewport.X && v.Y == c.Viewport.Y && v.Width == c.Viewport.Width &&
                v.Height == c.Viewport.Height)) {
    return 0;
  }
  FlushVertexBatch();
  EndDeviceScene();
  const gfx::Viewport sent{v.X, v.Y, v.Width, v.Height, v.MinZ, v.MaxZ};
  const int32_t result = TheDevice()->SetViewport(&sent);
  if (result != gfx::kOk) {
    WriteLogFormat("ビューポートのセットに失敗しました ErrorCode %x\n", static_cast<unsigned>(result));
    return -1;
  }
  c.Viewport = v;
  return 0;
}

int SetDeviceViewportRect(int x1, int y1, int x2, int y2) {
  // Corners become position and size with depth 0 to 1: (10, 20)-(110, 70) gives 100x50 at 10, 20.
  const DeviceViewport v{U(x1), U(y1), U(x2 - x1), U(y2 - y1), 0.0f, 1.0f};
  return SetDeviceViewport(&v);
}

int SetDeviceScissorRect(const QzRect* rect) {
  // A refused scissor is ignored, and the copy still takes the new rectangle.
  if (TheDevice() == nullptr || rect == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  const QzRect& r = *rect;
  if (Unchanged(r.left == c.Scissor.left && r.top == c.Scissor.top && r.right == c.Scissor.right &&
                r.bottom == c.Scissor.bottom)) {
    return 0;
  }
  FlushVertexBatch();
  EndDeviceScene();
  const gfx::Rect sent{r.left, r.top, r.right, r.bottom};
  TheDevice()->SetScissorRect(&sent);
  c.Scissor = r;
  return 0;
}

int SetDeviceRenderTarget(void* surface) {
  // After a new target is set, the viewport is reset to the whole surface, which ends the scene
  // when its size differs. A null target is sent and cached but leaves the viewport as it was.
  if (TheDevice() == nullptr) return -1;
  DeviceStateCache& c = g_deviceStateCache;
  if (Unchanged(c.RenderTarget == surface)) return 0;
  FlushVertexBatch();
  auto* target = static_cast<gfx::Surface*>(surface);
  TheDevice()->SetRenderTarget(0, target);
  c.RenderTarget = surface;
  gfx::SurfaceDesc desc{};
  if (target != nullptr && target->GetDesc(&desc) == gfx::kOk) {
    const DeviceViewport whole{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    SetDeviceViewport(&whole);
  }
  return 0;
}

// --- shader constants ---

int StoreVertexShaderConstants(int start, int count, const float* data) {
  // 256 vertex registers and 32 pixel registers are kept. These sizes bound the range test and the
  // full upload.
  return ConstantsInto(g_deviceStateCache.VertexConstants, 256, start, count, data,
                       &gfx::Device::SetVertexShaderConstantF);
}

int StorePixelShaderConstants(int start, int count, const float* data) {
  return ConstantsInto(g_deviceStateCache.PixelConstants, 32, start, count, data,
                       &gfx::Device::SetPixelShaderConstantF);
}

// Bool constants are not kept in the cache: they reach the device only on the programmable path
// and are not sent again by UploadShaderConstants(0).
int StoreVertexShaderBools(int start, int count, const int32_t* data) {
  const DeviceStateCache& c = g_deviceStateCache;
  if (!c.ProgrammablePath || TheDevice() == nullptr) return 0;
  if (c.ConstantsOwner) UploadShaderConstants(0);
  return TheDevice()->SetVertexShaderConstantB(U(start), data, U(count)) == gfx::kOk ? 0 : -1;
}

// Owner 1 sends each of the caller's six ranges that has a count: vertex float, int and bool, then
// pixel float, int and bool. Owner 0 sends all 256 vertex and 32 pixel float registers of the kept
// copy. Nothing is sent when that owner already holds the device.
int UploadShaderConstants(int owner) {
  DeviceStateCache& c = g_deviceStateCache;
  if (!c.ProgrammablePath || TheDevice() == nullptr || owner == c.ConstantsOwner) return 0;
  gfx::Device* d = TheDevice();
  if (owner != 0) {
    const ShaderConstantRange* r = c.CallerRanges;
    if (r[0].Count) d->SetVertexShaderConstantF(U(r[0].Start), static_cast<const float*>(r[0].Data), U(r[0].Count));
    if (r[1].Count) d->SetVertexShaderConstantI(U(r[1].Start), static_cast<const int32_t*>(r[1].Data), U(r[1].Count));
    if (r[2].Count) d->SetVertexShaderConstantB(U(r[2].Start), static_cast<const int32_t*>(r[2].Data), U(r[2].Count));
    if (r[3].Count) d->SetPixelShaderConstantF(U(r[3].Start), static_cast<const float*>(r[3].Data), U(r[3].Count));
    if (r[4].Count) d->SetPixelShaderConstantI(U(r[4].Start), static_cast<const int32_t*>(r[4].Data), U(r[4].Count));
    if (r[5].Count) d->SetPixelShaderConstantB(U(r[5].Start), static_cast<const int32_t*>(r[5].Data), U(r[5].Count));
  } else {
    d->SetVertexShaderConstantF(0, &c.VertexConstants[0][0], 256);
    d->SetPixelShaderConstantF(0, &c.PixelConstants[0][0], 32);
  }
  c.ConstantsOwner = owner;
  return 0;
}

// --- transforms ---

int ApplyViewTransform(const QzMatrix* matrix) {
  // Besides the device transform, a transposed copy goes into vertex constants 6 to 9, and lights
  // 0 to 3 have their view-space constants rewritten. It answers 0 even without a device.
  if (TheDevice() == nullptr || matrix == nullptr) return 0;
  TheDevice()->SetTransform(gfx::kTransformView, matrix->m);
  QzMatrix transposed;
  MatrixTranspose(&transposed, matrix);
  StoreVertexShaderConstants(6, 4, transposed.m);
  // The lights' shader constants live in view space.
  for (int i = 0; i < 4; ++i) WriteLightViewConstants(i, matrix);
  return 0;
}

// The transposed projection goes into vertex constants 2 to 5.
int ApplyProjectionTransform(const QzMatrix* matrix) {
  if (TheDevice() == nullptr || matrix == nullptr) return 0;
  TheDevice()->SetTransform(gfx::kTransformProjection, matrix->m);
  QzMatrix transposed;
  MatrixTranspose(&transposed, matrix);
  StoreVertexShaderConstants(2, 4, transposed.m);
  return 0;
}

// Neither cached nor copied into shader constants.
int SetDeviceTransform(int state, const QzMatrix* matrix) {
  if (TheDevice() == nullptr || matrix == nullptr) return -1;
  return TheDevice()->SetTransform(U(state), matrix->m) == gfx::kOk ? 0 : -1;
}

// --- device resources ---

void* CreateDeviceVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool) {
  // Null without a device or on a refused creation.
  gfx::Buffer* buffer = nullptr;
  if (TheDevice() == nullptr || TheDevice()->CreateVertexBuffer(length, usage, fvf, pool, &buffer) != gfx::kOk) {
    return nullptr;
  }
  return buffer;
}

void* CreateDeviceIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) {
  gfx::Buffer* buffer = nullptr;
  if (TheDevice() == nullptr || TheDevice()->CreateIndexBuffer(length, usage, format, pool, &buffer) != gfx::kOk) {
    return nullptr;
  }
  return buffer;
}

// --- re-application ---

int ReapplyDeviceStates() {
  // With Force at 1, every setter below sends its value whatever the copy holds. The viewport and
  // scissor are passed as local copies because their setters write back into the cache. Force is
  // cleared at the end.
  if (TheDevice() == nullptr) return 0;
  DeviceStateCache& c = g_deviceStateCache;
  c.Force = 1;
  const DeviceViewport viewport = c.Viewport;
  SetDeviceViewport(&viewport);
  const QzRect scissor = c.Scissor;
  SetDeviceScissorRect(&scissor);
  SetDefaultDeviceStates();
  SetSamplerFilterStates(c.LastFilterMode);
  ApplyBlendState(nullptr, 1, 0);
  SetZEnableState(c.ZEnable);
  SetZWriteState(c.ZWriteEnable);
  SetZFuncState(c.ZFunc);
  SetDepthBiasState(c.DepthBias);
  SetCullModeState(c.CullMode);
  SetShadeModeState(c.ShadeMode);
  c.Force = 0;
  return 0;
}
