// The device steps of the start-up, the scene bracket and the release of the device.
#include "media/graphics/device_objects.h"

#include <algorithm>
#include <string>

#include "media/core/log.h"
#include "media/core/system_info.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/format_tables.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/shaders.h"

namespace gfx = plat::gfx;

DeviceObjects g_deviceObjects;

namespace {

template <typename T>
void ReleaseAndForget(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// The smallest power of two not below the size (1 for a size of 1 or less).
int32_t PowerOfTwoAtLeast(int32_t size) {
  int32_t p = 1;
  while (p < size && p < (1 << 30)) p <<= 1;
  return p;
}

// The device's own surfaces and the device itself, which a new device replaces.
void ReleaseDevice() {
  DeviceObjects& d = g_deviceObjects;
  ReleaseAndForget(d.DepthStencil);
  ReleaseAndForget(d.SubBackBuffer);
  ReleaseAndForget(d.BackBuffer);
  ReleaseAndForget(d.SwapChain);
  ReleaseAndForget(d.Device);
  d.InScene = 0;
}

// A full screen shown without a device of its own: not in window mode, on a system new
// enough, and a 320x240 screen shown doubled.
bool BorderlessFullScreen() {
  return !QueryWindowMode() && g_systemInfo.osCode >= 0x108 &&
         (g_screenSettings.Doubled320x240 != 0 || g_screenSettings.PixelDoubling != 0);
}

// The back-buffer format of a colour depth, 0 for a depth the device does not draw in.
uint32_t BackBufferFormatForDepth(int depth) {
  if (depth == 16) {
    return g_deviceObjects.Adapter->GetAdapterModeCount(gfx::kDefaultAdapter, gfx::kFmtR5G6B5) > 0 ? gfx::kFmtR5G6B5
                                                                                                   : gfx::kFmtX1R5G5B5;
  }
  if (depth == 32) return gfx::kFmtX8R8G8B8;
  return 0;
}

const char* ScreenFormatName(uint32_t format) {
  switch (format) {
    case gfx::kFmtX8R8G8B8:
      return "D3DFMT_X8R8G8B8";
    case gfx::kFmtR5G6B5:
      return "D3DFMT_R5G6B5";
    case gfx::kFmtX1R5G5B5:
      return "D3DFMT_X1R5G5B5";
    default:
      return nullptr;
  }
}

struct DepthCandidate {
  uint32_t format;
  const char* name;
};
constexpr DepthCandidate kDepthCandidates[] = {
    {gfx::kFmtD16, "D3DFMT_D16"}, {gfx::kFmtD24X8, "D3DFMT_D24X8"}, {gfx::kFmtD32, "D3DFMT_D32"}};

uint32_t BackgroundColor() {
  const ScreenSettings& s = g_screenSettings;
  return static_cast<uint32_t>((s.BackgroundRed & 0xFF) << 16 | (s.BackgroundGreen & 0xFF) << 8 |
                               (s.BackgroundBlue & 0xFF));
}

// Makes the device with hardware vertex processing where the adapter has shader model
// 2.0, else (or when that is refused) with software processing.
bool MakeDevice(gfx::PresentParameters& parameters) {
  DeviceObjects& d = g_deviceObjects;
  gfx::Caps caps{};
  d.Adapter->GetDeviceCaps(gfx::kDefaultAdapter, gfx::kDeviceHal, &caps);
  const bool hardware = (caps.VertexShaderVersion & 0xFFFF) >= 0x200 && (caps.PixelShaderVersion & 0xFFFF) >= 0x200;
  d.HardwareVertexProcessing = 0;
  if (hardware) {
    gfx::PresentParameters tried = parameters;
    if (d.Adapter->CreateDevice(gfx::kDefaultAdapter, gfx::kDeviceHal, GetMainWindowHandle(),
                                gfx::kCreateMixedVertexProcessing, &tried, &d.Device) == gfx::kOk) {
      parameters = tried;
      d.HardwareVertexProcessing = 1;
      WriteLog("ハードウエア頂点演算を使用します\n");
      return true;
    }
  }
  if (d.Adapter->CreateDevice(gfx::kDefaultAdapter, gfx::kDeviceHal, GetMainWindowHandle(),
                              gfx::kCreateSoftwareVertexProcessing, &parameters, &d.Device) == gfx::kOk) {
    WriteLog("ソフトウエア頂点演算を使用します\n");
    return true;
  }
  d.Device = nullptr;
  WriteLog("Direct3DDevice9 の作成に失敗しました\n");
  return false;
}

// The capabilities the library keeps from the device it made.
void KeepCapabilities() {
  DeviceObjects& d = g_deviceObjects;
  d.Caps = {};
  d.Device->GetDeviceCaps(&d.Caps);
  const bool model2 = d.HardwareVertexProcessing != 0;
  d.VertexShader20 = model2 && (d.Caps.VertexShaderVersion & 0xFFFF) >= 0x200 ? 1 : 0;
  d.PixelShader20 = model2 && (d.Caps.PixelShaderVersion & 0xFFFF) >= 0x200 ? 1 : 0;
  d.BlendOperation = (d.Caps.PrimitiveMiscCaps & gfx::kPrimitiveMiscBlendOp) != 0 ? 1 : 0;
  const int32_t width = d.Caps.MaxTextureWidth != 0 ? static_cast<int32_t>(d.Caps.MaxTextureWidth) : 256;
  const int32_t height = d.Caps.MaxTextureHeight != 0 ? static_cast<int32_t>(d.Caps.MaxTextureHeight) : 256;
  d.MaxTextureSize = std::min(width, height);
  SetDeviceMaxTextureSize(d.MaxTextureSize);
  SetDeviceSquareTexturesOnly((d.Caps.TextureCaps & gfx::kTextureCapsSquareOnly) != 0 ? 1 : 0);
  g_deviceStateCache.DiffuseMaterialSource = 255;
  g_deviceStateCache.SpecularMaterialSource = 255;
}

}  // namespace

int CreateDirect3DObject() {
  ReleaseAndForget(g_deviceObjects.Adapter);
  WriteLog("IDirect3D9 オブジェクトを取得します.... ");
  g_deviceObjects.Adapter = gfx::OpenAdapter(GetMainWindowHandle());
  if (g_deviceObjects.Adapter == nullptr) {
    WriteLog("IDirect3D9 オブジェクトの取得に失敗しました\n");
    // The reason, for a player who wonders why the picture is drawn in software.
    const std::string why = gfx::OpenAdapterFailure();
    if (!why.empty()) WriteLogFormat("%s\n", why.c_str());
    return -1;
  }
  WriteLog("成功\n");
  return 0;
}

int CreateDirect3DDevice() {
  DeviceObjects& d = g_deviceObjects;
  ScreenSettings& s = g_screenSettings;
  if (d.Adapter == nullptr) return -1;
  ReleaseDevice();
  WriteLog("IDirect3DDevice9 オブジェクトを取得します.... ");

  // 2. The presentation parameters.
  gfx::PresentParameters p{};
  p.BackBufferWidth = static_cast<uint32_t>(s.Width);
  p.BackBufferHeight = static_cast<uint32_t>(s.Height);
  p.BackBufferCount = 1;
  p.MultiSampleType = gfx::kMultisampleNone;
  p.SwapEffect = gfx::kSwapEffectCopy;
  p.DeviceWindow = GetMainWindowHandle();
  p.Flags = gfx::kPresentFlagLockableBackBuffer;
  d.PresentIntervalOne = GetPresentationIntervalRequest() != 0 ? 1 : 0;
  p.PresentationInterval = d.PresentIntervalOne ? gfx::kPresentIntervalOne : gfx::kPresentIntervalImmediate;
  if (QueryWindowMode()) {
    p.Windowed = 1;
    gfx::DisplayModeDesc desktop{};
    d.Adapter->GetAdapterDisplayMode(gfx::kDefaultAdapter, &desktop);
    p.BackBufferFormat = desktop.Format;
    if (desktop.Format == gfx::kFmtX8R8G8B8) {
      s.ColorDepth = 32;
    } else if (desktop.Format == gfx::kFmtR5G6B5 || desktop.Format == gfx::kFmtX1R5G5B5 ||
               desktop.Format == gfx::kFmtA1R5G5B5) {
      s.ColorDepth = 16;
    }
  } else {
    p.Windowed = BorderlessFullScreen() ? 1 : 0;
    if (!p.Windowed) p.FullScreenRefreshRate = static_cast<uint32_t>(s.RefreshRate);
    p.BackBufferFormat = BackBufferFormatForDepth(s.ColorDepth);
    if (p.BackBufferFormat == 0) return WriteLog("非対応のバックバッファービット深度が指定されました\n");
  }

  // 3. The device.
  if (!MakeDevice(p)) return -1;

  // 4. The vertical-blank interval, and no shader or vertex format bound yet.
  MeasureVerticalBlank();
  ResetDeviceBindings();

  // 5. Depth on, and the window shown in the background colour.
  d.Device->SetRenderState(gfx::kRsZEnable, 1);
  for (int i = 0; i < 3; ++i) {
    d.Device->Clear(0, nullptr, gfx::kClearTarget, BackgroundColor(), 1.0f, 0);
    d.Device->Present(nullptr, nullptr, GetMainWindowHandle());
  }
  d.Device->Clear(0, nullptr, gfx::kClearTarget, BackgroundColor(), 1.0f, 0);

  // 6. The back buffer, the swap chain and the capabilities.
  d.Device->GetBackBuffer(0, 0, gfx::kBackBufferMono, &d.BackBuffer);
  d.Device->GetSwapChain(0, &d.SwapChain);
  WriteLog("成功\n");
  KeepCapabilities();

  // 7.
  gfx::AdapterIdentifier identifier{};
  d.Adapter->GetAdapterIdentifier(gfx::kDefaultAdapter, 0, &identifier);
  WriteLogFormat("Driver:%s  Description:%s", identifier.Driver, identifier.Description);

  // 8. The screen format, read back from the back buffer.
  gfx::SurfaceDesc desc{};
  if (d.BackBuffer != nullptr) d.BackBuffer->GetDesc(&desc);
  d.ScreenFormat = desc.Format;
  if (const char* name = ScreenFormatName(d.ScreenFormat)) {
    WriteLogFormat("画面のフォーマットは %s です", name);
  } else {
    // A format the table does not name is given by its code.
    WriteLogFormat("バックバッファが対応していないフォーマット %d です", static_cast<int>(d.ScreenFormat));
    WriteLogFormat("画面のフォーマットは %d です", static_cast<int>(d.ScreenFormat));
  }

  // 9. The depth format.
  d.DepthFormat = 0;
  for (const DepthCandidate& c : kDepthCandidates) {
    if (d.Adapter->CheckDepthStencilMatch(gfx::kDefaultAdapter, gfx::kDeviceHal, d.ScreenFormat, d.ScreenFormat,
                                          c.format) == gfx::kOk) {
      d.DepthFormat = c.format;
      WriteLogFormat("Ｚバッファのフォーマットは %s です", c.name);
      break;
    }
  }
  if (d.DepthFormat == 0) return WriteLog("使用できる Zバッファフォーマットが見つかりませんでした\n");

  // 10. The texture formats.
  return FillDeviceFormatTable(d.Adapter, d.ScreenFormat, s.ColorDepth);
}

int CreateZBuffer() {
  DeviceObjects& d = g_deviceObjects;
  if (d.Device == nullptr) return -1;
  ReleaseAndForget(d.DepthStencil);
  d.DepthWidth = PowerOfTwoAtLeast(g_screenSettings.Width);
  d.DepthHeight = PowerOfTwoAtLeast(g_screenSettings.Height);
  WriteLog("Ｚバッファを作成します.... ");
  if (d.Device->CreateDepthStencilSurface(static_cast<uint32_t>(d.DepthWidth), static_cast<uint32_t>(d.DepthHeight),
                                          d.DepthFormat, gfx::kMultisampleNone, 0, 1, &d.DepthStencil) != gfx::kOk) {
    d.DepthStencil = nullptr;
    return WriteLog("Ｚバッファの作成に失敗しました\n");
  }
  d.Device->SetDepthStencilSurface(d.DepthStencil);
  d.Device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
  WriteLog("成功\n");
  return 0;
}

int CreateSubBackBuffer() {
  DeviceObjects& d = g_deviceObjects;
  if (d.Device == nullptr) return -1;
  ReleaseAndForget(d.SubBackBuffer);
  if (d.Device->CreateRenderTarget(static_cast<uint32_t>(g_screenSettings.Width),
                                   static_cast<uint32_t>(g_screenSettings.Height), d.ScreenFormat,
                                   gfx::kMultisampleNone, 0, 0, &d.SubBackBuffer) != gfx::kOk) {
    d.SubBackBuffer = nullptr;
    return WriteLog("サブバックバッファの作成に失敗しました\n");
  }
  return 0;
}

int StartDevicePath() {
  // A borderless full screen shows its display mode before the device is made over it; a
  // mode that cannot be shown skips the device.
  const bool displayShown = !BorderlessFullScreen() || ApplyDisplayMode() == 0;
  if (displayShown && CreateDirect3DObject() == 0 && CreateDirect3DDevice() == 0 && CreateZBuffer() == 0) {
    g_screenSettings.RenderingPathInUse = 1;
    InitShaders();
    if (g_deviceStateCache.ProgrammablePath) BuildVertexDeclarations();
    return 0;
  }
  ReleaseDeviceObjects();
  return -1;
}

void ReleaseDeviceObjects() {
  ReleaseDevice();
  ReleaseAndForget(g_deviceObjects.Adapter);
}

int HasGraphicsDevice() { return g_deviceObjects.Device != nullptr ? 1 : 0; }

int GetDeviceBlendOpCap() { return g_deviceObjects.BlendOperation; }

int BeginDeviceScene() {
  DeviceObjects& d = g_deviceObjects;
  if (d.Device == nullptr || d.InScene) return 0;
  d.Device->BeginScene();
  d.InScene = 1;
  ResetSceneDrawSettings();
  return 0;
}

int EndDeviceScene() {
  DeviceObjects& d = g_deviceObjects;
  if (d.Device == nullptr || !d.InScene) return 0;
  d.Device->EndScene();
  d.InScene = 0;
  return 0;
}
