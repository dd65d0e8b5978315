/*
 * Builds image files in memory from fixture structs. BMP, TGA, DDS and BGRA are laid out field by
 * field through chained Bytes appends, while PNG and JPEG go through libpng and libjpeg. Both
 * library encoders return an empty string when the library reports an error or the input sizes
 * disagree. LoaderCorpus uses all of these to assemble a named set of well-formed files and
 * malformed ones, prefixed "ok_" or "bad_" under a directory per format.
 */
#include "media/graphics/tests/support/image_fixtures.h"

#include <png.h>

#include <cstdio>
// jpeglib.h after cstdio: it needs FILE and size_t
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace fixtures {

std::string MakeBmp(const BmpFixture& s) {
  // Masks are counted as extra bytes only after a 40-byte header. Longer headers are zero-padded
  // to infoSize, so the masks sit inside them.
  const uint32_t maskBytes = s.infoSize == 40 ? uint32_t(s.masks.size() * 4) : 0;
  // An explicit pixelOffset wins. Otherwise the offset is the 14-byte file header plus the info
  // header, the masks and 4 bytes per palette entry. For example, a 40-byte header with no masks
  // and four palette entries gives 14 + 40 + 16 = 70.
  const uint32_t offset = s.pixelOffset >= 0 ? uint32_t(s.pixelOffset)
                                              : 14 + s.infoSize + maskBytes + uint32_t(s.palette.size() * 4);
  Bytes info;
  // In order: header size, width, height, 1 plane, bits, compression, pixel byte count, 2835 for
  // both resolutions, colours used and 0.
  info.U32(s.infoSize).U32(uint32_t(s.width)).U32(uint32_t(s.height)).U16(1).U16(s.bits).U32(s.compression);
  info.U32(uint32_t(s.pixels.size())).U32(2835).U32(2835).U32(s.colorsUsed).U32(0);
  for (uint32_t m : s.masks) info.U32(m);
  if (info.data.size() < s.infoSize) info.Fill(s.infoSize - info.data.size(), 0);
  Bytes file;
  // The file size is written as 0 here and patched in once the whole file is built.
  file.Raw("BM").U32(0).U16(0).U16(0).U32(offset).Raw(info.data);
  for (uint32_t c : s.palette) file.U32(c);
  if (file.data.size() < offset) file.Fill(offset - file.data.size(), 0);
  // After padding up to the offset, the resize also cuts off any palette bytes that run past an
  // explicit pixelOffset.
  file.data.resize(offset);
  file.Raw(s.pixels);
  const uint32_t total = uint32_t(file.data.size());
  std::memcpy(&file.data[2], &total, 4);
  return file.data;
}

// Appends each row, then zero-pads the running total to a multiple of 4. Every earlier row already
// ends on a multiple of 4, so this pads each row by itself: a 15-byte row becomes 16.
std::vector<uint8_t> PadRows(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out;
  for (const auto& row : rows) {
    out.insert(out.end(), row.begin(), row.end());
    out.resize((out.size() + 3) & ~size_t(3), 0);
  }
  return out;
}

std::string MakeTga(const TgaFixture& s) {
  Bytes b;
  // The 18-byte TGA header, followed by the id, the colour map and the image data.
  b.U8(uint32_t(s.id.size())).U8(s.colorMapType).U8(s.imageType).U16(s.mapFirst).U16(s.mapLength);
  b.U8(s.mapEntryBits).U16(s.xOrigin).U16(s.yOrigin).U16(s.width).U16(s.height).U8(s.pixelBits).U8(s.descriptor);
  b.Raw(s.id).Raw(s.map).Raw(s.data);
  // The footer is two zero offsets followed by the signature string, a dot and a NUL.
  if (s.footer) b.U32(0).U32(0).Raw("TRUEVISION-XFILE").U8('.').U8(0);
  return b.data;
}

std::string MakeDds(const DdsFixture& s) {
  Bytes b;
  // After the magic come seven header words: size 124, flags, height, width, pitch, a zero and the
  // mip count. The 44 zero bytes follow them.
  b.Raw("DDS ").U32(124).U32(s.flags).U32(s.height).U32(s.width).U32(s.pitch).U32(0).U32(s.mipCount);
  b.Fill(44, 0);
  uint32_t fourCc = s.fourCcNumber;
  // A nonzero fourCcNumber wins. The string is used only when it is exactly 4 characters, copied
  // in its byte order.
  if (fourCc == 0 && s.fourCc.size() == 4) std::memcpy(&fourCc, s.fourCc.data(), 4);
  // With four masks, the 32-byte pixel format plus the caps and four zero words bring the header
  // to 124 bytes.
  b.U32(32).U32(s.pixelFlags).U32(fourCc).U32(s.bits);
  for (uint32_t m : s.masks) b.U32(m);
  b.U32(s.caps).U32(0).U32(0).U32(0).U32(0);
  b.Raw(s.data);
  return b.data;
}

std::string MakeBgra(uint32_t depth, uint32_t width, uint32_t height, const std::vector<uint8_t>& data) {
  Bytes b;
  b.Raw("BGRA").U32(depth).U32(width).U32(height).Raw(data);
  return b.data;
}

namespace {

// Appends libpng's output to the std::string registered as the io pointer.
void PngWrite(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void PngFlush(png_structp) {}
void PngQuiet(png_structp, png_const_charp) {}
// Jumps back to the setjmp in WritePng instead of returning, so a libpng error becomes a false
// result.
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool WritePng(png_structp png, png_infop info, const PngFixture& s, std::string* out,
              std::vector<png_bytep>* rows, std::vector<png_color>* palette) {
  // Every libpng call after this point that raises an error lands here and returns false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, &PngWrite, &PngFlush);
  png_set_compression_level(png, s.compression);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A palette is written only when one is given.
  if (!palette->empty()) png_set_PLTE(png, info, palette->data(), int(palette->size()));
  png_color_16 key{};
  // Only one transparency chunk is written: palette alphas first, then the grey key, then the RGB
  // key.
  if (!s.paletteAlpha.empty()) {
    png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
  } else if (s.greyKey) {
    key.gray = s.keyGrey;
    png_set_tRNS(png, info, nullptr, 0, &key);
  } else if (s.rgbKey) {
    key.red = s.keyRgb[0], key.green = s.keyRgb[1], key.blue = s.keyRgb[2];
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string EncodePng(const PngFixture& s) {
  std::string out;
  // libpng takes non-const row pointers, so the rows are copied first. The palette is converted
  // from 0xRRGGBB values.
  std::vector<std::vector<uint8_t>> copies = s.rows;
  std::vector<png_bytep> rows;
  for (auto& r : copies) rows.push_back(r.data());
  std::vector<png_color> palette;
  for (uint32_t c : s.palette) palette.push_back(png_color{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngFail, &PngQuiet);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A row count different from height, or a failed create, yields an empty string without writing.
  const bool ok = info != nullptr && rows.size() == s.height && WritePng(png, info, s, &out, &rows, &palette);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok ? out : std::string();
}

namespace {

struct JpegFail {
  // pub comes first so that the error pointer libjpeg hands back can be cast to JpegFail.
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// Replaces libjpeg's exit on error with a jump back to WriteJpeg.
void JpegErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegFail*>(cinfo->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

bool WriteJpeg(jpeg_compress_struct* c, JpegFail* err, const JpegFixture& s, unsigned char** buffer,
               unsigned long* size) {  // the library's own types
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(c);
  jpeg_mem_dest(c, buffer, size);
  c->image_width = s.width;
  c->image_height = s.height;
  c->input_components = s.components;
  // One component is grey, three RGB, four CMYK; any other count is unknown.
  c->in_color_space = s.components == 1 ? JCS_GRAYSCALE
                     : s.components == 3 ? JCS_RGB
                     : s.components == 4 ? JCS_CMYK
                                         : JCS_UNKNOWN;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, s.quality, TRUE);
  if (s.progressive) jpeg_simple_progression(c);
  jpeg_start_compress(c, TRUE);
  const size_t stride = size_t(s.width) * s.components;
  while (c->next_scanline < c->image_height) {
    // libjpeg wants a non-const row pointer; each row starts at next_scanline * width * components
    // bytes.
    JSAMPROW row = const_cast<JSAMPROW>(s.pixels.data() + c->next_scanline * stride);
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

std::string EncodeJpeg(const JpegFixture& s) {
  // The pixel count must match exactly; for example 20 x 12 RGB needs 720 bytes.
  if (s.pixels.size() != size_t(s.width) * s.height * s.components) return std::string();
  jpeg_compress_struct c;
  // The struct is zeroed so jpeg_destroy_compress has a defined state even if the jump fires
  // early.
  std::memset(&c, 0, sizeof c);
  JpegFail err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = &JpegErrorExit;
  err.pub.output_message = &JpegQuiet;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = WriteJpeg(&c, &err, s, &buffer, &size);
  jpeg_destroy_compress(&c);
  std::string out = ok ? std::string(reinterpret_cast<const char*>(buffer), size) : std::string();
  // The buffer from jpeg_mem_dest is freed whether or not encoding succeeded.
  std::free(buffer);
  return out;
}

std::vector<uint8_t> SampleRgbPixels(uint32_t width, uint32_t height) {
  std::vector<uint8_t> p(size_t(width) * height * 3);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // A fixed-seed generator makes the picture the same on every call. Bits 16..19 give noise
      // from -8 to 7.
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) & 15) - 8;
      const int dx = int(x) - int(width / 2), dy = int(y) - int(height / 3);
      // A disc centred at (width / 2, height / 3) with radius under width / 5. For 20 x 12 it is
      // centred at (10, 4) with dx² + dy² < 16.
      const bool disc = dx * dx + dy * dy < int(width * width / 25);
      // Blue outside the disc runs from 64 to 127.
      int r = int(x * 255 / width), g = int(y * 255 / height), b = disc ? 220 : int((x ^ y) & 0x3F) + 64;
      // Green is inverted in every 40 x 40 cell whose column plus row index is a multiple of 5.
      if ((x / 40 + y / 40) % 5 == 0) g = 255 - g;
      uint8_t* o = &p[(size_t(y) * width + x) * 3];
      o[0] = uint8_t(std::min(255, std::max(0, r + noise)));
      o[1] = uint8_t(std::min(255, std::max(0, g + noise)));
      o[2] = uint8_t(std::min(255, std::max(0, b + noise)));
    }
  }
  return p;
}

}  // namespace fixtures

namespace fixtures {

namespace {

// w x h samples of `channels` bytes with a simple pattern.
std::vector<uint8_t> Pattern(uint32_t w, uint32_t h, int channels) {
  std::vector<uint8_t> p(size_t(w) * h * channels);
  // Each byte is i * 37 plus 11 times its pixel index, truncated to a byte. With 3 channels, byte
  // 4 is 148 + 11 = 159.
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 37 + (i / channels) * 11);
  return p;
}

// Rows of a PNG of the given layout, samples from the pattern.
std::vector<std::vector<uint8_t>> PngRows(uint32_t w, uint32_t h, int bitsPerPixel) {
  std::vector<std::vector<uint8_t>> rows;
  // Row length rounds the bits up to whole bytes: 7 pixels at 1 bit take 1 byte, and 5 pixels at
  // 16 bits take 10.
  const size_t bytes = (size_t(w) * bitsPerPixel + 7) / 8;
  for (uint32_t y = 0; y < h; ++y) {
    std::vector<uint8_t> row(bytes);
    for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t((i * 29 + y * 7) & 0xFF);
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint8_t> Blocks(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 13 + 5);
  return b;
}

}  // namespace

std::vector<CorpusFile> LoaderCorpus() {
  std::vector<CorpusFile> files;
  auto add = [&](const std::string& name, const std::string& bytes) { files.push_back({name, bytes}); };

  // BMP
  auto bmp = [&](const std::string& name, BmpFixture s) { add("bmp/" + name + ".bmp", MakeBmp(s)); };
  BmpFixture b;
  // Five 24-bit pixels make 15 bytes, padded to 16 per row, so 3 rows take 48 bytes.
  b.width = 5, b.height = 3, b.bits = 24, b.pixels = Blocks(16 * 3);
  bmp("ok_24_bottom_up", b);
  // A negative height marks a top-down BMP.
  b.height = -3;
  bmp("ok_24_top_down", b);
  b = BmpFixture{};
  b.width = 5, b.height = 3, b.bits = 8, b.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080}, b.colorsUsed = 4;
  // Five 8-bit pixels are padded to 8 bytes per row; 3 rows take 24 bytes.
  b.pixels = {0, 1, 2, 3, 1, 0, 0, 0, 3, 2, 1, 0, 2, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0};
  bmp("ok_8", b);
  // The 124-byte header keeps the same palette and pixels.
  b.infoSize = 124;
  bmp("ok_8_long_header", b);
  b = BmpFixture{};
  b.width = 5, b.height = 3, b.bits = 4, b.palette = std::vector<uint32_t>(16, 0x123456);
  // Five 4-bit pixels take 3 bytes, padded to 4 per row, so 12 bytes in all.
  b.pixels = Blocks(12);
  bmp("ok_4", b);
  b = BmpFixture{};
  // Nine 1-bit pixels take 2 bytes, padded to 4 per row, so 8 bytes for 2 rows.
  b.width = 9, b.height = 2, b.bits = 1, b.palette = {0x000000, 0xFFFFFF}, b.pixels = Blocks(8);
  bmp("ok_1", b);
  b = BmpFixture{};
  b.width = 3, b.height = 2, b.bits = 16, b.pixels = Blocks(16);
  bmp("ok_16_555", b);
  b.compression = 3, b.masks = {0xF800, 0x7E0, 0x1F};
  bmp("ok_16_565_fields", b);
  // With infoSize 108 the masks go inside the header, and the header is padded from 52 to 108
  // bytes.
  b.infoSize = 108;
  bmp("ok_16_565_fields_long_header", b);
  b = BmpFixture{};
  b.width = 3, b.height = 2, b.bits = 32, b.pixels = Blocks(24);
  bmp("ok_32", b);
  b.compression = 3, b.masks = {0xFF, 0xFF00, 0xFF0000};
  bmp("ok_32_fields", b);
  b = BmpFixture{};
  b.width = 6, b.height = 4, b.bits = 8, b.compression = 1, b.palette = std::vector<uint32_t>(256, 0x00AA00);
  b.pixels = {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 9, 0, 0, 0, 1};
  bmp("ok_rle8", b);
  b.pixels = {255, 7, 0, 2, 200, 200, 4, 1, 0, 40, 1, 2, 3};  // runs and deltas past the picture, data cut short
  bmp("bad_rle8_overruns", b);
  b = BmpFixture{};
  b.width = 7, b.height = 3, b.bits = 4, b.compression = 2, b.palette = std::vector<uint32_t>(16, 0x0000AA);
  b.pixels = {5, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 2, 1, 1, 3, 0xAB, 0, 1};
  bmp("ok_rle4", b);
  b = BmpFixture{};
  b.width = 0x7FFFFFFF, b.height = 2, b.bits = 32, b.pixels = Blocks(64);
  bmp("bad_width_overflow", b);
  b.width = 4, b.height = INT32_MIN;
  bmp("bad_height_min", b);
  b.height = 64;
  // Four 32-bit pixels make 16 bytes a row, so 64 rows would need 1024 bytes; only 64 are given.
  bmp("bad_short_pixels", b);

  // TGA
  auto tga = [&](const std::string& name, const TgaFixture& s) { add("tga/" + name + ".tga", MakeTga(s)); };
  for (int bits : {16, 24, 32}) {
    TgaFixture t;
    t.width = 3, t.height = 2, t.pixelBits = uint8_t(bits), t.descriptor = 0;
    // bits / 8 bytes per pixel, so the 16-bit file has 12 bytes of data.
    t.data = Pattern(3, 2, bits / 8);
    tga("ok_true_" + std::to_string(bits), t);
  }
  TgaFixture t;
  // Three 24-bit map entries starting at index 2, so 9 map bytes.
  t.imageType = 1, t.colorMapType = 1, t.mapFirst = 2, t.mapLength = 3, t.mapEntryBits = 24, t.pixelBits = 8;
  t.width = 4, t.height = 2, t.map = Pattern(3, 1, 3), t.data = {2, 3, 4, 2, 4, 4, 3, 0}, t.footer = true;
  t.id = "id";
  tga("ok_mapped", t);
  // Type 9 reuses the same map, header and footer with run-length data.
  t.imageType = 9, t.data = {0x83, 2, 0x03, 3, 4, 3, 2};
  tga("ok_mapped_rle", t);
  t = TgaFixture{};
  t.imageType = 10, t.width = 4, t.height = 3, t.pixelBits = 32, t.descriptor = 0x10, t.id = "abc";
  t.colorMapType = 1, t.mapLength = 2, t.mapEntryBits = 15, t.map = {1, 2, 3, 4};
  t.data = {0x82, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF, 1, 1, 1, 1};
  t.footer = true;
  tga("ok_rle_32_skipped_map", t);
  // The raw packet header 0x05 announces 6 pixels, but only 2 bytes follow.
  t.data = {0x05, 1, 2};
  tga("bad_rle_short", t);

  // BGRA
  add("bgra/ok_8.bgra", MakeBgra(0x08080808, 3, 2, Pattern(3, 2, 4)));
  // Eight bytes per pixel here, against four in ok_8.
  add("bgra/ok_16.bgra", MakeBgra(0x10101010, 3, 2, Pattern(3, 2, 8)));
  // Claims 4000 x 4000 pixels while carrying only 24 bytes.
  add("bgra/bad_short.bgra", MakeBgra(0x08080808, 4000, 4000, Pattern(3, 2, 4)));

  // DDS
  auto dds = [&](const std::string& name, const DdsFixture& s) { add("dds/" + name + ".dds", MakeDds(s)); };
  DdsFixture d;
  d.width = 16, d.height = 8, d.fourCc = "DXT1", d.flags |= kDdsMipFlags, d.caps |= kDdsMipCaps, d.mipCount = 5;
  // DXT1 blocks are 8 bytes per 4 x 4 block. The levels 16x8, 8x4, 4x2, 2x1 and 1x1 need 8, 2, 1,
  // 1 and 1 blocks, which is 64 + 16 + 8 + 8 + 8 bytes.
  d.data = Blocks(64 + 16 + 8 + 8 + 8);
  dds("ok_dxt1_mips", d);
  // The flags and caps carry over from the DXT1 file. At 16 bytes per block, the levels 10x6, 5x3,
  // 2x1 and 1x1 need 6, 2, 1 and 1 blocks.
  d.width = 10, d.height = 6, d.fourCc = "DXT5", d.mipCount = 4, d.data = Blocks(16 * (6 + 2 + 1 + 1));
  dds("ok_dxt5_odd_mips", d);
  d = DdsFixture{};
  d.fourCc = "DXT3", d.data = Blocks(16);
  dds("ok_dxt3", d);
  for (uint32_t number : {21u, 23u, 27u, 29u, 20u}) {
    d = DdsFixture{};
    // The empty string leaves the format to fourCcNumber.
    d.width = 3, d.height = 2, d.fourCc = "", d.fourCcNumber = number, d.data = Blocks(24);
    dds("ok_number_" + std::to_string(number), d);
  }
  d = DdsFixture{};
  d.width = 3, d.height = 2, d.pixelFlags = 0x41, d.bits = 32;
  d.masks[0] = 0xFF0000, d.masks[1] = 0xFF00, d.masks[2] = 0xFF, d.masks[3] = 0xFF000000u;
  // Two rows padded to a pitch of 16 make 32 bytes, plus 4 bytes for the 1 x 1 second level.
  d.flags |= 0x8 | kDdsMipFlags, d.pitch = 16, d.caps |= kDdsMipCaps, d.mipCount = 2, d.data = Blocks(32 + 4);
  dds("ok_masks_pitch_mips", d);
  // The same file, with the largest possible mip count.
  d.mipCount = 0xFFFFFFFF;
  dds("bad_mip_count", d);

  // PNG
  auto png = [&](const std::string& name, const PngFixture& s) { add("png/" + name + ".png", EncodePng(s)); };
  PngFixture p;
  for (int depth : {1, 2, 4, 8}) {
    p = PngFixture{};
    p.width = 7, p.height = 3, p.colorType = 3, p.bitDepth = depth, p.rows = PngRows(7, 3, depth);
    // 2^depth entries, with entry i equal to i * 0x010203; entry 2 is 0x020406.
    for (int i = 0; i < (1 << depth); ++i) p.palette.push_back(uint32_t(i * 0x010203));
    png("ok_palette_" + std::to_string(depth), p);
  }
  // p still holds the 8-bit palette file from the last pass of the loop.
  p.paletteAlpha = {0, 128, 255};
  png("ok_palette_trns", p);
  for (int depth : {1, 8, 16}) {
    p = PngFixture{};
    p.width = 5, p.height = 3, p.colorType = 0, p.bitDepth = depth, p.rows = PngRows(5, 3, depth);
    png("ok_grey_" + std::to_string(depth), p);
  }
  // p still holds the 16-bit grey file from the last pass.
  p.greyKey = true, p.keyGrey = 0x1D1D;
  png("ok_grey_trns", p);
  for (int depth : {8, 16}) {
    p = PngFixture{};
    // Rows carry 2, 3 and 4 samples per pixel for grey-alpha, RGB and RGBA.
    p.width = 5, p.height = 3, p.colorType = 4, p.bitDepth = depth, p.rows = PngRows(5, 3, 2 * depth);
    png("ok_grey_alpha_" + std::to_string(depth), p);
    p.colorType = 2, p.rows = PngRows(5, 3, 3 * depth);
    png("ok_rgb_" + std::to_string(depth), p);
    p.colorType = 6, p.rows = PngRows(5, 3, 4 * depth);
    png("ok_rgba_" + std::to_string(depth), p);
  }
  p = PngFixture{};
  p.width = 9, p.height = 9, p.colorType = 2, p.rows = PngRows(9, 9, 24), p.interlaced = true, p.rgbKey = true;
  const std::string interlaced = EncodePng(p);
  add("png/ok_rgb_interlaced_trns.png", interlaced);
  // The first half of the interlaced file's bytes.
  add("png/bad_truncated.png", interlaced.substr(0, interlaced.size() / 2));

  // JPEG
  auto jpeg = [&](const std::string& name, const JpegFixture& s) { add("jpeg/" + name + ".jpg", EncodeJpeg(s)); };
  JpegFixture j;
  j.width = 20, j.height = 12, j.pixels = SampleRgbPixels(20, 12);
  jpeg("ok_rgb", j);
  j.progressive = true;
  jpeg("ok_rgb_progressive", j);
  const std::string progressive = EncodeJpeg(j);
  // The first two thirds of the progressive file.
  add("jpeg/ok_truncated_progressive.jpg", progressive.substr(0, progressive.size() * 2 / 3));
  j = JpegFixture{};
  j.width = 9, j.height = 5, j.components = 1, j.pixels = Pattern(9, 5, 1);
  jpeg("ok_grey", j);
  // The same 9 x 5 size with four components, which EncodeJpeg maps to CMYK.
  j.components = 4, j.pixels = Pattern(9, 5, 4);
  jpeg("ok_cmyk", j);
  return files;
}

}  // namespace fixtures
