// TGA pictures: colour-mapped and true colour, plain or run-length, 16, 24 or 32 bits.
#include <cstring>

#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/image_loader_io.h"

using namespace imgload;

namespace {

constexpr int kMaxTgaSide = 8192;
constexpr size_t kFooterSize = 26;

struct TgaHeader {
  uint8_t idLength;
  uint8_t colorMapType;
  uint8_t imageType;
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t width, height;
  uint8_t pixelBits;
  uint8_t descriptor;
};

bool ColourMapped(const TgaHeader& h) { return h.imageType == 1 || h.imageType == 9; }
bool RunLength(const TgaHeader& h) { return h.imageType == 9 || h.imageType == 10; }

// Decodes run-length packets of `valueBytes`-byte values into `pixels` values of the
// same size. Stops when every pixel is written (a packet running past that is cut) or
// when the data ends (the pixels not reached keep their contents).
void DecodeRunLength(const uint8_t* data, size_t size, size_t valueBytes, uint8_t* out, size_t pixels) {
  size_t p = 0, written = 0;
  while (written < pixels && p < size) {
    const uint8_t h = data[p++];
    size_t count = size_t(h & 0x7F) + 1;
    if (count > pixels - written) count = pixels - written;
    if ((h & 0x80) != 0) {
      if (size - p < valueBytes) break;
      for (size_t i = 0; i < count; ++i) std::memcpy(out + (written + i) * valueBytes, data + p, valueBytes);
      p += valueBytes;
      written += count;
    } else {
      const size_t available = (size - p) / valueBytes;
      const size_t n = count < available ? count : available;
      std::memcpy(out + written * valueBytes, data + p, n * valueBytes);
      p += n * valueBytes;
      written += n;
      if (n < count) break;
    }
  }
}

// Puts the rows top-down and left to right by the descriptor's origin bits, through a
// new block when either applies. Takes `pixels` over.
uint8_t* Orient(uint8_t* pixels, const TgaHeader& h, size_t pitch, size_t bytes) {
  const bool flipRows = (h.descriptor & 0x20) == 0;
  const bool reverseRows = (h.descriptor & 0x10) != 0;
  if (!flipRows && !reverseRows) return pixels;
  auto* out = static_cast<uint8_t*>(QZ_ALLOC(pitch * h.height));
  if (out == nullptr) {
    QZ_FREE(pixels);
    return nullptr;
  }
  for (size_t y = 0; y < h.height; ++y) {
    const uint8_t* in = pixels + y * pitch;
    uint8_t* o = out + (flipRows ? h.height - 1 - y : y) * pitch;
    if (!reverseRows) {
      std::memcpy(o, in, pitch);
      continue;
    }
    for (size_t x = 0; x < h.width; ++x) std::memcpy(o + (h.width - 1 - x) * bytes, in + x * bytes, bytes);
  }
  QZ_FREE(pixels);
  return out;
}

void SetTgaFormat(int bits, PixelFormatDesc* format) {
  if (bits == 16) {
    BuildPixelFormat(format, 16, 0x7C00, 0x3E0, 0x1F, 0);  // the top bit is in no channel
  } else if (bits == 24) {
    BuildPixelFormat(format, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  } else {
    BuildPixelFormat(format, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  }
}

}  // namespace

int LoadTgaImage(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  const int64_t length = StreamLength(stream);
  if (length < 18) return -1;

  // The footer marks a file of the newer layout; its bytes are no picture data.
  bool footer = false;
  if (length >= int64_t(kFooterSize + 18)) {
    uint8_t tail[kFooterSize];
    if (!SeekTo(stream, length - int64_t(kFooterSize)) || !ReadBytes(stream, tail, sizeof tail)) return -1;
    footer = std::memcmp(tail + 8, "TRUEVISION-XFILE", 16) == 0 && Le32(tail) == 0;
  }
  uint8_t raw[18];
  if (!SeekTo(stream, 0) || !ReadBytes(stream, raw, sizeof raw)) return -1;
  TgaHeader h;
  h.idLength = raw[0];
  h.colorMapType = raw[1];
  h.imageType = raw[2];
  h.mapFirst = Le16(raw + 3);
  h.mapLength = Le16(raw + 5);
  h.mapEntryBits = raw[7];
  h.width = Le16(raw + 12);
  h.height = Le16(raw + 14);
  h.pixelBits = raw[16];
  h.descriptor = raw[17];

  if (h.imageType != 1 && h.imageType != 2 && h.imageType != 9 && h.imageType != 10) return -1;
  if (Le16(raw + 8) != 0 || Le16(raw + 10) != 0) return -1;
  if (!SideInRange(h.width, kMaxTgaSide) || !SideInRange(h.height, kMaxTgaSide) ||
      !PixelCountInRange(h.width, h.height)) {
    return -1;
  }
  const int bits = ColourMapped(h) ? h.mapEntryBits : h.pixelBits;
  if (bits != 16 && bits != 24 && bits != 32) return -1;
  // Colour-mapped pixels are one-byte indices into a map of at most 256 entries.
  if (ColourMapped(h) && (h.pixelBits != 8 || h.colorMapType != 1 || h.mapFirst + h.mapLength > 256)) return -1;
  const size_t bytes = size_t(bits) / 8;
  const size_t valueBytes = ColourMapped(h) ? 1 : bytes;
  const size_t pixels = size_t(h.width) * h.height;
  const size_t pitch = size_t(h.width) * bytes;

  // The image-ID field, then the colour map: read for colour-mapped pictures, skipped
  // in true-colour ones.
  int64_t position = 18 + int64_t(h.idLength);
  uint8_t map[256 * 4] = {};
  if (h.colorMapType == 1) {
    const int64_t mapBytes = int64_t(h.mapLength) * ((h.mapEntryBits + 7) / 8);
    if (ColourMapped(h)) {
      if (!SeekTo(stream, position) || !ReadBytes(stream, map + size_t(h.mapFirst) * bytes, size_t(mapBytes))) {
        return -1;
      }
    }
    position += mapBytes;
  }
  const int64_t dataEnd = length - (footer ? int64_t(kFooterSize) : 0);
  if (position > dataEnd || !SeekTo(stream, position)) return -1;
  const int64_t dataSize = dataEnd - position;
  // Plain data must hold every pixel: a file too short for its header's size is turned
  // away before anything is allocated.
  if (!RunLength(h) && int64_t(pixels * valueBytes) > dataSize) return -1;

  // The values as the file holds them (indices or pixels), top-down or not.
  auto* values = static_cast<uint8_t*>(QZ_ALLOC(pixels * valueBytes));
  if (values == nullptr) return -1;
  if (RunLength(h)) {
    std::memset(values, 0, pixels * valueBytes);
    auto* packed = static_cast<uint8_t*>(QZ_ALLOC(dataSize > 0 ? size_t(dataSize) : 1));
    if (packed == nullptr || !ReadBytes(stream, packed, size_t(dataSize))) {
      QZ_FREE(packed);
      QZ_FREE(values);
      return -1;
    }
    DecodeRunLength(packed, size_t(dataSize), valueBytes, values, pixels);
    QZ_FREE(packed);
  } else if (!ReadBytes(stream, values, pixels * valueBytes)) {
    QZ_FREE(values);
    return -1;
  }

  // Indices become their map entries.
  uint8_t* out = values;
  if (ColourMapped(h)) {
    out = static_cast<uint8_t*>(QZ_ALLOC(pixels * bytes));
    if (out == nullptr) {
      QZ_FREE(values);
      return -1;
    }
    for (size_t i = 0; i < pixels; ++i) std::memcpy(out + i * bytes, map + size_t(values[i]) * bytes, bytes);
    QZ_FREE(values);
  }
  out = Orient(out, h, pitch, bytes);
  if (out == nullptr) return -1;

  SetTgaFormat(bits, &image->Format);
  image->Width = h.width;
  image->Height = h.height;
  image->Pitch = static_cast<int32_t>(pitch);
  image->Pixels = out;
  image->MipCount = 0;
  return 0;
}
