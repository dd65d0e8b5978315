// Picture files made by the tests themselves: BMP, TGA, DDS and BGRA byte by byte, PNG
// and JPEG through libpng and libjpeg. Used by the loader tests, the fuzz corpus and the
// loading benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A growing byte string with little-endian fields.
struct Bytes {
  std::string data;
  Bytes& U8(uint32_t v) {
    data.push_back(char(v & 0xFF));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Raw(const std::string& s) {
    data += s;
    return *this;
  }
  Bytes& Raw(const std::vector<uint8_t>& v) {
    data.append(v.begin(), v.end());
    return *this;
  }
  Bytes& Fill(size_t n, uint8_t v) {
    data.append(n, char(v));
    return *this;
  }
};

// A BMP file: headers, palette (0x00RRGGBB entries), masks of a bit-field file, then
// `pixels` exactly as the file holds them (rows in file order, padded).
struct BmpFixture {
  int32_t width = 1, height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> masks;  // written after a 40-byte header, inside a longer one
  std::vector<uint8_t> pixels;
  int64_t pixelOffset = -1;     // -1: right after the palette
};
std::string MakeBmp(const BmpFixture& fixture);
// Rows of `rowBytes` meaningful bytes each, padded to 4 bytes.
std::vector<uint8_t> PadRows(const std::vector<std::vector<uint8_t>>& rows);

// A TGA file: 18-byte header, image-ID field, colour map, data, optional footer.
struct TgaFixture {
  uint8_t imageType = 2;
  uint8_t colorMapType = 0;
  uint16_t mapFirst = 0, mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint16_t xOrigin = 0, yOrigin = 0;
  uint16_t width = 1, height = 1;
  uint8_t pixelBits = 24;
  uint8_t descriptor = 0x20;  // top-down, left to right
  std::string id;
  std::vector<uint8_t> map;
  std::vector<uint8_t> data;
  bool footer = false;
};
std::string MakeTga(const TgaFixture& fixture);

// A DDS file: magic, the 124-byte header, then the data.
struct DdsFixture {
  uint32_t flags = 0x1007;  // caps, height, width, pixel format
  uint32_t width = 4, height = 4;
  uint32_t pitch = 0;
  uint32_t mipCount = 0;
  uint32_t pixelFlags = 0x4;
  std::string fourCc = "DXT1";  // or a format number through fourCcNumber
  uint32_t fourCcNumber = 0;
  uint32_t bits = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  uint32_t caps = 0x1000;
  std::vector<uint8_t> data;
};
std::string MakeDds(const DdsFixture& fixture);
constexpr uint32_t kDdsMipFlags = 0x20000;
constexpr uint32_t kDdsMipCaps = 0x400008;

// A BGRA file of the given depth code, then `data` as it stands.
std::string MakeBgra(uint32_t depth, uint32_t width, uint32_t height, const std::vector<uint8_t>& data);

// A PNG file through libpng. `rows` hold the samples as the file stores them (packed
// below 8 bits, big-endian at 16 bits). Empty on failure.
struct PngFixture {
  uint32_t width = 1, height = 1;
  int colorType = 2;  // 0 grey, 2 RGB, 3 paletted, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint8_t> paletteAlpha;  // tRNS of a paletted picture
  bool greyKey = false;               // tRNS of a grey picture
  uint16_t keyGrey = 0;
  bool rgbKey = false;                // tRNS of an RGB picture
  uint16_t keyRgb[3] = {0, 0, 0};
  int compression = 6;
};
std::string EncodePng(const PngFixture& fixture);

// A JPEG file through libjpeg: `pixels` hold width x height samples of `components`
// (1 grey, 3 RGB, 4 CMYK as stored, 2 of no colour space) row by row. Empty on failure.
struct JpegFixture {
  uint32_t width = 1, height = 1;
  int components = 3;
  std::vector<uint8_t> pixels;
  int quality = 95;
  bool progressive = false;
};
std::string EncodeJpeg(const JpegFixture& fixture);

// A small corpus of picture files for the fuzz drivers and the table test: folder and
// file name ("bmp/ok_rle8.bmp"), bytes. Names starting with "ok_" are valid pictures
// that their loader must accept; "bad_" files are damaged on purpose.
struct CorpusFile {
  std::string name;
  std::string bytes;
};
std::vector<CorpusFile> LoaderCorpus();

// A photograph-like RGB picture (gradients, shapes and noise), 3 bytes per pixel.
std::vector<uint8_t> SampleRgbPixels(uint32_t width, uint32_t height);

}  // namespace fixtures
