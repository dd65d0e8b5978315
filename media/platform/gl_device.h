// The graphics device over a GL context on the main window (internal to the platform
// layer and its tests).
//
// The adapter makes the context when it is opened and the device draws through it:
// textures with a shadow in their device format, render targets as RGBA8 textures with
// framebuffer objects stored top-down (row 0 at the top, as the library counts rows), so
// that only the present turns the picture over. The context lives while the adapter or a
// device made through it does; objects released later only give back their memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/platform/graphics_device.h"

namespace plat::gfx {

// Opens the adapter on the window's GL context: null (with the reason kept for
// GlContextFailure) when the window is not an SDL window, carries no GL, the context
// lacks an entry point, or, unless QZ_GL_SOFTWARE is 1, the machine has no GPU or the
// context is drawn by a software rasterizer.
Adapter* OpenGlAdapter(HWND window, const GlOptions& options);
// Why the last context could not be made or was given back ("" after one was kept).
std::string GlContextFailure();
// Whether the GL vendor and renderer strings name a rasterizer that runs on the
// processor (llvmpipe, softpipe, swrast and their kin) rather than a hardware device.
bool IsSoftwareRasterizer(const std::string& vendor, const std::string& renderer);
// QZ_GL_SOFTWARE=1: GL drawn by a software rasterizer serves as the device all the same.
bool SoftwareRasterizerAllowed();
// Whether this machine has a GPU that a GL driver could reach: a device node the user may
// open (/dev/dri, NVIDIA's control node, WSL's GPU node). Without one, every GL context
// would be drawn by the processor.
bool HardwareGlPossible();
// Whether windows are made for GL at all: where no context could be a hardware device,
// not even the GL library is loaded (its software rasterizer keeps threads and memory
// for the program's life once loaded), unless QZ_GL_SOFTWARE=1 asks for GL.
bool GlWindowWanted();
// The version string of the last context made.
std::string GlContextVersion();
// Whether a context of this device lives on the SDL window: the window's own surface
// must not be taken then (under X11 that ends the process).
bool GlContextLivesOn(const void* sdlWindow);
// A window closed while a context lives on it is hidden, and destroyed once the context
// goes: the device drawn through it stays whole (its textures, its targets, its presents)
// until the library releases it, as a device outlives its window. False, and nothing
// done, when no context lives on the window.
bool DeferWindowDestruction(void* sdlWindow);

// What the GL holds, read back as R, G, B, A rows top-down, for tests: a level of a
// texture, and the window image that presents keep.
bool ReadGlTextureLevel(Texture* texture, uint32_t level, std::vector<uint8_t>& rgba, int& width, int& height);
bool ReadGlWindowImage(Device* device, std::vector<uint8_t>& rgba, int& width, int& height);
// The texture-stage programs a device has made so far, for tests of their cache.
size_t GlStageProgramCount(Device* device);

// A frame drawn straight through GL into a GL device's render target, for benchmarks
// that weigh the device against GL itself: each draw's vertices as given (pre-transformed
// positions, the diffuse colour after them, the first coordinate set when the format has
// one) in one draw call each, through one fixed program that modulates one texture by
// the diffuse colour under one blend state, after a clear of the target, then the
// device's own present.
struct BareGlDraw {
  uint32_t fvf, type, primitives, stride;
  std::vector<uint8_t> vertices;
};

class BareGlFrame {
 public:
  explicit BareGlFrame(Device* device);
  ~BareGlFrame();
  BareGlFrame(const BareGlFrame&) = delete;
  BareGlFrame& operator=(const BareGlFrame&) = delete;
  // False when the device is not a GL device or the driver refused the program.
  bool Ready() const;
  // Draws the frame and presents it; false when not ready.
  bool Draw(const std::vector<BareGlDraw>& draws);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace plat::gfx
