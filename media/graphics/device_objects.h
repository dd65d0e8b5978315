// The device and what start-up makes with it: the adapter, the device, its swap chain,
// back buffer, sub back buffer and depth surface, the screen and depth formats, and the
// capabilities the rest of the library reads; the steps that make them, the scene
// bracket, and the release of them all.
//
// The steps log their progress and failures as the start-up has always logged them. A
// failed step leaves what it made for StartDevicePath to release, which then gives the
// library to the software path.
#pragma once

#include <cstdint>

#include "media/platform/graphics_device.h"

struct DeviceObjects {
  plat::gfx::Adapter* Adapter;
  plat::gfx::Device* Device;
  plat::gfx::SwapChain* SwapChain;
  plat::gfx::Surface* BackBuffer;
  plat::gfx::Surface* SubBackBuffer;  // made on demand: a render target of the screen size
  plat::gfx::Surface* DepthStencil;
  // The depth surface's size: the smallest powers of two not below the screen's.
  int32_t DepthWidth, DepthHeight;
  uint32_t ScreenFormat;  // the back buffer's, read back after creation
  uint32_t DepthFormat;
  // The presentation interval the device was made with: 1 one, 0 immediate.
  int32_t PresentIntervalOne;
  plat::gfx::Caps Caps;
  int32_t HardwareVertexProcessing;  // the device was made with hardware (mixed) processing
  // Shader model 2.0: only with hardware vertex processing.
  int32_t VertexShader20, PixelShader20;
  int32_t BlendOperation;  // the device has blend operations
  int32_t MaxTextureSize;  // the smaller side; 256 for a side the device leaves 0
  int32_t InScene;
};

extern DeviceObjects g_deviceObjects;

// The device steps of the start-up, in their order. Each replaces an object it already
// holds; 0 or -1.
int CreateDirect3DObject();
int CreateDirect3DDevice();
int CreateZBuffer();
// Releases any sub back buffer and makes a new one; -1 at once without a device.
int CreateSubBackBuffer();

// The device path of the start-up: a borderless full screen's display mode, the three
// steps, then the shaders (and the vertex declarations when shaders are in use); the
// rendering path becomes 1. When a step fails
// every device object is released and forgotten: -1, and the library takes the software
// path.
int StartDevicePath();
// Releases and forgets the depth surface, sub back buffer, back buffer, swap chain, device
// and adapter; safe when some or all of them were never made.
void ReleaseDeviceObjects();

// The scene bracket, each idempotent. (EndDeviceScene is declared with the graphics
// entry points.)
int BeginDeviceScene();
