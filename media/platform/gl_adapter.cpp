// The GL adapter: the context on the main window, what the device can do, and the device.
#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/platform/debug_output.h"
#include "media/platform/gl_context.h"
#include "media/platform/gl_device.h"
#include "media/platform/gl_texels.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"
#include "media/platform/x11_error_guard.h"

namespace plat::gfx {

namespace {

// The reason the last context attempt failed, kept in a function-local static; MakeContext clears
// it on success, Fail sets it, and GlContextFailure hands out a copy.
std::string& Failure() {
  static std::string failure;
  return failure;
}

// The version string of the newest context, written by MakeContext as soon as it queries the
// strings, so a context that fails later in setup still leaves its version here.
std::string& Version() {
  static std::string version;
  return version;
}

// The SDL windows that carry a context now.
std::vector<const void*>& WindowsWithContext() {
  // MakeContext adds a window only on success, and GlContext::LetGo removes it when the last
  // holder lets go; GlContextLivesOn searches this list.
  static std::vector<const void*> windows;
  return windows;
}

// The SDL windows closed while their context lived: each is hidden and destroyed with it.
std::vector<SDL_Window*>& WindowsAwaitingDestruction() {
  // DeferWindowDestruction adds windows here; LetGo destroys a window only when it removes it from
  // this list, so each window is destroyed once.
  static std::vector<SDL_Window*> windows;
  return windows;
}

// Records the reason and writes it to debug output. It always returns false, so callers can write
// return Fail(...).
bool Fail(const std::string& why) {
  Failure() = why;
  DebugOutput(("GL device: " + why + "\n").c_str());
  return false;
}

// GL strings go into the library's log, which is CP932: anything outside printable ASCII
// becomes '?'.
std::string Printable(const GLubyte* text) {
  std::string out;
  // A null pointer gives an empty string, which MakeContext then treats as a context that names no
  // renderer; a byte such as 0xE9 becomes '?'.
  for (const GLubyte* p = text; p != nullptr && *p != 0; ++p) out.push_back(*p >= 0x20 && *p < 0x7F ? char(*p) : '?');
  return out;
}

// The context, made with its attributes set just before: SDL takes them at that moment,
// also on a window made earlier and again after a rebuild. An X error on the way (GLX
// refused by the server) is a context that cannot be had, not the end of the program.
bool MakeContext(GlContext& c, const GlOptions& options) {
  // Clears attributes left by an earlier context, so only the ones set here apply.
  SDL_GL_ResetAttributes();
  // With es2 this asks for an ES 2.0 context; otherwise the profile mask is 0 and version 2.1 is
  // requested.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, options.es2 ? SDL_GL_CONTEXT_PROFILE_ES : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.es2 ? 0 : 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The frames are drawn in framebuffer objects; the window's own buffer only shows them.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The guard catches X errors raised while the context is created and made current. It is read
  // both when creation fails and again after the setup below.
  XErrorGuard guard;
  guard.Watch(c.sdlWindow);
  c.context = SDL_GL_CreateContext(c.sdlWindow);
  if (c.context == nullptr) {
    // An X error caught by the guard is preferred as the reason over SDL's own message.
    return Fail(std::string("no GL context: ") + (guard.Failed() ? guard.What() : std::string(SDL_GetError())));
  }
  c.es = options.es2;
  std::string why;
  std::string missing;
  // Each step runs only if the one before it succeeded, and the first failure's reason is kept in
  // why.
  if (SDL_GL_MakeCurrent(c.sdlWindow, c.context) != 0) {
    why = std::string("GL context not current: ") + SDL_GetError();
  } else if (!gl::LoadFunctions(c.gl, &missing)) {
    why = "the GL context lacks " + missing;
  } else {
    c.gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &c.maxTextureSize);
    c.vendor = Printable(c.gl.GetString(GL_VENDOR));
    c.renderer = Printable(c.gl.GetString(GL_RENDERER));
    Version() = Printable(c.gl.GetString(GL_VERSION));
    // An empty renderer or version string counts as a failure, and this includes a null GL string.
    if (c.renderer.empty() || Version().empty()) why = "the GL context names no renderer";
  }
  // An X error that arrived during setup fails the context even when every call reported success.
  if (why.empty() && guard.Failed()) why = "GL context: " + guard.What();
  if (!why.empty()) {
    // The context is released from the window before it is deleted, and set to null so that c
    // never refers to a deleted context.
    SDL_GL_MakeCurrent(c.sdlWindow, nullptr);
    SDL_GL_DeleteContext(c.context);
    c.context = nullptr;
    return Fail(why);
  }
  // The option can only lower the driver's limit. For example, a driver limit of 16384 with an
  // option of 4096 gives 4096, while an option of 0 or less keeps the driver's value.
  if (options.maxTextureSize > 0) c.maxTextureSize = std::min<GLint>(c.maxTextureSize, options.maxTextureSize);
  // The window is registered only on success, so GlContextLivesOn and DeferWindowDestruction see
  // only live contexts.
  WindowsWithContext().push_back(c.sdlWindow);
  Failure().clear();
  return true;
}

uint32_t FormatOfBits(int bits) {
  // Maps a desktop depth to a format: 32 gives X8R8G8B8, 16 gives R5G6B5, 24 gives R8G8B8, and any
  // other depth gives unknown.
  return bits == 32 ? kFmtX8R8G8B8 : bits == 16 ? kFmtR5G6B5 : bits == 24 ? kFmtR8G8B8 : kFmtUnknown;
}

class GlAdapter final : public Adapter {
 public:
  // Takes the context's first hold. Release gives it back, so the context outlives the adapter for
  // as long as devices hold it.
  explicit GlAdapter(std::shared_ptr<GlContext> context) : context_(std::move(context)) { context_->Hold(); }

  Caps CapsNow() const {
    Caps caps{};
    caps.DeviceType = kDeviceHal;
    caps.PrimitiveMiscCaps = kPrimitiveMiscBlendOp;
    caps.TextureCaps = 0;
    // A negative size is clamped to 0 before the unsigned cast.
    caps.MaxTextureWidth = caps.MaxTextureHeight = static_cast<uint32_t>(std::max(context_->maxTextureSize, 0));
    caps.MaxSimultaneousTextures = 4;
    caps.MaxActiveLights = 8;
    // No shader model: vertices are processed in software and the programmable path stays off.
    caps.VertexShaderVersion = VertexShaderVersion(0, 0);
    caps.PixelShaderVersion = PixelShaderVersion(0, 0);
    return caps;
  }

  int32_t GetAdapterDisplayMode(uint32_t adapter, DisplayModeDesc* mode) override {
    DisplayMode desktop{};
    if (adapter != kDefaultAdapter || mode == nullptr) return kErrInvalidCall;
    if (!GetDesktopMode(desktop)) return kErrNotAvailable;
    *mode = {static_cast<uint32_t>(desktop.width), static_cast<uint32_t>(desktop.height),
             static_cast<uint32_t>(desktop.refreshRate), FormatOfBits(desktop.bitsPerPixel)};
    return kOk;
  }
  // Counts only the modes whose depth maps to the format asked for. Another adapter, or a failed
  // listing, gives 0.
  uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override {
    std::vector<DisplayMode> modes;
    if (adapter != kDefaultAdapter || !GetDisplayModes(modes)) return 0;
    return static_cast<uint32_t>(std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) {
      return FormatOfBits(m.bitsPerPixel) == format;
    }));
  }
  int32_t GetDeviceCaps(uint32_t adapter, uint32_t type, Caps* caps) override {
    if (adapter != kDefaultAdapter || type != kDeviceHal || caps == nullptr) return kErrInvalidCall;
    *caps = CapsNow();
    return kOk;
  }
  int32_t GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* identifier) override {
    if (adapter != kDefaultAdapter || identifier == nullptr) return kErrInvalidCall;
    *identifier = {};
    // The identifier was zeroed and at most size minus one bytes are copied, so both strings stay
    // terminated and long names are cut short.
    std::strncpy(identifier->Driver, context_->vendor.c_str(), sizeof identifier->Driver - 1);
    std::strncpy(identifier->Description, context_->renderer.c_str(), sizeof identifier->Description - 1);
    return kOk;
  }
  // Textures of formats 21 to 26, render targets of 21 and 22, depth of 16 bits; no
  // compressed or YUV formats.
  int32_t CheckDeviceFormat(uint32_t adapter, uint32_t type, uint32_t, uint32_t usage, uint32_t,
                            uint32_t format) override {
    if (adapter != kDefaultAdapter || type != kDeviceHal) return kErrInvalidCall;
    // Depth-stencil usage is tested first, then render-target usage, so a usage carrying both bits
    // is judged as depth.
    if ((usage & kUsageDepthStencil) != 0) return format == kFmtD16 ? kOk : kErrNotAvailable;
    if ((usage & kUsageRenderTarget) != 0) return IsGlTargetFormat(format) ? kOk : kErrNotAvailable;
    return IsGlTextureFormat(format) ? kOk : kErrNotAvailable;
  }
  int32_t CheckDepthStencilMatch(uint32_t adapter, uint32_t type, uint32_t, uint32_t renderTargetFormat,
                                 uint32_t depthFormat) override {
    if (adapter != kDefaultAdapter || type != kDeviceHal) return kErrInvalidCall;
    return IsGlTargetFormat(renderTargetFormat) && depthFormat == kFmtD16 ? kOk : kErrNotAvailable;
  }
  int32_t CreateDevice(uint32_t adapter, uint32_t type, HWND focusWindow, uint32_t, PresentParameters* parameters,
                       Device** device) override {
    // The output is cleared first, so every failure leaves it null.
    if (device != nullptr) *device = nullptr;
    if (adapter != kDefaultAdapter || type != kDeviceHal || parameters == nullptr || device == nullptr) {
      return kErrInvalidCall;
    }
    PresentParameters& p = *parameters;
    // The context shows on its own window only.
    const HWND window = p.DeviceWindow != nullptr ? p.DeviceWindow : focusWindow;
    if (window != context_->window || p.BackBufferCount > 1) return kErrInvalidCall;
    // A windowed device with a zero size takes it from the window's client area; for example, a
    // client rectangle of 0,0,800,600 gives 800x600.
    if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
      RECT client{};
      if (GetClientRect(window, client)) {
        if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<uint32_t>(client.right - client.left);
        if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<uint32_t>(client.bottom - client.top);
      }
    }
    if (p.Windowed && p.BackBufferFormat == kFmtUnknown) {
      DisplayModeDesc mode{};
      if (GetAdapterDisplayMode(adapter, &mode) == kOk) p.BackBufferFormat = mode.Format;
    }
    // A size still zero after these defaults is refused: full-screen with no size given, or a
    // client area that could not be read.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) return kErrInvalidCall;
    // The back buffer is a texture like any other.
    if (p.BackBufferWidth > static_cast<uint32_t>(context_->maxTextureSize) ||
        p.BackBufferHeight > static_cast<uint32_t>(context_->maxTextureSize)) {
      return kErrNotAvailable;
    }
    if (!IsGlTargetFormat(p.BackBufferFormat)) return kErrNotAvailable;
    // The context must be current before the mode change and before the device's GL setup.
    if (!context_->Use()) return kErrNotAvailable;
    // A full-screen device shows its back buffer's size as the display mode, with the
    // window covering it, until it is released.
    if (!p.Windowed) {
      const DisplayMode mode{static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight), 32,
                             static_cast<int>(p.FullScreenRefreshRate)};
      if (!ChangeDisplayMode(window, &mode)) return kErrNotAvailable;
    }
    const int32_t result = CreateGlDevice(context_, p, CapsNow(), device);
    // On failure the full-screen mode set above is undone; a device that was made undoes the mode
    // itself when it is destroyed.
    if (result != kOk && !p.Windowed) ChangeDisplayMode(window, nullptr);
    return result;
  }
  // Gives back the adapter's hold, then deletes itself. The destructor is private, so Release is
  // the only way to delete.
  void Release() override {
    context_->LetGo();
    delete this;
  }

 private:
  ~GlAdapter() = default;
  std::shared_ptr<GlContext> context_;
};

}  // namespace

bool GlContext::Use() {
  if (context == nullptr) return false;
  if (SDL_GL_GetCurrentContext() == context) return true;
  return SDL_GL_MakeCurrent(sdlWindow, context) == 0;
}

void GlContext::LetGo() {
  // Decrements first. Only the last holder, and only while the context still exists, tears it
  // down.
  if (--holders > 0 || context == nullptr) return;
  SDL_GL_MakeCurrent(sdlWindow, nullptr);
  SDL_GL_DeleteContext(context);
  context = nullptr;
  std::erase(WindowsWithContext(), static_cast<const void*>(sdlWindow));
  // A window that was closed while its context lived is destroyed now that its context is gone.
  if (std::erase(WindowsAwaitingDestruction(), sdlWindow) != 0) SDL_DestroyWindow(sdlWindow);
}

Adapter* OpenGlAdapter(HWND window, const GlOptions& options) {
  // This check runs before anything is made: with no usable GPU node and no override there is no
  // adapter.
  if (!GlWindowWanted()) {
    Fail("no GPU device node here (/dev/dri, /dev/nvidiactl, /dev/dxg): no hardware GL (QZ_GL_SOFTWARE=1 draws "
         "through GL all the same)");
    return nullptr;
  }
  if (window == nullptr) {
    Fail("no window for the GL context");
    return nullptr;
  }
  if (!SdlWindowBackendInUse()) {
    Fail("the window backend has no GL");
    return nullptr;
  }
  auto context = std::make_shared<GlContext>();
  context->window = window;
  context->sdlWindow = static_cast<SDL_Window*>(GetNativeWindow(window));
  if (context->sdlWindow == nullptr) {
    Fail("the window does not exist");
    return nullptr;
  }
  // MakeContext records its own failure reason.
  if (!MakeContext(*context, options)) return nullptr;
  // The device stands for a hardware device: a context drawn by the processor costs many
  // times what the library's own software path does, so it is given back.
  if (IsSoftwareRasterizer(context->vendor, context->renderer) && !SoftwareRasterizerAllowed()) {
    Fail("the GL renderer \"" + context->renderer + "\" is a software rasterizer (QZ_GL_SOFTWARE=1 draws on it)");
    // The context has no holders yet, so LetGo takes the count to -1 and, as the last holder,
    // deletes the context and unregisters the window.
    context->LetGo();
    return nullptr;
  }
  // The adapter's constructor takes the first hold on the context.
  return new GlAdapter(std::move(context));
}

std::string GlContextFailure() { return Failure(); }

bool SoftwareRasterizerAllowed() {
  // Only the exact value "1" turns this on; any other value, or no variable at all, leaves it off.
  const char* value = std::getenv("QZ_GL_SOFTWARE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool HardwareGlPossible() {
  // Looks for a render or card node under /dev/dri that the process may both read and write. The
  // directory is closed before the result is used.
  if (DIR* dri = opendir("/dev/dri")) {
    bool found = false;
    while (dirent* entry = readdir(dri)) {
      const std::string name = entry->d_name;
      if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) &&
          access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) {
        found = true;
        break;
      }
    }
    closedir(dri);
    if (found) return true;
  }
  // Failing that, either of the two other device nodes counts if it is readable and writable.
  for (const char* node : {"/dev/nvidiactl", "/dev/dxg"}) {
    if (access(node, R_OK | W_OK) == 0) return true;
  }
  return false;
}

bool GlWindowWanted() { return SoftwareRasterizerAllowed() || HardwareGlPossible(); }

bool IsSoftwareRasterizer(const std::string& vendor, const std::string& renderer) {
  // Vendor and renderer are joined and lower-cased, so a listed name matches as a substring in
  // either one, whatever its case.
  std::string text = vendor + " " + renderer;
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swr (", "lavapipe"}) {
    if (text.find(name) != std::string::npos) return true;
  }
  return false;
}

std::string GlContextVersion() { return Version(); }

bool GlContextLivesOn(const void* sdlWindow) {
  const std::vector<const void*>& windows = WindowsWithContext();
  return std::find(windows.begin(), windows.end(), sdlWindow) != windows.end();
}

// Only a window that carries a live context is deferred: it is hidden now and destroyed by LetGo
// when its context goes. A false return leaves destruction to the caller.
bool DeferWindowDestruction(void* sdlWindow) {
  if (!GlContextLivesOn(sdlWindow)) return false;
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  SDL_HideWindow(window);
  WindowsAwaitingDestruction().push_back(window);
  return true;
}

}  // namespace plat::gfx
