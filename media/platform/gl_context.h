// The GL context a device draws through (internal to the GL device).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "media/platform/gl_functions.h"
#include "media/platform/graphics_device.h"

namespace plat::gfx {

// What a device keeps of the objects made through it (its render target, depth surface,
// textures): told when one goes, so that nothing is kept of it.
class GlObjectWatcher {
 public:
  virtual void Forget(const void* object) = 0;

 protected:
  ~GlObjectWatcher() = default;
};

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

  // The framebuffer of the render target the device draws into: an object that binds
  // another one for a moment binds this one again.
  GLuint targetFramebuffer = 0;
  std::vector<GlObjectWatcher*> watchers;

  bool Alive() const { return context != nullptr; }
  void Forget(const void* object) {
    for (GlObjectWatcher* watcher : watchers) watcher->Forget(object);
  }
  void RebindTarget() {
    if (context != nullptr) gl.BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
  }
  // Makes the context current when another one is; false once it is gone.
  bool Use();
  void Hold() { ++holders; }
  void LetGo();
};

// The device of a context (gl_device.cpp).
int32_t CreateGlDevice(const std::shared_ptr<GlContext>& context, const PresentParameters& parameters,
                       const Caps& caps, Device** device);
// The context of a GL device, and the size of the render target it draws into; null for
// a device that is not one.
std::shared_ptr<GlContext> GlDeviceContext(Device* device, uint32_t& width, uint32_t& height);

}  // namespace plat::gfx
