// The mesh module: 3-D mesh frames (shared geometry and materials) and mesh models
// (instances of a frame), each in a handle table of its own, with the device buffers and
// material textures that a device loss takes away. Nothing in the system makes a frame
// or a model; what runs is the module's part in the library's life: set up at library
// start on the device path, its buffers released at every device shutdown, made again and
// its textures reloaded after a device rebuild, and everything deleted at library end.
//
// Frame handles are 0x08000000 | slot (the graph type, the slot in the low 17 bits, no
// check number); model handles are ((check | 0x5000) << 16) | slot. A slot holding
// kReservedMeshSlot is reserved but empty. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kMeshFrameHandleType = 0x08000000;
constexpr int32_t kMeshModelHandleType = 0x50000000;
constexpr int kMeshBuiltInTextureCount = 3;

// The value of a slot that is reserved but holds no record.
inline void* ReservedMeshSlot() { return reinterpret_cast<void*>(uintptr_t{1}); }

// A material's texture: a graph made from a picture in memory, which a rebuild reloads.
struct MeshMaterial {
  int32_t TextureGraph;     // -1 when the material has none
  const void* TextureImage;
  int32_t TextureImageSize;
};

struct MeshFrame {
  void* VertexBuffer;       // device buffers, null while none exists
  void* IndexBuffer;
  // The geometry the device buffers are made from, kept so that a rebuild can make them
  // again: vertices of the vertex format, 16-bit indices.
  std::vector<uint8_t> Vertices;
  uint32_t VertexFvf;
  std::vector<uint16_t> Indices;
  std::vector<MeshMaterial> Materials;
};

struct MeshModel {
  uint32_t Check;           // the check number of the model's handle
  void* VertexBuffer;       // device buffers of the instance, null while none exists
  void* IndexBuffer;
  std::vector<MeshMaterial> Materials;
};

// A table of record pointers (tracked blocks): slots below HighWater may be in use.
template <typename Record>
struct MeshTable {
  Record** Slots;           // null until a record is made
  int32_t HighWater;
  int32_t Capacity;
  int32_t InUse;
};

struct MeshTextureImage {
  const uint8_t* Data;
  size_t Size;
};

struct MeshModule {
  uint8_t Initialised;
  MeshTable<MeshFrame> Frames;
  // A table of the same shape that nothing fills; the end frees it.
  void** ExtraSlots;
  int32_t ExtraCount, ExtraCapacity;
  MeshTable<MeshModel> Models;
  // The graphs that receive the built-in textures; -1 while none exists.
  int32_t BuiltInTextureGraphs[kMeshBuiltInTextureCount];
};

extern MeshModule g_meshModule;
extern const MeshTextureImage kMeshBuiltInTextures[kMeshBuiltInTextureCount];

int MeshFrameHandle(int slot);
int MeshModelHandle(uint32_t check, int slot);

// Library start, after the draw targets: nothing when already set up or on the software
// path; otherwise empty tables and the module set up. 0.
int InitMeshModule();
// After a device rebuild: the built-in textures and every material's texture reloaded
// into their graphs from their pictures (a graph that is not live is left alone). 0.
int RestoreMeshTextures();
// After a device rebuild: every frame's device buffers made again. 0.
int RebuildAllMeshBuffers();
// At a device shutdown: every frame's and every model's device buffers released. 0.
int ReleaseAllMeshBuffers();
// Deletes the record of a frame or model handle (a reserved slot is only emptied); 0, or
// -1 for a handle that names no slot in use.
int DeleteMeshFrame(int handle);
int DeleteMeshModel(int handle);
// Library end: every model, then every frame, deleted in slot order, the three tables
// freed and the module no longer set up. 0 (at once when it is not set up).
int DeleteAllMeshes();
