// "No device" answers of the device steps that the graphics code takes on the device
// path, until the device code replaces them. Nothing on the software path reaches them.
#include "media/graphics/device_seam.h"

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
