// The graphics device layer: an adapter that reports display modes, capabilities and the
// formats it takes and makes devices; a device with its states, textures, surfaces, render
// targets, depth surface, clears, copies and draws from user memory; and the present.
//
// The layer keeps the numbers the library's tables are written in (formats, render,
// sampler and texture-stage states and their values, primitive types, vertex-format bits,
// result codes), so the graphics code stores and compares them as they stand. Every call
// answers 0 or a negative code. Release() frees an object that a Create call made; the
// level surfaces of a texture belong to it, and the back buffer and swap chain to their
// device: their Release() only lets go of them, and they die with their owner.
//
// Two implementations: the recording device (recording_device.h), CPU textures that
// record every call, which tests and acceptance checks select; and the device over a GL
// context on the window (gl_device.h), which a start-up takes unless the recording
// device was chosen. Where no GL context can be made on the window, or the one made is
// drawn by a software rasterizer rather than a hardware device, no adapter is offered
// and the library takes the software path.
#pragma once

#include <cstdint>
#include <string>

#include "media/platform/window.h"

namespace plat::gfx {

// --- result codes ---
constexpr int32_t kOk = 0;
constexpr int32_t kErrNotAvailable = static_cast<int32_t>(0x8876086Au);
constexpr int32_t kErrInvalidCall = static_cast<int32_t>(0x8876086Cu);
constexpr int32_t kErrDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr int32_t kErrOutOfVideoMemory = static_cast<int32_t>(0x8876017Cu);

// --- formats ---
constexpr uint32_t kFmtUnknown = 0;
constexpr uint32_t kFmtR8G8B8 = 20;
constexpr uint32_t kFmtA8R8G8B8 = 21;
constexpr uint32_t kFmtX8R8G8B8 = 22;
constexpr uint32_t kFmtR5G6B5 = 23;
constexpr uint32_t kFmtX1R5G5B5 = 24;
constexpr uint32_t kFmtA1R5G5B5 = 25;
constexpr uint32_t kFmtA4R4G4B4 = 26;
constexpr uint32_t kFmtR3G3B2 = 27;
constexpr uint32_t kFmtA8 = 28;
constexpr uint32_t kFmtA8R3G3B2 = 29;
constexpr uint32_t kFmtX4R4G4B4 = 30;
constexpr uint32_t kFmtA2B10G10R10 = 31;
constexpr uint32_t kFmtA8B8G8R8 = 32;
constexpr uint32_t kFmtX8B8G8R8 = 33;
constexpr uint32_t kFmtG16R16 = 34;
constexpr uint32_t kFmtA2R10G10B10 = 35;
constexpr uint32_t kFmtP8 = 41;
constexpr uint32_t kFmtD32 = 71;
constexpr uint32_t kFmtD24X8 = 77;
constexpr uint32_t kFmtD16 = 80;
constexpr uint32_t kFmtIndex16 = 101;
constexpr uint32_t kFmtIndex32 = 102;
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFmtDxt1 = FourCc('D', 'X', 'T', '1');
constexpr uint32_t kFmtDxt2 = FourCc('D', 'X', 'T', '2');
constexpr uint32_t kFmtDxt3 = FourCc('D', 'X', 'T', '3');
constexpr uint32_t kFmtDxt4 = FourCc('D', 'X', 'T', '4');
constexpr uint32_t kFmtDxt5 = FourCc('D', 'X', 'T', '5');
constexpr uint32_t kFmtYuy2 = FourCc('Y', 'U', 'Y', '2');
constexpr uint32_t kFmtUyvy = FourCc('U', 'Y', 'V', 'Y');
constexpr uint32_t kFmtYv12 = FourCc('Y', 'V', '1', '2');

// --- adapters, devices, resources ---
constexpr uint32_t kDefaultAdapter = 0;
constexpr uint32_t kDeviceHal = 1;
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;
constexpr uint32_t kCreateMixedVertexProcessing = 0x80;
constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr uint32_t kUsageDynamic = 0x200;
constexpr uint32_t kResourceSurface = 1;
constexpr uint32_t kResourceTexture = 3;
constexpr uint32_t kPoolDefault = 0;
constexpr uint32_t kPoolManaged = 1;
constexpr uint32_t kPoolSystemMem = 2;
constexpr uint32_t kPoolScratch = 3;
constexpr uint32_t kMultisampleNone = 0;
constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kSwapEffectCopy = 3;
constexpr uint32_t kPresentFlagLockableBackBuffer = 0x1;
constexpr uint32_t kPresentIntervalOne = 0x1;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;
constexpr uint32_t kBackBufferMono = 0;
constexpr uint32_t kClearTarget = 0x1;
constexpr uint32_t kClearZBuffer = 0x2;
constexpr uint32_t kClearStencil = 0x4;
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockDiscard = 0x2000;
constexpr uint32_t kTexFilterNone = 0;
constexpr uint32_t kTexFilterPoint = 1;
constexpr uint32_t kTexFilterLinear = 2;
constexpr uint32_t kTexFilterAnisotropic = 3;

// --- capabilities ---
constexpr uint32_t kPrimitiveMiscBlendOp = 0x800;  // PrimitiveMiscCaps: blend operations
constexpr uint32_t kTextureCapsPow2 = 0x2;         // TextureCaps
constexpr uint32_t kTextureCapsSquareOnly = 0x20;
// Shader version words: the low 16 bits hold major << 8 | minor.
constexpr uint32_t VertexShaderVersion(int major, int minor) {
  return 0xFFFE0000u | uint32_t(major) << 8 | uint32_t(minor);
}
constexpr uint32_t PixelShaderVersion(int major, int minor) {
  return 0xFFFF0000u | uint32_t(major) << 8 | uint32_t(minor);
}

// --- primitive types, vertex formats, transforms ---
constexpr uint32_t kPrimPointList = 1;
constexpr uint32_t kPrimLineList = 2;
constexpr uint32_t kPrimLineStrip = 3;
constexpr uint32_t kPrimTriangleList = 4;
constexpr uint32_t kPrimTriangleStrip = 5;
constexpr uint32_t kPrimTriangleFan = 6;
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTex1 = 0x100;
constexpr uint32_t kFvfTex2 = 0x200;
constexpr uint32_t kTransformView = 2;
constexpr uint32_t kTransformProjection = 3;
constexpr uint32_t kTransformTexture0 = 16;
constexpr uint32_t kTransformWorld = 256;

// --- render states ---
constexpr uint32_t kRsZEnable = 7;
constexpr uint32_t kRsShadeMode = 9;
constexpr uint32_t kRsZWriteEnable = 14;
constexpr uint32_t kRsAlphaTestEnable = 15;
constexpr uint32_t kRsSrcBlend = 19;
constexpr uint32_t kRsDestBlend = 20;
constexpr uint32_t kRsCullMode = 22;
constexpr uint32_t kRsZFunc = 23;
constexpr uint32_t kRsAlphaRef = 24;
constexpr uint32_t kRsAlphaFunc = 25;
constexpr uint32_t kRsDitherEnable = 26;
constexpr uint32_t kRsAlphaBlendEnable = 27;
constexpr uint32_t kRsFogEnable = 28;
constexpr uint32_t kRsSpecularEnable = 29;
constexpr uint32_t kRsFogColor = 34;
constexpr uint32_t kRsFogStart = 36;
constexpr uint32_t kRsFogEnd = 37;
constexpr uint32_t kRsFogDensity = 38;
constexpr uint32_t kRsTextureFactor = 60;
constexpr uint32_t kRsLighting = 137;
constexpr uint32_t kRsAmbient = 139;
constexpr uint32_t kRsFogVertexMode = 140;
constexpr uint32_t kRsDiffuseMaterialSource = 145;
constexpr uint32_t kRsSpecularMaterialSource = 146;
constexpr uint32_t kRsAmbientMaterialSource = 147;
constexpr uint32_t kRsBlendOp = 171;
constexpr uint32_t kRsScissorTestEnable = 174;
constexpr uint32_t kRsDepthBias = 195;

// --- sampler states ---
constexpr uint32_t kSampAddressU = 1;
constexpr uint32_t kSampAddressV = 2;
constexpr uint32_t kSampMagFilter = 5;
constexpr uint32_t kSampMinFilter = 6;
constexpr uint32_t kSampMipFilter = 7;
constexpr uint32_t kSampMaxAnisotropy = 10;

// --- texture-stage states, operations and arguments ---
constexpr uint32_t kTssColorOp = 1;
constexpr uint32_t kTssColorArg1 = 2;
constexpr uint32_t kTssColorArg2 = 3;
constexpr uint32_t kTssAlphaOp = 4;
constexpr uint32_t kTssAlphaArg1 = 5;
constexpr uint32_t kTssAlphaArg2 = 6;
constexpr uint32_t kTssTexCoordIndex = 11;
constexpr uint32_t kTssTextureTransformFlags = 24;
constexpr uint32_t kTopDisable = 1;
constexpr uint32_t kTopSelectArg1 = 2;
constexpr uint32_t kTopSelectArg2 = 3;
constexpr uint32_t kTopModulate = 4;
constexpr uint32_t kTopModulate2x = 5;
constexpr uint32_t kTopModulate4x = 6;
constexpr uint32_t kTopAdd = 7;
constexpr uint32_t kTopSubtract = 10;
constexpr uint32_t kTopBlendDiffuseAlpha = 12;
constexpr uint32_t kTopBlendCurrentAlpha = 16;
constexpr uint32_t kTaDiffuse = 0;
constexpr uint32_t kTaCurrent = 1;
constexpr uint32_t kTaTexture = 2;
constexpr uint32_t kTaTFactor = 3;
constexpr uint32_t kTaSpecular = 4;
constexpr uint32_t kTaComplement = 0x10;

// --- vertex declarations ---
constexpr uint8_t kDeclFloat2 = 1;
constexpr uint8_t kDeclFloat3 = 2;
constexpr uint8_t kDeclFloat4 = 3;
constexpr uint8_t kDeclColor = 4;
constexpr uint8_t kDeclUbyte4 = 5;
constexpr uint8_t kDeclUnused = 17;
constexpr uint8_t kDeclMethodDefault = 0;
constexpr uint8_t kUsagePosition = 0;
constexpr uint8_t kUsageBlendWeight = 1;
constexpr uint8_t kUsageBlendIndices = 2;
constexpr uint8_t kUsageNormal = 3;
constexpr uint8_t kUsageTexCoord = 5;
constexpr uint8_t kUsageColor = 10;

struct VertexElement {
  uint16_t Stream;
  uint16_t Offset;
  uint8_t Type;
  uint8_t Method;
  uint8_t Usage;
  uint8_t UsageIndex;
};
static_assert(sizeof(VertexElement) == 8, "a vertex element is eight bytes");
// The entry that ends a declaration.
constexpr VertexElement kDeclEnd{0xFF, 0, kDeclUnused, 0, 0, 0};

// --- records ---

struct Rect {
  int32_t left, top, right, bottom;
};

struct Point {
  int32_t x, y;
};

struct DisplayModeDesc {
  uint32_t Width;
  uint32_t Height;
  uint32_t RefreshRate;
  uint32_t Format;
};

// The capabilities the library reads.
struct Caps {
  uint32_t DeviceType;
  uint32_t AdapterOrdinal;
  uint32_t PrimitiveMiscCaps;
  uint32_t TextureCaps;
  uint32_t MaxTextureWidth;
  uint32_t MaxTextureHeight;
  uint32_t MaxSimultaneousTextures;
  uint32_t MaxActiveLights;
  uint32_t VertexShaderVersion;
  uint32_t PixelShaderVersion;
};

struct AdapterIdentifier {
  char Driver[512];
  char Description[512];
};

struct PresentParameters {
  uint32_t BackBufferWidth;
  uint32_t BackBufferHeight;
  uint32_t BackBufferFormat;
  uint32_t BackBufferCount;
  uint32_t MultiSampleType;
  uint32_t MultiSampleQuality;
  uint32_t SwapEffect;
  HWND DeviceWindow;
  int32_t Windowed;
  int32_t EnableAutoDepthStencil;
  uint32_t AutoDepthStencilFormat;
  uint32_t Flags;
  uint32_t FullScreenRefreshRate;
  uint32_t PresentationInterval;
};

struct SurfaceDesc {
  uint32_t Format;
  uint32_t Type;  // kResourceSurface or kResourceTexture
  uint32_t Usage;
  uint32_t Pool;
  uint32_t MultiSampleType;
  uint32_t MultiSampleQuality;
  uint32_t Width;
  uint32_t Height;
};

struct LockedRect {
  int32_t Pitch;
  void* Bits;
};

struct Viewport {
  uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct ColorValue {
  float r, g, b, a;
};

struct Vector3 {
  float x, y, z;
};

struct Light {
  uint32_t Type;  // 1 point, 2 spot, 3 directional
  ColorValue Diffuse, Specular, Ambient;
  Vector3 Position, Direction;
  float Range, Falloff;
  float Attenuation0, Attenuation1, Attenuation2;
  float Theta, Phi;
};
static_assert(sizeof(Light) == 104, "a light is 104 bytes");

struct Material {
  ColorValue Diffuse, Ambient, Specular, Emissive;
  float Power;
};
static_assert(sizeof(Material) == 68, "a material is 68 bytes");

// --- objects ---

class Surface {
 public:
  virtual int32_t GetDesc(SurfaceDesc* desc) = 0;
  // Maps the rectangle (null: all of it) for the CPU.
  virtual int32_t LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
  virtual int32_t UnlockRect() = 0;
  virtual void Release() = 0;

 protected:
  ~Surface() = default;
};

class Texture {
 public:
  virtual uint32_t GetLevelCount() = 0;
  virtual int32_t GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
  virtual int32_t GetSurfaceLevel(uint32_t level, Surface** surface) = 0;
  virtual int32_t LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
  virtual int32_t UnlockRect(uint32_t level) = 0;
  virtual void Release() = 0;

 protected:
  ~Texture() = default;
};

class SwapChain {
 public:
  virtual int32_t Present(const Rect* source, const Rect* dest, HWND overrideWindow, uint32_t flags) = 0;
  virtual void Release() = 0;

 protected:
  ~SwapChain() = default;
};

class VertexShader {
 public:
  virtual void Release() = 0;

 protected:
  ~VertexShader() = default;
};

class PixelShader {
 public:
  virtual void Release() = 0;

 protected:
  ~PixelShader() = default;
};

class VertexDeclaration {
 public:
  virtual void Release() = 0;

 protected:
  ~VertexDeclaration() = default;
};

// A vertex or index buffer of the device.
class Buffer {
 public:
  virtual int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual int32_t Unlock() = 0;
  virtual void Release() = 0;

 protected:
  ~Buffer() = default;
};

class Device {
 public:
  // --- scene and present ---
  virtual int32_t BeginScene() = 0;
  virtual int32_t EndScene() = 0;
  virtual int32_t Present(const Rect* source, const Rect* dest, HWND overrideWindow) = 0;
  virtual int32_t GetSwapChain(uint32_t index, SwapChain** swapChain) = 0;
  virtual int32_t GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** surface) = 0;
  virtual int32_t GetDeviceCaps(Caps* caps) = 0;
  virtual int32_t SetDialogBoxMode(int32_t enable) = 0;

  // --- resources ---
  virtual int32_t CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                uint32_t pool, Texture** texture) = 0;
  virtual int32_t CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                     uint32_t multiSampleQuality, int32_t lockable, Surface** surface) = 0;
  virtual int32_t CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                            uint32_t multiSampleQuality, int32_t discard, Surface** surface) = 0;
  virtual int32_t CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                              Surface** surface) = 0;
  virtual int32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, Buffer** buffer) = 0;
  virtual int32_t CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                    Buffer** buffer) = 0;
  // Shader code is the device's own text or byte code, `size` bytes.
  virtual int32_t CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) = 0;
  virtual int32_t CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) = 0;
  // The elements up to and including kDeclEnd.
  virtual int32_t CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration) = 0;

  // --- pixels ---
  // Clears rectangles of render target 0 (none: the viewport) to a colour (0xAARRGGBB)
  // and the depth surface to z.
  virtual int32_t Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                        uint32_t stencil) = 0;
  virtual int32_t ColorFill(Surface* surface, const Rect* rect, uint32_t color) = 0;
  virtual int32_t StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                              uint32_t filter) = 0;
  virtual int32_t UpdateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const Point* destPoint) = 0;
  virtual int32_t GetRenderTargetData(Surface* renderTarget, Surface* dest) = 0;

  // --- targets ---
  virtual int32_t SetRenderTarget(uint32_t index, Surface* surface) = 0;
  virtual int32_t SetDepthStencilSurface(Surface* surface) = 0;
  virtual int32_t SetViewport(const Viewport* viewport) = 0;
  virtual int32_t SetScissorRect(const Rect* rect) = 0;

  // --- states ---
  virtual int32_t SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual int32_t SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
  virtual int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
  virtual int32_t SetTexture(uint32_t stage, Texture* texture) = 0;
  // 16 floats, row-major.
  virtual int32_t SetTransform(uint32_t state, const float* matrix) = 0;
  virtual int32_t SetLight(uint32_t index, const Light* light) = 0;
  virtual int32_t LightEnable(uint32_t index, int32_t enable) = 0;
  virtual int32_t SetMaterial(const Material* material) = 0;

  // --- shaders ---
  virtual int32_t SetVertexShader(VertexShader* shader) = 0;
  virtual int32_t SetPixelShader(PixelShader* shader) = 0;
  virtual int32_t SetVertexDeclaration(VertexDeclaration* declaration) = 0;
  virtual int32_t SetFVF(uint32_t fvf) = 0;
  // Constants: count registers of four floats, four ints, or one bool (an int) each.
  virtual int32_t SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
  virtual int32_t SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) = 0;
  virtual int32_t SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) = 0;
  virtual int32_t SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
  virtual int32_t SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) = 0;
  virtual int32_t SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) = 0;

  // --- draws from user memory (inside a scene) ---
  virtual int32_t DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) = 0;
  virtual int32_t DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                         uint32_t primitiveCount, const void* indices, uint32_t indexFormat,
                                         const void* vertices, uint32_t stride) = 0;

  virtual void Release() = 0;

 protected:
  ~Device() = default;
};

class Adapter {
 public:
  virtual int32_t GetAdapterDisplayMode(uint32_t adapter, DisplayModeDesc* mode) = 0;
  // The number of display modes of the format.
  virtual uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) = 0;
  virtual int32_t GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* caps) = 0;
  virtual int32_t GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) = 0;
  virtual int32_t CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                    uint32_t resourceType, uint32_t format) = 0;
  virtual int32_t CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                         uint32_t renderTargetFormat, uint32_t depthStencilFormat) = 0;
  virtual int32_t CreateDevice(uint32_t adapter, uint32_t deviceType, HWND focusWindow, uint32_t behaviorFlags,
                               PresentParameters* parameters, Device** device) = 0;
  virtual void Release() = 0;

 protected:
  ~Adapter() = default;
};

// Opens the adapter of the implementation chosen for the next start-up, for devices that
// draw into `window` (the GL device makes its context there), or answers null when it
// offers none.
Adapter* OpenAdapter(HWND window = nullptr);
// Why the last OpenAdapter answered null, in ASCII ("" after it gave an adapter): no GL
// context on the window, or one drawn by a software rasterizer.
std::string OpenAdapterFailure();

struct GlOptions {
  bool es2 = false;  // an OpenGL ES 2.0 context rather than OpenGL 2.1
  // Tests: the largest texture side below the driver's, as on a smaller device (0: the
  // driver's own).
  int maxTextureSize = 0;
};

// The implementation the next OpenAdapter uses: the device over a GL context on the
// window (the default, OpenGL 2.1), or the recording device with its options
// (recording_device.h).
void UseGlDevice(const GlOptions& options = {});

}  // namespace plat::gfx
