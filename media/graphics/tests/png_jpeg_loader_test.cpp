/*
 * Builds PNG and JPEG files in memory from fixture descriptions, runs each file through a loader
 * by way of Loaded, and checks the resulting image's format masks, pitch and pixel values. Loaded
 * takes a loader function, or nullptr to go through the loader table, plus the encoded bytes; a
 * result of 0 means the file loaded and -1 means it was refused. The PNG tests cover palettes,
 * sub-byte depths, 16-bit samples, transparency, interlacing and damaged files, and the JPEG tests
 * cover colour models and truncation. The last test checks that library messages reach only the
 * captured log and never stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/graphics/image_loader.h"
#include "media/graphics/tests/loader_test_support.h"
#include "media/graphics/tests/support/image_fixtures.h"
#include "testing/log_capture.h"

using fixtures::EncodeJpeg;
using fixtures::EncodePng;
using fixtures::JpegFixture;
using fixtures::PngFixture;
using loadtest::Bytes;
using loadtest::Loaded;

namespace {

// Height comes from the number of rows, so an empty row list gives height 0, and the callers at
// 164 and 186 then set the height and rows themselves.
PngFixture Png(int colorType, int depth, uint32_t w, std::vector<std::vector<uint8_t>> rows) {
  PngFixture p;
  p.colorType = colorType, p.bitDepth = depth, p.width = w, p.height = uint32_t(rows.size()), p.rows = rows;
  return p;
}

// --- PNG ---

TEST(PngLoaderTest, PalettedPicturesKeepIndicesAndTheFilePalette) {
  // Colour type 3 at 8 bits holds one index byte per pixel; the single row of three pixels uses
  // the indices 2, 0, 1.
  PngFixture p = Png(3, 8, 3, {Bytes({2, 0, 1})});
  p.palette = {0x102030, 0x405060, 0x708090};
  Loaded l(&LoadPngImage, EncodePng(p));
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(l.image.Format.BytesPerPixel, 1);
  EXPECT_EQ(l.image.Format.RedMask, 0xFF0000u);
  EXPECT_EQ(l.image.Pitch, 3);
  EXPECT_EQ(l.Values(), (std::vector<uint32_t>{2, 0, 1}));
  const uint8_t* e = l.image.Format.Palette[0];
  // Palette colour 0x102030 is stored blue, green, red and then a zero fourth byte: 0x30, 0x20,
  // 0x10, 0.
  EXPECT_EQ((std::vector<int>{e[0], e[1], e[2], e[3]}), (std::vector<int>{0x30, 0x20, 0x10, 0}));
  EXPECT_EQ(l.image.Format.Palette[2][2], 0x70);
  // The file supplies only three colours, so entry 3 and the entries after it must read as zero.
  const uint8_t* beyond = l.image.Format.Palette[3];
  EXPECT_EQ(beyond[0] | beyond[1] | beyond[2] | beyond[3], 0);
}

// The packed bits of each row are read from the high bit down. For example, 1-bit 0xB3 0x80 is
// 10110011 1, giving the nine values listed. For 2-bit grey, 0x1B splits into 0, 1, 2, 3, which
// are scaled by 85 to 0, 85, 170, 255. For 4-bit grey, 0x80 gives 8, and 8 times 17 is 136.
TEST(PngLoaderTest, PixelsBelowEightBitsAreUnpackedInOrder) {
  struct Case {
    int colorType, depth;
    uint32_t width;
    std::vector<uint8_t> row;
    std::vector<uint32_t> values;
  } cases[] = {
      {3, 1, 9, Bytes({0xB3, 0x80}), {1, 0, 1, 1, 0, 0, 1, 1, 1}},
      {3, 2, 5, Bytes({0x1B, 0xC0}), {0, 1, 2, 3, 3}},
      {3, 4, 3, Bytes({0x12, 0x30}), {1, 2, 3}},
      {0, 2, 5, Bytes({0x1B, 0x40}), {0, 85, 170, 255, 85}},  // grey is scaled to eight bits
      {0, 4, 3, Bytes({0x0F, 0x80}), {0, 255, 136}},
  };
  for (const Case& c : cases) {
    PngFixture p = Png(c.colorType, c.depth, c.width, {c.row});
    // Only paletted cases get a palette, with one entry for each possible index: 2, 4 or 16
    // entries.
    for (int i = 0; i < (1 << c.depth) && c.colorType == 3; ++i) p.palette.push_back(uint32_t(i));
    Loaded l(&LoadPngImage, EncodePng(p));
    ASSERT_EQ(l.result, 0) << c.colorType << "/" << c.depth;
    // After unpacking, each pixel takes one byte, so the pitch equals the width.
    EXPECT_EQ(l.image.Pitch, int(c.width));
    EXPECT_EQ(l.Values(), c.values) << c.colorType << "/" << c.depth;
  }
}

// Sixteen-bit samples keep only their high byte. In RGB 16 the bytes 0x12, 0x56 and 0x9A survive,
// and in RGBA 16 the bytes 1, 2, 3, 4 give 0x04010203. Transparency information adds an alpha byte
// and raises the format to 32 bits.
TEST(PngLoaderTest, ColourPicturesBecomeBlueGreenRedWithTheHighBytes) {
  struct Case {
    const char* name;
    PngFixture fixture;
    int bits, pitch;
    uint32_t alphaMask;
    std::vector<uint32_t> values;
  };
  // The first pixel, 1, 2, 3, matches the key colour, so it gets alpha 0; the other pixel gets
  // 0xFF.
  PngFixture rgbKey = Png(2, 8, 2, {Bytes({1, 2, 3, 4, 5, 6})});
  rgbKey.rgbKey = true, rgbKey.keyRgb[0] = 1, rgbKey.keyRgb[1] = 2, rgbKey.keyRgb[2] = 3;
  PngFixture paletteAlpha = Png(3, 8, 2, {Bytes({0, 1})});
  // Only entry 0 has an alpha value (0x40), so entry 1, which lies past the alpha list, is opaque.
  paletteAlpha.palette = {0x0A0B0C, 0x0D0E0F}, paletteAlpha.paletteAlpha = {0x40};
  Case cases[] = {
      {"RGB 8", Png(2, 8, 2, {Bytes({1, 2, 3, 4, 5, 6})}), 24, 6, 0, {0x010203, 0x040506}},
      {"RGB 16", Png(2, 16, 1, {Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})}), 24, 3, 0, {0x12569A}},
      {"RGBA 8", Png(6, 8, 1, {Bytes({1, 2, 3, 4})}), 32, 4, 0xFF000000u, {0x04010203}},
      {"RGBA 16", Png(6, 16, 1, {Bytes({1, 0, 2, 0, 3, 0, 4, 0})}), 32, 4, 0xFF000000u, {0x04010203}},
      {"RGB with a transparent colour", rgbKey, 32, 8, 0xFF000000u, {0x00010203, 0xFF040506}},
      {"palette with alpha", paletteAlpha, 32, 8, 0xFF000000u, {0x400A0B0C, 0xFF0D0E0F}},
  };
  for (const Case& c : cases) {
    Loaded l(&LoadPngImage, EncodePng(c.fixture));
    ASSERT_EQ(l.result, 0) << c.name;
    EXPECT_EQ(l.image.Format.BitsPerPixel, c.bits) << c.name;
    EXPECT_EQ(l.image.Format.RedMask, 0xFF0000u) << c.name;
    EXPECT_EQ(l.image.Format.AlphaMask, c.alphaMask) << c.name;
    EXPECT_EQ(l.image.Format.UnusedMask, 0u) << c.name;
    EXPECT_EQ(l.image.Pitch, c.pitch) << c.name;
    EXPECT_EQ(l.Values(), c.values) << c.name;
  }
}

TEST(PngLoaderTest, GreyPictures) {
  // In the 16-bit row, the samples 0x0001, 0x80FF and 0xFF00 reduce to their high bytes 0, 128 and
  // 255, which match the 8-bit row.
  Loaded grey8(&LoadPngImage, EncodePng(Png(0, 8, 3, {Bytes({0, 128, 255})})));
  Loaded grey16(&LoadPngImage, EncodePng(Png(0, 16, 3, {Bytes({0, 1, 0x80, 0xFF, 0xFF, 0})})));
  for (const Loaded* l : {&grey8, &grey16}) {
    ASSERT_EQ(l->result, 0);
    EXPECT_EQ(l->image.Format.BytesPerPixel, 1);
    // Greyscale loads as indices into a palette where entry i holds grey level i.
    EXPECT_EQ(l->image.Format.Palette[200][1], 200);  // the grey palette
    EXPECT_EQ(l->image.Pitch, 3);
    EXPECT_EQ(l->Values(), (std::vector<uint32_t>{0, 128, 255}));
  }
}

// Grey with alpha, and grey with a transparent value, give two bytes per pixel: grey,
// then alpha, and the alpha byte is the format's alpha channel (so transparent pixels
// convert and draw transparent).
TEST(PngLoaderTest, GreyWithAlphaDeclaresItsAlphaByte) {
  PngFixture key8 = Png(0, 8, 3, {Bytes({0, 128, 255})});
  key8.greyKey = true, key8.keyGrey = 128;
  // The byte 0x24 is 00 10 01 in 2-bit fields. These scale to 0, 170 and 85, and the sample value
  // 2 is the key, so the middle pixel becomes 0x00AA.
  PngFixture key2 = Png(0, 2, 3, {Bytes({0x24})});  // 0, 2, 1
  key2.greyKey = true, key2.keyGrey = 2;
  struct Case {
    const char* name;
    PngFixture fixture;
    std::vector<uint32_t> values;
  } cases[] = {
      {"grey and alpha 8", Png(4, 8, 3, {Bytes({10, 0, 20, 255, 30, 128})}), {0x000A, 0xFF14, 0x801E}},
      {"grey and alpha 16", Png(4, 16, 2, {Bytes({10, 1, 0, 2, 20, 3, 255, 4})}), {0x000A, 0xFF14}},
      {"grey 8 with a transparent value", key8, {0xFF00, 0x0080, 0xFFFF}},
      {"grey 2 with a transparent value", key2, {0xFF00, 0x00AA, 0xFF55}},
  };
  for (const Case& c : cases) {
    Loaded l(&LoadPngImage, EncodePng(c.fixture));
    ASSERT_EQ(l.result, 0) << c.name;
    const PixelFormatDesc& f = l.image.Format;
    EXPECT_EQ(f.BytesPerPixel, 2) << c.name;
    // Every fixture here has a single row, so converting one row below covers the whole picture.
    EXPECT_EQ(l.image.Pitch, 2 * int(c.fixture.width)) << c.name;
    EXPECT_EQ(f.RedMask | f.GreenMask | f.BlueMask, 0xFFu) << c.name;
    EXPECT_EQ(f.AlphaMask, 0xFF00u) << c.name;
    EXPECT_EQ(f.AlphaWidth, 8) << c.name;
    EXPECT_EQ(f.UnusedMask, 0u) << c.name;
    EXPECT_EQ(l.Values(), c.values) << c.name;

    // Into 32-bit ARGB the transparent pixel stays transparent.
    BaseImage argb{};
    // A row-high ARGB target is enough because the source is one row tall; the conversion must
    // carry the alpha byte into the top byte.
    ASSERT_EQ(CreateBaseImageArgb32(l.image.Width, 1, &argb), 0);
    const QzRect row{0, 0, l.image.Width, 1};
    ConvertPixelRect(argb.Pixels, argb.Pitch, &argb.Format, l.image.Pixels, l.image.Pitch, &f, nullptr, 0, nullptr, 0,
                     0, &row, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int x = 0; x < l.image.Width; ++x) {
      uint32_t v;
      std::memcpy(&v, argb.Pixels + 4 * x, 4);
      // The top byte of the ARGB result must equal the source alpha, which is the high byte of the
      // expected two-byte value.
      EXPECT_EQ(v >> 24, c.values[x] >> 8) << c.name << " " << x;
    }
    ReleaseBaseImage(&argb);
  }
}

TEST(PngLoaderTest, InterlacedPicturesEqualTheirPlainForm) {
  PngFixture specs[] = {Png(2, 8, 9, {}), Png(3, 4, 11, {}), Png(0, 1, 13, {}), Png(6, 16, 5, {})};
  // These are the bits per pixel of RGB 8, 4-bit palette, 1-bit grey and RGBA 16. For example, a
  // width of 11 at 4 bits gives (44 + 7) / 8 = 6 row bytes.
  const int bitsPerPixel[] = {24, 4, 1, 64};
  for (int i = 0; i < 4; ++i) {
    PngFixture& p = specs[i];
    p.height = 7;
    const size_t rowBytes = (size_t(p.width) * bitsPerPixel[i] + 7) / 8;
    for (uint32_t y = 0; y < p.height; ++y) {
      std::vector<uint8_t> row(rowBytes);
      for (size_t k = 0; k < rowBytes; ++k) row[k] = uint8_t(k * 31 + y * 17 + 3);
      p.rows.push_back(row);
    }
    // Sixteen entries cover every 4-bit index; the palette is then dropped for the pictures that
    // have no palette.
    for (int k = 0; k < 16; ++k) p.palette.push_back(uint32_t(k * 0x0F0F0F));
    if (p.colorType != 3) p.palette.clear();
    Loaded plain(&LoadPngImage, EncodePng(p));
    p.interlaced = true;
    Loaded interlaced(&LoadPngImage, EncodePng(p));
    ASSERT_EQ(plain.result, 0) << i;
    ASSERT_EQ(interlaced.result, 0) << i;
    // The interlaced file must decode to the same layout and the same values as the plain file.
    EXPECT_EQ(interlaced.image.Pitch, plain.image.Pitch);
    EXPECT_EQ(interlaced.Values(), plain.Values()) << i;
  }
}

TEST(PngLoaderTest, DamagedOrForeignDataIsRefused) {
  PngFixture p = Png(2, 8, 16, {});
  // Each row is 48 bytes, which is 16 pixels of 3 bytes.
  for (int y = 0; y < 16; ++y) p.rows.push_back(std::vector<uint8_t>(48, uint8_t(y * 9)));
  p.height = 16;
  p.compression = 0;  // stored: the pixel data lies in the file as it is
  const std::string good = EncodePng(p);
  ASSERT_EQ(Loaded(&LoadPngImage, good).result, 0);
  std::string crc = good;
  crc[good.size() / 2] ^= 0x40;  // inside the image data: its checksum fails
  // The end chunk is 12 bytes: a length, a type and a checksum.
  std::string noEnd = good.substr(0, good.size() - 12);  // the end chunk missing
  std::string foreign = good;
  // This breaks the 'P' of the file signature.
  foreign[1] = 'Q';
  // The bad inputs are, in order: a file cut in half, a checksum failure, a missing end chunk, a
  // wrong signature, and a bare partial signature.
  for (const std::string& bad : {good.substr(0, good.size() / 2), crc, noEnd, foreign, std::string("\x89PNG")}) {
    EXPECT_EQ(Loaded(&LoadPngImage, bad).result, -1);
  }
}

// --- JPEG ---

// A flat picture of one sample value per component.
JpegFixture FlatJpeg(uint32_t w, uint32_t h, std::vector<uint8_t> sample) {
  JpegFixture j;
  // Quality 100 keeps the flat samples close enough for the tolerance of 3 used in ExpectNear.
  j.width = w, j.height = h, j.components = int(sample.size()), j.quality = 100;
  for (uint32_t i = 0; i < w * h; ++i) j.pixels.insert(j.pixels.end(), sample.begin(), sample.end());
  return j;
}

// Each byte of a pixel within 3 of the expected one.
void ExpectNear(uint32_t actual, uint32_t expected, int bytes, const char* what) {
  // Only the low `bytes` bytes are compared, so a 1-byte grey value is not checked against unused
  // high bytes.
  for (int i = 0; i < bytes; ++i) {
    EXPECT_NEAR(int((actual >> (8 * i)) & 0xFF), int((expected >> (8 * i)) & 0xFF), 3) << what << " byte " << i;
  }
}

TEST(JpegLoaderTest, GreyColourAndCmykPictures) {
  struct Case {
    const char* name;
    JpegFixture fixture;
    int bytes, pitch;
    uint32_t value;  // raw value of every pixel
  } cases[] = {
      {"grey", FlatJpeg(9, 5, {100}), 1, 9, 100},
      {"colour of width 3", FlatJpeg(3, 2, {200, 100, 50}), 3, 9, 0xC86432},
      {"progressive colour", [] {
         JpegFixture j = FlatJpeg(17, 9, {10, 250, 130});
         j.progressive = true;
         return j;
       }(), 3, 51, 0x0AFA82},
      // CMYK as stored with the Adobe marker: inverted, red = c * k / 255.
      {"CMYK", FlatJpeg(8, 8, {255, 128, 0, 255}), 3, 24, 0xFF8000},
      {"CMYK with black", FlatJpeg(5, 3, {200, 255, 100, 102}), 3, 15, 80 << 16 | 102 << 8 | 40},
  };
  for (const Case& c : cases) {
    Loaded l(&LoadJpegImage, EncodeJpeg(c.fixture));
    ASSERT_EQ(l.result, 0) << c.name;
    EXPECT_EQ(l.image.Width, int(c.fixture.width));
    EXPECT_EQ(l.image.Height, int(c.fixture.height));
    EXPECT_EQ(l.image.Format.BytesPerPixel, c.bytes) << c.name;
    EXPECT_EQ(l.image.Format.RedMask, 0xFF0000u) << c.name;
    EXPECT_EQ(l.image.Pitch, c.pitch) << c.name;
    if (c.bytes == 1) {
      EXPECT_EQ(l.image.Format.Palette[100][0], 100);
    }
    for (uint32_t v : l.Values()) ExpectNear(v, c.value, c.bytes, c.name);
  }
}

// The offset just past the start-of-scan header.
size_t AfterScanHeader(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  // The two-byte big-endian segment length counts itself but not the marker, hence the extra 2.
  return sos + 2 + (uint8_t(jpeg[sos + 2]) << 8 | uint8_t(jpeg[sos + 3]));
}

// A photograph-like colour JPEG.
std::string SampleJpeg(uint32_t w, uint32_t h) {
  JpegFixture j;
  j.width = w, j.height = h, j.pixels = fixtures::SampleRgbPixels(w, h);
  return EncodeJpeg(j);
}

TEST(JpegLoaderTest, APictureCutShortStillLoads) {
  const std::string whole = SampleJpeg(32, 24);
  const size_t scan = AfterScanHeader(whole);
  // The cuts are: no scan data at all, half of the data, and everything except the final two-byte
  // end marker. Each still yields a full-size 32 x 24 image.
  for (size_t cut : {scan, (scan + whole.size()) / 2, whole.size() - 2}) {
    Loaded l(&LoadJpegImage, whole.substr(0, cut));
    ASSERT_EQ(l.result, 0) << cut;
    EXPECT_EQ(l.image.Width, 32);
    EXPECT_EQ(l.image.Height, 24);
    EXPECT_EQ(l.image.Pitch, 96);
  }
}

TEST(JpegLoaderTest, ForeignOrEmptyDataAndUnusableComponentsAreRefused) {
  const std::string whole = EncodeJpeg(FlatJpeg(8, 8, {1, 2, 3}));
  const std::string twoComponents = EncodeJpeg(FlatJpeg(8, 8, {1, 2}));
  ASSERT_FALSE(twoComponents.empty());
  std::string noWidth = whole;
  const size_t frame = whole.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // In the frame header, the width is the two bytes after the marker, the length, the precision
  // and the height; zeroing them gives width 0.
  noWidth[frame + 7] = 0, noWidth[frame + 8] = 0;
  // The refused inputs are: start marker only, start marker immediately followed by the end
  // marker, a file cut inside its headers, a file missing its first byte, width 0, and two
  // components.
  for (const std::string& bad : {std::string("\xFF\xD8"), std::string("\xFF\xD8\xFF\xD9"), whole.substr(0, 20),
                                 whole.substr(1), noWidth, twoComponents}) {
    EXPECT_EQ(Loaded(&LoadJpegImage, bad).result, -1) << bad.size();
  }
}

// --- messages ---

// The libraries' warnings and errors go to the library log and nowhere else; data of
// another format is turned away without a word.
TEST(LoaderMessagesTest, LibraryMessagesGoToTheLogOnly) {
  qztest::ScopedLogCapture log;
  PngFixture p = Png(2, 8, 4, {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
  const std::string png = EncodePng(p);
  const std::string jpeg = SampleJpeg(16, 16);
  // Stderr is captured so that the final check can prove nothing was printed there.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Loaded(nullptr, png).result, 0);  // through the table: BMP and JPEG first
  EXPECT_EQ(Loaded(nullptr, jpeg).result, 0);
  // Well-formed files must leave the log empty, even when the table tries the other formats first.
  EXPECT_EQ(log.Contents(), "");

  // A truncated JPEG still loads, but the library's warning must be recorded in the log.
  EXPECT_EQ(Loaded(nullptr, jpeg.substr(0, jpeg.size() - 40)).result, 0);
  EXPECT_NE(log.Contents().find("JPEG: Premature end of JPEG file"), std::string::npos) << log.Contents();
  std::string crc = png;
  // This flips a bit near the end of the file, ahead of the end chunk, so a checksum fails, the
  // load is refused, and a PNG-prefixed message is logged.
  crc[crc.size() - 20] ^= 1;
  EXPECT_EQ(Loaded(&LoadPngImage, crc).result, -1);
  EXPECT_NE(log.Contents().find("PNG: "), std::string::npos) << log.Contents();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
