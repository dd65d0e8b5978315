// The vertex batch: its static buffers, the append step of the device draws, the flush,
// and the grid draw of the four-corner image.
#include "media/graphics/vertex_batch.h"

#include <cstdint>

#include "media/core/lifecycle.h"
#include "media/graphics/blend_state.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/graphics_system.h"

namespace gfx = plat::gfx;

VertexBatch g_vertexBatch;

namespace {

ColorVertex g_colorVertices[kVertexKinds[kColorVertexKind].Capacity];
TexturedVertex g_texturedVertices[kVertexKinds[kTexturedVertexKind].Capacity];
BlendTexturedVertex g_blendTexturedVertices[kVertexKinds[kBlendTexturedVertexKind].Capacity];

static_assert(sizeof g_colorVertices == 64500 && sizeof g_texturedVertices == 65520 &&
              sizeof g_blendTexturedVertices == 65520);

gfx::Device* TheDevice() { return g_deviceObjects.Device; }

void ResetBatch() {
  VertexBatch& b = g_vertexBatch;
  b.Count = 0;
  b.Write = b.Buffers[b.Kind];
}

// The device's vertex format follows the kind; it is set only when it differs from the
// one the device was last given.
void SetFvfOf(uint32_t fvf) {
  DeviceStateCache& c = g_deviceStateCache;
  if (c.Fvf == fvf) return;
  TheDevice()->SetFVF(fvf);
  c.Fvf = fvf;
}

int PrimitivesOf(uint32_t type, int n) {
  switch (type) {
    case gfx::kPrimPointList:
      return n;
    case gfx::kPrimLineList:
      return n / 2;
    case gfx::kPrimLineStrip:
      return n - 1;
    case gfx::kPrimTriangleList:
      return n / 3;
    case gfx::kPrimTriangleStrip:
    case gfx::kPrimTriangleFan:
      return n - 2;
    default:
      return 0;
  }
}

// The pending vertices to the device in one call. A count too small for one primitive of
// its type draws nothing.
void DrawPending() {
  const VertexBatch& b = g_vertexBatch;
  const VertexKindInfo& kind = kVertexKinds[b.Kind];
  SetFvfOf(kind.Fvf);
  const int primitives = PrimitivesOf(b.Primitive, b.Count);
  if (primitives > 0) {
    TheDevice()->DrawPrimitiveUP(b.Primitive, static_cast<uint32_t>(primitives), b.Buffers[b.Kind], kind.Stride);
  }
}

}  // namespace

void InitVertexBatchBuffers() {
  for (ColorVertex& v : g_colorVertices) v = ColorVertex{0.0f, 0.0f, 0.0f, 1.0f, 0};
  for (TexturedVertex& v : g_texturedVertices) v = TexturedVertex{0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f};
  for (BlendTexturedVertex& v : g_blendTexturedVertices) {
    v = BlendTexturedVertex{0.0f, 0.0f, 0.0f, 1.0f, 0, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f};
  }
  VertexBatch& b = g_vertexBatch;
  b.Buffers[kColorVertexKind] = reinterpret_cast<uint8_t*>(g_colorVertices);
  b.Buffers[kTexturedVertexKind] = reinterpret_cast<uint8_t*>(g_texturedVertices);
  b.Buffers[kBlendTexturedVertexKind] = reinterpret_cast<uint8_t*>(g_blendTexturedVertices);
  b.Primitive = gfx::kPrimTriangleList;
  b.DrawsNothing = 0;
  if (b.Kind < 0 || b.Kind > 2) b.Kind = kColorVertexKind;
  ResetBatch();
}

void SelectVertexKind(int kind) {
  if (kind < 0 || kind > 2) return;
  g_vertexBatch.Kind = kind;
  ResetBatch();
}

int FlushVertexBatch() {
  // 1.
  if (TheDevice() == nullptr) return -1;
  VertexBatch& b = g_vertexBatch;
  if (b.Buffers[b.Kind] == nullptr) return 0;  // not set up yet: nothing can be pending
  // 2. to 6. Pending vertices are discarded while the library ends, or while the blend
  // image's border hides everything.
  if (b.Count != 0 && !IsEndRequested()) {
    BeginDeviceScene();
    if (!b.DrawsNothing) DrawPending();
  }
  // 7.
  ResetBatch();
  return 0;
}

void* AppendBatchVertices(uint32_t primitive, int count, BatchAppendRule rule) {
  if (TheDevice() == nullptr) return nullptr;
  // 1. The blend state may choose another kind, on the then empty batch.
  DeviceStateCache& c = g_deviceStateCache;
  if (c.BlendDirty || c.TextureChanged) ApplyBlendState(nullptr, 1, 0);
  VertexBatch& b = g_vertexBatch;
  const VertexKindInfo& kind = kVertexKinds[b.Kind];
  if (count <= 0 || count > kind.Capacity || b.Buffers[b.Kind] == nullptr) return nullptr;
  // 2. The in-line draw of the pending vertices: the scene is already open.
  if (b.Count != 0) {
    const int after = b.Count + count;
    const bool full = rule == BatchAppendRule::kFlushOnReach ? after >= kind.Capacity : after > kind.Capacity;
    if (b.Primitive != primitive || full) {
      DrawPending();
      ResetBatch();
    }
  }
  // 3.
  b.Primitive = primitive;
  void* at = b.Write;
  b.Write += static_cast<size_t>(count) * kind.Stride;
  b.Count += count;
  return at;
}

int DrawVertexGrid(int columns, const TexturedVertex* vertices, int rows) {
  // 1.
  if (TheDevice() == nullptr) return 0;
  if (columns < 2 || rows < 2 || vertices == nullptr) return -1;
  // One pair of rows must fit the 1000 indices, and every index must fit 16 bits.
  constexpr int kMaxIndices = 1000;
  if (columns > (kMaxIndices - 2) / 2 || int64_t{columns} * rows > 65536) return -1;
  // 2.
  FlushVertexBatch();
  BeginDeviceScene();
  const uint32_t vertexCount = static_cast<uint32_t>(columns * rows);
  uint16_t indices[kMaxIndices];
  int gathered = 0;
  auto draw = [&] {
    SetFvfOf(kVertexKinds[kTexturedVertexKind].Fvf);
    TheDevice()->DrawIndexedPrimitiveUP(gfx::kPrimTriangleStrip, 0, vertexCount, static_cast<uint32_t>(gathered - 2),
                                        indices, gfx::kFmtIndex16, vertices, sizeof(TexturedVertex));
    gathered = 0;
  };
  // 3. One strip per pair of rows, joined into one list by repeated indices; a list that
  // could not take the next pair whole is drawn first.
  int v = 0;
  for (int r = 0; r <= rows - 2; ++r) {
    if (gathered + 2 * columns + 2 > kMaxIndices) {
      draw();
    } else if (gathered != 0) {
      indices[gathered++] = static_cast<uint16_t>(v + columns);
    }
    for (int column = 0; column < columns; ++column, ++v) {
      indices[gathered++] = static_cast<uint16_t>(v + columns);
      indices[gathered++] = static_cast<uint16_t>(v);
    }
    if (r != rows - 2) {
      indices[gathered] = indices[gathered - 1];
      ++gathered;
    }
  }
  // 5.
  if (gathered != 0) draw();
  return 0;
}
