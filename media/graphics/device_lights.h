// The device's lights, material and ambient colour, and the shader constants the
// programmable path reads them from. The light table holds what each device light index
// was given; the draw settings and the light handles (light_handles.h) send through it.
// Main thread only.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/graphics/device_seam.h"

struct DeviceLightingCopy {
  DeviceLight Lights[256];
  int32_t Enabled[256];
  int32_t HighestEnabled;  // the highest enabled index, 0 when none is
  DeviceMaterial Material;
  DeviceColorValue Ambient;  // the global ambient colour
  uint32_t AmbientArgb;
};

extern DeviceLightingCopy g_deviceLights;

// SetLight and EnableLight: device_seam.h. The material through its copy: nothing when
// all of it is unchanged; -1 when the device refuses, 0 otherwise (also without a device).
int SetMaterialCached(const DeviceMaterial* material);
// The global ambient colour (ARGB); -1 when the device refuses.
int SetAmbientColor(uint32_t argb);
// The ambient constants of the enabled lights 0 to 3 and the global one, after a light,
// the material or the ambient colour changed.
void UpdateLightMaterialConstants();
// Light i's position and direction constants in the view space of the matrix (i < 4).
void WriteLightViewConstants(int i, const QzMatrix* view);
