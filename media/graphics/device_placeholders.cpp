// "No device" answers of the device steps that the graphics code takes on the device
// path, until the device code replaces them. Nothing on the software path reaches them.
#include "media/graphics/device_seam.h"
#include "media/graphics/graph_settings.h"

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

int HasGraphicsDevice() { return 0; }

const PixelFormatDesc* FormatDescriptorForD3dFormat(int) { return nullptr; }

uint32_t PackDiffuseColor() { return 0; }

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

int SetLightingEnable(int) { return 0; }

int SetLight(int, const DeviceLight*) { return 0; }

int EnableLight(int, int) { return 0; }

int SetDeviceDialogBoxModeFlag(int) { return -1; }

int InitDeviceDrawState() { return -1; }

int RestoreDeviceDrawState() { return -1; }

int ReleaseDeviceResources() { return 0; }

int RestoreDeviceResources() { return 0; }

int ReapplyDeviceStates() { return 0; }

void CloseShaderPack() {}

int CreateMeshFrameBuffers(MeshFrame*) { return -1; }

void ReleaseMeshFrameBuffers(MeshFrame*) {}

void ReleaseMeshModelBuffers(MeshModel*) {}

int GetDeviceBlendOpCap() { return 0; }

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

// The kind descriptors are plain data that need no device; they stand here until the
// device's format tables, which hold them, arrive.
const PixelFormatDesc* PixelFormatForRequest(const GraphFormatRequest& request) {
  struct KindFormats {
    PixelFormatDesc kinds[14];
    KindFormats() {
      BuildPixelFormat(&kinds[0], 16, 0xF800, 0x7E0, 0x1F, 0);
      BuildPixelFormat(&kinds[1], 32, 0xFF0000, 0xFF00, 0xFF, 0);
      BuildPixelFormat(&kinds[2], 16, 0xF00, 0xF0, 0xF, 0xF000);
      BuildPixelFormat(&kinds[3], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
      BuildPixelFormat(&kinds[4], 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
      BuildPixelFormat(&kinds[5], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
      for (int kind = 6; kind <= 10; ++kind) {
        BuildPixelFormat(&kinds[kind], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        kinds[kind].BitsPerPixel = kind == 6 ? 4 : 8;
        kinds[kind].BlockKind = static_cast<uint32_t>(kind - 5);
      }
      BuildPixelFormat(&kinds[11], 16, 0xF800, 0x7E0, 0x1F, 0);
      BuildPixelFormat(&kinds[12], 32, 0xFF0000, 0xFF00, 0xFF, 0);
      BuildPixelFormat(&kinds[13], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    }
  };
  static const KindFormats formats;
  if (request.CompressionKind > 5) return nullptr;
  const int kind = TextureFormatKindForRequest(request);
  return kind >= 0 && kind < 14 ? &formats.kinds[kind] : nullptr;
}
