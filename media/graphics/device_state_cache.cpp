// The device state cache's storage and the parts that device start-up resets.
#include "media/graphics/device_state_cache.h"

DeviceStateCache g_deviceStateCache;

void ResetDeviceBindings() {
  DeviceStateCache& c = g_deviceStateCache;
  c.BoundVertexShader = nullptr;
  c.BoundVertexDeclaration = nullptr;
  c.BoundPixelShader = nullptr;
  c.Fvf = 0;
  c.VertexShaderSelector = -1;
  c.PixelShaderSelector = -1;
}
