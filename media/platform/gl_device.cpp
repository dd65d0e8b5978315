// The GL device: its resources, the fills, clears, copies and read-backs between them,
// and the present into the window, paced to the refresh.
//
// Copies (StretchRect, the present) draw a quad with one small program that picks, for
// each destination pixel, the source pixel under its centre, worked out in whole numbers
// from the fragment's position: the same pixel a processor copy picks, on every driver,
// and with nothing left to the rounding of interpolated texture coordinates.
//
// Copies and clears set the GL state they need (program, bound texture, viewport, scissor,
// colour mask) and leave the current render target's framebuffer bound again; draws set
// their own state before they draw.
//
// Draws: render, sampler and texture-stage states wait in the device until a draw reads
// them. Each draw streams its vertices once (gl_vertices.h) and draws them with the
// program of its texture stages (gl_stage_programs.h), blending by glBlendFunc and
// glBlendEquation, depth-tested only with a depth surface, clipped by a scissor to the
// viewport over a viewport of the whole target. Lighting, fog, material, lights and
// transforms are kept only: the device draws pre-transformed vertices.
#include "media/platform/gl_device.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "media/platform/debug_output.h"
#include "media/platform/device_pixels.h"
#include "media/platform/frame_pacer.h"
#include "media/platform/gl_context.h"
#include "media/platform/gl_draw_states.h"
#include "media/platform/gl_objects.h"
#include "media/platform/gl_stage_programs.h"
#include "media/platform/gl_texels.h"
#include "media/platform/gl_vertices.h"

namespace plat::gfx {

namespace {

using gl::GlBuffer;
using gl::GlSurface;
using gl::GlTexture;
using gl::EmptyRectOn;
using gl::H;
using gl::ProgramKey;
using gl::StageProgram;
using gl::RectInside;
using gl::SurfaceKind;
using gl::W;
using gl::Whole;

// The vertex stage places the quad; the fragment stage finds the source pixel of each
// destination pixel: column sx = left + floor((2x + 1) * source width / (2 * dest width)),
// rows alike, in whole numbers that floats hold exactly (below 2^24), so the division's
// own rounding is corrected rather than trusted.
constexpr const char* kCopyVertexShader = R"(
attribute vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }
)";

constexpr const char* kCopyFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D uSource;
uniform vec4 uSourceRect;  // left, top, width, height in source texels
uniform vec4 uDestRect;    // left, top, width, height in target pixels, rows from the top
uniform vec4 uSizes;       // source width and height, target height, rows from the bottom (1)
float FloorDiv(float n, float d) {
  float q = floor(n / d);
  if (q * d > n) {
    q -= 1.0;
  } else if ((q + 1.0) * d <= n) {
    q += 1.0;
  }
  return q;
}
void main() {
  float row = floor(gl_FragCoord.y);
  if (uSizes.w > 0.5) row = uSizes.z - 1.0 - row;
  float x = floor(gl_FragCoord.x) - uDestRect.x;
  float y = row - uDestRect.y;
  float sx = uSourceRect.x + FloorDiv((2.0 * x + 1.0) * uSourceRect.z, 2.0 * uDestRect.z);
  float sy = uSourceRect.y + FloorDiv((2.0 * y + 1.0) * uSourceRect.w, 2.0 * uDestRect.w);
  gl_FragColor = texture2D(uSource, vec2((sx + 0.5) / uSizes.x, (sy + 0.5) / uSizes.y));
}
)";


class GlDeviceImpl;

class GlSwapChain final : public SwapChain {
 public:
  explicit GlSwapChain(GlDeviceImpl* device) : device_(device) {}
  int32_t Present(const Rect* source, const Rect* dest, HWND overrideWindow, uint32_t flags) override;
  void Release() override {}  // belongs to the device

 private:
  GlDeviceImpl* device_;
};

GLuint CompileShader(const gl::Functions& gl, GLenum type, const char* source) {
  const GLuint shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[512] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    DebugOutput((std::string("GL device: copy shader: ") + log + "\n").c_str());
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

class GlDeviceImpl final : public Device, public GlObjectWatcher {
 public:
  GlDeviceImpl(std::shared_ptr<GlContext> context, const PresentParameters& parameters, const Caps& caps)
      : ctx_(std::move(context)), parameters_(parameters), caps_(caps), swapChain_(this),
        programs_(std::make_unique<gl::StageProgramCache>(*ctx_)) {
    ctx_->Hold();
    ctx_->watchers.push_back(this);
    states_.SetDefaults();
  }
  ~GlDeviceImpl() {
    std::erase(ctx_->watchers, static_cast<GlObjectWatcher*>(this));
    delete backBuffer_;
    if (ctx_->Use()) {
      const gl::Functions& gl = ctx_->gl;
      gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
      if (windowFbo_ != 0) gl.DeleteFramebuffers(1, &windowFbo_);
      if (windowTexture_ != 0) gl.DeleteTextures(1, &windowTexture_);
      if (program_ != 0) gl.DeleteProgram(program_);
      if (streamBuffer_ != 0) gl.DeleteBuffers(1, &streamBuffer_);
    }
    programs_.reset();  // while the context lives
    // A full-screen device gives the desktop its own mode back.
    if (!parameters_.Windowed && ctx_->window != nullptr) ChangeDisplayMode(ctx_->window, nullptr);
    ctx_->LetGo();
  }

  // The copy program, the back buffer and the pacing; false when the driver refuses one.
  bool Start() {
    const gl::Functions& gl = ctx_->gl;
    const GLuint vs = CompileShader(gl, GL_VERTEX_SHADER, kCopyVertexShader);
    const GLuint fs = CompileShader(gl, GL_FRAGMENT_SHADER, kCopyFragmentShader);
    if (vs != 0 && fs != 0) {
      program_ = gl.CreateProgram();
      gl.AttachShader(program_, vs);
      gl.AttachShader(program_, fs);
      gl.BindAttribLocation(program_, 0, "aPosition");
      gl.LinkProgram(program_);
      GLint linked = 0;
      gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
      if (linked == 0) {
        gl.DeleteProgram(program_);
        program_ = 0;
      }
    }
    if (vs != 0) gl.DeleteShader(vs);
    if (fs != 0) gl.DeleteShader(fs);
    if (program_ == 0) return false;
    uSource_ = gl.GetUniformLocation(program_, "uSource");
    uSourceRect_ = gl.GetUniformLocation(program_, "uSourceRect");
    uDestRect_ = gl.GetUniformLocation(program_, "uDestRect");
    uSizes_ = gl.GetUniformLocation(program_, "uSizes");

    backBuffer_ = MakeTarget(parameters_.BackBufferWidth, parameters_.BackBufferHeight, parameters_.BackBufferFormat,
                             (parameters_.Flags & kPresentFlagLockableBackBuffer) != 0);
    if (backBuffer_ == nullptr) return false;
    backBuffer_->owned = true;
    target_ = backBuffer_;
    viewport_ = {0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
    // Where the display has no blank to wait for (the offscreen driver, Xvfb) the request
    // fails or the swap comes back at once; the present then keeps to the clock itself.
    const bool intervalOne = parameters_.PresentationInterval == kPresentIntervalOne;
    const bool inForce = SDL_GL_SetSwapInterval(intervalOne ? 1 : 0) == 0 && SDL_GL_GetSwapInterval() == 1;
    pacer_ = std::make_unique<FramePacer>(intervalOne, intervalOne && inForce);
    BindTarget(target_);
    return true;
  }

  // --- scene and present ---
  int32_t BeginScene() override {
    if (inScene_) return kErrInvalidCall;
    inScene_ = true;
    return kOk;
  }
  int32_t EndScene() override {
    if (!inScene_) return kErrInvalidCall;
    inScene_ = false;
    return kOk;
  }
  int32_t Present(const Rect* source, const Rect* dest, HWND) override { return PresentFrame(source, dest); }

  // Draws the back buffer's source rectangle into the destination rectangle of the window
  // image, which keeps what earlier presents left elsewhere, shows that image turned
  // upright on the window, and keeps to the refresh with interval one (frame_pacer.h). A
  // display that went away is not reported: the frame is simply not shown.
  //
  // An empty source rectangle on the back buffer copies nothing, and the window is still
  // shown as its image holds it: the window's paint presents the rectangle it was given,
  // which is empty when the window was validated before that paint came (the default
  // window procedure validates, and a hook may call it first), and an X window that was
  // uncovered has lost its pixels all the same.
  int32_t PresentFrame(const Rect* source, const Rect* dest) {
    if (inScene_) return kErrInvalidCall;
    const uint32_t backWidth = backBuffer_->desc.Width, backHeight = backBuffer_->desc.Height;
    const Rect s = source != nullptr ? *source : Whole(backWidth, backHeight);
    const bool copies = W(s) != 0 && H(s) != 0;
    if (copies ? !RectInside(s, backWidth, backHeight) : !EmptyRectOn(s, backWidth, backHeight)) {
      return kErrInvalidCall;
    }
    bool shown = false;
    if (ctx_->Use()) {
      int width = 0, height = 0;
      SDL_GL_GetDrawableSize(ctx_->sdlWindow, &width, &height);
      if (width > 0 && height > 0 && EnsureWindowImage(width, height)) {
        const Rect whole = Whole(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        const Rect d = dest != nullptr ? *dest : whole;
        if (copies && W(d) > 0 && H(d) > 0) {
          ctx_->gl.BindFramebuffer(GL_FRAMEBUFFER, windowFbo_);
          DrawCopyQuad(backBuffer_->texture, backBuffer_->desc.Width, backBuffer_->desc.Height, s, width, height, d, false,
               true);
        }
        ctx_->gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawCopyQuad(windowTexture_, width, height, whole, width, height, whole, true, true);
        shown = true;
      }
    }
    pacer_->Present([&] {
      if (shown) SDL_GL_SwapWindow(ctx_->sdlWindow);
    });
    if (shown) BindTarget(target_);
    return kOk;
  }

  int32_t GetSwapChain(uint32_t index, SwapChain** chain) override {
    if (chain == nullptr) return kErrInvalidCall;
    *chain = index == 0 ? &swapChain_ : nullptr;
    return index == 0 ? kOk : kErrInvalidCall;
  }
  int32_t GetBackBuffer(uint32_t chain, uint32_t index, uint32_t, Surface** surface) override {
    if (surface == nullptr) return kErrInvalidCall;
    *surface = chain == 0 && index == 0 ? backBuffer_ : nullptr;
    return *surface != nullptr ? kOk : kErrInvalidCall;
  }
  int32_t GetDeviceCaps(Caps* caps) override {
    if (caps == nullptr) return kErrInvalidCall;
    *caps = caps_;
    return kOk;
  }
  int32_t SetDialogBoxMode(int32_t) override { return kOk; }

  // --- resources ---
  int32_t CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                        uint32_t pool, Texture** texture) override {
    if (texture == nullptr) return kErrInvalidCall;
    *texture = nullptr;
    if (!IsGlTextureFormat(format)) return kErrNotAvailable;
    if (!FitsTexture(width, height)) return kErrInvalidCall;
    const bool renderTarget = (usage & kUsageRenderTarget) != 0;
    if (renderTarget && (pool != kPoolDefault || !IsGlTargetFormat(format))) return kErrInvalidCall;
    uint32_t chain = 1;
    while ((width >> chain) != 0 || (height >> chain) != 0) ++chain;
    // A render-target texture has its first level only: framebuffer objects of ES 2 take
    // no other.
    if (levels == 0) levels = renderTarget ? 1 : chain;
    if (levels > chain || (renderTarget && levels != 1)) return kErrInvalidCall;
    if (!ctx_->Use()) return kErrNotAvailable;

    struct Rebind {
      GlContext& c;
      ~Rebind() { c.RebindTarget(); }
    } rebind{*ctx_};
    auto made = std::make_unique<GlTexture>(ctx_);
    made->renderTarget = renderTarget;
    made->wholeChain = levels == chain;
    if (renderTarget) {
      GlSurface* level = MakeTarget(width, height, format, false, kUsageRenderTarget);
      if (level == nullptr) return kErrOutOfVideoMemory;
      level->owned = true;
      made->name = level->texture;
      made->levels.push_back(level);
    } else {
      const gl::Functions& gl = ctx_->gl;
      gl.GetError();
      made->name = NewTexture();
      const bool lockable = pool != kPoolDefault || (usage & kUsageDynamic) != 0;
      for (uint32_t l = 0; l < levels; ++l) {
        const SurfaceDesc desc{format, kResourceSurface, usage, pool, kMultisampleNone, 0,
                               std::max(1u, width >> l), std::max(1u, height >> l)};
        auto* level = new GlSurface(ctx_, desc, SurfaceKind::kLevel, lockable);
        level->owned = true;
        level->texture = made->name;
        level->level = static_cast<GLint>(l);
        made->levels.push_back(level);
        // The level starts as its zeroed shadow reads.
        std::vector<uint8_t> rgba(static_cast<size_t>(desc.Width) * desc.Height * 4);
        ConvertToRgba8(format, level->bytes.data(), level->pitch, rgba.data(), desc.Width * 4, desc.Width,
                       desc.Height);
        gl.TexImage2D(GL_TEXTURE_2D, level->level, GL_RGBA, desc.Width, desc.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      rgba.data());
      }
      if (gl.GetError() != GL_NO_ERROR) return kErrOutOfVideoMemory;
    }
    *texture = made.release();
    return kOk;
  }
  int32_t CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t, uint32_t, int32_t lockable,
                             Surface** surface) override {
    if (surface == nullptr) return kErrInvalidCall;
    *surface = nullptr;
    if (!IsGlTargetFormat(format)) return kErrNotAvailable;
    if (!FitsTexture(width, height)) return kErrInvalidCall;
    if (!ctx_->Use()) return kErrNotAvailable;
    GlSurface* made = MakeTarget(width, height, format, lockable != 0, kUsageRenderTarget);
    BindTarget(target_);
    if (made == nullptr) return kErrOutOfVideoMemory;
    *surface = made;
    return kOk;
  }
  int32_t CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t, uint32_t, int32_t,
                                    Surface** surface) override {
    if (surface == nullptr) return kErrInvalidCall;
    *surface = nullptr;
    if (format != kFmtD16) return kErrNotAvailable;
    if (width == 0 || height == 0) return kErrInvalidCall;
    *surface = new GlSurface(ctx_, {format, kResourceSurface, kUsageDepthStencil, kPoolDefault, kMultisampleNone, 0,
                                    width, height},
                             SurfaceKind::kDepth, false);
    return kOk;
  }
  int32_t CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                      Surface** surface) override {
    if (surface == nullptr) return kErrInvalidCall;
    *surface = nullptr;
    const DevicePixelLayout* layout = FindPixelLayout(format);
    if (layout == nullptr || !layout->rgb || width == 0 || height == 0 || pool == kPoolManaged) {
      return kErrInvalidCall;
    }
    *surface = new GlSurface(ctx_, {format, kResourceSurface, 0, pool, kMultisampleNone, 0, width, height},
                             SurfaceKind::kMemory, true);
    return kOk;
  }
  int32_t CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t, Buffer** buffer) override {
    return MakeBuffer(length, buffer);
  }
  int32_t CreateIndexBuffer(uint32_t length, uint32_t, uint32_t format, uint32_t, Buffer** buffer) override {
    if (format != kFmtIndex16 && format != kFmtIndex32) {
      if (buffer != nullptr) *buffer = nullptr;
      return kErrInvalidCall;
    }
    return MakeBuffer(length, buffer);
  }
  // The device has no shader model: no shaders of the library's own code and no vertex
  // declarations for them.
  int32_t CreateVertexShader(const void*, uint32_t, VertexShader** shader) override {
    if (shader != nullptr) *shader = nullptr;
    return kErrNotAvailable;
  }
  int32_t CreatePixelShader(const void*, uint32_t, PixelShader** shader) override {
    if (shader != nullptr) *shader = nullptr;
    return kErrNotAvailable;
  }
  int32_t CreateVertexDeclaration(const VertexElement*, VertexDeclaration** declaration) override {
    if (declaration != nullptr) *declaration = nullptr;
    return kErrNotAvailable;
  }

  // --- pixels ---
  // Clears the rectangles (all of the viewport when none) of render target 0, cut to the
  // viewport. Planes the target does not have (stencil; depth while no depth surface is
  // set) are left alone.
  int32_t Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t) override {
    if (count != 0 && rects == nullptr) return kErrInvalidCall;
    const bool colour = (flags & kClearTarget) != 0;
    const bool depth = (flags & kClearZBuffer) != 0 && depth_ != nullptr;
    if (!colour && !depth) return kOk;
    const Rect view{static_cast<int32_t>(viewport_.X), static_cast<int32_t>(viewport_.Y),
                    static_cast<int32_t>(viewport_.X + viewport_.Width),
                    static_cast<int32_t>(viewport_.Y + viewport_.Height)};
    if (count == 0) {
      ClearTargetRect(target_, view, colour, color, depth, z);
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        const Rect r{std::max(rects[i].left, view.left), std::max(rects[i].top, view.top),
                     std::min(rects[i].right, view.right), std::min(rects[i].bottom, view.bottom)};
        if (r.left < r.right && r.top < r.bottom) ClearTargetRect(target_, r, colour, color, depth, z);
      }
    }
    return kOk;
  }
  // Fills a rectangle of a render target or a plain surface in video memory, whatever the
  // viewport and scissor say.
  int32_t ColorFill(Surface* s, const Rect* rect, uint32_t color) override {
    auto* surface = static_cast<GlSurface*>(s);
    if (surface == nullptr || surface->desc.Pool != kPoolDefault) return kErrInvalidCall;
    const Rect r = rect != nullptr ? *rect : Whole(surface->desc.Width, surface->desc.Height);
    if (!RectInside(r, surface->desc.Width, surface->desc.Height)) return kErrInvalidCall;
    if (surface->kind == SurfaceKind::kTarget) {
      ClearTargetRect(surface, r, true, color, false, 0.0f);
      return kOk;
    }
    if (surface->kind != SurfaceKind::kMemory) return kErrInvalidCall;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) WritePixelArgb(surface->Layout(), surface->Pixel(x, y), color);
    }
    return kOk;
  }
  // Copies between render targets, each destination pixel taking the source pixel under
  // its centre (the filter is not applied). Both must be targets, and different ones: a
  // target cannot be read while it is drawn.
  int32_t StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                      uint32_t) override {
    auto* from = static_cast<GlSurface*>(source);
    auto* to = static_cast<GlSurface*>(dest);
    if (from == nullptr || to == nullptr || from == to || from->kind != SurfaceKind::kTarget ||
        to->kind != SurfaceKind::kTarget) {
      return kErrInvalidCall;
    }
    const Rect s = sourceRect != nullptr ? *sourceRect : Whole(from->desc.Width, from->desc.Height);
    const Rect d = destRect != nullptr ? *destRect : Whole(to->desc.Width, to->desc.Height);
    if (!RectInside(s, from->desc.Width, from->desc.Height) || !RectInside(d, to->desc.Width, to->desc.Height)) {
      return kErrInvalidCall;
    }
    if (!ctx_->Use()) return kOk;
    ctx_->gl.BindFramebuffer(GL_FRAMEBUFFER, to->fbo);
    DrawCopyQuad(from->texture, from->desc.Width, from->desc.Height, s, to->desc.Width, to->desc.Height, d, false,
         WritesAlpha(to));
    BindTarget(target_);
    return kOk;
  }
  // Puts a rectangle of a plain surface in system memory into a surface in video memory
  // of the same format: a render target or a texture level.
  int32_t UpdateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const Point* destPoint) override {
    auto* from = static_cast<GlSurface*>(source);
    auto* to = static_cast<GlSurface*>(dest);
    if (from == nullptr || to == nullptr || from->kind != SurfaceKind::kMemory ||
        from->desc.Pool != kPoolSystemMem || to->desc.Pool != kPoolDefault || from->desc.Format != to->desc.Format ||
        (to->kind != SurfaceKind::kTarget && to->kind != SurfaceKind::kLevel)) {
      return kErrInvalidCall;
    }
    const Rect s = sourceRect != nullptr ? *sourceRect : Whole(from->desc.Width, from->desc.Height);
    const Point p = destPoint != nullptr ? *destPoint : Point{0, 0};
    const Rect d{p.x, p.y, p.x + W(s), p.y + H(s)};
    if (!RectInside(s, from->desc.Width, from->desc.Height) || !RectInside(d, to->desc.Width, to->desc.Height)) {
      return kErrInvalidCall;
    }
    const size_t rowBytes = static_cast<size_t>(W(s)) * from->Layout().bytesPerPixel;
    if (to->kind == SurfaceKind::kLevel) {
      for (int32_t y = 0; y < H(s); ++y) std::memcpy(to->Pixel(d.left, d.top + y), from->Pixel(s.left, s.top + y), rowBytes);
      to->Upload(d);
    } else {
      std::vector<uint8_t> rgba(static_cast<size_t>(W(s)) * H(s) * 4);
      ConvertToRgba8(from->desc.Format, from->Pixel(s.left, s.top), from->pitch, rgba.data(), W(s) * 4, W(s), H(s));
      to->WriteRgba(d, rgba.data());
    }
    BindTarget(target_);
    return kOk;
  }
  // Reads a render target whole into a plain surface in system memory of its size and
  // format.
  int32_t GetRenderTargetData(Surface* renderTarget, Surface* dest) override {
    auto* from = static_cast<GlSurface*>(renderTarget);
    auto* to = static_cast<GlSurface*>(dest);
    if (from == nullptr || to == nullptr || from->kind != SurfaceKind::kTarget || to->kind != SurfaceKind::kMemory ||
        to->desc.Pool != kPoolSystemMem || from->desc.Format != to->desc.Format ||
        from->desc.Width != to->desc.Width || from->desc.Height != to->desc.Height) {
      return kErrInvalidCall;
    }
    std::vector<uint8_t> rgba;
    from->ReadRgba(Whole(from->desc.Width, from->desc.Height), rgba);
    ConvertFromRgba8(to->desc.Format, rgba.data(), static_cast<ptrdiff_t>(from->desc.Width) * 4, to->bytes.data(),
                     to->pitch, static_cast<int>(from->desc.Width), static_cast<int>(from->desc.Height));
    BindTarget(target_);
    return kOk;
  }

  // --- targets ---
  int32_t SetRenderTarget(uint32_t index, Surface* s) override {
    auto* surface = static_cast<GlSurface*>(s);
    if (index != 0 || surface == nullptr || surface->kind != SurfaceKind::kTarget) return kErrInvalidCall;
    target_ = surface;
    viewport_ = {0, 0, surface->desc.Width, surface->desc.Height, 0.0f, 1.0f};
    BindTarget(target_);
    return kOk;
  }
  int32_t SetDepthStencilSurface(Surface* s) override {
    auto* surface = static_cast<GlSurface*>(s);
    if (surface != nullptr && surface->kind != SurfaceKind::kDepth) return kErrInvalidCall;
    depth_ = surface;
    return kOk;
  }
  int32_t SetViewport(const Viewport* viewport) override {
    if (viewport == nullptr) return kErrInvalidCall;
    if (uint64_t{viewport->X} + viewport->Width > target_->desc.Width ||
        uint64_t{viewport->Y} + viewport->Height > target_->desc.Height) {
      return kErrInvalidCall;
    }
    viewport_ = *viewport;
    return kOk;
  }
  int32_t SetScissorRect(const Rect* rect) override {
    if (rect == nullptr) return kErrInvalidCall;
    scissor_ = *rect;
    return kOk;
  }

  // --- states: kept for the draws ---
  int32_t SetRenderState(uint32_t state, uint32_t value) override {
    if (state >= std::size(states_.render)) return kErrInvalidCall;
    states_.render[state] = value;
    return kOk;
  }
  int32_t SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
    if (sampler >= std::size(states_.sampler) || type >= std::size(states_.sampler[0])) return kErrInvalidCall;
    states_.sampler[sampler][type] = value;
    return kOk;
  }
  int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    if (stage >= std::size(states_.stage) || type >= std::size(states_.stage[0])) return kErrInvalidCall;
    states_.stage[stage][type] = value;
    return kOk;
  }
  int32_t SetTexture(uint32_t stage, Texture* texture) override {
    if (stage >= std::size(textures_)) return kErrInvalidCall;
    textures_[stage] = static_cast<GlTexture*>(texture);
    return kOk;
  }
  int32_t SetTransform(uint32_t, const float* matrix) override { return matrix != nullptr ? kOk : kErrInvalidCall; }
  int32_t SetLight(uint32_t, const Light* light) override { return light != nullptr ? kOk : kErrInvalidCall; }
  int32_t LightEnable(uint32_t, int32_t) override { return kOk; }
  int32_t SetMaterial(const Material* material) override { return material != nullptr ? kOk : kErrInvalidCall; }
  int32_t SetVertexShader(VertexShader* shader) override { return shader == nullptr ? kOk : kErrInvalidCall; }
  int32_t SetPixelShader(PixelShader* shader) override { return shader == nullptr ? kOk : kErrInvalidCall; }
  int32_t SetVertexDeclaration(VertexDeclaration* declaration) override {
    return declaration == nullptr ? kOk : kErrInvalidCall;
  }
  int32_t SetFVF(uint32_t fvf) override {
    fvf_ = fvf;
    return kOk;
  }
  int32_t SetVertexShaderConstantF(uint32_t, const float* data, uint32_t) override { return Given(data); }
  int32_t SetVertexShaderConstantI(uint32_t, const int32_t* data, uint32_t) override { return Given(data); }
  int32_t SetVertexShaderConstantB(uint32_t, const int32_t* data, uint32_t) override { return Given(data); }
  int32_t SetPixelShaderConstantF(uint32_t, const float* data, uint32_t) override { return Given(data); }
  int32_t SetPixelShaderConstantI(uint32_t, const int32_t* data, uint32_t) override { return Given(data); }
  int32_t SetPixelShaderConstantB(uint32_t, const int32_t* data, uint32_t) override { return Given(data); }

  // --- draws ---
  // Refused as the recording device refuses them: outside a scene, of no primitive, with
  // no vertices, or with an index outside the vertices named. Vertices must be
  // pre-transformed and at least as long as their format says.
  int32_t DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) override {
    gl::VertexFormat format;
    if (!DrawValid(type, count, vertices, stride, format)) return kErrInvalidCall;
    gl::VertexSource source{static_cast<const uint8_t*>(vertices), stride, nullptr, 2};
    return DrawStream(type, count, source, format);
  }
  int32_t DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount, uint32_t count,
                                 const void* indices, uint32_t indexFormat, const void* vertices,
                                 uint32_t stride) override {
    gl::VertexFormat format;
    if (!DrawValid(type, count, vertices, stride, format) || vertexCount == 0 || indices == nullptr ||
        (indexFormat != kFmtIndex16 && indexFormat != kFmtIndex32)) {
      return kErrInvalidCall;
    }
    gl::VertexSource source{static_cast<const uint8_t*>(vertices), stride, static_cast<const uint8_t*>(indices),
                            indexFormat == kFmtIndex32 ? 4 : 2};
    const uint64_t end = uint64_t{minIndex} + vertexCount;
    const uint32_t indexCount = gl::IndicesOf(type, count);
    for (uint32_t i = 0; i < indexCount; ++i) {
      uint32_t index = 0;
      std::memcpy(&index, source.indices + static_cast<size_t>(i) * source.indexBytes, source.indexBytes);
      if (index < minIndex || index >= end) return kErrInvalidCall;
    }
    return DrawStream(type, count, source, format);
  }

  void Release() override { delete this; }

  // A render target released while set goes back to the back buffer, as a device that
  // kept no hold on it would have to draw somewhere.
  void Forget(const void* object) override {
    if (object == depth_) depth_ = nullptr;
    for (GlTexture*& t : textures_) {
      if (t == object) t = nullptr;
    }
    if (object == target_ && object != backBuffer_) {
      target_ = backBuffer_;
      viewport_ = {0, 0, backBuffer_->desc.Width, backBuffer_->desc.Height, 0.0f, 1.0f};
      BindTarget(target_);
    }
  }

  size_t ProgramCount() const { return programs_->Size(); }
  const std::shared_ptr<GlContext>& Context() const { return ctx_; }
  const SurfaceDesc& TargetDesc() const { return target_->desc; }

  bool ReadWindowImage(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (windowFbo_ == 0 || !ctx_->Use()) return false;
    width = windowWidth_;
    height = windowHeight_;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    ctx_->gl.BindFramebuffer(GL_FRAMEBUFFER, windowFbo_);
    ctx_->gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    ctx_->gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    BindTarget(target_);
    return true;
  }

 private:
  static int32_t Given(const void* data) { return data != nullptr ? kOk : kErrInvalidCall; }

  // --- draws: states, programs, vertices ---

  // Sampling parameters are kept per texture name, so that a draw sets only what changed.
  void ApplyTexParams(GLuint name, const gl::TexParams& p) {
    const auto found = texParams_.find(name);
    if (found != texParams_.end() && found->second == p) return;
    const gl::Functions& gl = ctx_->gl;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.min);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.mag);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, p.wrapS);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, p.wrapT);
    texParams_[name] = p;
  }

  // Draws of at most this many primitives: far above what a frame draws, and small
  // enough that no count overflows.
  static constexpr uint32_t kMaxPrimitives = 1u << 22;

  bool DrawValid(uint32_t type, uint32_t count, const void* vertices, uint32_t stride, gl::VertexFormat& format) {
    return inScene_ && type >= kPrimPointList && type <= kPrimTriangleFan && count != 0 && count <= kMaxPrimitives &&
           vertices != nullptr && stride != 0 && gl::DescribeVertexFormat(fvf_, format) && stride >= format.size;
  }

  int32_t DrawStream(uint32_t type, uint32_t primitives, const gl::VertexSource& source,
                     const gl::VertexFormat& format) {
    if (!ctx_->Use()) return kOk;  // the display went away: nothing is shown
    uint32_t textured = 0;
    for (uint32_t n = 0; n < std::size(textures_); ++n) textured |= textures_[n] != nullptr ? 1u << n : 0u;
    const ProgramKey key = states_.Key(format, textured);
    const StageProgram* program = programs_->Get(key);
    if (program == nullptr) return kErrNotAvailable;
    const bool flat = states_.render[kRsShadeMode] == 1;
    GLenum mode = GL_TRIANGLES;
    uint32_t count = 0;
    gl::StreamVertices(type, primitives, source, format, flat, target_->desc.Width, target_->desc.Height, stream_,
                       mode, count);
    if (!ApplyDrawState(key, *program)) return kOk;

    const gl::Functions& gl = ctx_->gl;
    if (streamBuffer_ == 0) gl.GenBuffers(1, &streamBuffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream_.size()), stream_.data(), GL_STREAM_DRAW);
    const auto stride = static_cast<GLsizei>(gl::StreamStride(format.texCoordSets));
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl.VertexAttribPointer(gl::kAttribPosition, 4, GL_FLOAT, GL_FALSE, stride, at(0));
    gl.VertexAttribPointer(gl::kAttribDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(16));
    gl.VertexAttribPointer(gl::kAttribSpecular, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(20));
    const GLuint attributes = gl::kAttribTexCoord0 + static_cast<GLuint>(format.texCoordSets);
    for (int n = 0; n < format.texCoordSets; ++n) {
      gl.VertexAttribPointer(gl::kAttribTexCoord0 + n, 2, GL_FLOAT, GL_FALSE, stride, at(24 + 8 * size_t(n)));
    }
    for (GLuint a = 0; a < attributes; ++a) gl.EnableVertexAttribArray(a);
    gl.DrawArrays(mode, 0, static_cast<GLsizei>(count));
    for (GLuint a = 0; a < attributes; ++a) gl.DisableVertexAttribArray(a);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    return kOk;
  }

  // Sets the GL state of a draw from the device's states; false when the viewport and
  // the scissor leave nothing to draw.
  bool ApplyDrawState(const ProgramKey& key, const StageProgram& program) {
    const gl::Functions& gl = ctx_->gl;
    const uint32_t width = target_->desc.Width, height = target_->desc.Height;
    Rect clip{static_cast<int32_t>(viewport_.X), static_cast<int32_t>(viewport_.Y),
              static_cast<int32_t>(viewport_.X + viewport_.Width), static_cast<int32_t>(viewport_.Y + viewport_.Height)};
    if (states_.render[kRsScissorTestEnable] != 0) {
      clip = {std::max(clip.left, scissor_.left), std::max(clip.top, scissor_.top), std::min(clip.right, scissor_.right),
              std::min(clip.bottom, scissor_.bottom)};
    }
    clip = {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, static_cast<int32_t>(width)),
            std::min(clip.bottom, static_cast<int32_t>(height))};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return false;

    gl.UseProgram(program.program);
    const uint32_t factor = states_.render[kRsTextureFactor];
    auto channel = [&](int shift) { return static_cast<float>(factor >> shift & 0xFF) / 255.0f; };
    gl.Uniform4f(program.tfactor, channel(16), channel(8), channel(0), channel(24));
    gl.Uniform1f(program.alphaRef, static_cast<float>(states_.render[kRsAlphaRef] & 0xFF));
    for (int n = 0; n < key.stageCount; ++n) {
      if (key.stages[n].textured == 0) continue;
      gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(n));
      gl.BindTexture(GL_TEXTURE_2D, textures_[n]->name);
      const GlTexture& t = *textures_[n];
      ApplyTexParams(t.name, gl::SamplerParams(states_.sampler[n], t.wholeChain && t.levels.size() > 1, ctx_->es));
    }

    gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    if (W(clip) == static_cast<int32_t>(width) && H(clip) == static_cast<int32_t>(height)) {
      gl.Disable(GL_SCISSOR_TEST);
    } else {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(clip.left, clip.top, W(clip), H(clip));  // rows top-down: no turning over
    }
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, WritesAlpha(target_) ? GL_TRUE : GL_FALSE);
    if (states_.render[kRsAlphaBlendEnable] != 0) {
      GLenum src = gl::BlendFactor(states_.render[kRsSrcBlend]), dst = gl::BlendFactor(states_.render[kRsDestBlend]);
      if (states_.render[kRsSrcBlend] == 12) {  // both source alpha
        src = GL_SRC_ALPHA;
        dst = GL_ONE_MINUS_SRC_ALPHA;
      } else if (states_.render[kRsSrcBlend] == 13) {  // both inverse source alpha
        src = GL_ONE_MINUS_SRC_ALPHA;
        dst = GL_SRC_ALPHA;
      }
      gl.Enable(GL_BLEND);
      gl.BlendFunc(src, dst);
      gl.BlendEquation(gl::BlendEquation(states_.render[kRsBlendOp]));
    } else {
      gl.Disable(GL_BLEND);
    }
    if (states_.render[kRsZEnable] != 0 && depth_ != nullptr && target_->EnsureDepth()) {
      gl.Enable(GL_DEPTH_TEST);
      gl.DepthFunc(gl::CompareFunction(states_.render[kRsZFunc]));
      gl.DepthMask(states_.render[kRsZWriteEnable] != 0 ? GL_TRUE : GL_FALSE);
    } else {
      gl.Disable(GL_DEPTH_TEST);
    }
    // The target's rows run top-down, which mirrors the winding: a triangle clockwise on
    // the screen is counter-clockwise, GL's front, in the target.
    const uint32_t cull = states_.render[kRsCullMode];
    if (cull == 2 || cull == 3) {
      gl.Enable(GL_CULL_FACE);
      gl.FrontFace(GL_CCW);
      gl.CullFace(cull == 2 ? GL_FRONT : GL_BACK);
    } else {
      gl.Disable(GL_CULL_FACE);
    }
    return true;
  }

  bool FitsTexture(uint32_t width, uint32_t height) const {
    return width != 0 && height != 0 && width <= caps_.MaxTextureWidth && height <= caps_.MaxTextureHeight;
  }
  static bool WritesAlpha(const GlSurface* target) { return target->desc.Format == kFmtA8R8G8B8; }

  int32_t MakeBuffer(uint32_t length, Buffer** buffer) {
    if (buffer == nullptr) return kErrInvalidCall;
    *buffer = length != 0 ? new GlBuffer(length) : nullptr;
    return length != 0 ? kOk : kErrInvalidCall;
  }

  // A texture of RGBA8 texels sampled by nearest pixel and clamped at its edges, bound.
  GLuint NewTexture() {
    const gl::Functions& gl = ctx_->gl;
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    texParams_[name] = gl::kCopyParams;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
  }

  // An RGBA8 texture with a framebuffer object, cleared to black (alpha 0, or 255 for a
  // format without alpha). Null when the driver refuses it; the framebuffer bound after
  // is the caller's to set.
  GlSurface* MakeTarget(uint32_t width, uint32_t height, uint32_t format, bool lockable, uint32_t usage = kUsageRenderTarget) {
    const gl::Functions& gl = ctx_->gl;
    gl.GetError();
    auto surface = std::make_unique<GlSurface>(
        ctx_, SurfaceDesc{format, kResourceSurface, usage, kPoolDefault, kMultisampleNone, 0, width, height},
        SurfaceKind::kTarget, lockable);
    surface->ownsTexture = true;
    surface->texture = NewTexture();
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (gl.GetError() != GL_NO_ERROR) return nullptr;
    gl.GenFramebuffers(1, &surface->fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, surface->fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->texture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return nullptr;
    ClearTargetRect(surface.get(), Whole(width, height), true, 0, false, 0.0f);
    return surface.release();
  }

  // The window image: what the window shows, kept between presents at the window's size.
  bool EnsureWindowImage(int width, int height) {
    if (windowFbo_ != 0 && width == windowWidth_ && height == windowHeight_) return true;
    const gl::Functions& gl = ctx_->gl;
    if (windowFbo_ != 0) gl.DeleteFramebuffers(1, &windowFbo_);
    if (windowTexture_ != 0) gl.DeleteTextures(1, &windowTexture_);
    windowFbo_ = windowTexture_ = 0;
    gl.GetError();
    windowTexture_ = NewTexture();
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &windowFbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, windowFbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, windowTexture_, 0);
    if (gl.GetError() != GL_NO_ERROR || gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      gl.DeleteFramebuffers(1, &windowFbo_);
      gl.DeleteTextures(1, &windowTexture_);
      windowFbo_ = windowTexture_ = 0;
      return false;
    }
    windowWidth_ = width;
    windowHeight_ = height;
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    return true;
  }

  void BindTarget(GlSurface* target) {
    if (target == nullptr) return;
    ctx_->targetFramebuffer = target->fbo;
    if (ctx_->Use()) ctx_->gl.BindFramebuffer(GL_FRAMEBUFFER, target->fbo);
  }

  // A scissored clear of a target's rectangle: colour 0xAARRGGBB (alpha 255 on a target
  // without alpha) and depth z.
  void ClearTargetRect(GlSurface* target, const Rect& r, bool colour, uint32_t argb, bool depth, float z) {
    if (!ctx_->Use()) return;
    const gl::Functions& gl = ctx_->gl;
    if (depth && !target->EnsureDepth()) depth = false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    // A clear of the whole target goes without a scissor: drivers clear that at once,
    // where a scissored clear may be drawn as a quad.
    if (W(r) == static_cast<int32_t>(target->desc.Width) && H(r) == static_cast<int32_t>(target->desc.Height)) {
      gl.Disable(GL_SCISSOR_TEST);
    } else {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(r.left, r.top, W(r), H(r));  // rows top-down: no turning over
    }
    GLbitfield bits = 0;
    if (colour) {
      const uint32_t alpha = WritesAlpha(target) ? argb >> 24 : 255;
      gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      gl.ClearColor(static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
                    static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(alpha) / 255.0f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      gl.DepthMask(GL_TRUE);
      gl.SetClearDepth(z);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    gl.Clear(bits);
    gl.Disable(GL_SCISSOR_TEST);
    BindTarget(target_);
  }

  // Draws the source rectangle of a texture into the destination rectangle of the bound
  // framebuffer (fbWidth x fbHeight), each pixel taking the source pixel under its
  // centre. With `flip` the framebuffer's rows count from the bottom (the window's own).
  void DrawCopyQuad(GLuint texture, uint32_t texWidth, uint32_t texHeight, const Rect& s, uint32_t fbWidth, uint32_t fbHeight,
            const Rect& d, bool flip, bool writeAlpha) {
    const gl::Functions& gl = ctx_->gl;
    gl.UseProgram(program_);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, writeAlpha ? GL_TRUE : GL_FALSE);
    gl.Viewport(0, 0, static_cast<GLsizei>(fbWidth), static_cast<GLsizei>(fbHeight));
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Draws may have set the texture's own filter and addressing.
    ApplyTexParams(texture, gl::kCopyParams);
    gl.Uniform1i(uSource_, 0);
    gl.Uniform4f(uSourceRect_, float(s.left), float(s.top), float(W(s)), float(H(s)));
    gl.Uniform4f(uDestRect_, float(d.left), float(d.top), float(W(d)), float(H(d)));
    gl.Uniform4f(uSizes_, float(texWidth), float(texHeight), float(fbHeight), flip ? 1.0f : 0.0f);
    const float fw = float(fbWidth), fh = float(fbHeight);
    const float x0 = 2.0f * float(d.left) / fw - 1.0f, x1 = 2.0f * float(d.right) / fw - 1.0f;
    const float top = flip ? fh - float(d.top) : float(d.top);
    const float bottom = flip ? fh - float(d.bottom) : float(d.bottom);
    const float y0 = 2.0f * top / fh - 1.0f, y1 = 2.0f * bottom / fh - 1.0f;
    const float quad[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.DisableVertexAttribArray(0);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  std::shared_ptr<GlContext> ctx_;
  PresentParameters parameters_;
  Caps caps_;
  GlSwapChain swapChain_;
  GlSurface* backBuffer_ = nullptr;
  GlSurface* target_ = nullptr;
  GlSurface* depth_ = nullptr;
  Viewport viewport_{};
  Rect scissor_{};
  bool inScene_ = false;
  gl::DrawStates states_;
  GlTexture* textures_[8] = {};
  uint32_t fvf_ = 0;
  std::unique_ptr<gl::StageProgramCache> programs_;
  std::unordered_map<GLuint, gl::TexParams> texParams_;
  GLuint streamBuffer_ = 0;
  std::vector<uint8_t> stream_;
  GLuint program_ = 0;
  GLint uSource_ = -1, uSourceRect_ = -1, uDestRect_ = -1, uSizes_ = -1;
  GLuint windowTexture_ = 0, windowFbo_ = 0;
  int windowWidth_ = 0, windowHeight_ = 0;
  std::unique_ptr<FramePacer> pacer_;
};

int32_t GlSwapChain::Present(const Rect* source, const Rect* dest, HWND, uint32_t) {
  return device_->PresentFrame(source, dest);
}

}  // namespace

int32_t CreateGlDevice(const std::shared_ptr<GlContext>& context, const PresentParameters& parameters,
                       const Caps& caps, Device** device) {
  auto made = std::make_unique<GlDeviceImpl>(context, parameters, caps);
  if (!made->Start()) return kErrNotAvailable;
  *device = made.release();
  return kOk;
}

bool ReadGlWindowImage(Device* device, std::vector<uint8_t>& rgba, int& width, int& height) {
  return device != nullptr && static_cast<GlDeviceImpl*>(device)->ReadWindowImage(rgba, width, height);
}

std::shared_ptr<GlContext> GlDeviceContext(Device* device, uint32_t& width, uint32_t& height) {
  auto* gl = dynamic_cast<GlDeviceImpl*>(device);
  if (gl == nullptr) return nullptr;
  width = gl->TargetDesc().Width;
  height = gl->TargetDesc().Height;
  return gl->Context();
}

size_t GlStageProgramCount(Device* device) {
  return device != nullptr ? static_cast<GlDeviceImpl*>(device)->ProgramCount() : 0;
}

}  // namespace plat::gfx
