// Fuzz driver of the shader pack's reader: every input is walked as an unpacked pack and
// loaded as the compressed archive image that carries one. A pack the reader takes must
// have each slot's code inside it, blob after blob in slot order; a load must leave no
// tracked block behind once the pack is closed. A breach aborts the program.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/core/memory.h"
#include "media/graphics/shaders.h"
#include "media/graphics/tests/fuzz/loader_fuzz.h"

namespace {

[[noreturn]] void Breach(const char* what) {
  std::fprintf(stderr, "shader pack fuzz: %s\n", what);
  std::abort();
}

uint16_t SizeAt(const uint8_t* header, int slot) {
  return static_cast<uint16_t>(header[2 * slot] | header[2 * slot + 1] << 8);
}

int FuzzShaderPack(const uint8_t* data, size_t size) {
  static std::vector<const uint8_t*> vertex(kVertexShaderSlots), pixel(kPixelShaderSlots);
  int taken = -1;
  if (WalkShaderPack(data, size, vertex.data(), pixel.data())) {
    taken = 0;
    const uint8_t* next = data + kShaderPackHeaderSize;
    for (int slot = 0; slot < kVertexShaderSlots + kPixelShaderSlots; ++slot) {
      const uint8_t* code = slot < kVertexShaderSlots ? vertex[slot] : pixel[slot - kVertexShaderSlots];
      const uint16_t bytes = SizeAt(data, slot);
      if ((code == nullptr) != (bytes == 0)) Breach("a slot's code does not match its size");
      if (code == nullptr) continue;
      if (code != next || code + bytes > data + size) Breach("a blob out of its place");
      next = code + bytes;
    }
  } else {
    for (const uint8_t* p : vertex) {
      if (p != nullptr) Breach("a refused pack left code behind");
    }
  }

  const int live = GetTrackedLiveCount();
  if (LoadShaderPackFrom(data, size) == 1) {
    taken = 0;
    const uint8_t* next = nullptr;
    for (int slot = 0; slot < kVertexShaderSlots + kPixelShaderSlots; ++slot) {
      uint32_t bytes = 0;
      const uint8_t* code = slot < kVertexShaderSlots ? VertexShaderCode(slot, &bytes)
                                                      : PixelShaderCode(slot - kVertexShaderSlots, &bytes);
      if (code == nullptr) continue;
      if (next != nullptr && code != next) Breach("loaded blobs are not back to back");
      next = code + bytes;
    }
  } else if (IsShaderPackLoaded()) {
    Breach("a refused load kept a pack");
  }
  CloseShaderPack();
  if (GetTrackedLiveCount() != live) Breach("a load left tracked blocks behind");
  return taken;
}

}  // namespace

QZ_FUZZ_DRIVER("shader pack", FuzzShaderPack(data, size))
