// The restore of the graphics system after the device was lost or the full-screen window
// came back, and the default restore callback, which loads every graph from its file.
#include <cstring>

#include "media/core/input.h"
#include "media/core/library_state.h"
#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/utils.h"
#include "media/graphics/camera3d.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/light_handles.h"
#include "media/graphics/mask_screen.h"
#include "media/graphics/meshes.h"

namespace {

GraphicsRestoreCallback g_restoreCallback = nullptr;

// A picture file and its alpha image, kept while a run of graphs from the same file is
// put back.
class RestoreSource {
 public:
  RestoreSource() = default;
  RestoreSource(const RestoreSource&) = delete;
  RestoreSource& operator=(const RestoreSource&) = delete;
  ~RestoreSource() { Release(); }

  // Loads the file unless it is the one loaded last with the same option (then what was
  // loaded, or the failure, stands). False when it cannot be loaded.
  bool Use(const char* name, uint32_t option) {
    if (tried_ && option == option_ && std::strcmp(name, name_) == 0) return loaded_;
    Release();
    tried_ = true;
    option_ = option;
    CopyStringBounded(name_, name, static_cast<int>(sizeof name_));
    const int result =
        LoadBaseImage(name, nullptr, 0, 0, nullptr, 0, 0, &image_, &alpha_, static_cast<int>(option));
    loaded_ = result != -1;
    hasAlpha_ = result == 0;
    return loaded_;
  }

  const BaseImage* Image() const { return &image_; }
  const BaseImage* Alpha() const { return hasAlpha_ ? &alpha_ : nullptr; }

 private:
  void Release() {
    ReleaseBaseImage(&image_);
    ReleaseBaseImage(&alpha_);
    loaded_ = hasAlpha_ = tried_ = false;
  }

  BaseImage image_{};
  BaseImage alpha_{};
  char name_[kQzMaxPath] = {};
  uint32_t option_ = 0;
  bool tried_ = false;
  bool loaded_ = false;
  bool hasAlpha_ = false;
};

}  // namespace

int SetGraphicsRestoreCallback(GraphicsRestoreCallback callback) {
  g_restoreCallback = callback != nullptr ? callback : &RestoreGraphicsFromFiles;
  return 0;
}

int HasGraphicsRestoreCallback() { return g_restoreCallback != nullptr ? 1 : 0; }

void RestoreGraphicsFromFiles() {
  WriteLog("グラフィックを復帰します\n");
  RestoreSource source;
  for (int slot = 0; slot < GetGraphHighWater(); ++slot) {
    const GraphRecord* record = GraphRecordAtSlot(slot);
    if (record == nullptr || record->SourceName == nullptr) continue;
    // The reload gives the graph a name block of its own: the name is copied first.
    char name[kQzMaxPath];
    CopyStringBounded(name, SourceNameText(record->SourceName), static_cast<int>(sizeof name));
    if (!source.Use(name, record->LoadOption)) {
      WriteLogFormat("ファイル:%s がロードできませんでした", name);
      continue;
    }
    ReloadGraphPixelsAt(source.Image(), source.Alpha(), record->SourceX, record->SourceY, record->Handle,
                        record->LoadOption, name);
  }
}

int RestoreGraphicsDevice() {
  if (!IsGraphicsInitialised()) return 0;
  const int path = GetRenderingPathInUse();
  // 1.
  if (path == 1) {
    ReleaseMaskScreen();
    ReleaseDeviceResources();
  }
  ShutdownDevice();
  // 2. The window procedure sets the input devices up again afterwards.
  EndInput();
  // 3. The rebuild keeps the path the library started on: after a software start it does
  // not take a device that has come up meanwhile, as nothing on the software path (graphs,
  // screen image) could draw through it. A rebuild that cannot give that path back would
  // leave a window that draws nothing: the program ends instead.
  const int allowed = g_screenSettings.DeviceRenderingAllowed;
  if (path == 0) g_screenSettings.DeviceRenderingAllowed = 0;
  const int started = StartGraphicsDevice();
  g_screenSettings.DeviceRenderingAllowed = allowed;
  if (started != 0 || GetRenderingPathInUse() != path) {
    TerminateAndExit("グラフィックデバイスの再構築に失敗したため終了します");
  }
  // 4.
  if (path == 1) {
    RestoreDeviceResources();
    RestoreMaskScreen();
    const QzMatrix view = g_drawState.View;
    const QzMatrix projection = g_drawState.Projection;
    const QzMatrix viewport = g_drawState.Viewport;
    SetDrawTarget(GetDrawTarget());
    RestoreDeviceDrawState();
    ClearDrawTarget(nullptr);
    PresentScreen(nullptr);
    ClearDrawTarget(nullptr);
    PresentScreen(nullptr);
    (g_restoreCallback != nullptr ? g_restoreCallback : &RestoreGraphicsFromFiles)();
    RestoreMeshTextures();
    RecreateAllFonts();
    ReapplyDeviceStates();
    RebuildAllMeshBuffers();
    g_lighting.ResendAll = 1;
    const QzMatrix world = g_drawState.World;
    SetWorldMatrix(&world);
    StoreViewMatrix(&view);
    SetCustomProjectionMatrix(&projection);
    StoreViewportMatrix(&viewport);
  }
  // 5.
  return 0;
}
