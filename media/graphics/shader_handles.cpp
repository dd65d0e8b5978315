/*
 * Keeps copies of shader byte code in a table of 4096 slots and names each by a handle that packs
 * the type bits, an 11-bit check number and the slot index. Adding fills the lowest empty slot and
 * stamps the record with the table's counter. Lookup accepts a handle only when its type, slot
 * range and check all match the record in that slot. Deleting frees the record and lowers the
 * high-water mark, which bounds the scan of the full delete.
 */
#include "media/graphics/shader_handles.h"

#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/graphics_system.h"

namespace {

ShaderHandleRecord* g_shaders[kMaxShaderHandles];
int g_shaderCount = 0;
int g_shaderHighWater = 0;
uint32_t g_shaderCheckCounter = 0;  // 0 to 2047, then back to 0

// Slot 5 with check 3 gives 0x60000000 | 0x30000 | 5 = 0x60030005; slots stay below 4096, clear of
// the check bits.
int MakeHandle(int slot, uint32_t check) {
  return kShaderHandleType | static_cast<int>((check & 0x7FF) << 16) | slot;
}

}  // namespace

int AddShaderHandle(const void* code, size_t size, int vertexShader) {
  if (code == nullptr || size == 0 || g_shaderCount >= kMaxShaderHandles) return -1;
  // The count test above leaves at least one empty slot, so this scan stops inside the table as
  // long as the count matches the filled slots.
  int slot = 0;
  while (g_shaders[slot] != nullptr) ++slot;
  auto* record = static_cast<ShaderHandleRecord*>(QZ_ALLOC_ZEROED(sizeof(ShaderHandleRecord)));
  void* copy = record != nullptr ? QZ_ALLOC(size) : nullptr;
  if (copy == nullptr) {
    if (record != nullptr) QZ_FREE(record);
    return WriteLog("シェーダーハンドル用のメモリ確保に失敗しました\n");
  }
  std::memcpy(copy, code, size);
  record->Code = copy;
  record->CodeSize = size;
  record->VertexShader = vertexShader != 0 ? 1 : 0;
  record->Check = g_shaderCheckCounter;
  // A stale handle to a reused slot fails the check unless the counter has come round to the same
  // value.
  g_shaderCheckCounter = (g_shaderCheckCounter + 1) & 0x7FF;
  g_shaders[slot] = record;
  ++g_shaderCount;
  if (slot >= g_shaderHighWater) g_shaderHighWater = slot + 1;
  return MakeHandle(slot, record->Check);
}

ShaderHandleRecord* LookupShaderHandle(int handle) {
  // A negative handle is rejected first, and bits 27 to 30 must then equal the type.
  if (handle < 0 || (handle & 0x78000000) != kShaderHandleType) return nullptr;
  const int slot = handle & 0xFFFF;
  if (slot >= kMaxShaderHandles) return nullptr;
  ShaderHandleRecord* record = g_shaders[slot];
  if (record == nullptr || ((static_cast<uint32_t>(handle) >> 16) & 0x7FF) != record->Check) return nullptr;
  return record;
}

int DeleteShaderHandle(int handle) {
  ShaderHandleRecord* record = LookupShaderHandle(handle);
  if (record == nullptr) return -1;
  if (record->DeviceShader != nullptr) ReleaseDeviceShaderObject(record->DeviceShader, record->VertexShader);
  const int slot = handle & 0xFFFF;
  QZ_FREE(record->Code);
  QZ_FREE(record);
  g_shaders[slot] = nullptr;
  --g_shaderCount;
  if (slot + 1 == g_shaderHighWater) {
    // With slots 0 and 3 filled and high water 4, deleting slot 3 walks down past the empty slots
    // 2 and 1 and leaves high water 1.
    int top = slot;
    while (top > 0 && g_shaders[top - 1] == nullptr) --top;
    g_shaderHighWater = g_shaderCount == 0 ? 0 : top;
  }
  return 0;
}

int DeleteAllShaderHandles() {
  if (!IsGraphicsInitialised()) return 0;
  for (int slot = 0; slot < g_shaderHighWater; ++slot) {
    // The handle is rebuilt from the slot and its stored check so that the lookup inside
    // DeleteShaderHandle accepts it.
    if (g_shaders[slot] != nullptr) DeleteShaderHandle(MakeHandle(slot, g_shaders[slot]->Check));
  }
  return 0;
}

ShaderHandleRecord* ShaderHandleAtSlot(int slot) {
  return slot >= 0 && slot < kMaxShaderHandles ? g_shaders[slot] : nullptr;
}

int GetShaderHandleCount() { return g_shaderCount; }
int GetShaderHandleHighWater() { return g_shaderHighWater; }
