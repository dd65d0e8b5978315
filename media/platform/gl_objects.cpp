// The GL device's surfaces: locks, uploads and read-backs.
#include "media/platform/gl_objects.h"

#include "media/platform/gl_device.h"

namespace plat::gfx::gl {

// Nothing happens when the context cannot be made current, and the shadow keeps the change.
// Otherwise the shadow rectangle is converted into packed RGBA8 rows (a 3 x 2 rectangle gives 24
// bytes), and these are written into this surface's level of the texture on unit 0.
void GlSurface::Upload(const Rect& r) {
  if (!ctx->Use()) return;
  std::vector<uint8_t> rgba(static_cast<size_t>(W(r)) * H(r) * 4);
  ConvertToRgba8(desc.Format, Pixel(r.left, r.top), pitch, rgba.data(), W(r) * 4, W(r), H(r));
  const gl::Functions& gl = ctx->gl;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  // Rows of W * 4 bytes are multiples of 4, so this alignment adds no padding.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexSubImage2D(GL_TEXTURE_2D, level, r.left, r.top, W(r), H(r), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The buffer is sized and zeroed before the context is checked, so a caller whose context is gone
// still gets a buffer of the right size.
void GlSurface::ReadRgba(const Rect& r, std::vector<uint8_t>& rgba) {
  rgba.assign(static_cast<size_t>(W(r)) * H(r) * 4, 0);
  if (!ctx->Use()) return;
  ctx->gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  ctx->gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  // Rows are kept top-down, so GL's row y is the library's row y.
  ctx->gl.ReadPixels(r.left, r.top, W(r), H(r), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Reading needed this target's framebuffer bound; the binding is handed back through the context
  // afterwards, as EnsureDepth also does.
  ctx->RebindTarget();
}

void GlSurface::WriteRgba(const Rect& r, const uint8_t* rgba) {
  if (!ctx->Use()) return;
  ctx->gl.ActiveTexture(GL_TEXTURE0);
  ctx->gl.BindTexture(GL_TEXTURE_2D, texture);
  ctx->gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Always level 0, unlike Upload, which writes the surface's own level.
  ctx->gl.TexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, W(r), H(r), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// The depth buffer is made once and kept; later calls return true without touching GL. It is
// 16-bit and the size of the whole surface.
bool GlSurface::EnsureDepth() {
  if (depth != 0) return true;
  if (!ctx->Use()) return false;
  const gl::Functions& gl = ctx->gl;
  gl.GenRenderbuffers(1, &depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(desc.Width),
                         static_cast<GLsizei>(desc.Height));
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // An incomplete framebuffer gets its attachment removed and the renderbuffer deleted. The fbo is
  // then left without depth, and the next call tries again.
  if (!complete) {
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.DeleteRenderbuffers(1, &depth);
    depth = 0;
  }
  ctx->RebindTarget();
  return complete;
}

// Refused when out is null, the surface is already locked or not lockable, or it is a depth
// surface. A null rect locks the whole surface; a given rect must have positive area inside it, so
// {0,0,0,4} is refused.
int32_t GlSurface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
  if (out == nullptr || locked || !lockable || kind == SurfaceKind::kDepth) return kErrInvalidCall;
  const Rect r = rect != nullptr ? *rect : Whole(desc.Width, desc.Height);
  if (!RectInside(r, desc.Width, desc.Height)) return kErrInvalidCall;
  // A target hands out a converted copy with pitch W * 4. Other kinds point into their own bytes
  // at the rectangle's corner, with the surface pitch, so writes land in place.
  if (kind == SurfaceKind::kTarget) {
    // A lockable target (the back buffer) is read back into a copy in its own format.
    std::vector<uint8_t> rgba;
    ReadRgba(r, rgba);
    lockCopy.assign(static_cast<size_t>(W(r)) * H(r) * 4, 0);
    ConvertFromRgba8(desc.Format, rgba.data(), W(r) * 4, lockCopy.data(), W(r) * 4, W(r), H(r));
    out->Pitch = W(r) * 4;
    out->Bits = lockCopy.data();
  } else {
    out->Pitch = pitch;
    out->Bits = Pixel(r.left, r.top);
  }
  locked = true;
  lockRect = r;
  lockFlags = flags;
  return kOk;
}

// A read-only lock changes nothing. A level uploads the locked rectangle, and a target converts
// its copy back and writes it. A plain surface needs nothing, since it was written in place.
int32_t GlSurface::UnlockRect() {
  if (!locked) return kErrInvalidCall;
  locked = false;
  if ((lockFlags & kLockReadOnly) != 0) return kOk;
  if (kind == SurfaceKind::kLevel) {
    Upload(lockRect);
  } else if (kind == SurfaceKind::kTarget) {
    std::vector<uint8_t> rgba(lockCopy.size());
    ConvertToRgba8(desc.Format, lockCopy.data(), W(lockRect) * 4, rgba.data(), W(lockRect) * 4, W(lockRect),
                   H(lockRect));
    WriteRgba(lockRect, rgba.data());
  }
  return kOk;
}


}  // namespace plat::gfx::gl

namespace plat::gfx {

using gl::GlSurface;
using gl::GlTexture;
using gl::SurfaceKind;
using gl::Whole;

// False for a null texture, a level out of range, a context that cannot be used, or an incomplete
// framebuffer; in the last case rgba holds zeros of the level's size. A target level is read
// through its own fbo. Any other level is attached at its mip level to a temporary fbo and read
// whole; the earlier binding is restored and the temporary fbo deleted.
bool ReadGlTextureLevel(Texture* t, uint32_t level, std::vector<uint8_t>& rgba, int& width, int& height) {
  auto* texture = static_cast<GlTexture*>(t);
  if (texture == nullptr || level >= texture->levels.size() || !texture->ctx->Use()) return false;
  GlSurface* surface = texture->levels[level];
  width = static_cast<int>(surface->desc.Width);
  height = static_cast<int>(surface->desc.Height);
  if (surface->kind == SurfaceKind::kTarget) {
    surface->ReadRgba(Whole(surface->desc.Width, surface->desc.Height), rgba);
    return true;
  }
  const gl::Functions& gl = texture->ctx->gl;
  GLint bound = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  GLuint fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, surface->level);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  if (complete) {
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  gl.DeleteFramebuffers(1, &fbo);
  return complete;
}

}  // namespace plat::gfx
