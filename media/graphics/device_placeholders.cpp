// "No device" answers of the device steps that the graphics code takes on the device
// path, until the device code replaces them. Nothing on the software path reaches them.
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

int SetDeviceDialogBoxModeFlag(int) { return -1; }

int ReleaseDeviceResources() { return 0; }

int RestoreDeviceResources() { return 0; }

int CreateMeshFrameBuffers(MeshFrame*) { return -1; }

void ReleaseMeshFrameBuffers(MeshFrame*) {}

void ReleaseMeshModelBuffers(MeshModel*) {}

int DeviceDrawGraph(GraphRecord*, int, int, float, float, int, int) { return -1; }

int DeviceDrawGraphStretched(int, int, int, int, float, float, float, float, GraphRecord*, int, int) { return -1; }

int DeviceDrawGraphRotated(GraphRecord*, float, float, double, double, int, int) { return -1; }

int DeviceDrawGraphFourCorner(float, float, float, float, float, float, float, float, GraphRecord*, int) {
  return -1;
}

int DeviceDrawFilledBox(int, int, int, int, uint32_t) { return -1; }

int DeviceDrawBoxOutline(int, int, int, int, uint32_t) { return -1; }

int DeviceDrawTriangle(int, int, int, int, int, int, uint32_t, int) { return -1; }

int BlendModeThreeBracket(const QzRect*) { return -1; }

int BlendModeThreeAfterPass(const QzRect*) { return -1; }

int StartSubBackBuffer() { return -1; }

int SelectDeviceDrawTarget(GraphRecord*) { return -1; }

int ClearDeviceDrawTarget(GraphRecord*, const QzRect*, uint32_t) { return -1; }

int FillDeviceGraphColor(GraphRecord*, uint32_t) { return -1; }

int PresentDeviceScreen(const DevicePresentRequest&) { return -1; }

int LockDeviceDrawTarget(GraphRecord*, const QzRect&, BaseImage*) { return -1; }

int UnlockDeviceDrawTarget() { return 0; }

int CopyDeviceScreenRectToGraph(GraphRecord*, const QzRect&, GraphRecord*) { return -1; }
