// Shader handles: shader byte code kept behind media handles of type 0x60000000, each
// with the device shader object made from it while a device exists. Graphics end
// deletes them all.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMaxShaderHandles = 4096;
constexpr int32_t kShaderHandleType = 0x60000000;

struct ShaderHandleRecord {
  uint32_t Check;        // the 11-bit check number of the handle that names the record
  int32_t VertexShader;  // 1: vertex shader code, 0: pixel shader code
  void* Code;            // tracked block, owned by the record
  size_t CodeSize;
  void* DeviceShader;    // the device's shader object, or null
};

// Keeps a copy of the byte code and answers its handle: the lowest free slot, the check
// number from the table's counter. -1 when the code is empty, the table is full or there
// is no memory.
int AddShaderHandle(const void* code, size_t size, int vertexShader);
// The record named by a live handle, or null.
ShaderHandleRecord* LookupShaderHandle(int handle);
// Releases the device object, frees the record; 0, or -1 for a bad handle.
int DeleteShaderHandle(int handle);
// Deletes every shader handle; 0 (at once before graphics start).
int DeleteAllShaderHandles();

// The record in a slot, or null for an empty slot or one outside the table.
ShaderHandleRecord* ShaderHandleAtSlot(int slot);
// Table state: live shader handles, and one past the highest slot in use.
int GetShaderHandleCount();
int GetShaderHandleHighWater();
