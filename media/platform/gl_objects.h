// The GL device's surfaces, textures and buffers (internal to the GL device).
//
// A surface is one of four kinds: a level of an ordinary texture (a shadow in its
// device format, converted and uploaded on unlock), a render target (an RGBA8 texture
// with a framebuffer object, rows stored top-down), a depth surface (a descriptor: targets
// get depth of their own size when needed) or a plain surface (bytes on the processor).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/platform/device_pixels.h"
#include "media/platform/gl_context.h"
#include "media/platform/gl_texels.h"

namespace plat::gfx::gl {

inline bool RectInside(const Rect& r, uint32_t width, uint32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int64_t{width} &&
         r.bottom <= int64_t{height};
}

// A rectangle of no area (no width or no height, never a negative one) on a surface of
// this size.
inline bool EmptyRectOn(const Rect& r, uint32_t width, uint32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= int64_t{width} &&
         r.bottom <= int64_t{height} && (r.left == r.right || r.top == r.bottom);
}

inline Rect Whole(uint32_t width, uint32_t height) {
  return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

inline int32_t W(const Rect& r) { return r.right - r.left; }
inline int32_t H(const Rect& r) { return r.bottom - r.top; }

enum class SurfaceKind { kLevel, kTarget, kDepth, kMemory };

class GlTexture;

class GlSurface final : public Surface {
 public:
  GlSurface(std::shared_ptr<GlContext> context, const SurfaceDesc& desc, SurfaceKind kind, bool lockable)
      : ctx(std::move(context)), desc(desc), kind(kind), lockable(lockable), layout(FindPixelLayout(desc.Format)) {
    if (kind == SurfaceKind::kLevel || kind == SurfaceKind::kMemory) {
      pitch = SurfacePitch(*layout, desc.Width);
      bytes.assign(SurfaceBytes(*layout, desc.Width, desc.Height), 0);
    }
  }
  ~GlSurface() {
    ctx->Forget(this);
    if (!ctx->Use()) return;
    if (fbo != 0) ctx->gl.DeleteFramebuffers(1, &fbo);
    if (depth != 0) ctx->gl.DeleteRenderbuffers(1, &depth);
    if (ownsTexture && texture != 0) ctx->gl.DeleteTextures(1, &texture);
  }

  int32_t GetDesc(SurfaceDesc* out) override {
    if (out == nullptr) return kErrInvalidCall;
    *out = desc;
    return kOk;
  }
  int32_t LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) override;
  int32_t UnlockRect() override;
  void Release() override {
    if (!owned) delete this;
  }

  uint8_t* Pixel(int32_t x, int32_t y) {
    return bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * layout->bytesPerPixel;
  }
  const DevicePixelLayout& Layout() const { return *layout; }
  // Converts a rectangle of the shadow and puts it into the level.
  void Upload(const Rect& r);
  // Reads a rectangle of a target as R, G, B, A rows; the framebuffer bound afterwards is
  // the caller's to set.
  void ReadRgba(const Rect& r, std::vector<uint8_t>& rgba);
  // Writes R, G, B, A rows into a rectangle of a target.
  void WriteRgba(const Rect& r, const uint8_t* rgba);
  // A depth buffer of the target's size, made when first needed; false when the driver
  // refuses it.
  bool EnsureDepth();

  std::shared_ptr<GlContext> ctx;
  SurfaceDesc desc;
  SurfaceKind kind;
  bool lockable;
  const DevicePixelLayout* layout;  // every format a surface is made in has one
  bool owned = false;  // belongs to a texture or the device; Release() only lets go
  bool ownsTexture = false;
  GLuint texture = 0;  // the level's texture, or the target's own
  GLint level = 0;
  GLuint fbo = 0, depth = 0;
  int32_t pitch = 0;
  std::vector<uint8_t> bytes;  // shadow or plain pixels
  bool locked = false;
  Rect lockRect{};
  uint32_t lockFlags = 0;
  std::vector<uint8_t> lockCopy;  // a locked target's pixels in its format
};


class GlTexture final : public Texture {
 public:
  explicit GlTexture(std::shared_ptr<GlContext> context) : ctx(std::move(context)) {}
  ~GlTexture() {
    ctx->Forget(this);
    for (GlSurface* level : levels) delete level;
    if (name != 0 && !renderTarget && ctx->Use()) ctx->gl.DeleteTextures(1, &name);
  }

  uint32_t GetLevelCount() override { return static_cast<uint32_t>(levels.size()); }
  int32_t GetLevelDesc(uint32_t level, SurfaceDesc* desc) override {
    if (level >= levels.size() || desc == nullptr) return kErrInvalidCall;
    *desc = levels[level]->desc;
    return kOk;
  }
  int32_t GetSurfaceLevel(uint32_t level, Surface** surface) override {
    if (surface == nullptr) return kErrInvalidCall;
    *surface = level < levels.size() ? levels[level] : nullptr;
    return *surface != nullptr ? kOk : kErrInvalidCall;
  }
  int32_t LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) override {
    return level < levels.size() ? levels[level]->LockRect(locked, rect, flags) : kErrInvalidCall;
  }
  int32_t UnlockRect(uint32_t level) override {
    return level < levels.size() ? levels[level]->UnlockRect() : kErrInvalidCall;
  }
  void Release() override { delete this; }

  std::shared_ptr<GlContext> ctx;
  GLuint name = 0;
  bool renderTarget = false;  // the level's surface owns the GL texture
  // Sampling with a mipmap filter needs every level down to 1 x 1: a texture without
  // them samples black.
  bool wholeChain = false;
  std::vector<GlSurface*> levels;
};

// Memory of the device: vertex and index buffers are read by the draws from here.
class GlBuffer final : public Buffer {
 public:
  explicit GlBuffer(uint32_t length) : bytes(length) {}
  int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override {
    if (data != nullptr) *data = nullptr;
    if (data == nullptr || locked || uint64_t{offset} + size > bytes.size()) return kErrInvalidCall;
    *data = bytes.data() + offset;
    locked = true;
    return kOk;
  }
  int32_t Unlock() override {
    if (!locked) return kErrInvalidCall;
    locked = false;
    return kOk;
  }
  void Release() override { delete this; }
  std::vector<uint8_t> bytes;
  bool locked = false;
};


}  // namespace plat::gfx::gl
