// The mesh module's tables and their lifecycle hooks.
#include "media/graphics/meshes.h"

#include "media/core/memory.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"

// Each built-in texture graph starts at -1, meaning none has been made.
MeshModule g_meshModule = {.BuiltInTextureGraphs = {-1, -1, -1}};

namespace {

// A reserved slot holds the placeholder pointer from ReservedMeshSlot() rather than a record, and
// is recognised by its address alone.
bool Reserved(const void* slot) { return slot == ReservedMeshSlot(); }

template <typename Record>
Record* RecordAt(const MeshTable<Record>& table, int slot) {
  if (table.Slots == nullptr || slot < 0 || slot >= table.HighWater) return nullptr;
  Record* record = table.Slots[slot];
  // Slots that are empty or only reserved yield null, so the loops that call this touch real
  // records only.
  return record == nullptr || Reserved(record) ? nullptr : record;
}

void ReloadMaterialTextures(const std::vector<MeshMaterial>& materials) {
  for (const MeshMaterial& material : materials) {
    // Only materials that keep both a texture graph and their image data can be reloaded; the
    // image is read from memory back into the same graph handle.
    if (material.TextureGraph == -1 || material.TextureImage == nullptr) continue;
    ReloadGraphFromImageFile(nullptr, material.TextureImage, material.TextureImageSize, material.TextureGraph, 1, 0);
  }
}

void DeleteMaterialTextures(const std::vector<MeshMaterial>& materials) {
  for (const MeshMaterial& material : materials) {
    if (material.TextureGraph != -1) DeleteGraphHandle(material.TextureGraph);
  }
}

// Empties the slot; the high-water drops past the empty slots below a freed top slot.
template <typename Record>
void EmptySlot(MeshTable<Record>& table, int slot) {
  table.Slots[slot] = nullptr;
  --table.InUse;
  // With slots 0 and 3 in use (mark 4), emptying slot 3 drops the mark to 1.
  if (slot + 1 == table.HighWater) {
    while (table.HighWater > 0 && table.Slots[table.HighWater - 1] == nullptr) --table.HighWater;
  }
}

template <typename Record>
void FreeTable(MeshTable<Record>& table) {
  if (table.Slots != nullptr) QZ_FREE(table.Slots);
  // Value-initialising the table leaves Slots null and the mark and count at 0, which RecordAt
  // treats as an empty table.
  table = MeshTable<Record>{};
}

void FreeTables() {
  FreeTable(g_meshModule.Frames);
  FreeTable(g_meshModule.Models);
  if (g_meshModule.ExtraSlots != nullptr) QZ_FREE(g_meshModule.ExtraSlots);
  g_meshModule.ExtraSlots = nullptr;
  g_meshModule.ExtraCount = g_meshModule.ExtraCapacity = 0;
}

}  // namespace

// Frame handles carry no check number: the slot takes the low 17 bits under the type.
int MeshFrameHandle(int slot) { return kMeshFrameHandleType | (slot & 0x1FFFF); }

int MeshModelHandle(uint32_t check, int slot) {
  // Or-ing 0x5000 with the 11-bit check puts the model type in the top bits; check 2 in slot 9
  // gives 0x50020009.
  return static_cast<int>(((check & 0x7FF) | 0x5000) << 16) | (slot & 0xFFFF);
}

int InitMeshModule() {
  // The module is set up once, and only on a non-zero rendering path; any tables left over are
  // freed first.
  if (g_meshModule.Initialised || GetRenderingPathInUse() == 0) return 0;
  FreeTables();
  g_meshModule.Initialised = 1;
  return 0;
}

int RestoreMeshTextures() {
  for (int i = 0; i < kMeshBuiltInTextureCount; ++i) {
    const MeshTextureImage& image = kMeshBuiltInTextures[i];
    // The built-in textures are reloaded from their embedded data into the graph handles they were
    // given.
    ReloadGraphFromImageFile(nullptr, image.Data, static_cast<int>(image.Size), g_meshModule.BuiltInTextureGraphs[i], 1,
                             0);
  }
  for (int slot = 0; slot < g_meshModule.Frames.HighWater; ++slot) {
    if (const MeshFrame* frame = RecordAt(g_meshModule.Frames, slot)) ReloadMaterialTextures(frame->Materials);
  }
  for (int slot = 0; slot < g_meshModule.Models.HighWater; ++slot) {
    if (const MeshModel* model = RecordAt(g_meshModule.Models, slot)) ReloadMaterialTextures(model->Materials);
  }
  return 0;
}

int RebuildAllMeshBuffers() {
  // Only frames get their buffers made again here; ReleaseAllMeshBuffers releases the buffers of
  // both frames and models.
  for (int slot = 0; slot < g_meshModule.Frames.HighWater; ++slot) {
    if (MeshFrame* frame = RecordAt(g_meshModule.Frames, slot)) CreateMeshFrameBuffers(frame);
  }
  return 0;
}

int ReleaseAllMeshBuffers() {
  for (int slot = 0; slot < g_meshModule.Frames.HighWater; ++slot) {
    if (MeshFrame* frame = RecordAt(g_meshModule.Frames, slot)) ReleaseMeshFrameBuffers(frame);
  }
  for (int slot = 0; slot < g_meshModule.Models.HighWater; ++slot) {
    if (MeshModel* model = RecordAt(g_meshModule.Models, slot)) ReleaseMeshModelBuffers(model);
  }
  return 0;
}

int DeleteMeshFrame(int handle) {
  if (handle < 0 || (handle & ~0x1FFFF) != kMeshFrameHandleType) return -1;
  MeshTable<MeshFrame>& table = g_meshModule.Frames;
  const int slot = handle & 0x1FFFF;
  if (table.Slots == nullptr || slot >= table.HighWater || table.Slots[slot] == nullptr) return -1;
  MeshFrame* frame = table.Slots[slot];
  // The slot is emptied before anything is freed; a reserved placeholder owns nothing, so the call
  // ends there.
  EmptySlot(table, slot);
  if (Reserved(frame)) return 0;
  ReleaseMeshFrameBuffers(frame);
  DeleteMaterialTextures(frame->Materials);
  frame->~MeshFrame();
  QZ_FREE(frame);
  return 0;
}

int DeleteMeshModel(int handle) {
  if (handle < 0 || (handle & 0x78000000) != kMeshModelHandleType) return -1;
  MeshTable<MeshModel>& table = g_meshModule.Models;
  const int slot = handle & 0xFFFF;
  if (table.Slots == nullptr || slot >= table.HighWater || table.Slots[slot] == nullptr) return -1;
  MeshModel* model = table.Slots[slot];
  // The check number is compared only for a real record; a reserved slot accepts any check.
  if (!Reserved(model) && model->Check != ((static_cast<uint32_t>(handle) >> 16) & 0x7FF)) return -1;
  EmptySlot(table, slot);
  if (Reserved(model)) return 0;
  ReleaseMeshModelBuffers(model);
  DeleteMaterialTextures(model->Materials);
  model->~MeshModel();
  QZ_FREE(model);
  return 0;
}

int DeleteAllMeshes() {
  if (!g_meshModule.Initialised) return 0;
  for (int slot = 0; slot < g_meshModule.Models.HighWater; ++slot) {
    const MeshModel* model = g_meshModule.Models.Slots[slot];
    // Reserved slots get check 0, which DeleteMeshModel never compares for them.
    if (model != nullptr) DeleteMeshModel(MeshModelHandle(Reserved(model) ? 0 : model->Check, slot));
  }
  for (int slot = 0; slot < g_meshModule.Frames.HighWater; ++slot) {
    if (g_meshModule.Frames.Slots[slot] != nullptr) DeleteMeshFrame(MeshFrameHandle(slot));
  }
  FreeTables();
  // Clearing the flag lets the next InitMeshModule set the module up again.
  g_meshModule.Initialised = 0;
  return 0;
}
