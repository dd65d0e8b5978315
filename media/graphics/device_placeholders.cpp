// "No device" answers of the device steps that the graphics code takes on the device
// path, until the device code replaces them. Nothing on the software path reaches them.
#include "media/graphics/device_seam.h"

int FlushVertexBatch() { return -1; }

int SetDeviceViewport(const DeviceViewport*) { return -1; }

int SetDeviceScissorRect(const QzRect*) { return -1; }

int SetSamplerFilterStates(int) { return -1; }

int SetFogModeState(int) { return 0; }

int SetFogColorState(uint32_t) { return 0; }

int SetFogRangeState(float, float) { return 0; }

void GetCachedFogStates(int32_t* mode, uint32_t* argb, float* start, float* end) {
  if (mode != nullptr) *mode = 0;
  if (argb != nullptr) *argb = 0;
  if (start != nullptr) *start = 0.0f;
  if (end != nullptr) *end = 0.0f;
}

int ApplyViewTransform(const QzMatrix*) { return 0; }

int ApplyProjectionTransform(const QzMatrix*) { return 0; }

int SetDeviceTransform(int, const QzMatrix*) { return -1; }

int SelectBlendImageTexture(void*, int, int) { return -1; }

int SetLight(int, const DeviceLight*) { return 0; }

int EnableLight(int, int) { return 0; }

int SetDeviceDialogBoxModeFlag(int) { return -1; }

int InitDeviceDrawState() { return -1; }

int RestoreDeviceDrawState() { return -1; }

int ReapplyDeviceStates() { return 0; }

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

int UploadShaderConstants(int) { return 0; }

void ResetSceneDrawSettings() {}
