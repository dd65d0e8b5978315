// The device halves of the draw target, its clear, the fill of a render-target graph,
// the present and the window's test present, the sub back buffer of a full screen, and
// the read-back of the draw target (its lock and its copy into a graph).
//
// The draw target's surface is the first piece of a target graph, else the sub back
// buffer once a full screen has made one, else the back buffer. Every step here draws the
// pending vertices and closes the scene first: the device neither changes targets nor
// presents nor hands out pixels inside a scene.
#include <algorithm>

#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/format_tables.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/mask_screen.h"

namespace gfx = plat::gfx;

namespace {

gfx::Device* TheDevice() { return g_deviceObjects.Device; }

// The pending vertices drawn and the scene closed.
void Settle() {
  FlushVertexBatch();
  EndDeviceScene();
}

gfx::Surface* ScreenSurface() {
  return g_deviceObjects.SubBackBuffer != nullptr ? g_deviceObjects.SubBackBuffer : g_deviceObjects.BackBuffer;
}

gfx::Surface* GraphSurface(const GraphRecord* graph) {
  if (graph == nullptr || graph->Original == nullptr || graph->Original->Pieces.empty()) return nullptr;
  return static_cast<gfx::Surface*>(graph->Original->Pieces.front().Surface);
}

// The draw target's surface and its device format.
struct TargetSurface {
  gfx::Surface* surface;
  uint32_t format;
};

TargetSurface TargetOf(const GraphRecord* graph) {
  if (graph != nullptr) {
    const uint32_t kind = graph->Original->FormatKind;
    return {GraphSurface(graph), kind < kTextureKindCount ? g_deviceFormatTable[kind] : 0};
  }
  return {ScreenSurface(), g_deviceObjects.ScreenFormat};
}

gfx::Rect ToRect(const QzRect& r) { return gfx::Rect{r.left, r.top, r.right, r.bottom}; }

// The lock of the draw target: the target's own surface when it could be locked, else a
// copy of the rectangle in system memory.
struct DeviceLock {
  gfx::Surface* locked = nullptr;
  gfx::Surface* copy = nullptr;
};

DeviceLock g_deviceLock;

}  // namespace

int SelectDeviceDrawTarget(GraphRecord* graph) {
  if (TheDevice() == nullptr) return -1;
  Settle();
  gfx::Surface* surface = nullptr;
  if (g_maskScreen.On && g_maskScreen.DeviceObjects[2] != nullptr) {
    surface = static_cast<gfx::Surface*>(g_maskScreen.DeviceObjects[2]);
  } else {
    surface = graph != nullptr ? GraphSurface(graph) : ScreenSurface();
  }
  if (surface == nullptr) return -1;
  return SetDeviceRenderTarget(surface) == 0 ? 0 : -1;
}

int ClearDeviceDrawTarget(GraphRecord* graph, const QzRect* rect, uint32_t rgb) {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  Settle();
  gfx::Surface* surface = graph != nullptr ? GraphSurface(graph) : ScreenSurface();
  if (surface == nullptr) return -1;
  // A rectangle is cut to the target: the part of it outside holds nothing to clear.
  int width = 0, height = 0;
  QueryDrawTargetSize(g_drawState.DrawTarget, &width, &height);
  gfx::Rect area{0, 0, width, height};
  if (rect != nullptr) {
    area = gfx::Rect{std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, width),
                     std::min(rect->bottom, height)};
    if (area.right <= area.left || area.bottom <= area.top) return 0;
  }
  device->ColorFill(surface, rect != nullptr ? &area : nullptr, rgb);
  if (g_deviceObjects.DepthStencil != nullptr) {
    const DeviceViewport whole{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    SetDeviceViewport(&whole);
    device->Clear(rect != nullptr ? 1 : 0, rect != nullptr ? &area : nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
    const QzRect& clip = g_drawState.ClipRect;
    SetDeviceViewportRect(clip.left, clip.top, clip.right, clip.bottom);
  }
  return 0;
}

int FillDeviceGraphColor(GraphRecord* graph, uint32_t argb) {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  if (!graph->Original->Request.RenderTarget) return 0;
  Settle();
  for (const GraphDrawPiece& entry : graph->DrawPieces) {
    const gfx::Rect part{entry.SourceX, entry.SourceY, entry.SourceX + entry.Width, entry.SourceY + entry.Height};
    device->ColorFill(static_cast<gfx::Surface*>(entry.Piece->Surface), &part, argb);
  }
  return 0;
}

int PresentDeviceScreen(const DevicePresentRequest& request) {
  DeviceObjects& d = g_deviceObjects;
  if (d.Device == nullptr) return -1;
  Settle();
  if (d.SubBackBuffer != nullptr &&
      d.Device->StretchRect(d.SubBackBuffer, nullptr, d.BackBuffer, nullptr, gfx::kTexFilterNone) != gfx::kOk) {
    return -1;
  }
  if (d.SwapChain == nullptr) return 0;
  if (!d.PresentIntervalOne && request.WaitForBlank) WaitVerticalBlank();
  const gfx::Rect source = ToRect(request.Source);
  gfx::Rect dest{};
  const gfx::Rect* from = nullptr;
  const gfx::Rect* to = nullptr;
  if (!QueryWindowMode()) {
    if (request.Doubled) {
      dest = gfx::Rect{0, 0, 640, 480};
      from = &source;
      to = &dest;
    }
  } else if (request.CallerRect != nullptr) {
    const gfx::Rect mapped = ToRect(request.MappedRect);
    dest = ToRect(*request.CallerRect);
    return d.SwapChain->Present(&mapped, &dest, GetMainWindowHandle(), 0) == gfx::kOk ? 0 : -1;
  } else {
    dest = gfx::Rect{0, request.DestTop, request.DestWidth, request.DestHeight};
    from = &source;
    to = &dest;
  }
  return d.SwapChain->Present(from, to, GetMainWindowHandle(), 0) == gfx::kOk ? 0 : -1;
}

int PresentDeviceTest() {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return 0;
  return device->Present(nullptr, nullptr, GetMainWindowHandle()) == gfx::kOk ? 0 : 1;
}

int StartSubBackBuffer() {
  DeviceObjects& d = g_deviceObjects;
  if (d.SubBackBuffer != nullptr) return 0;
  if (d.Device == nullptr) return -1;
  Settle();
  if (CreateSubBackBuffer() != 0) return -1;
  d.Device->StretchRect(d.BackBuffer, nullptr, d.SubBackBuffer, nullptr, gfx::kTexFilterNone);
  const int32_t force = g_deviceStateCache.Force;
  g_deviceStateCache.Force = 1;
  SetDeviceRenderTarget(d.SubBackBuffer);
  g_deviceStateCache.Force = force;
  return 0;
}

int LockDeviceDrawTarget(GraphRecord* graph, const QzRect& rect, BaseImage* image) {
  gfx::Device* device = TheDevice();
  if (device == nullptr || g_deviceLock.locked != nullptr) return -1;
  Settle();
  const TargetSurface target = TargetOf(graph);
  const PixelFormatDesc* format = FormatDescriptorForD3dFormat(static_cast<int>(target.format));
  if (target.surface == nullptr || format == nullptr) return -1;
  // A graph's rectangle lies at its place in the piece.
  QzRect where = rect;
  if (graph != nullptr) {
    where = QzRect{rect.left + graph->StoreX, rect.top + graph->StoreY, rect.right + graph->StoreX,
                   rect.bottom + graph->StoreY};
  }
  const gfx::Rect area = ToRect(where);
  const auto width = static_cast<uint32_t>(rect.right - rect.left);
  const auto height = static_cast<uint32_t>(rect.bottom - rect.top);
  gfx::LockedRect locked{};
  gfx::Surface* lockedSurface = target.surface;
  gfx::Surface* copy = nullptr;
  if (target.surface->LockRect(&locked, &area, gfx::kLockReadOnly) != gfx::kOk) {
    // The target cannot be mapped: the rectangle goes through a render target of its own
    // size into system memory.
    gfx::Surface* between = nullptr;
    if (device->CreateRenderTarget(width, height, target.format, gfx::kMultisampleNone, 0, 0, &between) != gfx::kOk) {
      return WriteLog("バックバッファロック用描画可能サーフェスの作成に失敗しました\n");
    }
    if (device->CreateOffscreenPlainSurface(width, height, target.format, gfx::kPoolSystemMem, &copy) != gfx::kOk) {
      between->Release();
      return WriteLog("バックバッファロック用システムメモリサーフェスの作成に失敗しました\n");
    }
    device->StretchRect(target.surface, &area, between, nullptr, gfx::kTexFilterNone);
    device->GetRenderTargetData(between, copy);
    const int32_t mapped = copy->LockRect(&locked, nullptr, gfx::kLockReadOnly);
    between->Release();
    if (mapped != gfx::kOk) {
      copy->Release();
      return -1;
    }
    lockedSurface = copy;
  }
  image->Format = *format;
  image->Width = static_cast<int32_t>(width);
  image->Height = static_cast<int32_t>(height);
  image->Pitch = locked.Pitch;
  image->Pixels = static_cast<uint8_t*>(locked.Bits);
  image->MipCount = 0;
  g_deviceLock.locked = lockedSurface;
  g_deviceLock.copy = copy;
  return 0;
}

int UnlockDeviceDrawTarget() {
  if (g_deviceLock.locked != nullptr) {
    g_deviceLock.locked->UnlockRect();
    if (g_deviceLock.copy != nullptr) g_deviceLock.copy->Release();
  }
  g_deviceLock = DeviceLock{};
  return 0;
}

int CopyDeviceScreenRectToGraph(GraphRecord* target, const QzRect& rect, GraphRecord* graph) {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  GraphOriginal& original = *graph->Original;
  if (original.Request.RenderTarget) {
    // Each piece the graph shows receives its part of the rectangle on the device.
    const TargetSurface from = TargetOf(target);
    if (from.surface == nullptr) return -1;
    const int32_t offsetX = target != nullptr ? target->StoreX : 0, offsetY = target != nullptr ? target->StoreY : 0;
    for (const GraphDrawPiece& e : graph->DrawPieces) {
      const gfx::Rect source{rect.left + e.DestX + offsetX, rect.top + e.DestY + offsetY,
                             rect.left + e.DestX + e.Width + offsetX, rect.top + e.DestY + e.Height + offsetY};
      const gfx::Rect dest{e.SourceX, e.SourceY, e.SourceX + e.Width, e.SourceY + e.Height};
      device->StretchRect(from.surface, &source, static_cast<gfx::Surface*>(e.Piece->Surface), &dest,
                          gfx::kTexFilterNone);
    }
    return 0;
  }
  BaseImage screen{};
  if (LockDeviceDrawTarget(target, rect, &screen) != 0) return -1;
  const uint32_t kind = original.FormatKind;
  const PixelFormatDesc* format =
      FormatDescriptorForD3dFormat(static_cast<int>(kind < kTextureKindCount ? g_deviceFormatTable[kind] : 0));
  int result = format != nullptr ? 0 : -1;
  for (const GraphDrawPiece& e : graph->DrawPieces) {
    if (result != 0) break;
    auto* texture = static_cast<gfx::Texture*>(e.Piece->Texture);
    const gfx::Rect part{e.SourceX, e.SourceY, e.SourceX + e.Width, e.SourceY + e.Height};
    gfx::LockedRect locked{};
    if (texture == nullptr || texture->LockRect(0, &locked, &part, 0) != gfx::kOk) {
      result = -1;
      break;
    }
    const QzRect from{e.DestX, e.DestY, e.DestX + e.Width, e.DestY + e.Height};
    ConvertPixelRect(locked.Bits, locked.Pitch, format, screen.Pixels, screen.Pitch, &screen.Format, nullptr, 0,
                     nullptr, 0, 0, &from, 0, 0, 0, 0, 0, 0, 0, 0);
    texture->UnlockRect(0);
  }
  UnlockDeviceDrawTarget();
  return result;
}

int SetDeviceDialogBoxModeFlag(int flag) {
  gfx::Device* device = TheDevice();
  if (device == nullptr) return -1;
  return device->SetDialogBoxMode(flag != 0 ? 1 : 0) == gfx::kOk ? 0 : -1;
}
