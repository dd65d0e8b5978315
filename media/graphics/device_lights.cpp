// The device's lights, material and ambient colour with their shader constants.
#include "media/graphics/device_lights.h"

#include <array>
#include <bit>
#include <cmath>

#include "media/graphics/device_objects.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/shaders.h"

namespace gfx = plat::gfx;

// The copy of every light, enable flag, material and ambient colour that the shader constants are
// worked out from; it keeps the last values given even while no device exists.
DeviceLightingCopy g_deviceLights;

namespace {

gfx::Device* TheDevice() { return g_deviceObjects.Device; }

// Writes one colour to a vertex constant and, when the pixel register is not negative, to a pixel
// constant as well.
void Store(int vertexRegister, int pixelRegister, const DeviceColorValue& colour) {
  const float v[4] = {colour.r, colour.g, colour.b, colour.a};
  StoreVertexShaderConstants(vertexRegister, 1, v);
  if (pixelRegister >= 0) StorePixelShaderConstants(pixelRegister, 1, v);
}

DeviceColorValue Times(const DeviceColorValue& x, const DeviceColorValue& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

}  // namespace

// Light i uses seven vertex registers starting at 14 + 7i, so light 2 gets its position in 28 and
// its direction in 29. The position has w 1 and the direction w 0.
void WriteLightViewConstants(int i, const QzMatrix* view) {
  if (i < 0 || i > 3 || view == nullptr) return;
  const DeviceLight& light = g_deviceLights.Lights[i];
  QzVector position, direction;
  TransformPoint(&position, &light.Position, view);
  TransformDirection(&direction, &light.Direction, view);
  const float p[4] = {position.x, position.y, position.z, 1.0f};
  const float d[4] = {direction.x, direction.y, direction.z, 0.0f};
  StoreVertexShaderConstants(14 + 7 * i, 1, p);
  StoreVertexShaderConstants(15 + 7 * i, 1, d);
}

void UpdateLightMaterialConstants() {
  const DeviceLightingCopy& l = g_deviceLights;
  for (int i = 0; i < 4; ++i) {
    // Disabled lights, and any above HighestEnabled, keep whatever ambient SetLight stored for
    // them.
    if (!l.Enabled[i] || i > l.HighestEnabled) continue;
    Store(18 + 7 * i, 11 + 3 * i, Times(l.Lights[i].Ambient, l.Material.Ambient));
  }
  // Register 1 holds the global ambient times the material ambient, plus the emissive colour.
  const DeviceColorValue a = Times(l.Ambient, l.Material.Ambient);
  const DeviceColorValue& e = l.Material.Emissive;
  Store(1, 1, DeviceColorValue{a.r + e.r, a.g + e.g, a.b + e.b, a.a + e.a});
}

int SetLight(int index, const DeviceLight* light) {
  // Without a device the call counts as a success, even before the arguments are checked.
  if (TheDevice() == nullptr) return 0;
  if (index < 0 || light == nullptr) return -1;
  // Queued vertices are flushed first, so they are drawn under the constants they were queued
  // with.
  FlushVertexBatch();
  // Only the first 256 indices are kept in the copy, but any larger index is still sent to the
  // device.
  if (index < 256) g_deviceLights.Lights[index] = *light;
  if (index < 4) {
    const int i = index;
    WriteLightViewConstants(i, &g_drawState.View);
    Store(16 + 7 * i, 9 + 3 * i, light->Diffuse);
    Store(17 + 7 * i, 10 + 3 * i, light->Specular);
    Store(18 + 7 * i, 11 + 3 * i, light->Ambient);
    const float cosHalfPhi = std::cos(light->Phi * 0.5f);
    const float ranges[4] = {light->Range * light->Range, light->Falloff, light->Attenuation0, light->Attenuation1};
    // The cone register packs Attenuation2, cos(Phi/2) and 1/(cos(Theta/2) − cos(Phi/2)). For
    // example, Theta 0 and Phi π/2 give 0.7071 and about 3.41.
    const float cone[4] = {light->Attenuation2, cosHalfPhi, 1.0f / (std::cos(light->Theta * 0.5f) - cosHalfPhi), 0.0f};
    StoreVertexShaderConstants(19 + 7 * i, 1, ranges);
    StoreVertexShaderConstants(20 + 7 * i, 1, cone);
    UpdateLightMaterialConstants();
    // The first flag is set for Type 1 or 2 and the second only for Type 2.
    const int32_t kinds[2] = {light->Type == 1 || light->Type == 2, light->Type == 2};
    StoreVertexShaderBools(5 + 3 * i, 2, kinds);
  }
  const gfx::Light sent = std::bit_cast<gfx::Light>(*light);
  return TheDevice()->SetLight(static_cast<uint32_t>(index), &sent) == gfx::kOk ? 0 : -1;
}

int EnableLight(int index, int on) {
  if (TheDevice() == nullptr) return 0;
  if (index < 0) return -1;
  FlushVertexBatch();
  DeviceLightingCopy& l = g_deviceLights;
  if (index < 256) {
    l.Enabled[index] = on;
    if (on) {
      if (index > l.HighestEnabled) l.HighestEnabled = index;
    } else if (index == l.HighestEnabled) {
      int next = index;
      while (next > 0 && !l.Enabled[next]) --next;
      l.HighestEnabled = next;
    }
  }
  UpdateLightMaterialConstants();
  if (index < 4) {
    const int32_t flag = on ? 1 : 0;
    StoreVertexShaderBools(4 + 3 * index, 1, &flag);
  }
  return TheDevice()->LightEnable(static_cast<uint32_t>(index), on) == gfx::kOk ? 0 : -1;
}

int SetMaterialCached(const DeviceMaterial* material) {
  if (TheDevice() == nullptr || material == nullptr) return 0;
  DeviceLightingCopy& l = g_deviceLights;
  using Floats = std::array<float, 17>;
  // All 17 floats are compared bit for bit, and a forced cache sends the material even when
  // nothing changed.
  const Floats now = std::bit_cast<Floats>(*material), kept = std::bit_cast<Floats>(l.Material);
  if (now == kept && !g_deviceStateCache.Force) return 0;
  FlushVertexBatch();
  l.Material = *material;
  Store(11, 2, material->Diffuse);
  Store(12, 3, material->Specular);
  const float power[4] = {material->Power, 0.0f, 0.0f, 0.0f};
  StoreVertexShaderConstants(13, 1, power);
  StorePixelShaderConstants(4, 1, power);
  UpdateLightMaterialConstants();
  const gfx::Material sent = std::bit_cast<gfx::Material>(*material);
  return TheDevice()->SetMaterial(&sent) == gfx::kOk ? 0 : -1;
}

int SetAmbientColor(uint32_t argb) {
  if (TheDevice() == nullptr) return 0;
  FlushVertexBatch();
  DeviceLightingCopy& l = g_deviceLights;
  auto byte = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
  // Red comes from bits 16–23, green from 8–15, blue from 0–7 and alpha from 24–31. For example,
  // 0xFF808080 gives about 0.502 for each colour and 1 for alpha.
  l.Ambient = DeviceColorValue{byte(16), byte(8), byte(0), byte(24)};
  l.AmbientArgb = argb;
  UpdateLightMaterialConstants();
  return TheDevice()->SetRenderState(gfx::kRsAmbient, argb) == gfx::kOk ? 0 : -1;
}
