// The lock of the draw target and the copy of its pixels into a graph.
#include "media/graphics/screen_readback.h"

#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/raster/soft_draw.h"

namespace {

struct LockState {
  bool Locked = false;
  bool OnDevice = false;
};

LockState g_lock;

bool DevicePath() { return GetRenderingPathInUse() == 1; }

// The device draws what it has queued and closes its scene before its target is read.
void SettleDevice() {
  if (!DevicePath() || !HasGraphicsDevice()) return;
  FlushVertexBatch();
  EndDeviceScene();
}

// A rectangle that holds a pixel and lies inside the draw target.
bool InsideDrawTarget(const QzRect& r) {
  int width = 0, height = 0;
  if (QueryDrawTargetSize(g_drawState.DrawTarget, &width, &height) != 0) return false;
  return r.left >= 0 && r.left < r.right && r.right <= width && r.top >= 0 && r.top < r.bottom && r.bottom <= height;
}

// The software image of the draw target: the target graph's view or the screen image
// (a target graph that was deleted has failed the size test before).
RasterImgView* TargetView() {
  GraphRecord* graph = LookupGraphRecord(g_drawState.DrawTarget);
  return graph != nullptr ? &graph->RasterView : &g_screenRasterImg;
}

}  // namespace

int LockBackBuffer(const QzRect* rect, BaseImage* image) {
  if (rect == nullptr || image == nullptr || g_lock.Locked) return -1;
  // 1.
  SettleDevice();
  // 2.
  if (!InsideDrawTarget(*rect)) return -1;
  // 3.
  if (DevicePath()) {
    if (LockDeviceDrawTarget(LookupGraphRecord(g_drawState.DrawTarget), *rect, image) != 0) return -1;
    g_lock = LockState{true, true};
    return 0;
  }
  // 4.
  const RasterImgView* view = TargetView();
  if (!IsRasterImgValid(view)) return -1;
  const RasterImgBlock* block = view->Block;
  image->Format = *block->Format;
  image->Width = rect->right - rect->left;
  image->Height = rect->bottom - rect->top;
  image->Pitch = static_cast<int32_t>(block->Pitch);
  image->Pixels = view->Pixels + block->Pitch * rect->top + static_cast<ptrdiff_t>(rect->left) * block->Format->BytesPerPixel;
  image->MipCount = 0;
  // 5.
  g_lock = LockState{true, false};
  return 0;
}

int UnlockBackBuffer() {
  if (g_lock.Locked && g_lock.OnDevice) UnlockDeviceDrawTarget();
  g_lock = LockState{};
  return 0;
}

int CopyScreenRectToGraph(int x1, int y1, int x2, int y2, int graph) {
  // 1.
  GraphRecord* record = LookupGraphRecord(graph);
  if (record == nullptr || record->Original == nullptr) return -1;
  SettleDevice();
  // 2.
  const QzRect rect{x1, y1, x2, y2};
  if (!InsideDrawTarget(rect) || x2 - x1 != record->Width || y2 - y1 != record->Height) return -1;
  // 3.
  if (!record->Original->Request.DeviceTextures) {
    return CopyRasterImgRect(&record->RasterView, TargetView(), &rect, 0, 0) < 0 ? -1 : 0;
  }
  // 4, 5.
  return CopyDeviceScreenRectToGraph(LookupGraphRecord(g_drawState.DrawTarget), rect, record);
}
