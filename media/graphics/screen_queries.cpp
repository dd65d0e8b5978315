// The screen side of the draw state: the rendering-path choice, colour values of the
// screen format, the screen-size and colour-depth queries, the display-mode list, the
// device's dialog-box mode and a few helpers other modules call.
#include <vector>

#include "media/core/library_state.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/platform/window.h"
#include "media/raster/raster_image.h"

namespace {

// One display mode as the queries hand it out.
struct DisplayModeEntry {
  // These four values, in this order, are what GetDisplayModeEntry copies into a caller's four-int
  // array.
  int32_t Width, Height, BitsPerPixel, RefreshRate;
};
static_assert(sizeof(DisplayModeEntry) == 16, "a display-mode entry is four 32-bit words");

// BuildDisplayModeList fills this list. The flag below tells the lazy queries whether the list
// must be built first, so a list that was built but is empty is not rebuilt on every query.
std::vector<DisplayModeEntry> g_displayModes;
bool g_displayModesBuilt = false;

void EnsureDisplayModeList() {
  if (!g_displayModesBuilt) BuildDisplayModeList();
}

// This is the path in use (1: device), which is separate from the allowed flag that
// SelectRenderingPath sets.
bool DevicePath() { return g_screenSettings.RenderingPathInUse == 1; }

// The pixel format colour values are made for: the device's screen format on the device
// path, the software screen image's otherwise.
const PixelFormatDesc* ScreenPixelFormat() {
  // QueryColorDepth counts a depth of 0 as 16, so an unset depth selects the 16-bit format.
  const bool sixteen = QueryColorDepth() == 16;
  if (DevicePath()) {
    constexpr int kR5G6B5 = 23, kX8R8G8B8 = 22;
    if (const PixelFormatDesc* format = FormatDescriptorForD3dFormat(sixteen ? kR5G6B5 : kX8R8G8B8)) return format;
  }
  return RasterImgPixelFormat(sixteen ? 0 : 1, 0, 0);
}

// An 8-bit channel value cut to the channel's width and moved to its place.
uint32_t PlaceChannel(int value, int width, int shift) {
  if (width == 0) return 0;
  const uint32_t v = static_cast<uint32_t>(value & 0xFF);
  // Narrow channels keep their top bits: 200 (0xC8) in a 5-bit channel at shift 11 becomes 200 >>
  // 3 = 25, then 25 << 11 = 0xC800. A zero-width channel contributes nothing.
  return (width >= 8 ? v : v >> (8 - width)) << shift;
}

// A channel of a pixel value widened to 0..255.
int ChannelOf(uint32_t value, uint32_t mask, int width, int shift) {
  if (width == 0) return 0;
  const uint64_t top = (uint64_t{1} << width) - 1;
  // The field is scaled back to 0..255 with truncation: 25 in a 5-bit field gives 25 * 255 / 31 =
  // 205, so a value composed from 200 reads back as 205. The 64-bit arithmetic keeps a 32-bit
  // width from overflowing.
  return static_cast<int>(((value & mask) >> shift) * uint64_t{255} / top);
}

}  // namespace

// --- rendering path ---

int SelectRenderingPath(int flag) {
  // The flag can only be changed before the library is initialised; afterwards the request is
  // refused with -1 and the flag is kept. Any nonzero flag is stored as 1.
  if (g_libInitialised) return -1;
  g_screenSettings.DeviceRenderingAllowed = flag != 0 ? 1 : 0;
  return 0;
}

int IsDeviceRenderingAllowed() { return g_screenSettings.DeviceRenderingAllowed; }

int GetRenderingPathInUse() { return g_screenSettings.RenderingPathInUse; }

// --- colour values ---

uint32_t ComposeColorValue(int red, int green, int blue) {
  const PixelFormatDesc* f = ScreenPixelFormat();
  // Every value also carries the format's unused-bits mask.
  return PlaceChannel(blue, f->BlueWidth, f->BlueShift) + PlaceChannel(green, f->GreenWidth, f->GreenShift) +
         PlaceChannel(red, f->RedWidth, f->RedShift) + f->UnusedMask;
}

int SplitColorValue(uint32_t value, int* red, int* green, int* blue) {
  const PixelFormatDesc* f = ScreenPixelFormat();
  if (red != nullptr) *red = ChannelOf(value, f->RedMask, f->RedWidth, f->RedShift);
  if (green != nullptr) *green = ChannelOf(value, f->GreenMask, f->GreenWidth, f->GreenShift);
  if (blue != nullptr) *blue = ChannelOf(value, f->BlueMask, f->BlueWidth, f->BlueShift);
  return 0;
}

// --- screen queries ---

int QueryGraphExtent(int handle, int* width, int* height) {
  // Handles -2 and -4 go to the size query without a graph record; any other handle must name a
  // live graph, else the result is -1.
  if (handle != -2 && handle != -4 && LookupGraphRecord(handle) == nullptr) return -1;
  return QueryDrawTargetSize(handle, width, height);
}

int QueryScreenState(int* width, int* height, int* depth) {
  // With either flag set, the reported size is 320 by 240 whatever Width and Height hold; the
  // depth is reported unchanged.
  const bool reduced = g_screenSettings.Doubled320x240 || g_screenSettings.PixelDoubling;
  if (width != nullptr) *width = reduced ? 320 : g_screenSettings.Width;
  if (height != nullptr) *height = reduced ? 240 : g_screenSettings.Height;
  if (depth != nullptr) *depth = g_screenSettings.ColorDepth;
  return 0;
}

int QueryScreenSizeDefaulted(int* width, int* height) {
  // Unlike QueryScreenState, this reports a zero width or height as 640 or 480.
  if (width != nullptr) *width = g_screenSettings.Width != 0 ? g_screenSettings.Width : 640;
  if (height != nullptr) *height = g_screenSettings.Height != 0 ? g_screenSettings.Height : 480;
  return 0;
}

int QueryColorDepth() { return g_screenSettings.ColorDepth == 0 ? 16 : g_screenSettings.ColorDepth; }

// Window mode 0 is reported as full screen (1), and any other mode as 0.
int IsFullScreenMode() { return QueryWindowMode() == 0 ? 1 : 0; }

int IsGraphHandleValid(int handle) { return LookupGraphRecord(handle) != nullptr ? 1 : 0; }

int SetWantedScreenSize(int width, int height) {
  g_screenSettings.Width = width;
  g_screenSettings.Height = height;
  return 0;
}

int SetPixelDoublingFlag(int flag) {
  g_screenSettings.PixelDoubling = flag;
  return 0;
}

int GetPixelDoublingFlag() { return g_screenSettings.PixelDoubling; }

void* GetDirectDrawObject() { return GetVerticalBlankClock(); }

// --- display modes ---

int BuildDisplayModeList() {
  std::vector<plat::DisplayMode> modes;
  // Each call rebuilds the list from scratch and drops modes below 16 bits per pixel, so 8-bit
  // modes are never listed.
  plat::GetDisplayModes(modes);
  g_displayModes.clear();
  for (const plat::DisplayMode& mode : modes) {
    if (mode.bitsPerPixel < 16) continue;
    g_displayModes.push_back(DisplayModeEntry{mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate});
  }
  g_displayModesBuilt = true;
  return 0;
}

void FreeDisplayModeList() {
  // Swapping with an empty vector also gives back the capacity; clearing the flag makes the next
  // count or entry query rebuild the list.
  std::vector<DisplayModeEntry>().swap(g_displayModes);
  g_displayModesBuilt = false;
}

int CountDisplayModes() {
  EnsureDisplayModeList();
  return static_cast<int>(g_displayModes.size());
}

int* GetDisplayModeEntry(int index, int entry[4]) {
  EnsureDisplayModeList();
  if (index < 0 || index >= static_cast<int>(g_displayModes.size())) {
    // An index outside the list fills all four words with -1. Either way, entry must hold four
    // ints, and it is returned.
    entry[0] = entry[1] = entry[2] = entry[3] = -1;
    return entry;
  }
  const DisplayModeEntry& mode = g_displayModes[static_cast<size_t>(index)];
  entry[0] = mode.Width;
  entry[1] = mode.Height;
  entry[2] = mode.BitsPerPixel;
  entry[3] = mode.RefreshRate;
  return entry;
}

int IsDisplayModeListed(int width, int height, int depth) {
  EnsureDisplayModeList();
  for (const DisplayModeEntry& mode : g_displayModes) {
    // The refresh rate is not compared, so any one mode with a matching size and depth is enough.
    if (mode.Width == width && mode.Height == height && mode.BitsPerPixel == depth) return 1;
  }
  return 0;
}

// --- dialog-box mode ---

// The device takes no mode change inside a scene.
int SetDeviceDialogBoxMode(int flag) {
  if (!HasGraphicsDevice()) return 0;
  EndDeviceScene();
  SetDeviceDialogBoxModeFlag(flag);
  return 0;
}

int RefreshDialogBoxMode(int flag) {
  if (!DevicePath()) return 0;
  // The flag is always cleared first and set again only for a nonzero flag, so 0 leaves it clear.
  // On the software path nothing changes.
  SetDeviceDialogBoxModeFlag(0);
  if (flag != 0) SetDeviceDialogBoxModeFlag(1);
  return 0;
}

// --- helpers ---

int ReturnZero() { return 0; }

float* MakeVector4(float* out, float x, float y, float z, float w) {
  // out must have room for four floats; it is returned so the call can be nested.
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
  return out;
}
