// The shader pack, the programmable path's start-up and vertex declarations, and the small
// transform and colour helpers of the device draws.
#include "media/graphics/shaders.h"

#include <cstring>
#include <vector>

#include "media/core/archive.h"
#include "media/core/byte_order.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_state_cache.h"
#include "media/graphics/draw_state.h"

namespace gfx = plat::gfx;

// The built-in shader archive, which the build embeds into the programs that carry it
// (the objects of qz_shader_pack). The references are weak so that a program without it
// links all the same; it then runs with the programmable path off.
extern const unsigned char kBuiltinShaderArchive[] __attribute__((weak));
extern const std::size_t kBuiltinShaderArchiveSize __attribute__((weak));

namespace {

// The archive is opened in place over image, so image must outlive it. The code tables point into
// pack, so freeing pack requires clearing them, which FreePackBlocks does.
struct ShaderPack {
  ArchiveRecord archive;
  uint8_t* image;  // the unpacked archive, opened in place
  uint8_t* pack;   // the unpacked pack, which the code tables point into
  size_t packSize;
};

ShaderPack g_pack;
// These tables are indexed by slot; each entry points into g_pack.pack or is null.
const uint8_t* g_vertexCode[kVertexShaderSlots];
const uint8_t* g_pixelCode[kPixelShaderSlots];
// InitShaders creates objects only for the test pair's slots.
gfx::VertexShader* g_vertexShaders[kVertexShaderSlots];
gfx::PixelShader* g_pixelShaders[kPixelShaderSlots];
// This table is indexed by (g * 3 + k) * 9 + n, using the g, k and n of DeclarationElements.
gfx::VertexDeclaration* g_declarations[kVertexDeclarationCount];
gfx::VertexDeclaration* g_separateDeclaration;

gfx::Device* TheDevice() { return g_deviceObjects.Device; }

// The header holds one little-endian u16 per slot: vertex slots first, then pixel slots from
// kVertexShaderSlots on.
uint16_t SlotSize(const uint8_t* pack, int slot) { return ReadLe16(pack + 2 * static_cast<size_t>(slot)); }

void ClearCodeTables() {
  std::memset(g_vertexCode, 0, sizeof g_vertexCode);
  std::memset(g_pixelCode, 0, sizeof g_pixelCode);
}

void FreePackBlocks() {
  // The archive is closed before the image it was opened over is freed.
  CloseArchive(&g_pack.archive);
  if (g_pack.image != nullptr) QZ_FREE(g_pack.image);
  if (g_pack.pack != nullptr) QZ_FREE(g_pack.pack);
  g_pack.image = nullptr;
  g_pack.pack = nullptr;
  g_pack.packSize = 0;
  ClearCodeTables();
}

// Unbinds the shaders from the device and forgets the bound vertex shader.
void UnbindShaders() {
  // A device is needed here; both callers check for one first.
  TheDevice()->SetVertexShader(nullptr);
  TheDevice()->SetPixelShader(nullptr);
  g_deviceStateCache.BoundVertexShader = nullptr;
  g_deviceStateCache.BoundVertexDeclaration = nullptr;
}

void SetStartConstants() {
  // These are register 0 of each stage. The cache copies below are written even with the
  // programmable path off, so the cache holds these values on either path.
  static constexpr float kVertexRegister0[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  static constexpr float kPixelRegister0[4] = {0.0f, 0.5f, 1.0f, 2.0f};
  DeviceStateCache& c = g_deviceStateCache;
  if (c.ProgrammablePath) {
    if (c.ConstantsOwner) UploadShaderConstants(0);
    TheDevice()->SetVertexShaderConstantF(0, kVertexRegister0, 1);
    if (c.ConstantsOwner) UploadShaderConstants(0);
    TheDevice()->SetPixelShaderConstantF(0, kPixelRegister0, 1);
  }
  std::memcpy(c.VertexConstants[0], kVertexRegister0, sizeof kVertexRegister0);
  std::memcpy(c.PixelConstants[0], kPixelRegister0, sizeof kPixelRegister0);
}

// --- vertex declarations ---

// The elements of declaration (g, k, n): the position, k sets of bone indices and then k
// sets of weights, one normal (three with g = 1: the tangent frame), two colours, and n
// texture-coordinate sets after the vertex.
std::vector<gfx::VertexElement> DeclarationElements(int g, int k, int n) {
  // With g = 0, k = 1, n = 2 the offsets are: position 0, blend indices 12, weights 16, normal 32,
  // colours 44 and 48, texture sets 52 and 68. The vertex is 84 bytes.
  std::vector<gfx::VertexElement> e;
  uint16_t offset = 0;
  auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t size) {
    e.push_back({0, offset, type, gfx::kDeclMethodDefault, usage, index});
    offset = static_cast<uint16_t>(offset + size);
  };
  add(gfx::kDeclFloat3, gfx::kUsagePosition, 0, 12);
  for (int i = 0; i < k; ++i) add(gfx::kDeclUbyte4, gfx::kUsageBlendIndices, static_cast<uint8_t>(i), 4);
  for (int i = 0; i < k; ++i) add(gfx::kDeclFloat4, gfx::kUsageBlendWeight, static_cast<uint8_t>(i), 16);
  for (int i = 0; i < (g == 1 ? 3 : 1); ++i) add(gfx::kDeclFloat3, gfx::kUsageNormal, static_cast<uint8_t>(i), 12);
  add(gfx::kDeclColor, gfx::kUsageColor, 0, 4);
  add(gfx::kDeclColor, gfx::kUsageColor, 1, 4);
  for (int i = 0; i < n; ++i) add(gfx::kDeclFloat4, gfx::kUsageTexCoord, static_cast<uint8_t>(i), 16);
  // The end marker closes the list, as the device's declaration call expects.
  e.push_back(gfx::kDeclEnd);
  return e;
}

// The separate declaration: position, normal, two colours and two sets of two texture
// coordinates, each set in bytes of its own (48 bytes).
constexpr gfx::VertexElement kSeparateDeclaration[] = {
    {0, 0, gfx::kDeclFloat3, gfx::kDeclMethodDefault, gfx::kUsagePosition, 0},
    {0, 12, gfx::kDeclFloat3, gfx::kDeclMethodDefault, gfx::kUsageNormal, 0},
    {0, 24, gfx::kDeclColor, gfx::kDeclMethodDefault, gfx::kUsageColor, 0},
    {0, 28, gfx::kDeclColor, gfx::kDeclMethodDefault, gfx::kUsageColor, 1},
    {0, 32, gfx::kDeclFloat2, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 0},
    {0, 40, gfx::kDeclFloat2, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 1},
    gfx::kDeclEnd,
};

}  // namespace

// --- the pack ---

bool WalkShaderPack(const uint8_t* pack, size_t size, const uint8_t** vertexCode, const uint8_t** pixelCode) {
  // The tables are cleared first so that every false return leaves every slot null.
  std::memset(vertexCode, 0, sizeof(*vertexCode) * kVertexShaderSlots);
  std::memset(pixelCode, 0, sizeof(*pixelCode) * kPixelShaderSlots);
  if (pack == nullptr || size < kShaderPackHeaderSize) return false;
  // Blobs start right after the header; the 64-bit cursor keeps cursor + bytes from wrapping.
  uint64_t cursor = kShaderPackHeaderSize;
  for (int slot = 0; slot < kVertexShaderSlots + kPixelShaderSlots; ++slot) {
    const uint16_t bytes = SlotSize(pack, slot);
    // An empty slot stays null and takes no bytes. With sizes 0, 100, 0, 40, the blob of slot 1
    // starts at the end of the header and the blob of slot 3 starts 100 bytes later.
    if (bytes == 0) continue;
    // Every blob must lie inside the pack: a header that promises more than the pack
    // holds is damaged, and none of its code is used.
    if (cursor + bytes > size) {
      std::memset(vertexCode, 0, sizeof(*vertexCode) * kVertexShaderSlots);
      std::memset(pixelCode, 0, sizeof(*pixelCode) * kPixelShaderSlots);
      return false;
    }
    if (slot < kVertexShaderSlots) {
      vertexCode[slot] = pack + cursor;
    } else {
      pixelCode[slot - kVertexShaderSlots] = pack + cursor;
    }
    cursor += bytes;
  }
  return true;
}

int LoadShaderPack() {
  // A pack that is already loaded is kept and reported as 1; it is not reloaded.
  if (g_pack.pack != nullptr) return 1;
  // Without the embedded archive the weak symbol's address is null, and the path stays off.
  if (kBuiltinShaderArchive == nullptr) return 0;
  return LoadShaderPackFrom(kBuiltinShaderArchive, kBuiltinShaderArchiveSize);
}

int LoadShaderPackFrom(const void* image, size_t size) {
  if (g_pack.pack != nullptr) return 1;
  // The record is initialised before the first early return so that FreePackBlocks can close it on
  // any failure below.
  InitArchiveRecord(&g_pack.archive);
  // The archive image, unpacked into a block of its own and opened in place.
  if (image == nullptr || size < kArchiveBlockHeadSize) return 0;
  const uint32_t imageSize = ArchiveBlockDecodedSize(image);
  // This rejects a zero size, and a size larger than the compressed bytes after the block head
  // could produce.
  if (imageSize == 0 || imageSize > MaxArchiveDecodedSize(size - kArchiveBlockHeadSize)) return 0;
  g_pack.image = static_cast<uint8_t*>(QZ_ALLOC(imageSize));
  // A failure to allocate, to decode exactly imageSize bytes, or to open the image frees
  // everything through FreePackBlocks.
  if (g_pack.image == nullptr || DecodeArchiveBlock(image, size, g_pack.image, imageSize) != imageSize ||
      OpenArchiveImage(&g_pack.archive, g_pack.image, imageSize, nullptr) != 0) {
    FreePackBlocks();
    return 0;
  }
  // The pack, itself compressed inside the archive: read through the archive's checked
  // entry reader.
  ArchiveFileState entry;
  if (OpenArchiveEntry(&entry, &g_pack.archive, kShaderPackName, 0) != 0) {
    FreePackBlocks();
    return 0;
  }
  const uint32_t packSize = entry.size;
  // A zero-sized entry leaves pack null, which counts as a failed read.
  g_pack.pack = packSize != 0 ? static_cast<uint8_t*>(QZ_ALLOC(packSize)) : nullptr;
  const bool read = g_pack.pack != nullptr && ReadArchiveEntry(&entry, g_pack.pack, packSize) == packSize;
  // The entry is closed on both outcomes before the result is looked at.
  CloseArchiveEntry(&entry);
  if (!read) {
    FreePackBlocks();
    return 0;
  }
  g_pack.packSize = packSize;
  // On success the code tables point into g_pack.pack, so they stay valid until CloseShaderPack.
  if (!WalkShaderPack(g_pack.pack, packSize, g_vertexCode, g_pixelCode)) {
    WriteLog("シェーダーパックの内容が壊れています\n");
    FreePackBlocks();
    return 0;
  }
  return 1;
}

int IsShaderPackLoaded() { return g_pack.pack != nullptr ? 1 : 0; }

void CloseShaderPack() { FreePackBlocks(); }

// --- start-up ---

int InitShaders() {
  // Objects from an earlier start are released first. The path starts off and is switched on only
  // with a device that reports both shader 2.0 capabilities.
  ReleaseShaderObjects();
  DeviceStateCache& c = g_deviceStateCache;
  c.ProgrammablePath = 0;
  if (TheDevice() != nullptr && g_deviceObjects.VertexShader20 && g_deviceObjects.PixelShader20) {
    c.ProgrammablePath = 1;
    if (!LoadShaderPack()) {
      WriteLog("シェーダーコードを展開するメモリ領域の確保に失敗しました\n");
      c.ProgrammablePath = 0;
    }
    uint32_t size = 0;
    const uint8_t* code = VertexShaderCode(kTestVertexShaderSlot, &size);
    // A refused test shader leaves its slot null and turns the path off.
    if (TheDevice()->CreateVertexShader(code, size, &g_vertexShaders[kTestVertexShaderSlot]) != gfx::kOk) {
      g_vertexShaders[kTestVertexShaderSlot] = nullptr;
      c.ProgrammablePath = 0;
    }
    code = PixelShaderCode(kTestPixelShaderSlot, &size);
    if (TheDevice()->CreatePixelShader(code, size, &g_pixelShaders[kTestPixelShaderSlot]) != gfx::kOk) {
      g_pixelShaders[kTestPixelShaderSlot] = nullptr;
      c.ProgrammablePath = 0;
    }
  }
  WriteLogFormat(c.ProgrammablePath ? "プログラマブルシェーダーを使用します\n"
                                    : "プログラマブルシェーダーを使用しません\n");
  // The start constants are set on either path; with the path off only the cache copies change.
  SetStartConstants();
  return 0;
}

int BuildVertexDeclarations() {
  // Existing declarations are released first, so repeated calls do not pile them up; without a
  // device nothing is built.
  ReleaseVertexDeclarations();
  if (TheDevice() == nullptr) return 0;
  for (int g = 0; g < 2; ++g) {
    for (int k = 0; k < 3; ++k) {
      for (int n = 0; n <= 8; ++n) {
        const std::vector<gfx::VertexElement> elements = DeclarationElements(g, k, n);
        // The last declaration, g = 1, k = 2, n = 8, lands at (3 + 2) * 9 + 8 = 53.
        TheDevice()->CreateVertexDeclaration(elements.data(), &g_declarations[(g * 3 + k) * 9 + n]);
      }
    }
  }
  TheDevice()->CreateVertexDeclaration(kSeparateDeclaration, &g_separateDeclaration);
  return 0;
}

int ReleaseVertexDeclarations() {
  if (TheDevice() == nullptr) return 0;
  UnbindShaders();
  // Each pointer is nulled after Release, so a second call releases nothing twice.
  for (gfx::VertexDeclaration*& declaration : g_declarations) {
    if (declaration != nullptr) declaration->Release();
    declaration = nullptr;
  }
  if (g_separateDeclaration != nullptr) g_separateDeclaration->Release();
  g_separateDeclaration = nullptr;
  return 0;
}

int ReleaseShaderObjects() {
  if (TheDevice() == nullptr) return 0;
  UnbindShaders();
  for (gfx::PixelShader*& shader : g_pixelShaders) {
    if (shader != nullptr) shader->Release();
    shader = nullptr;
  }
  for (gfx::VertexShader*& shader : g_vertexShaders) {
    if (shader != nullptr) shader->Release();
    shader = nullptr;
  }
  return 0;
}

const uint8_t* VertexShaderCode(int slot, uint32_t* size) {
  const bool there = slot >= 0 && slot < kVertexShaderSlots && g_vertexCode[slot] != nullptr;
  // Pixel slots sit after the vertex slots in the header. An unknown or empty slot gives null and
  // size 0.
  if (size != nullptr) *size = there ? SlotSize(g_pack.pack, slot) : 0;
  return there ? g_vertexCode[slot] : nullptr;
}

const uint8_t* PixelShaderCode(int slot, uint32_t* size) {
  const bool there = slot >= 0 && slot < kPixelShaderSlots && g_pixelCode[slot] != nullptr;
  if (size != nullptr) *size = there ? SlotSize(g_pack.pack, kVertexShaderSlots + slot) : 0;
  return there ? g_pixelCode[slot] : nullptr;
}

gfx::VertexShader* VertexShaderObject(int slot) {
  return slot >= 0 && slot < kVertexShaderSlots ? g_vertexShaders[slot] : nullptr;
}

gfx::PixelShader* PixelShaderObject(int slot) {
  return slot >= 0 && slot < kPixelShaderSlots ? g_pixelShaders[slot] : nullptr;
}

gfx::VertexDeclaration* VertexDeclarationAt(int index) {
  return index >= 0 && index < kVertexDeclarationCount ? g_declarations[index] : nullptr;
}

gfx::VertexDeclaration* SeparateVertexDeclaration() { return g_separateDeclaration; }

// --- helpers of the device draws ---

int SetDeviceWorldTransform(const QzMatrix* matrix) {
  // Nothing is sent without a device or a matrix; the result is 0 either way.
  if (TheDevice() != nullptr && matrix != nullptr) TheDevice()->SetTransform(gfx::kTransformWorld, matrix->m);
  return 0;
}

int SetLightingState(int on) {
  if (TheDevice() == nullptr) return 0;
  DeviceStateCache& c = g_deviceStateCache;
  // An unchanged value is not resent unless the cache's Force flag is set.
  if (c.Lighting == on && !c.Force) return 0;
  c.Lighting = on;
  return TheDevice()->SetRenderState(gfx::kRsLighting, static_cast<uint32_t>(on)) == gfx::kOk ? 0 : -1;
}

int SetLightingEnable(int flag) { return SetLightingState(flag); }

void TransformPoint(QzVector* out, const QzVector* in, const QzMatrix* matrix) {
  const float* m = matrix->m;
  const double x = in->x, y = in->y, z = in->z;
  // m is read as a row-major 4 x 4 with the translation in m[12] to m[14]. With the identity and
  // m[12] = 5, the point (1, 2, 3) becomes (6, 2, 3).
  const double rx = x * m[0] + y * m[4] + z * m[8] + m[12];
  const double ry = x * m[1] + y * m[5] + z * m[9] + m[13];
  const double rz = x * m[2] + y * m[6] + z * m[10] + m[14];
  *out = {static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz)};
}

void TransformDirection(QzVector* out, const QzVector* in, const QzMatrix* matrix) {
  const float* m = matrix->m;
  const double x = in->x, y = in->y, z = in->z;
  // The same matrix leaves the direction (1, 2, 3) as (1, 2, 3), because the translation is left
  // out.
  const double rx = x * m[0] + y * m[4] + z * m[8];
  const double ry = x * m[1] + y * m[5] + z * m[9];
  const double rz = x * m[2] + y * m[6] + z * m[10];
  *out = {static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz)};
}

uint32_t PackDiffuseColor() {
  // The alpha byte is the low byte of BlendParam when a blend mode is set (300 gives 44), else
  // 255; the low 24 bits of BrightColor fill the rest.
  const uint32_t alpha = g_drawState.BlendMode != 0 ? static_cast<uint32_t>(g_drawState.BlendParam & 0xFF) : 255;
  return alpha << 24 | (g_drawState.BrightColor & 0xFFFFFF);
}
