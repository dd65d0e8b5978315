#include "media/platform/x11_window_image.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Last: it brings Xlib's macros.
#include <SDL_syswm.h>

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)

// Xlib's entry points, taken from the copy SDL loaded: the library is not linked, so that
// a program without an X display never needs it.
struct X11WindowImage::State {
  void* xlib = nullptr;
  Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  GC (*createGc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
  int (*freeGc)(Display*, GC) = nullptr;
  XImage* (*createImage)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int,
                         int) = nullptr;
  int (*putImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;

  Display* display = nullptr;  // SDL's connection, which outlives its windows
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage* image = nullptr;  // describes `pixels`, which it does not own
  std::vector<uint8_t> pixels;

  State() {
    xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    getWindowAttributes = reinterpret_cast<decltype(getWindowAttributes)>(dlsym(xlib, "XGetWindowAttributes"));
    createGc = reinterpret_cast<decltype(createGc)>(dlsym(xlib, "XCreateGC"));
    freeGc = reinterpret_cast<decltype(freeGc)>(dlsym(xlib, "XFreeGC"));
    createImage = reinterpret_cast<decltype(createImage)>(dlsym(xlib, "XCreateImage"));
    putImage = reinterpret_cast<decltype(putImage)>(dlsym(xlib, "XPutImage"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(xlib, "XSync"));
  }
  ~State() {
    DropImage();
    if (gc != nullptr) freeGc(display, gc);
    if (xlib != nullptr) dlclose(xlib);
  }
  bool Usable() const {
    return getWindowAttributes != nullptr && createGc != nullptr && freeGc != nullptr && createImage != nullptr &&
           putImage != nullptr && sync != nullptr;
  }
  void DropImage() {
    if (image == nullptr) return;
    // Xlib would free the pixels with the image: they are the vector's.
    image->data = nullptr;
    image->f.destroy_image(image);
    image = nullptr;
  }

  // The window's connection, visual and a graphics context on it, once.
  bool Attach(SDL_Window* sdlWindow) {
    if (gc != nullptr) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!getWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) ||
        attributes.visual == nullptr) {
      return false;
    }
    // A palette visual has no channel masks to write colours by.
    if (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) return false;
    gc = createGc(info.info.x11.display, info.info.x11.window, 0, nullptr);
    if (gc == nullptr) return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    visual = attributes.visual;
    depth = attributes.depth;
    return true;
  }
};

X11WindowImage::X11WindowImage() : state_(std::make_unique<State>()) {}
X11WindowImage::~X11WindowImage() = default;

bool X11WindowImage::Lock(SDL_Window* window, ClientPixels& pixels) {
  State& s = *state_;
  if (window == nullptr || !s.Usable() || !s.Attach(window)) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (s.image == nullptr || s.image->width != width || s.image->height != height) {
    s.DropImage();
    XImage* image = s.createImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, nullptr,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return false;
    s.image = image;
    if (image->bits_per_pixel != 16 && image->bits_per_pixel != 32) {
      s.DropImage();
      return false;
    }
    // The present writes whole pixels in this machine's byte order; Xlib turns them into
    // the server's where the two differ.
    const uint16_t probe = 1;
    image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
    s.pixels.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height), 0);
    image->data = reinterpret_cast<char*>(s.pixels.data());
  }
  pixels.pixels = s.pixels.data();
  pixels.pitch = s.image->bytes_per_line;
  pixels.width = width;
  pixels.height = height;
  pixels.bytesPerPixel = s.image->bits_per_pixel / 8;
  pixels.redMask = static_cast<uint32_t>(s.visual->red_mask);
  pixels.greenMask = static_cast<uint32_t>(s.visual->green_mask);
  pixels.blueMask = static_cast<uint32_t>(s.visual->blue_mask);
  return true;
}

bool X11WindowImage::Show(int x, int y, int width, int height) {
  State& s = *state_;
  if (s.image == nullptr) return false;
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, s.image->width), bottom = std::min(y + height, s.image->height);
  if (left >= right || top >= bottom) return true;
  s.putImage(s.display, s.window, s.gc, s.image, left, top, left, top, static_cast<unsigned>(right - left),
             static_cast<unsigned>(bottom - top));
  // As SDL's own window surface does: the frame is on the screen before the next begins,
  // so that a slow server does not pile frames up.
  s.sync(s.display, False);
  return true;
}

#else

struct X11WindowImage::State {};
X11WindowImage::X11WindowImage() : state_(std::make_unique<State>()) {}
X11WindowImage::~X11WindowImage() = default;
bool X11WindowImage::Lock(SDL_Window*, ClientPixels&) { return false; }
bool X11WindowImage::Show(int, int, int, int) { return false; }

#endif

}  // namespace plat
