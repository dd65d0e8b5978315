// The draw settings every device draw applies, the default device states, and the device
// draw state's set-up at graphics start and its restore after a device rebuild.
#include <bit>

#include "media/graphics/blend_state.h"
#include "media/graphics/device_lights.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/light_handles.h"
#include "media/graphics/shaders.h"
#include "media/graphics/vertex_batch.h"

namespace gfx = plat::gfx;

LastDrawSettings g_lastDrawSettings;

namespace {

gfx::Device* TheDevice() { return g_deviceObjects.Device; }

// The mag, min and mip filters of the library's filter setting: bilinear, anisotropic,
// anything else nearest.
void FiltersOf(int mode, uint32_t out[3]) {
  static constexpr uint32_t kTriples[3][3] = {{1, 1, 0}, {2, 2, 0}, {2, 3, 2}};
  const uint32_t* triple = kTriples[mode == 1 || mode == 2 ? mode : 0];
  for (int i = 0; i < 3; ++i) out[i] = triple[i];
}

void UnbindShaders() {
  DeviceStateCache& c = g_deviceStateCache;
  if (c.BoundVertexShader != nullptr || c.BoundVertexDeclaration != nullptr) {
    FlushVertexBatch();
    TheDevice()->SetVertexShader(nullptr);
    c.BoundVertexShader = nullptr;
    c.BoundVertexDeclaration = nullptr;
    c.Fvf = 0;
  }
  if (c.BoundPixelShader != nullptr) {
    FlushVertexBatch();
    TheDevice()->SetPixelShader(nullptr);
    c.BoundPixelShader = nullptr;
  }
}

// The blend step of the draw settings: the transparency kind and the two modulation flags
// from the draw state, then the blend state when any of its inputs changed.
void ApplyBlendInputs(const DrawTextureInfo* info, void* texture, int flags) {
  const DrawState& d = g_drawState;
  DeviceStateCache& c = g_deviceStateCache;
  int hasAlpha = 0, hasKey = 0;
  if (texture != nullptr && info != nullptr && (flags & kDrawTransparent) &&
      (info->HasAlphaChannel || info->HasColorKey)) {
    // With bilinear filtering or another blend mode a colour key is drawn by blending,
    // not by the alpha test.
    if ((d.BlendMode == 0 || d.BlendMode == 8) && ((flags & kDrawKeyByAlphaTest) || d.FilterMode != 1)) {
      hasAlpha = info->HasAlphaChannel;
      hasKey = info->HasColorKey;
    } else {
      hasAlpha = 1;
    }
  }
  const int a = (flags & kDrawColorModulation) || d.BrightColor != 0xFFFFFFu ? 1 : 0;
  const int b = (flags & kDrawAlphaModulation) || d.BlendMode != 0 ? 1 : 0;
  if (a != c.ColorModulation || b != c.AlphaModulation) {
    FlushVertexBatch();
    c.ColorModulation = a;
    c.AlphaModulation = b;
    c.BlendDirty = 1;
  }
  SelectDrawTexture(texture);
  SetBlendStateInputs(d.BlendMode, hasKey, hasAlpha);
  if (c.BlendDirty || c.TextureChanged) ApplyBlendState(nullptr, 1, 0);
}

}  // namespace

void ResetSceneDrawSettings() { g_lastDrawSettings = LastDrawSettings{}; }

void ApplyDrawSettings(const DrawTextureInfo* info, void* texture, int flags) {
  if (TheDevice() == nullptr) return;
  const DrawState& d = g_drawState;
  DeviceStateCache& c = g_deviceStateCache;
  // 1.
  if (!(flags & kDrawKeepShaders)) UnbindShaders();
  // 2.
  if ((flags & kDrawLighting) && !g_lighting.LightingOff) {
    if (g_lighting.Count > 0) {
      UploadLightsToDevice();
    } else if (!c.Lighting) {
      SetLightingEnable(1);
    }
    if (g_lighting.MaterialChanged) {
      g_lighting.MaterialChanged = 0;
      SetMaterialCached(&g_lighting.Material);
    }
    SetDiffuseMaterialSourceState(g_lighting.DiffuseFromMaterial == 0);
    SetSpecularMaterialSourceState(g_lighting.SpecularFromMaterial == 0);
  } else if (c.Lighting) {
    SetLightingEnable(0);
  }
  // 3. The draw state holds no specular inhibitor: the flag alone decides.
  SetSpecularEnableState((flags & kDrawSpecular) ? 1 : 0);
  // 4.
  const DrawZSettings& z = (flags & kDraw3dZ) ? d.Z3D : d.Z2D;
  if (z.Enable) {
    SetZEnableState(z.Enable);
    SetZWriteState(z.WriteEnable);
    SetZFuncState(z.Function);
    SetDepthBiasState(z.DepthBias);
  } else if (c.ZEnable) {
    SetZEnableState(0);
  }
  // 5.
  SetFogEnableState((flags & kDrawFog) ? d.FogEnable : 0);
  // 6.
  if (!(flags & kDrawKeepBlendState)) ApplyBlendInputs(info, texture, flags);
  // 7.
  SetShadeModeState((flags & kDrawGouraud) ? 2 : 1);
  // 8.
  if (d.FilterMode != c.LastFilterMode) SetSamplerFilterStates(d.FilterMode);
  if (d.MaxAnisotropy != c.LastMaxAnisotropy) SetMaxAnisotropyStates(d.MaxAnisotropy);
  SetCullModeState(d.CullMode);
  // 9.
  if (!(flags & kDrawOwnAddressing)) {
    for (int s = 0; s < 4; ++s) {
      SetSamplerAddressUState(s, 3);
      SetSamplerAddressVState(s, 3);
    }
  } else {
    for (int s = 0; s < 8; ++s) {
      SetSamplerAddressUState(s, d.AddressU[s]);
      SetSamplerAddressVState(s, d.AddressV[s]);
    }
  }
  // 10.
  g_lastDrawSettings = LastDrawSettings{info, texture, flags};
}

int SetDefaultDeviceStates() {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  FlushVertexBatch();
  DeviceStateCache& c = g_deviceStateCache;
  for (uint32_t s = 0; s < 4; ++s) {
    device->SetSamplerState(s, gfx::kSampAddressU, static_cast<uint32_t>(c.Samplers[s].AddressU));
    device->SetSamplerState(s, gfx::kSampAddressV, static_cast<uint32_t>(c.Samplers[s].AddressV));
  }
  static constexpr int kCoordinateSets[4] = {0, 1, 1, 0};
  for (uint32_t s = 0; s < 4; ++s) {
    device->SetTextureStageState(s, gfx::kTssTexCoordIndex, static_cast<uint32_t>(kCoordinateSets[s]));
    c.Stages[s].TexCoordIndex = kCoordinateSets[s];
  }
  device->SetRenderState(gfx::kRsShadeMode, static_cast<uint32_t>(c.ShadeMode));
  device->SetRenderState(gfx::kRsLighting, static_cast<uint32_t>(c.Lighting));
  // Culling off for now; the cull mode's copy stays, for the re-application to send.
  device->SetRenderState(gfx::kRsCullMode, 1);
  device->SetRenderState(gfx::kRsDitherEnable, 0);
  static constexpr float kVertexRegister0[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  static constexpr float kPixelRegister0[4] = {0.0f, 0.5f, 1.0f, 2.0f};
  StoreVertexShaderConstants(0, 1, kVertexRegister0);
  StorePixelShaderConstants(0, 1, kPixelRegister0);
  if (c.BoundVertexShader != nullptr || c.BoundVertexDeclaration != nullptr) device->SetVertexShader(nullptr);
  if (c.BoundPixelShader != nullptr) device->SetPixelShader(nullptr);
  ResetDeviceBindings();
  return 0;
}

int InitDeviceDrawState() {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  InitVertexBatchBuffers();
  // The copies start cleared and then record what the fresh device is given here, so that
  // every later comparison (and a restore) sees what the device holds.
  ClearDeviceStateCopies();
  DeviceStateCache& c = g_deviceStateCache;
  // Samplers of every stage from the draw state's addressing (an unset entry is clamp, as
  // the draw state's reset makes it) and the library's filter setting.
  const DrawState& d = g_drawState;
  uint32_t filters[3];
  FiltersOf(d.FilterMode, filters);
  for (uint32_t s = 0; s < 8; ++s) {
    SamplerCopy& copy = c.Samplers[s];
    copy.AddressU = d.AddressU[s] != 0 ? d.AddressU[s] : 3;
    copy.AddressV = d.AddressV[s] != 0 ? d.AddressV[s] : 3;
    copy.MagFilter = static_cast<int32_t>(filters[0]);
    copy.MinFilter = static_cast<int32_t>(filters[1]);
    copy.MipFilter = static_cast<int32_t>(filters[2]);
    device->SetSamplerState(s, gfx::kSampAddressU, static_cast<uint32_t>(copy.AddressU));
    device->SetSamplerState(s, gfx::kSampAddressV, static_cast<uint32_t>(copy.AddressV));
    device->SetSamplerState(s, gfx::kSampMagFilter, filters[0]);
    device->SetSamplerState(s, gfx::kSampMinFilter, filters[1]);
    device->SetSamplerState(s, gfx::kSampMipFilter, filters[2]);
  }
  c.LastFilterMode = d.FilterMode == 1 || d.FilterMode == 2 ? d.FilterMode : 0;
  device->SetRenderState(gfx::kRsCullMode, 1);
  device->SetRenderState(gfx::kRsLighting, 1);
  device->SetRenderState(gfx::kRsShadeMode, 1);
  device->SetRenderState(gfx::kRsDitherEnable, 0);
  device->SetRenderState(gfx::kRsSpecularEnable, 1);
  device->SetRenderState(gfx::kRsAmbientMaterialSource, 0);
  device->SetRenderState(gfx::kRsFogEnable, 0);
  device->SetRenderState(gfx::kRsFogVertexMode, 0);
  device->SetRenderState(gfx::kRsFogColor, 0);
  device->SetRenderState(gfx::kRsFogStart, std::bit_cast<uint32_t>(0.0f));
  device->SetRenderState(gfx::kRsFogEnd, std::bit_cast<uint32_t>(1.0f));
  c.CullMode = 0;
  c.Lighting = 1;
  c.ShadeMode = 1;
  c.SpecularEnable = 1;
  c.FogStart = 0.0f;
  c.FogEnd = 1.0f;
  c.Viewport = DeviceViewport{0, 0, static_cast<uint32_t>(g_screenSettings.Width),
                              static_cast<uint32_t>(g_screenSettings.Height), 0.0f, 1.0f};
  // The blend inputs start dirty: the first application sets the whole blend state.
  c.BlendDirty = 1;
  c.TextureChanged = 1;
  ApplyDrawSettings(nullptr, nullptr, 0);
  ReapplyDeviceStates();

  // One point of the textured kind is left pending: the first flush draws it.
  FlushVertexBatch();
  SelectVertexKind(kTexturedVertexKind);
  auto* point = static_cast<TexturedVertex*>(AppendBatchVertices(gfx::kPrimPointList, 1));
  if (point != nullptr) {
    point->X = 0.0f;
    point->Y = 0.0f;
    point->Z = 0.0f;
  }
  return 0;
}

int RestoreDeviceDrawState() {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  FlushVertexBatch();
  DeviceStateCache& c = g_deviceStateCache;
  const DrawState& d = g_drawState;
  c.Force = 1;
  device->SetRenderState(gfx::kRsDitherEnable, 0);
  SetShadeModeState(c.ShadeMode);
  for (uint32_t s = 0; s < 8; ++s) {
    const SamplerCopy& sampler = c.Samplers[s];
    device->SetSamplerState(s, gfx::kSampMagFilter, static_cast<uint32_t>(sampler.MagFilter));
    device->SetSamplerState(s, gfx::kSampMinFilter, static_cast<uint32_t>(sampler.MinFilter));
    device->SetSamplerState(s, gfx::kSampMipFilter, static_cast<uint32_t>(sampler.MipFilter));
    device->SetSamplerState(s, gfx::kSampMaxAnisotropy, static_cast<uint32_t>(sampler.MaxAnisotropy));
    device->SetSamplerState(s, gfx::kSampAddressU, static_cast<uint32_t>(sampler.AddressU));
    device->SetSamplerState(s, gfx::kSampAddressV, static_cast<uint32_t>(sampler.AddressV));
  }
  SetFogEnableState(c.FogEnable);
  SetFogColorState(c.FogColor);
  SetZEnableState(c.ZEnable);
  SetZWriteState(c.ZWriteEnable);
  SetZFuncState(c.ZFunc);
  SetDepthBiasState(c.DepthBias);
  SetDeviceTransform(gfx::kTransformWorld, &d.World);
  ApplyViewTransform(&d.View);
  SetSpecularEnableState(c.SpecularEnable);
  SetDiffuseMaterialSourceState(c.DiffuseMaterialSource == 1);
  SetSpecularMaterialSourceState(c.SpecularMaterialSource == 2);
  SetLightingEnable(c.Lighting);
  const QzRect& clip = d.ClipRect;
  SetDeviceViewportRect(clip.left, clip.top, clip.right, clip.bottom);
  // The material and the ambient colour died with the old device as well.
  const DeviceMaterial material = g_deviceLights.Material;
  SetMaterialCached(&material);
  SetAmbientColor(g_deviceLights.AmbientArgb);
  c.Force = 0;
  return 0;
}
