// The programmable-shader path and the shader pack, with the world-transform, lighting
// and vector helpers of the device draws.
//
// On a device with hardware vertex processing and shader model 2.0 the library unpacks the
// shader pack built into the program, checks that the device takes its test pair, sets
// the first shader constants and builds the vertex declarations. Drawing itself stays on
// the fixed pipeline; what the path changes is that the light, fog and transform setters
// also send their shader constants. A program that carries no pack, a damaged pack or a
// refused test pair only turns the path off.
//
// The pack ("QzShaderPack.bin" inside a compressed archive image built into the program,
// itself compressed): a header of 16,384 vertex-shader records and then 4,608 pixel-
// shader records, each six u16 code sizes (0: no code in that slot), followed by the code
// blobs back to back in slot order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/math3d.h"
#include "media/platform/graphics_device.h"

constexpr int kVertexShaderRecords = 16384;
constexpr int kPixelShaderRecords = 4608;
constexpr int kShaderSlotsPerRecord = 6;
constexpr int kVertexShaderSlots = kVertexShaderRecords * kShaderSlotsPerRecord;              // 98,304
constexpr int kPixelShaderSlots = kPixelShaderRecords * kShaderSlotsPerRecord;                // 27,648
constexpr size_t kShaderPackHeaderSize = size_t{kVertexShaderSlots + kPixelShaderSlots} * 2;  // 251,904
// The slots of the test pair that start-up creates.
constexpr int kTestVertexShaderSlot = 32774;
constexpr int kTestPixelShaderSlot = 2454;
inline constexpr char kShaderPackName[] = "QzShaderPack.bin";

// The code of every slot of an unpacked pack: the start of its blob, or null where the
// slot holds none. False (and every slot null) when the pack is shorter than its header
// or a blob runs past its end.
bool WalkShaderPack(const uint8_t* pack, size_t size, const uint8_t** vertexCode, const uint8_t** pixelCode);

// 1 when the pack is in memory (unpacked now if it was not), else 0.
int LoadShaderPack();
// The same from a given compressed archive image.
int LoadShaderPackFrom(const void* image, size_t size);
int IsShaderPackLoaded();
// Closes the built-in archive and frees both unpacked blocks (graphics end).
void CloseShaderPack();

// Run by the start-up after the device is made: the test pair, the path's flag
// (g_deviceStateCache.ProgrammablePath), the first constants. 0.
int InitShaders();
// The 54 vertex declarations of the programmable path and the separate one. 0.
int BuildVertexDeclarations();
// Both unbind the shaders first; nothing without a device. 0.
int ReleaseVertexDeclarations();
int ReleaseShaderObjects();

// What start-up made, for its callers and tests: a slot's code and size, a slot's shader
// object, a declaration ((g x 3 + k) x 9 + n, 0 to 53) and the separate declaration.
const uint8_t* VertexShaderCode(int slot, uint32_t* size);
const uint8_t* PixelShaderCode(int slot, uint32_t* size);
plat::gfx::VertexShader* VertexShaderObject(int slot);
plat::gfx::PixelShader* PixelShaderObject(int slot);
constexpr int kVertexDeclarationCount = 54;
plat::gfx::VertexDeclaration* VertexDeclarationAt(int index);
plat::gfx::VertexDeclaration* SeparateVertexDeclaration();

// The world transform given to the device directly (not cached, not stored). 0.
int SetDeviceWorldTransform(const QzMatrix* matrix);
// The lighting render state through its cached copy: 0, -1 when the device refuses; 0
// without a device.
int SetLightingState(int on);

// A point times the matrix as a row vector with the translation (x' = x m11 + y m21 +
// z m31 + m41, ...), in double precision; the direction form leaves the translation out.
void TransformPoint(QzVector* out, const QzVector* in, const QzMatrix* matrix);
void TransformDirection(QzVector* out, const QzVector* in, const QzMatrix* matrix);
