// The software present: the library's screen image shown in a window's client area,
// where the library drew its frames with device-independent bitmap blits. The image is
// 16-bit R5G6B5 or 32-bit X8R8G8B8; a rectangle of it is stretched by nearest pixel onto
// a rectangle of the client area and converted to the window's pixel layout.
//
// The window's pixels come from its backend (window_backend.h): the SDL window surface,
// or on the scripted backend an image per window that tests read. One converter serves
// both, so the two agree to the bit: 16-bit channels widen by bit replication (31 and 63
// become 255) and narrow by truncation. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace plat {

enum class ScreenPixelFormat { kR5G6B5, kX8R8G8B8 };

struct ScreenImage {
  const void* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0, height = 0;
  ScreenPixelFormat format = ScreenPixelFormat::kX8R8G8B8;
};

// Shows the source rectangle of the image on the destination rectangle of the client
// area (right and bottom exclusive): destination pixel x takes source column
// source.left + (x - dest.left) x source width / dest width, rows alike. What falls
// outside the client area is cut off. False when the window's pixels cannot be had, or
// when either rectangle is empty or the source reaches outside the image (nothing is
// drawn then).
bool PresentScreenImage(HWND window, const ScreenImage& image, const RECT& source, const RECT& dest);

// The client area shown again as the last present left it, nothing converted: a window
// whose pixels the display lost gets its picture back. False when the window's pixels
// cannot be had.
bool ShowPresentedScreen(HWND window);

// The converter alone: the same stretch into the target's pixels, cut to the target.
// Rectangles are taken as PresentScreenImage checks them.
void StretchScreenImage(const ScreenImage& image, const RECT& source, const ClientPixels& target, const RECT& dest);

// The 8-bit channels of a screen pixel as the window shows them: 0x00RRGGBB.
uint32_t ScreenPixelToRgb(ScreenPixelFormat format, uint32_t pixel);

}  // namespace plat
