// The recording device: the device and the adapter as CPU records, every call written
// to the call list of the adapter they came from, and the choice of implementation that
// OpenAdapter serves.
#include "media/platform/recording_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "media/platform/device_pixels.h"
#include "media/platform/recording_objects.h"
#include "media/platform/window.h"

namespace plat::gfx {
namespace rec {

// --- the device ---

class RecDevice final : public Device, public RecordingObject {
 public:
  // Keeps its own copy of the caps it was created with, so GetDeviceCaps keeps answering with
  // those caps even if the options behind CapsNow change later.
  RecDevice(State& state, const Caps& caps) : RecordingObject(state, "device"), caps_(caps) {}
  // Gives the Device view of this object, which differs from the RecordingObject view because of
  // multiple inheritance.
  const void* Interface() const override { return static_cast<const Device*>(this); }

  // Surfaces and textures.
  RecSurface* NewSurface(const SurfaceDesc& desc, bool lockable, bool owned) {
    // The layout looked up here may be null only if a caller passes a format that FindPixelLayout
    // does not know; every creator in this file checks the format first.
    auto surface = std::make_unique<RecSurface>(state_, desc, FindPixelLayout(desc.Format), lockable);
    // Owned surfaces are parts of another object (texture levels, the back buffer) and LiveObjects
    // does not count them; free-standing surfaces from MakeSurface pass false.
    surface->owned = owned;
    return state_.Add(std::move(surface));
  }
  // Turns an interface pointer into the recording surface when it is still usable; a null pointer
  // gives null without a fault, and the static_cast assumes the surface was made by this recording
  // device.
  RecSurface* SurfaceOf(Surface* s, const char* op) {
    if (s == nullptr) return nullptr;
    auto* surface = static_cast<RecSurface*>(s);
    return state_.Usable(surface, op) ? surface : nullptr;
  }
  // True when the format has a pixel layout and the options do not refuse it.
  bool Known(uint32_t format) const { return FindPixelLayout(format) != nullptr && !Refused(state_.options, format); }

  // --- scene and present ---
  int32_t BeginScene() override {
    // Each entry point records the call before checking anything, so rejected calls still appear
    // in the call list.
    state_.Record("BeginScene", {});
    if (!state_.Usable(this, "BeginScene")) return kErrInvalidCall;
    // The scene flag lives in the shared State, so a nested BeginScene is a fault whichever object
    // began the first scene.
    if (state_.inScene) {
      state_.Fault("BeginScene inside a scene");
      return kErrInvalidCall;
    }
    state_.inScene = true;
    return kOk;
  }
  // Mirrors BeginScene: only legal inside a scene, and it clears the shared flag.
  int32_t EndScene() override {
    state_.Record("EndScene", {});
    if (!state_.Usable(this, "EndScene")) return kErrInvalidCall;
    if (!state_.inScene) {
      state_.Fault("EndScene outside a scene");
      return kErrInvalidCall;
    }
    state_.inScene = false;
    return kOk;
  }
  int32_t Present(const Rect* source, const Rect* dest, HWND) override {
    std::vector<int64_t> args;
    // A null rect is handed to PushRect like a present one, so every recorded call keeps the same
    // argument order.
    PushRect(args, source);
    PushRect(args, dest);
    state_.Record("Present", std::move(args));
    return PresentNow("Present");
  }
  // Shared by Present and RecSwapChain::Present; op is only the name used in faults and in the
  // usability check.
  int32_t PresentNow(const char* op) {
    if (!state_.Usable(this, op)) return kErrInvalidCall;
    // Presenting inside an open scene is a fault and is rejected before the failure counter is
    // consulted, so it does not use up an injected failure.
    if (state_.inScene) {
      state_.Fault(std::string(op) + " inside a scene");
      return kErrInvalidCall;
    }
    // Injected device loss: with presentsToFail at 2, the first two valid presents return
    // kErrDeviceLost and the third returns kOk.
    if (state_.presentsToFail > 0) {
      --state_.presentsToFail;
      return kErrDeviceLost;
    }
    return kOk;
  }
  int32_t GetSwapChain(uint32_t index, SwapChain** swapChain) override {
    state_.Record("GetSwapChain", {index});
    // The output is nulled before any check so a failing call never leaves a stale pointer in the
    // caller's variable.
    if (swapChain != nullptr) *swapChain = nullptr;
    // Only swap chain 0 exists; it is the one made in CreateDevice.
    if (!state_.Usable(this, "GetSwapChain") || index != 0 || swapChain == nullptr) return kErrInvalidCall;
    *swapChain = swapChain_;
    return kOk;
  }
  int32_t GetBackBuffer(uint32_t chain, uint32_t index, uint32_t type, Surface** surface) override {
    state_.Record("GetBackBuffer", {chain, index, type});
    if (surface != nullptr) *surface = nullptr;
    // Only back buffer 0 of chain 0 exists; the type argument is recorded but not checked.
    if (!state_.Usable(this, "GetBackBuffer") || chain != 0 || index != 0 || surface == nullptr) {
      return kErrInvalidCall;
    }
    *surface = backBuffer_;
    return kOk;
  }
  int32_t GetDeviceCaps(Caps* caps) override {
    state_.Record("GetDeviceCaps", {});
    if (!state_.Usable(this, "GetDeviceCaps") || caps == nullptr) return kErrInvalidCall;
    *caps = caps_;
    return kOk;
  }
  int32_t SetDialogBoxMode(int32_t enable) override {
    state_.Record("SetDialogBoxMode", {enable});
    return state_.Usable(this, "SetDialogBoxMode") ? kOk : kErrInvalidCall;
  }

  // --- resources ---
  int32_t CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                        uint32_t pool, Texture** texture) override {
    state_.Record("CreateTexture", {width, height, levels, usage, format, pool});
    if (texture != nullptr) *texture = nullptr;
    if (!state_.Usable(this, "CreateTexture") || texture == nullptr) return kErrInvalidCall;
    const DevicePixelLayout* layout = FindPixelLayout(format);
    // Depth and YUV formats cannot be texture formats; an unknown format counts as invalid here,
    // while a refused format gives kErrNotAvailable on the next line.
    if (width == 0 || height == 0 || layout == nullptr || layout->depth || layout->yuv) return kErrInvalidCall;
    if (Refused(state_.options, format)) return kErrNotAvailable;
    // The limits come from this device's caps, which CapsNow filled from maxTextureSize and
    // squareTexturesOnly.
    if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return kErrInvalidCall;
    if ((caps_.TextureCaps & kTextureCapsSquareOnly) != 0 && width != height) return kErrInvalidCall;
    const bool renderTarget = (usage & kUsageRenderTarget) != 0;
    // Render-target textures must live in the default pool and use a format that is not block
    // compressed (blockBytes zero).
    if (renderTarget && (pool != kPoolDefault || layout->blockBytes != 0)) return kErrInvalidCall;
    // chain counts the levels down to 1x1 along the longer side; for 256x64 the loop stops at 9,
    // since 256 >> 9 and 64 >> 9 are both 0, so levels 0 asks for all 9.
    uint32_t chain = 1;
    while ((width >> chain) != 0 || (height >> chain) != 0) ++chain;
    if (levels == 0) levels = chain;
    // Asking for more levels than the chain holds fails; asking for fewer keeps only the top
    // levels.
    if (levels > chain) return kErrInvalidCall;
    auto made = std::make_unique<RecTexture>(state_);
    RecTexture* raw = state_.Add(std::move(made));
    // Levels are lockable unless the texture is in the default pool without the dynamic usage bit.
    const bool lockable = pool != kPoolDefault || (usage & kUsageDynamic) != 0;
    for (uint32_t level = 0; level < levels; ++level) {
      // Each level halves the previous size, clamped at 1; level 7 of 256x64 is 2x1.
      const SurfaceDesc desc{format,
                             kResourceSurface,
                             usage,
                             pool,
                             kMultisampleNone,
                             0,
                             std::max(1u, width >> level),
                             std::max(1u, height >> level)};
      // Levels are created owned, so they do not count as live objects on their own; the texture
      // keeps them in levels_.
      raw->levels_.push_back(NewSurface(desc, lockable, true));
    }
    *texture = raw;
    return kOk;
  }
  int32_t CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample, uint32_t quality,
                             int32_t lockable, Surface** surface) override {
    state_.Record("CreateRenderTarget", {width, height, format, multiSample, quality, lockable});
    // Render targets are always in the default pool; the multisample and quality arguments are
    // recorded only, and the surface is made without multisampling.
    return MakeSurface(width, height, format, kUsageRenderTarget, kPoolDefault, lockable != 0, surface,
                       "CreateRenderTarget");
  }
  int32_t CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                    uint32_t quality, int32_t discard, Surface** surface) override {
    state_.Record("CreateDepthStencilSurface", {width, height, format, multiSample, quality, discard});
    // A depth-stencil surface needs a format whose layout is a depth format; anything else is
    // rejected here, before MakeSurface.
    const DevicePixelLayout* layout = FindPixelLayout(format);
    if (layout == nullptr || !layout->depth) {
      if (surface != nullptr) *surface = nullptr;
      return kErrInvalidCall;
    }
    // Depth-stencil surfaces are never lockable.
    return MakeSurface(width, height, format, kUsageDepthStencil, kPoolDefault, false, surface,
                       "CreateDepthStencilSurface");
  }
  int32_t CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                      Surface** surface) override {
    state_.Record("CreateOffscreenPlainSurface", {width, height, format, pool});
    const DevicePixelLayout* layout = FindPixelLayout(format);
    // Plain surfaces reject depth formats and the managed pool; any other pool is accepted and the
    // result is always lockable.
    if (layout == nullptr || layout->depth || pool == kPoolManaged) {
      if (surface != nullptr) *surface = nullptr;
      return kErrInvalidCall;
    }
    return MakeSurface(width, height, format, 0, pool, true, surface, "CreateOffscreenPlainSurface");
  }
  // Shared tail of the three surface creators: validates, then makes a free-standing (not owned)
  // surface that counts as a live object until released.
  int32_t MakeSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t usage, uint32_t pool, bool lockable,
                      Surface** surface, const char* op) {
    if (surface != nullptr) *surface = nullptr;
    if (!state_.Usable(this, op) || surface == nullptr || width == 0 || height == 0) return kErrInvalidCall;
    const DevicePixelLayout* layout = FindPixelLayout(format);
    // A render target needs an RGB layout.
    if (layout == nullptr || ((usage & kUsageRenderTarget) != 0 && !layout->rgb)) return kErrInvalidCall;
    if (Refused(state_.options, format)) return kErrNotAvailable;
    *surface = NewSurface({format, kResourceSurface, usage, pool, kMultisampleNone, 0, width, height}, lockable, false);
    return kOk;
  }
  // Usage, FVF and pool are recorded only; every buffer is made from its length alone.
  int32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, Buffer** buffer) override {
    state_.Record("CreateVertexBuffer", {length, usage, fvf, pool});
    return MakeBuffer(length, buffer, "CreateVertexBuffer");
  }
  int32_t CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, Buffer** buffer) override {
    state_.Record("CreateIndexBuffer", {length, usage, format, pool});
    // The index format is the only extra check an index buffer gets; all other checks are in
    // MakeBuffer.
    if (format != kFmtIndex16 && format != kFmtIndex32) {
      if (buffer != nullptr) *buffer = nullptr;
      return kErrInvalidCall;
    }
    return MakeBuffer(length, buffer, "CreateIndexBuffer");
  }
  int32_t MakeBuffer(uint32_t length, Buffer** buffer, const char* op) {
    if (buffer != nullptr) *buffer = nullptr;
    // A zero-length buffer is invalid.
    if (!state_.Usable(this, op) || buffer == nullptr || length == 0) return kErrInvalidCall;
    auto made = std::make_unique<RecBuffer>(state_, length);
    *buffer = state_.Add(std::move(made));
    return kOk;
  }
  int32_t CreateVertexShader(const void* code, uint32_t size, VertexShader** shader) override {
    // The shader bytecode is recorded with the call as its data, size bytes long; the bytecode
    // itself is not checked.
    state_.Record("CreateVertexShader", {size}, code, size);
    if (shader != nullptr) *shader = nullptr;
    if (!state_.Usable(this, "CreateVertexShader") || code == nullptr || size == 0 || shader == nullptr) {
      return kErrInvalidCall;
    }
    auto made = std::make_unique<RecVertexShader>(state_);
    *shader = state_.Add(std::move(made));
    return kOk;
  }
  int32_t CreatePixelShader(const void* code, uint32_t size, PixelShader** shader) override {
    state_.Record("CreatePixelShader", {size}, code, size);
    if (shader != nullptr) *shader = nullptr;
    if (!state_.Usable(this, "CreatePixelShader") || code == nullptr || size == 0 || shader == nullptr) {
      return kErrInvalidCall;
    }
    auto made = std::make_unique<RecPixelShader>(state_);
    *shader = state_.Add(std::move(made));
    return kOk;
  }
  int32_t CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration) override {
    // The scan stops at 65 entries, so an array without its end entry is never read past that many
    // elements.
    constexpr int kMaxElements = 65;  // 64 and the end entry
    int count = 0;
    bool ended = false;
    if (elements != nullptr) {
      while (count < kMaxElements) {
        // count is incremented before the test, so it includes the end entry: three elements and
        // the end entry give count 4, and 4 * sizeof(VertexElement) bytes are recorded.
        if (elements[count++].Stream == 0xFF) {
          ended = true;
          break;
        }
      }
    }
    // Without an end entry no bytes are recorded and the call then fails.
    state_.Record("CreateVertexDeclaration", {}, elements, ended ? count * sizeof(VertexElement) : 0);
    if (declaration != nullptr) *declaration = nullptr;
    if (!state_.Usable(this, "CreateVertexDeclaration") || !ended || declaration == nullptr) return kErrInvalidCall;
    auto made = std::make_unique<RecDeclaration>(state_);
    *declaration = state_.Add(std::move(made));
    return kOk;
  }

  // --- pixels ---
  int32_t Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
    // Arguments are laid out as count, each rect, then flags, color, the bit pattern of z and
    // stencil.
    std::vector<int64_t> args{count};
    for (uint32_t i = 0; rects != nullptr && i < count; ++i) PushRect(args, &rects[i]);
    args.insert(args.end(), {flags, color, Bits(z), stencil});
    state_.Record("Clear", std::move(args));
    if (!state_.Usable(this, "Clear") || (count != 0 && rects == nullptr)) return kErrInvalidCall;
    // At least one of the target and z flags must be set, and any stencil flag is rejected.
    if ((flags & (kClearTarget | kClearZBuffer | kClearStencil)) == 0 || (flags & kClearStencil) != 0) {
      return kErrInvalidCall;
    }
    // A z clear needs a bound depth surface, but only the target clear writes pixels.
    if ((flags & kClearZBuffer) != 0 && depth_ == nullptr) return kErrInvalidCall;
    // With no target flag, no render target or a target without pixel storage, the call succeeds
    // without touching pixels.
    if ((flags & kClearTarget) == 0 || renderTarget_ == nullptr || !renderTarget_->Pixels()) return kOk;
    // The viewport as a rect, used to clip every clear.
    const Rect view{static_cast<int32_t>(viewport_.X), static_cast<int32_t>(viewport_.Y),
                    static_cast<int32_t>(viewport_.X + viewport_.Width),
                    static_cast<int32_t>(viewport_.Y + viewport_.Height)};
    // No rects clears the whole viewport.
    if (count == 0) {
      Fill(renderTarget_, view, color);
      return kOk;
    }
    for (uint32_t i = 0; i < count; ++i) {
      // Each rect is clipped to the viewport: {-10, 0, 50, 50} against a 40x40 viewport at the
      // origin fills {0, 0, 40, 40}; a rect wholly outside leaves nothing to fill.
      const Rect r{std::max(rects[i].left, view.left), std::max(rects[i].top, view.top),
                   std::min(rects[i].right, view.right), std::min(rects[i].bottom, view.bottom)};
      if (r.left < r.right && r.top < r.bottom) Fill(renderTarget_, r, color);
    }
    return kOk;
  }
  int32_t ColorFill(Surface* s, const Rect* rect, uint32_t color) override {
    std::vector<int64_t> args{state_.IdOf(s)};
    PushRect(args, rect);
    args.push_back(color);
    state_.Record("ColorFill", std::move(args));
    RecSurface* surface = SurfaceOf(s, "ColorFill");
    // Colour fill works only on default-pool surfaces that have pixel storage and an RGB layout.
    if (!state_.Usable(this, "ColorFill") || surface == nullptr || surface->desc_.Pool != kPoolDefault ||
        !surface->Pixels() || !surface->layout_->rgb) {
      return kErrInvalidCall;
    }
    // A null rect means the whole surface; a given rect must lie fully inside it, with no
    // clipping.
    const Rect r = rect != nullptr ? *rect : WholeOf(surface->desc_.Width, surface->desc_.Height);
    if (!RectInside(r, surface->desc_.Width, surface->desc_.Height)) return kErrInvalidCall;
    Fill(surface, r, color);
    return kOk;
  }
  // With fillPixels off the calls still succeed and are recorded, but no pixel is written.
  static void Fill(RecSurface* surface, const Rect& r, uint32_t color) {
    if (!surface->state_.options.fillPixels) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      // Each pixel gets the ARGB colour converted to the surface's layout.
      for (int32_t x = r.left; x < r.right; ++x) WritePixelArgb(*surface->layout_, surface->Pixel(x, y), color);
    }
  }
  int32_t StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                      uint32_t filter) override {
    std::vector<int64_t> args{state_.IdOf(source)};
    PushRect(args, sourceRect);
    args.push_back(state_.IdOf(dest));
    PushRect(args, destRect);
    args.push_back(filter);
    state_.Record("StretchRect", std::move(args));
    RecSurface* from = SurfaceOf(source, "StretchRect");
    RecSurface* to = SurfaceOf(dest, "StretchRect");
    if (!state_.Usable(this, "StretchRect") || from == nullptr || to == nullptr) return kErrInvalidCall;
    // Both in video memory; the destination a render target or a plain surface, not a
    // level of an ordinary texture.
    if (from->desc_.Pool != kPoolDefault || to->desc_.Pool != kPoolDefault || !from->Pixels() || !to->Pixels() ||
        (to->owned && (to->desc_.Usage & kUsageRenderTarget) == 0)) {
      return kErrInvalidCall;
    }
    // A null rect on either side stands for the whole surface; unlike Clear, rects are checked,
    // not clipped.
    const Rect s = sourceRect != nullptr ? *sourceRect : WholeOf(from->desc_.Width, from->desc_.Height);
    const Rect d = destRect != nullptr ? *destRect : WholeOf(to->desc_.Width, to->desc_.Height);
    if (!RectInside(s, from->desc_.Width, from->desc_.Height) || !RectInside(d, to->desc_.Width, to->desc_.Height)) {
      return kErrInvalidCall;
    }
    const bool sameFormat = from->desc_.Format == to->desc_.Format;
    // Different formats are allowed only between RGB layouts, where each pixel goes through ARGB;
    // otherwise the formats must match for a raw byte copy.
    if (!sameFormat && (!from->layout_->rgb || !to->layout_->rgb)) return kErrInvalidCall;
    // Copying within one surface is rejected only when the two rects overlap.
    if (from == to && s.left < d.right && d.left < s.right && s.top < d.bottom && d.top < s.bottom) {
      return kErrInvalidCall;
    }
    // Nearest pixel: the source pixel under the centre of each destination pixel.
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    const int bytes = from->layout_->bytesPerPixel;
    for (int64_t y = 0; y < dh; ++y) {
      // Maps the centre of destination row y back into the source: a 4-row source onto 8 rows
      // gives source rows 0, 0, 1, 1, 2, 2, 3, 3; an 8-row source onto 2 rows gives rows 2 and 6.
      const int32_t sy = static_cast<int32_t>(s.top + (2 * y + 1) * sh / (2 * dh));
      for (int64_t x = 0; x < dw; ++x) {
        const int32_t sx = static_cast<int32_t>(s.left + (2 * x + 1) * sw / (2 * dw));
        const uint8_t* in = from->Pixel(sx, sy);
        uint8_t* out = to->Pixel(static_cast<int32_t>(d.left + x), static_cast<int32_t>(d.top + y));
        if (sameFormat) {
          std::memcpy(out, in, bytes);
        } else {
          WritePixelArgb(*to->layout_, out, ReadPixelArgb(*from->layout_, in));
        }
      }
    }
    return kOk;
  }
  int32_t UpdateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const Point* destPoint) override {
    std::vector<int64_t> args{state_.IdOf(source)};
    PushRect(args, sourceRect);
    args.push_back(state_.IdOf(dest));
    if (destPoint != nullptr) args.insert(args.end(), {destPoint->x, destPoint->y});
    state_.Record("UpdateSurface", std::move(args));
    RecSurface* from = SurfaceOf(source, "UpdateSurface");
    RecSurface* to = SurfaceOf(dest, "UpdateSurface");
    if (!state_.Usable(this, "UpdateSurface") || from == nullptr || to == nullptr) return kErrInvalidCall;
    // Upload direction only: a system-memory source into a default-pool destination of the same
    // format, which is what lets CopyRows copy bytes.
    if (from->desc_.Pool != kPoolSystemMem || to->desc_.Pool != kPoolDefault ||
        from->desc_.Format != to->desc_.Format || !from->Pixels() || !to->Pixels()) {
      return kErrInvalidCall;
    }
    const Rect s = sourceRect != nullptr ? *sourceRect : WholeOf(from->desc_.Width, from->desc_.Height);
    const Point p = destPoint != nullptr ? *destPoint : Point{0, 0};
    // The destination rect has the source rect's size placed at the point; it is checked, not
    // clipped, so a copy that would run off the destination fails.
    const Rect d{p.x, p.y, p.x + (s.right - s.left), p.y + (s.bottom - s.top)};
    if (!RectInside(s, from->desc_.Width, from->desc_.Height) || !RectInside(d, to->desc_.Width, to->desc_.Height)) {
      return kErrInvalidCall;
    }
    CopyRows(from, s, to, p);
    return kOk;
  }
  int32_t GetRenderTargetData(Surface* renderTarget, Surface* dest) override {
    state_.Record("GetRenderTargetData", {state_.IdOf(renderTarget), state_.IdOf(dest)});
    RecSurface* from = SurfaceOf(renderTarget, "GetRenderTargetData");
    RecSurface* to = SurfaceOf(dest, "GetRenderTargetData");
    if (!state_.Usable(this, "GetRenderTargetData") || from == nullptr || to == nullptr) return kErrInvalidCall;
    // Download direction only: a render target into a system-memory surface of the same format and
    // size, copied whole.
    if ((from->desc_.Usage & kUsageRenderTarget) == 0 || to->desc_.Pool != kPoolSystemMem ||
        from->desc_.Format != to->desc_.Format || from->desc_.Width != to->desc_.Width ||
        from->desc_.Height != to->desc_.Height || !from->Pixels() || !to->Pixels()) {
      return kErrInvalidCall;
    }
    CopyRows(from, WholeOf(from->desc_.Width, from->desc_.Height), to, Point{0, 0});
    return kOk;
  }
  static void CopyRows(RecSurface* from, const Rect& s, RecSurface* to, const Point& p) {
    // Row length in bytes comes from the source layout; every caller has already required both
    // surfaces to have the same format.
    const size_t rowBytes = static_cast<size_t>(s.right - s.left) * from->layout_->bytesPerPixel;
    for (int32_t y = s.top; y < s.bottom; ++y)
      std::memcpy(to->Pixel(p.x, p.y + (y - s.top)), from->Pixel(s.left, y), rowBytes);
  }

  // --- targets ---
  int32_t SetRenderTarget(uint32_t index, Surface* s) override {
    state_.Record("SetRenderTarget", {index, state_.IdOf(s)});
    RecSurface* surface = SurfaceOf(s, "SetRenderTarget");
    // Only target index 0 is supported, and the surface must have been made with render-target
    // usage.
    if (!state_.Usable(this, "SetRenderTarget") || index != 0 || surface == nullptr ||
        (surface->desc_.Usage & kUsageRenderTarget) == 0) {
      return kErrInvalidCall;
    }
    renderTarget_ = surface;
    // Binding a target resets the viewport to cover it entirely, with depth range 0 to 1.
    viewport_ = {0, 0, surface->desc_.Width, surface->desc_.Height, 0.0f, 1.0f};
    return kOk;
  }
  int32_t SetDepthStencilSurface(Surface* s) override {
    state_.Record("SetDepthStencilSurface", {state_.IdOf(s)});
    if (!state_.Usable(this, "SetDepthStencilSurface")) return kErrInvalidCall;
    // Null unbinds the depth surface, after which Clear rejects a z clear.
    if (s == nullptr) {
      depth_ = nullptr;
      return kOk;
    }
    RecSurface* surface = SurfaceOf(s, "SetDepthStencilSurface");
    if (surface == nullptr || (surface->desc_.Usage & kUsageDepthStencil) == 0) return kErrInvalidCall;
    depth_ = surface;
    return kOk;
  }
  int32_t SetViewport(const Viewport* viewport) override {
    state_.Record("SetViewport", {}, viewport, viewport != nullptr ? sizeof(Viewport) : 0);
    if (!state_.Usable(this, "SetViewport") || viewport == nullptr) return kErrInvalidCall;
    // The sums are taken in 64 bits so an X near the 32-bit limit plus a width cannot wrap around
    // and pass the check.
    const uint64_t right = uint64_t{viewport->X} + viewport->Width, bottom = uint64_t{viewport->Y} + viewport->Height;
    // With no render target bound any viewport is accepted.
    if (renderTarget_ != nullptr && (right > renderTarget_->desc_.Width || bottom > renderTarget_->desc_.Height)) {
      return kErrInvalidCall;
    }
    viewport_ = *viewport;
    return kOk;
  }
  int32_t SetScissorRect(const Rect* rect) override {
    std::vector<int64_t> args;
    PushRect(args, rect);
    state_.Record("SetScissorRect", std::move(args));
    // The scissor rect is recorded and checked for null only; it is not stored and Clear ignores
    // it.
    return state_.Usable(this, "SetScissorRect") && rect != nullptr ? kOk : kErrInvalidCall;
  }

  // --- states ---
  int32_t Plain(const char* op, std::vector<int64_t> args, const void* data = nullptr, size_t size = 0) {
    state_.Record(op, std::move(args), data, size);
    return state_.Usable(this, op) ? kOk : kErrInvalidCall;
  }
  int32_t SetRenderState(uint32_t s, uint32_t value) override { return Plain("SetRenderState", {s, value}); }
  int32_t SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
    return Plain("SetSamplerState", {sampler, type, value});
  }
  int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    return Plain("SetTextureStageState", {stage, type, value});
  }
  int32_t SetTexture(uint32_t stage, Texture* texture) override {
    const int32_t result = Plain("SetTexture", {stage, state_.IdOf(texture)});
    // The call is recorded and the device checked first; a dead texture then turns the answer into
    // kErrInvalidCall.
    if (texture != nullptr && !state_.Usable(static_cast<RecTexture*>(texture), "SetTexture")) return kErrInvalidCall;
    return result;
  }
  int32_t SetTransform(uint32_t s, const float* matrix) override {
    // A null matrix fails without recording anything, unlike most entry points; SetLight,
    // SetMaterial and the constant setters behave the same way.
    return matrix != nullptr ? Plain("SetTransform", {s}, matrix, 16 * sizeof(float)) : kErrInvalidCall;
  }
  int32_t SetLight(uint32_t index, const Light* light) override {
    return light != nullptr ? Plain("SetLight", {index}, light, sizeof(Light)) : kErrInvalidCall;
  }
  int32_t LightEnable(uint32_t index, int32_t enable) override { return Plain("LightEnable", {index, enable}); }
  int32_t SetMaterial(const Material* material) override {
    return material != nullptr ? Plain("SetMaterial", {}, material, sizeof(Material)) : kErrInvalidCall;
  }

  // --- shaders ---
  template <typename T>
  int32_t Bind(const char* op, T* object) {
    // Same order as SetTexture: record with the object's id, then reject it if it is no longer
    // usable.
    const int32_t result = Plain(op, {state_.IdOf(object)});
    if (object != nullptr && !state_.Usable(static_cast<RecordingObject*>(object), op)) return kErrInvalidCall;
    return result;
  }
  int32_t SetVertexShader(VertexShader* shader) override {
    return Bind("SetVertexShader", static_cast<RecVertexShader*>(shader));
  }
  int32_t SetPixelShader(PixelShader* shader) override {
    return Bind("SetPixelShader", static_cast<RecPixelShader*>(shader));
  }
  int32_t SetVertexDeclaration(VertexDeclaration* declaration) override {
    return Bind("SetVertexDeclaration", static_cast<RecDeclaration*>(declaration));
  }
  int32_t SetFVF(uint32_t fvf) override { return Plain("SetFVF", {fvf}); }
  int32_t Constants(const char* op, uint32_t start, const void* data, uint32_t count, size_t bytesPerRegister) {
    // Recorded bytes are count registers of the given size: three float registers at 16 bytes each
    // give 48 bytes.
    return data != nullptr ? Plain(op, {start, count}, data, count * bytesPerRegister) : kErrInvalidCall;
  }
  int32_t SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override {
    return Constants("SetVertexShaderConstantF", start, data, count, 16);
  }
  int32_t SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override {
    return Constants("SetVertexShaderConstantI", start, data, count, 16);
  }
  int32_t SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override {
    return Constants("SetVertexShaderConstantB", start, data, count, 4);
  }
  int32_t SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override {
    return Constants("SetPixelShaderConstantF", start, data, count, 16);
  }
  int32_t SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override {
    return Constants("SetPixelShaderConstantI", start, data, count, 16);
  }
  int32_t SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override {
    return Constants("SetPixelShaderConstantB", start, data, count, 4);
  }

  // --- draws ---
  bool DrawAllowed(const char* op) {
    if (!state_.Usable(this, op)) return false;
    if (!state_.inScene) {
      state_.Fault(std::string(op) + " outside a scene");
      return false;
    }
    return true;
  }
  int32_t DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override {
    // The vertex count comes from the primitive type and count; a type VerticesOf gives 0 for
    // makes the draw invalid.
    const uint32_t count = VerticesOf(type, primitiveCount);
    state_.Record("DrawPrimitiveUP", {type, primitiveCount, stride}, vertices,
                  vertices != nullptr ? uint64_t{count} * stride : 0);
    if (!DrawAllowed("DrawPrimitiveUP") || count == 0 || vertices == nullptr || stride == 0) return kErrInvalidCall;
    return kOk;
  }
  int32_t DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                                 const void* indices, uint32_t indexFormat, const void* vertices,
                                 uint32_t stride) override {
    const uint32_t count = VerticesOf(type, primitiveCount);
    // Any format other than 32-bit indices is read as 16-bit for recording; an unsupported format
    // is still rejected below.
    const size_t indexBytes = indexFormat == kFmtIndex32 ? 4 : 2;
    state_.Record("DrawIndexedPrimitiveUP", {type, minIndex, vertexCount, primitiveCount, indexFormat, stride}, indices,
                  indices != nullptr ? count * indexBytes : 0);
    // The vertex data handed to Append covers vertices 0 up to minIndex + vertexCount, the range
    // the indices are allowed to reach.
    if (vertices != nullptr) state_.Append(vertices, (uint64_t{minIndex} + vertexCount) * stride);
    if (!DrawAllowed("DrawIndexedPrimitiveUP") || count == 0 || indices == nullptr || vertices == nullptr ||
        stride == 0 || (indexFormat != kFmtIndex16 && indexFormat != kFmtIndex32)) {
      return kErrInvalidCall;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index;
      if (indexBytes == 2) {
        uint16_t v;
        // Indices are read with memcpy, so the index buffer need not be aligned.
        std::memcpy(&v, static_cast<const uint8_t*>(indices) + 2 * i, 2);
        index = v;
      } else {
        std::memcpy(&index, static_cast<const uint8_t*>(indices) + 4 * i, 4);
      }
      // Each index must lie in [minIndex, minIndex + vertexCount): with minIndex 4 and vertexCount
      // 6, indices 4 to 9 pass and 10 is a fault; the upper bound is in 64 bits so it cannot wrap.
      if (index < minIndex || index >= uint64_t{minIndex} + vertexCount) {
        state_.Fault("DrawIndexedPrimitiveUP: index " + std::to_string(index) + " outside the vertices");
        return kErrInvalidCall;
      }
    }
    return kOk;
  }

  void Release() override {
    // first is read before ReleaseObject runs, so the cleanup below sees whether the device was
    // already released on entry.
    const bool first = !released;
    state_.ReleaseObject(this);
    if (!first) return;
    if (backBuffer_ != nullptr) {
      // The back buffer and swap chain belong to the device and go with it, and the back buffer's
      // pixels are freed as well.
      backBuffer_->released = true;
      backBuffer_->Free();
    }
    if (swapChain_ != nullptr) swapChain_->released = true;
    // Releasing the device ends any open scene in the shared State.
    state_.inScene = false;
  }

  // Copied from CapsNow when the device was created.
  Caps caps_;
  // The back buffer and its swap chain are set once by CreateDevice; the render target starts as
  // the back buffer.
  RecSurface* backBuffer_ = nullptr;
  RecSwapChain* swapChain_ = nullptr;
  RecSurface* renderTarget_ = nullptr;
  RecSurface* depth_ = nullptr;
  // Covers the current render target; reset whenever a target is bound.
  Viewport viewport_{};
};

int32_t RecSwapChain::Present(const Rect* source, const Rect* dest, HWND, uint32_t flags) {
  // The swap chain's own id leads its arguments, which is how its Present differs in the call list
  // from the device's Present.
  std::vector<int64_t> args{id};
  PushRect(args, source);
  PushRect(args, dest);
  args.push_back(flags);
  state_.Record("Present", std::move(args));
  if (!state_.Usable(this, "Present")) return kErrInvalidCall;
  // Presents through the owning device, so the in-scene check and injected failures are shared
  // with Device::Present.
  return device_->PresentNow("Present");
}

// --- the adapter ---

uint32_t FormatOfDepth(int bits) {
  // Maps a desktop bit depth to the format this device reports for it; depths outside 8, 16, 24
  // and 32 give kFmtUnknown.
  switch (bits) {
    case 32:
      return kFmtX8R8G8B8;
    case 24:
      return kFmtR8G8B8;
    case 16:
      return kFmtR5G6B5;
    case 8:
      return kFmtP8;
    default:
      return kFmtUnknown;
  }
}

class RecAdapter final : public Adapter, public RecordingObject {
 public:
  // Adapters are made only by OpenRecordingAdapter, one for each session.
  explicit RecAdapter(State& state) : RecordingObject(state, "adapter") {}
  const void* Interface() const override { return static_cast<const Adapter*>(this); }

  // Only the default adapter exists.
  bool Ours(uint32_t adapter, const char* op) { return state_.Usable(this, op) && adapter == kDefaultAdapter; }

  // Caps built from the current options each time; a device keeps the copy it was created with.
  Caps CapsNow() const {
    const RecordingOptions& o = state_.options;
    Caps caps{};
    caps.DeviceType = kDeviceHal;
    caps.PrimitiveMiscCaps = o.noBlendOperation ? 0 : kPrimitiveMiscBlendOp;
    caps.TextureCaps = kTextureCapsPow2 | (o.squareTexturesOnly ? kTextureCapsSquareOnly : 0);
    caps.MaxTextureWidth = caps.MaxTextureHeight = o.maxTextureSize;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    // The low 16 bits come from the options' shader version; the upper half is fixed, and differs
    // between the vertex and pixel values.
    caps.VertexShaderVersion = 0xFFFE0000u | (o.shaderVersion & 0xFFFF);
    caps.PixelShaderVersion = 0xFFFF0000u | (o.shaderVersion & 0xFFFF);
    return caps;
  }

  int32_t GetAdapterDisplayMode(uint32_t adapter, DisplayModeDesc* mode) override {
    state_.Record("GetAdapterDisplayMode", {adapter});
    DisplayMode desktop{};
    if (!Ours(adapter, "GetAdapterDisplayMode") || mode == nullptr) return kErrInvalidCall;
    // The desktop mode comes from the window layer; when it cannot be read the answer is
    // kErrNotAvailable rather than invalid.
    if (!GetDesktopMode(desktop)) return kErrNotAvailable;
    *mode = {static_cast<uint32_t>(desktop.width), static_cast<uint32_t>(desktop.height),
             static_cast<uint32_t>(desktop.refreshRate), FormatOfDepth(desktop.bitsPerPixel)};
    return kOk;
  }
  uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override {
    state_.Record("GetAdapterModeCount", {adapter, format});
    std::vector<DisplayMode> modes;
    if (!Ours(adapter, "GetAdapterModeCount") || !GetDisplayModes(modes)) return 0;
    // Counts the display modes whose bit depth maps to the asked format; 0 also stands for a wrong
    // adapter or unreadable modes.
    return static_cast<uint32_t>(std::count_if(
        modes.begin(), modes.end(), [&](const DisplayMode& m) { return FormatOfDepth(m.bitsPerPixel) == format; }));
  }
  int32_t GetDeviceCaps(uint32_t adapter, uint32_t type, Caps* caps) override {
    state_.Record("GetDeviceCaps", {adapter, type});
    // Only the HAL device type is answered.
    if (!Ours(adapter, "GetDeviceCaps") || type != kDeviceHal || caps == nullptr) return kErrInvalidCall;
    *caps = CapsNow();
    return kOk;
  }
  int32_t GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) override {
    state_.Record("GetAdapterIdentifier", {adapter, flags});
    if (!Ours(adapter, "GetAdapterIdentifier") || identifier == nullptr) return kErrInvalidCall;
    *identifier = {};
    std::strcpy(identifier->Driver, "qzrecord");
    std::strcpy(identifier->Description, "Recording device");
    return kOk;
  }
  int32_t CheckDeviceFormat(uint32_t adapter, uint32_t type, uint32_t adapterFormat, uint32_t usage,
                            uint32_t resourceType, uint32_t format) override {
    state_.Record("CheckDeviceFormat", {adapter, type, adapterFormat, usage, resourceType, format});
    if (!Ours(adapter, "CheckDeviceFormat") || type != kDeviceHal) return kErrInvalidCall;
    const DevicePixelLayout* layout = FindPixelLayout(format);
    // Unknown and refused formats are simply not available here, whereas the device's create calls
    // treat an unknown format as invalid.
    if (layout == nullptr || Refused(state_.options, format)) return kErrNotAvailable;
    if ((usage & kUsageRenderTarget) != 0 && !layout->rgb) return kErrNotAvailable;
    // Depth usage requires a depth layout, and any other usage rejects one.
    if ((usage & kUsageDepthStencil) != 0 ? !layout->depth : layout->depth) return kErrNotAvailable;
    // YUV layouts are refused as textures only.
    if (resourceType == kResourceTexture && layout->yuv) return kErrNotAvailable;
    return kOk;
  }
  int32_t CheckDepthStencilMatch(uint32_t adapter, uint32_t type, uint32_t adapterFormat, uint32_t renderTargetFormat,
                                 uint32_t depthStencilFormat) override {
    state_.Record("CheckDepthStencilMatch", {adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat});
    if (!Ours(adapter, "CheckDepthStencilMatch") || type != kDeviceHal) return kErrInvalidCall;
    // Only the depth format is checked; the render-target and adapter formats are recorded but
    // ignored.
    const DevicePixelLayout* layout = FindPixelLayout(depthStencilFormat);
    if (layout == nullptr || !layout->depth || Refused(state_.options, depthStencilFormat)) return kErrNotAvailable;
    return kOk;
  }
  int32_t CreateDevice(uint32_t adapter, uint32_t type, HWND focusWindow, uint32_t flags, PresentParameters* parameters,
                       Device** device) override {
    // The recorded copy has its window handle cleared, so the recorded bytes never include it.
    PresentParameters shown = parameters != nullptr ? *parameters : PresentParameters{};
    shown.DeviceWindow = nullptr;
    state_.Record("CreateDevice", {adapter, type, flags}, parameters != nullptr ? &shown : nullptr,
                  parameters != nullptr ? sizeof shown : 0);
    if (device != nullptr) *device = nullptr;
    if (!Ours(adapter, "CreateDevice") || type != kDeviceHal || parameters == nullptr || device == nullptr) {
      return kErrInvalidCall;
    }
    const RecordingOptions& o = state_.options;
    const bool hardware = (flags & (kCreateHardwareVertexProcessing | kCreateMixedVertexProcessing)) != 0;
    // The options can refuse hardware or software devices; mixed vertex processing counts as
    // hardware.
    if ((hardware && o.refuseHardwareDevice) || (!hardware && o.refuseSoftwareDevice)) return kErrNotAvailable;
    PresentParameters& p = *parameters;
    if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
      RECT client{};
      // A windowed device with a zero back-buffer size takes the client area of its device window,
      // or of the focus window when none is set; the caller's parameters are filled in place.
      if (GetClientRect(p.DeviceWindow != nullptr ? p.DeviceWindow : focusWindow, client)) {
        if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<uint32_t>(client.right - client.left);
        if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<uint32_t>(client.bottom - client.top);
      }
    }
    if (p.Windowed && p.BackBufferFormat == kFmtUnknown) {
      DisplayModeDesc mode{};
      // This nested call is recorded in the call list like any other.
      if (GetAdapterDisplayMode(adapter, &mode) == kOk) p.BackBufferFormat = mode.Format;
    }
    const DevicePixelLayout* layout = FindPixelLayout(p.BackBufferFormat);
    // The back buffer needs an RGB format of at least 2 bytes per pixel and at most one back
    // buffer; a size still 0 after the client-rect step fails.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || layout == nullptr || !layout->rgb ||
        layout->bytesPerPixel < 2 || p.BackBufferCount > 1) {
      return kErrInvalidCall;
    }
    if (Refused(o, p.BackBufferFormat)) return kErrNotAvailable;
    auto made = std::make_unique<RecDevice>(state_, CapsNow());
    RecDevice* raw = state_.Add(std::move(made));
    // The back buffer is owned by the device and is lockable only when the lockable-back-buffer
    // flag is set.
    raw->backBuffer_ = raw->NewSurface({p.BackBufferFormat, kResourceSurface, kUsageRenderTarget, kPoolDefault,
                                        kMultisampleNone, 0, p.BackBufferWidth, p.BackBufferHeight},
                                       (p.Flags & kPresentFlagLockableBackBuffer) != 0, true);
    auto chain = std::make_unique<RecSwapChain>(state_, raw);
    raw->swapChain_ = state_.Add(std::move(chain));
    // The back buffer starts bound as the render target, with a full-size viewport.
    raw->renderTarget_ = raw->backBuffer_;
    raw->viewport_ = {0, 0, p.BackBufferWidth, p.BackBufferHeight, 0.0f, 1.0f};
    // Keeps the parameters as filled in above, for LastPresentParameters.
    state_.lastParameters = p;
    state_.inScene = false;
    *device = raw;
    return kOk;
  }
  // Releasing the adapter leaves devices it created alive.
  void Release() override { state_.ReleaseObject(this); }
};

// The sessions: the newest is the one GetRecordingDevice answers; older ones stay while
// their objects are still held.
std::vector<std::unique_ptr<RecordingDevice>>& Sessions() {
  // A function-local static, built on first use and shared by every caller.
  static std::vector<std::unique_ptr<RecordingDevice>> sessions;
  return sessions;
}

void DropIdleSessions() {
  // A session whose State holds no unowned, unreleased object is destroyed, together with its call
  // list and faults.
  std::erase_if(Sessions(), [](const std::unique_ptr<RecordingDevice>& s) { return s->LiveObjects() == 0; });
}

Adapter* OpenRecordingAdapter(const RecordingOptions& options) {
  // Idle sessions are dropped before the new one is added, so the new one survives this pass even
  // though it has no objects yet.
  DropIdleSessions();
  Sessions().push_back(std::make_unique<RecordingDevice>(options));
  State& state = Sessions().back()->state();
  // The adapter is the first object of the new session and keeps it alive until released.
  return state.Add(std::make_unique<RecAdapter>(state));
}

}  // namespace rec

using rec::State;

// --- RecordingDevice ---

RecordingDevice::RecordingDevice(const RecordingOptions& options) : state_(std::make_unique<State>(options)) {}

// Defaulted here, where State is a complete type, as destroying its unique_ptr requires.
RecordingDevice::~RecordingDevice() = default;

const std::vector<RecordedCall>& RecordingDevice::Calls() const { return state_->calls; }

// Only the call list is cleared; objects, faults and the scene flag stay.
void RecordingDevice::ClearCalls() { state_->calls.clear(); }

// Copies, in recorded order, every call with exactly this operation name.
std::vector<RecordedCall> RecordingDevice::CallsOf(const std::string& op) const {
  std::vector<RecordedCall> out;
  for (const RecordedCall& call : state_->calls) {
    if (call.op == op) out.push_back(call);
  }
  return out;
}

int RecordingDevice::IdOf(const void* object) const { return state_->IdOf(object); }

// Objects created as parts of others, such as texture levels and back buffers, are left out of the
// count; DropIdleSessions drops a session when it reaches 0.
int RecordingDevice::LiveObjects() const {
  return static_cast<int>(std::count_if(state_->objects.begin(), state_->objects.end(),
                                        [](const auto& o) { return !o->owned && !o->released; }));
}

const std::vector<std::string>& RecordingDevice::Faults() const { return state_->faults; }

bool RecordingDevice::InScene() const { return state_->inScene; }

const PresentParameters& RecordingDevice::LastPresentParameters() const { return state_->lastParameters; }

RecordingDevice* GetRecordingDevice() {
  const auto& sessions = rec::Sessions();
  // The newest session, or null before any adapter has been opened.
  return sessions.empty() ? nullptr : sessions.back().get();
}

}  // namespace plat::gfx
