// "No device" answers of the device steps that the graph code takes on the device path,
// until the device code replaces them. Nothing on the software path reaches them.
#include "media/graphics/device_seam.h"

int CreateOriginalTextures(GraphOriginal*) { return -1; }

int ReleaseOriginalTextures(GraphOriginal*) { return -1; }

int ReleaseDeviceRenderTargetExtras(GraphOriginal*) { return -1; }

int BuildDeviceGraphDrawInfo(GraphRecord*) { return -1; }

int UploadImageToDeviceTextures(GraphRecord*, const QzRect*, int, int, const BaseImage*, const BaseImage*, int, int,
                                int) {
  return -1;
}

void DeviceGraphLoadCallback(MovieRecord*, GraphRecord*) {}

int ReleaseDeviceShaderObject(void*) { return -1; }
