// The GL context a device draws through (internal to the GL device).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "media/platform/gl_functions.h"
#include "media/platform/graphics_device.h"

namespace plat::gfx {

// The context with its entry points, shared by the adapter, its devices and their objects.
struct GlContext {
  HWND window = nullptr;
  SDL_Window* sdlWindow = nullptr;
  SDL_GLContext context = nullptr;
  bool es = false;
  gl::Functions gl{};
  int holders = 0;  // the adapter and the devices; the context goes with the last
  GLint maxTextureSize = 0;
  std::string vendor, renderer;

  bool Alive() const { return context != nullptr; }
  // Makes the context current when another one is; false once it is gone.
  bool Use();
  void Hold() { ++holders; }
  void LetGo();
};

// The device of a context (gl_device.cpp).
int32_t CreateGlDevice(const std::shared_ptr<GlContext>& context, const PresentParameters& parameters,
                       const Caps& caps, Device** device);

}  // namespace plat::gfx
