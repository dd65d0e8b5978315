// The device buffers of mesh frames and models: made from a frame's geometry, released at
// every device shutdown and made again after a rebuild.
#include <cstring>

#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/meshes.h"
#include "media/platform/graphics_device.h"

namespace gfx = plat::gfx;

namespace {

void ReleaseBuffer(void*& buffer) {
  if (buffer != nullptr) static_cast<gfx::Buffer*>(buffer)->Release();
  buffer = nullptr;
}

// A managed, write-only buffer holding the bytes; null when the device makes none.
void* FilledBuffer(void* buffer, const void* bytes, size_t size) {
  if (buffer == nullptr) return nullptr;
  auto* made = static_cast<gfx::Buffer*>(buffer);
  void* data = nullptr;
  if (made->Lock(0, static_cast<uint32_t>(size), &data, 0) != gfx::kOk) {
    made->Release();
    return nullptr;
  }
  std::memcpy(data, bytes, size);
  made->Unlock();
  return made;
}

}  // namespace

int CreateMeshFrameBuffers(MeshFrame* frame) {
  if (frame == nullptr) return -1;
  ReleaseMeshFrameBuffers(frame);
  if (frame->Vertices.empty()) return 0;
  const auto vertexBytes = static_cast<uint32_t>(frame->Vertices.size());
  frame->VertexBuffer = FilledBuffer(
      CreateDeviceVertexBuffer(vertexBytes, gfx::kUsageWriteOnly, frame->VertexFvf, gfx::kPoolManaged),
      frame->Vertices.data(), vertexBytes);
  if (frame->VertexBuffer == nullptr) return -1;
  if (frame->Indices.empty()) return 0;
  const auto indexBytes = static_cast<uint32_t>(frame->Indices.size() * sizeof(uint16_t));
  frame->IndexBuffer =
      FilledBuffer(CreateDeviceIndexBuffer(indexBytes, gfx::kUsageWriteOnly, gfx::kFmtIndex16, gfx::kPoolManaged),
                   frame->Indices.data(), indexBytes);
  if (frame->IndexBuffer == nullptr) {
    ReleaseMeshFrameBuffers(frame);
    return -1;
  }
  return 0;
}

void ReleaseMeshFrameBuffers(MeshFrame* frame) {
  ReleaseBuffer(frame->VertexBuffer);
  ReleaseBuffer(frame->IndexBuffer);
}

void ReleaseMeshModelBuffers(MeshModel* model) {
  ReleaseBuffer(model->VertexBuffer);
  ReleaseBuffer(model->IndexBuffer);
}
