// BMP pictures: 4- and 8-bit paletted, 24-bit, run-length 4 and 8 bits, and the variants
// that become 24-bit RGB (1 bit, 16 bits 5:5:5, 32 bits, bit-field masks of 16 or 32 bits).
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/image_loader_io.h"
#include "media/graphics/pixel_helpers.h"

using namespace imgload;

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;

struct BmpHeader {
  int64_t fileLength;
  uint32_t pixelOffset;
  uint32_t infoSize;
  int32_t width;
  int64_t rows;      // the absolute height
  bool bottomUp;     // a positive height: the file's first row is the picture's last
  uint32_t bits;
  uint32_t compression;
  uint32_t colorsUsed;
  uint32_t masks[3];  // red, green, blue (bit fields only)
};

// The file's palette into the format: as many entries as the header's colours-used
// count says (2^bits when it says 0 or too many), reserved bytes 0, the rest of the 256
// entries 0. The palette starts right after the information header, whatever its size.
bool ReadPalette(StreamDescriptor* s, const BmpHeader& h, PixelFormatDesc* format) {
  const uint32_t most = 1u << h.bits;
  const uint32_t entries = (h.colorsUsed >= 1 && h.colorsUsed <= most) ? h.colorsUsed : most;
  uint8_t table[256 * 4];
  const int64_t at = 14 + int64_t(h.infoSize);
  if (!SeekTo(s, at) || !ReadBytes(s, table, size_t(entries) * 4)) return false;
  std::memset(format->Palette, 0, sizeof(format->Palette));
  for (uint32_t i = 0; i < entries; ++i) {
    format->Palette[i][0] = table[i * 4];
    format->Palette[i][1] = table[i * 4 + 1];
    format->Palette[i][2] = table[i * 4 + 2];
  }
  return true;
}

// The picture row that holds file row `fileRow`.
int64_t OutputRow(const BmpHeader& h, int64_t fileRow) { return h.bottomUp ? h.rows - 1 - fileRow : fileRow; }

// A cleared 1-byte-per-pixel block for the run-length decoders.
uint8_t* ClearedBlock(int64_t pitch, int64_t rows) {
  const int64_t size = BlockSize(pitch, rows);
  if (size == 0) return nullptr;
  auto* block = static_cast<uint8_t*>(QZ_ALLOC(size_t(size)));
  if (block != nullptr) std::memset(block, 0, size_t(size));
  return block;
}

// Run-length decoding of 4- or 8-bit indices into one byte per pixel. Runs are cut at
// the right edge, positions past the picture end the decoding, and the data is never
// read past its end: whatever the data says, nothing outside the picture is written.
void DecodeRle(const uint8_t* data, size_t size, bool fourBits, const BmpHeader& h, uint8_t* out, int64_t pitch) {
  int64_t x = 0, y = 0;
  size_t p = 0;
  auto put = [&](uint8_t value) {
    if (x < h.width && y < h.rows) out[OutputRow(h, y) * pitch + x] = value;
    ++x;
  };
  while (p + 2 <= size && y < h.rows) {
    const uint32_t count = data[p];
    const uint8_t value = data[p + 1];
    p += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count && x < h.width; ++i) {
        put(fourBits ? ((i & 1) == 0 ? value >> 4 : value & 0x0F) : value);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // delta: right and down from here
      if (p + 2 > size) break;
      x += data[p];
      y += data[p + 1];
      p += 2;
    } else {  // `value` pixels as they stand, then on to an even offset
      const size_t bytes = fourBits ? (size_t(value) + 1) / 2 : value;
      if (p + bytes > size) break;
      for (uint32_t i = 0; i < value && x < h.width; ++i) {
        put(fourBits ? ((i & 1) == 0 ? data[p + i / 2] >> 4 : data[p + i / 2] & 0x0F) : data[p + i]);
      }
      p += bytes;
      p += p & 1;
    }
  }
}

// One channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Field {
  uint32_t mask;
  unsigned shift, width;
};

bool MakeField(uint32_t mask, Field* field) {
  const pixel::BitRun run = pixel::MaskRun(mask);
  *field = Field{mask, run.shift, run.width};
  // One run of bits only.
  return (mask >> run.shift) == uint32_t(pixel::WidthMax(run.width));
}

inline uint8_t FieldValue(const Field& f, uint32_t value) {
  if (f.width == 0) return 0;
  return static_cast<uint8_t>(pixel::Rescale((value & f.mask) >> f.shift, f.width, 8));
}

// The variants that become 24-bit RGB: 1 bit through the palette, 16 and 32 bits through
// their masks (5:5:5 and 8:8:8 unless the file gives bit fields).
int ConvertTo24(StreamDescriptor* s, const BmpHeader& h, const uint8_t* data, int64_t rowLength,
                BaseImage* image) {
  PixelFormatDesc format{};
  Field fields[3];
  if (h.bits == 1) {
    if (!ReadPalette(s, h, &format)) return -1;
  } else {
    uint32_t masks[3] = {0x7C00, 0x3E0, 0x1F};
    if (h.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.compression == kCompressionBitFields) std::memcpy(masks, h.masks, sizeof masks);
    const uint32_t allowed = h.bits == 32 ? 0xFFFFFFFFu : 0xFFFFu;
    if ((masks[0] | masks[1] | masks[2]) == 0) return -1;
    for (int c = 0; c < 3; ++c) {
      if ((masks[c] & ~allowed) != 0 || !MakeField(masks[c], &fields[c])) return -1;
    }
  }

  const int64_t pitch = (int64_t(h.width) * 3 + 3) & ~int64_t(3);
  const int64_t size = BlockSize(pitch, h.rows);
  auto* out = size != 0 ? static_cast<uint8_t*>(QZ_ALLOC(size_t(size))) : nullptr;
  if (out == nullptr) {
    WriteLog("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n");
    return -1;
  }
  for (int64_t row = 0; row < h.rows; ++row) {
    const uint8_t* in = data + row * rowLength;
    uint8_t* o = out + OutputRow(h, row) * pitch;
    for (int32_t x = 0; x < h.width; ++x, o += 3) {
      if (h.bits == 1) {
        const uint8_t* entry = format.Palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
        o[0] = entry[0], o[1] = entry[1], o[2] = entry[2];
        continue;
      }
      const uint32_t v = h.bits == 16 ? pixel::Load16(in + ptrdiff_t(x) * 2) : pixel::Load32(in + ptrdiff_t(x) * 4);
      o[0] = FieldValue(fields[2], v);
      o[1] = FieldValue(fields[1], v);
      o[2] = FieldValue(fields[0], v);
    }
    // The row's padding bytes.
    std::memset(o, 0, size_t(pitch - int64_t(h.width) * 3));
  }
  SetPixelFormatRgb24(&image->Format);
  image->Pitch = static_cast<int32_t>(pitch);
  image->Pixels = out;
  return 0;
}

int ReadHeader(StreamDescriptor* s, BmpHeader* h) {
  h->fileLength = StreamLength(s);
  uint8_t file[14];
  if (h->fileLength < 0 || !SeekTo(s, 0) || !ReadBytes(s, file, sizeof file)) return -1;
  if (file[0] != 'B' || file[1] != 'M') return -1;
  h->pixelOffset = Le32(file + 10);

  // The information header: 40 bytes or one of its longer successors, whose first 40
  // bytes have the same fields; the masks of a bit-field file sit right after those 40.
  uint8_t info[52];
  if (!ReadBytes(s, info, 4)) return -1;
  h->infoSize = Le32(info);
  if (h->infoSize < 40 || int64_t(h->infoSize) > h->fileLength - 14) return -1;
  if (!ReadBytes(s, info + 4, 36)) return -1;
  const int32_t width = Le32Signed(info + 4);
  const int32_t height = Le32Signed(info + 8);
  h->bits = Le16(info + 14);
  h->compression = Le32(info + 16);
  h->colorsUsed = Le32(info + 32);
  h->width = width;
  h->rows = height < 0 ? -int64_t(height) : int64_t(height);
  h->bottomUp = height > 0;
  if (!SideInRange(width) || !SideInRange(h->rows) || !PixelCountInRange(width, h->rows)) return -1;
  if (h->compression == kCompressionBitFields) {
    if (!ReadBytes(s, info + 40, 12)) return -1;
    for (int c = 0; c < 3; ++c) h->masks[c] = Le32(info + 40 + 4 * c);
  }
  return 0;
}

// 8 and 24 bits without compression: the rows as the file holds them, top-down. A
// top-down file keeps the block as read; a bottom-up one has its rows reversed into a
// new block. Takes `data` over in both cases.
int KeepRows(const BmpHeader& h, uint8_t*& data, int64_t rowLength, BaseImage* image) {
  if (h.bottomUp) {
    auto* out = static_cast<uint8_t*>(QZ_ALLOC(size_t(rowLength * h.rows)));
    if (out == nullptr) return -1;
    for (int64_t row = 0; row < h.rows; ++row) {
      std::memcpy(out + OutputRow(h, row) * rowLength, data + row * rowLength, size_t(rowLength));
    }
    QZ_FREE(data);
    data = out;
  }
  image->Pixels = data;
  image->Pitch = static_cast<int32_t>(rowLength);
  data = nullptr;
  return 0;
}

// 4 bits without compression, and run-length 4 and 8 bits: one byte per pixel.
int ExpandIndices(const BmpHeader& h, const uint8_t* data, int64_t dataSize, int64_t rowLength, bool rle,
                  BaseImage* image) {
  // RLE8 keeps the file's row length; 4-bit pictures get their width rounded up to 4.
  const int64_t pitch = h.bits == 8 ? rowLength : (int64_t(h.width) + 3) & ~int64_t(3);
  uint8_t* out = ClearedBlock(pitch, h.rows);
  if (out == nullptr) return -1;
  if (rle) {
    DecodeRle(data, size_t(dataSize), h.bits == 4, h, out, pitch);
  } else {
    for (int64_t row = 0; row < h.rows; ++row) {
      const uint8_t* in = data + row * rowLength;
      uint8_t* o = out + OutputRow(h, row) * pitch;
      for (int32_t x = 0; x < h.width; ++x) o[x] = (x & 1) == 0 ? in[x >> 1] >> 4 : in[x >> 1] & 0x0F;
    }
  }
  image->Pixels = out;
  image->Pitch = static_cast<int32_t>(pitch);
  return 0;
}

}  // namespace

int LoadBmpImage(StreamDescriptor* stream, BaseImage* image) {
  if (stream == nullptr || image == nullptr) return -1;
  BmpHeader h{};
  if (ReadHeader(stream, &h) != 0) return -1;

  // Which variant, and is it one this loader reads?
  const bool rle = (h.compression == kCompressionRle8 && h.bits == 8) ||
                   (h.compression == kCompressionRle4 && h.bits == 4);
  const bool plain = h.compression == kCompressionNone &&
                     (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32);
  const bool fields = h.compression == kCompressionBitFields && (h.bits == 16 || h.bits == 32);
  if (!rle && !plain && !fields) return -1;

  // The pixel data runs from its offset to the end of the stream; without compression
  // it must hold every row.
  if (h.pixelOffset > h.fileLength) return -1;
  const int64_t dataSize = h.fileLength - h.pixelOffset;
  const int64_t rowLength = ((int64_t(h.bits) * h.width + 31) / 32) * 4;
  if (dataSize > INT32_MAX || (!rle && dataSize < rowLength * h.rows)) return -1;

  if (h.bits == 4 || h.bits == 8) {
    SetPixelFormatPaletted8(&image->Format);
    if (!ReadPalette(stream, h, &image->Format)) return -1;
  }
  auto* data = static_cast<uint8_t*>(QZ_ALLOC(dataSize > 0 ? size_t(dataSize) : 1));
  if (data == nullptr) return -1;
  if (!SeekTo(stream, h.pixelOffset) || !ReadBytes(stream, data, size_t(dataSize))) {
    QZ_FREE(data);
    return -1;
  }

  int result;
  if (rle || h.bits == 4) {
    result = ExpandIndices(h, data, dataSize, rowLength, rle, image);
  } else if (h.bits == 8) {
    result = KeepRows(h, data, rowLength, image);
  } else if (h.bits == 24) {
    SetPixelFormatRgb24(&image->Format);
    result = KeepRows(h, data, rowLength, image);
  } else {
    result = ConvertTo24(stream, h, data, rowLength, image);
  }
  if (data != nullptr) QZ_FREE(data);
  if (result != 0) return -1;

  image->Width = h.width;
  image->Height = static_cast<int32_t>(h.rows);
  image->MipCount = 0;
  return 0;
}
