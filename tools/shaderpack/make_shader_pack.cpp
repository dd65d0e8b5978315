// make_shader_pack: writes the shader pack that the library carries built in.
//
//   make_shader_pack <vertex shader> <pixel shader> <pack>
//
// The pack is a header of 16,384 vertex-shader records and 4,608 pixel-shader records,
// each six little-endian u16 code sizes, followed by the code blobs in slot order. This
// pack holds code in two slots only, the test pair that the library creates at start-up:
// the vertex shader in vertex slot 32,774 and the pixel shader in pixel slot 2,454, each
// a GLSL text ending in a NUL.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kVertexSlots = 16384 * 6;
constexpr size_t kPixelSlots = 4608 * 6;
constexpr size_t kTestVertexSlot = 32774;
constexpr size_t kTestPixelSlot = 2454;

bool ReadText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void PutSize(std::vector<uint8_t>& pack, size_t slot, size_t size) {
  pack[2 * slot] = static_cast<uint8_t>(size);
  pack[2 * slot + 1] = static_cast<uint8_t>(size >> 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_shader_pack <vertex shader> <pixel shader> <pack>\n");
    return 2;
  }
  std::string vertex, pixel;
  if (!ReadText(argv[1], vertex) || !ReadText(argv[2], pixel)) {
    std::fprintf(stderr, "make_shader_pack: cannot read the shaders\n");
    return 1;
  }
  vertex.push_back('\0');
  pixel.push_back('\0');
  if (vertex.size() > 0xFFFF || pixel.size() > 0xFFFF) {
    std::fprintf(stderr, "make_shader_pack: a shader is longer than a slot can hold (65,535 bytes)\n");
    return 1;
  }
  std::vector<uint8_t> pack(2 * (kVertexSlots + kPixelSlots), 0);
  PutSize(pack, kTestVertexSlot, vertex.size());
  PutSize(pack, kVertexSlots + kTestPixelSlot, pixel.size());
  // Blobs follow in slot order: every vertex slot comes before every pixel slot.
  pack.insert(pack.end(), vertex.begin(), vertex.end());
  pack.insert(pack.end(), pixel.begin(), pixel.end());
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  if (!out) {
    std::fprintf(stderr, "make_shader_pack: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
