// The device state cache: the copy of every state the library has given the device, so
// that a setter can skip a value the device already holds. The device start-up and the
// shader code reset and read the parts declared here; the cached setters keep the rest.
#pragma once

#include <cstdint>

struct DeviceStateCache {
  // While 1 every setter sends its value even when it equals the copy (after a reset).
  int32_t Force;

  // --- render-state copies ---
  int32_t Lighting;
  // 255 after a device is made: unknown, so that the next setting reaches the device.
  int32_t DiffuseMaterialSource;
  int32_t SpecularMaterialSource;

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
  // 1 while the device holds the caller's own constant ranges, 0 while it holds the
  // kept copy.
  int32_t ConstantsOwner;
  // 1 while programmable shaders are in use: only then do constants reach the device.
  int32_t ProgrammablePath;
};

extern DeviceStateCache g_deviceStateCache;

// The six binding records back to none.
void ResetDeviceBindings();
