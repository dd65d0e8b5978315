// The library's own raw format: "BGRA", a channel-depth code, width and height, then
// blue, green, red, alpha pixels of 8 or 16 bits per channel.
#include <cstring>

#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/image_loader_io.h"

using namespace imgload;

namespace {

constexpr uint32_t kDepth8 = 0x08080808;
constexpr uint32_t kDepth16 = 0x10101010;

}  // namespace

// Only these two channel-depth codes are accepted; any other value fails the load before anything
// is allocated.
int LoadBgraImage(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  uint8_t header[16];
  if (!ReadBytes(stream, header, sizeof header) || std::memcmp(header, "BGRA", 4) != 0) return -1;
  const uint32_t depth = Le32(header + 4);
  const uint32_t width = Le32(header + 8);
  const uint32_t height = Le32(header + 12);
  if (depth != kDepth8 && depth != kDepth16) return -1;
  if (!SideInRange(width) || !SideInRange(height) || !PixelCountInRange(width, height)) return -1;
  // The image is always 4 bytes per pixel, but a 16-bit file stores 8, so its file row is twice
  // the pitch; for example, width 10 gives a pitch of 40 and a 16-bit file row of 80.
  const int64_t pitch = int64_t(width) * 4;
  const int64_t size = BlockSize(pitch, height);
  const int64_t fileRow = depth == kDepth8 ? pitch : pitch * 2;
  // Checking that every file row is present before allocating lets a truncated file fail without
  // touching memory; a BlockSize of 0 also counts as failure.
  if (size == 0 || BytesLeft(stream) < fileRow * height) return -1;

  auto* pixels = static_cast<uint8_t*>(QZ_ALLOC(size_t(size)));
  if (pixels == nullptr) return -1;
  bool ok;
  if (depth == kDepth8) {
    ok = ReadBytes(stream, pixels, size_t(size));
  } else {
    // Four little-endian 16-bit channels per pixel; each keeps its high byte.
    auto* row = static_cast<uint8_t*>(QZ_ALLOC(size_t(fileRow)));
    ok = row != nullptr;
    for (uint32_t y = 0; ok && y < height; ++y) {
      ok = ReadBytes(stream, row, size_t(fileRow));
      uint8_t* out = pixels + int64_t(y) * pitch;
      // row[i * 2 + 1] is the high byte of the little-endian channel i, so a channel stored as AB
      // 12 becomes 0x12.
      for (int64_t i = 0; ok && i < pitch; ++i) out[i] = row[i * 2 + 1];
    }
    if (row != nullptr) QZ_FREE(row);
  }
  // On any read failure the pixel block is freed and the image record is left unchanged.
  if (!ok) {
    QZ_FREE(pixels);
    return -1;
  }
  // The record is filled only after every read has succeeded.
  SetPixelFormatArgb32(&image->Format);
  image->Width = static_cast<int32_t>(width);
  image->Height = static_cast<int32_t>(height);
  image->Pitch = static_cast<int32_t>(pitch);
  image->Pixels = pixels;
  image->MipCount = 0;
  return 0;
}
